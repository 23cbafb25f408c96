#include "backoffice/PinHasher.h"

#include <QCoroFuture>
#include <QFuture>
#include <QList>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <optional>
#include <stdexcept>

namespace {

const QLatin1String pinHashScheme("pbkdf2-sha256");
constexpr char pinHashSeparator = '$';

// Only the canonical form of standard Base64 counts: re-encoding must give the same text, so
// whitespace, missing padding or stray characters never slip through.
std::optional<QByteArray> decodeCanonicalBase64(const QString& text)
{
    const QByteArray encoded = text.toLatin1();
    if (QString::fromLatin1(encoded) != text)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.toBase64() != encoded)
        return std::nullopt;
    return decoded.decoded;
}

// Plain decimal digits only (no sign, no blanks), within 1 ... maxIterations.
std::optional<int> parseIterations(const QString& text)
{
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const int iterations = text.toInt();
    if (iterations <= 0 || iterations > PinHasher::maxIterations)
        return std::nullopt;
    return iterations;
}

} // namespace

// libcrypto's PBKDF2 keeps the HMAC state between rounds; a generic HMAC per round costs about
// six times as much, and an approval checks the PIN of every active member of staff.
QByteArray derivePinKey(const QString& pin, const QByteArray& salt, int iterations)
{
    const QByteArray password = pin.toUtf8();
    QByteArray key(PinHasher::keyLength, Qt::Uninitialized);
    const int done = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                       reinterpret_cast<const unsigned char*>(salt.constData()),
                                       int(salt.size()), iterations, EVP_sha256(), int(key.size()),
                                       reinterpret_cast<unsigned char*>(key.data()));
    if (done != 1)
        throw std::runtime_error("PBKDF2 anahtarı türetilemedi");
    return key;
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

QString hashPin(const PinHasher& pinHasher, const QString& pin)
{
    std::array<quint32, PinHasher::saltLength / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray salt(reinterpret_cast<const char*>(words.data()), PinHasher::saltLength);
    const QByteArray key = derivePinKey(pin, salt, pinHasher.iterations());
    return pinHashScheme + QLatin1Char(pinHashSeparator) + QString::number(pinHasher.iterations()) +
           QLatin1Char(pinHashSeparator) + QString::fromLatin1(salt.toBase64()) +
           QLatin1Char(pinHashSeparator) + QString::fromLatin1(key.toBase64());
}

bool verifyPin(const QString& pin, const QString& storedHash)
{
    const QList<QStringView> parts = QStringView(storedHash).split(QLatin1Char(pinHashSeparator));
    if (parts.size() != 4 || parts[0] != pinHashScheme)
        return false;
    const auto iterations = parseIterations(parts[1].toString());
    const auto salt = decodeCanonicalBase64(parts[2].toString());
    const auto expected = decodeCanonicalBase64(parts[3].toString());
    if (!iterations || !salt || !expected || salt->size() != PinHasher::saltLength ||
        expected->size() != PinHasher::keyLength)
        return false;
    return constantTimeEquals(derivePinKey(pin, *salt, *iterations), *expected);
}

// The future is a named local on purpose: g++ 12 destroys temporaries of a co_await
// full-expression twice (a lambda capturing by copy there corrupts the heap).
QCoro::Task<QString> hashPinInBackground(PinHasher pinHasher, QString pin)
{
    QFuture<QString> hashing = QtConcurrent::run([pinHasher, pin] { return hashPin(pinHasher, pin); });
    co_return co_await hashing;
}

QCoro::Task<bool> verifyPinInBackground(QString pin, QString storedHash)
{
    QFuture<bool> verifying = QtConcurrent::run([pin, storedHash] { return verifyPin(pin, storedHash); });
    co_return co_await verifying;
}
