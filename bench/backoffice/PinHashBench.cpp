// One PIN check (verifyPin: parse the stored text, derive, compare) against libcrypto's PBKDF2
// alone on the same PIN, salt and iteration count, measured side by side in one run. An approval
// checks the PIN of every active member of staff, so the ratio is paid once per member.
//   build/bench/backoffice/pin_hash_bench
#include "../support/BenchGoals.h"
#include "../support/Median.h"
#include "backoffice/PinHasher.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <openssl/evp.h>
#include <vector>

namespace {

} // namespace

// Times verifyPin and a bare PBKDF2 call in turn within each round, so that a change in the
// machine's load falls on both, and reports the medians and their ratio. Both use the salt and
// iteration count of one hash made before the timing starts. A single extra check then times a
// stored text that asks for a huge iteration count. The exit code is 0 only when every round
// succeeded and that text was refused, so a fast but wrong check does not pass.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const PinHasher hasher;
    const QString pin = QStringLiteral("5860");
    const QString stored = hashPin(hasher, pin);
    // The stored text is split at the dollar signs, counted from zero: scheme, iterations, salt,
    // hash. The raw call needs the salt's decoded bytes, not its Base64 text.
    const QByteArray salt = QByteArray::fromBase64(stored.section(QLatin1Char('$'), 2, 2).toLatin1());
    const QByteArray password = pin.toUtf8();

    constexpr int rounds = 31;
    std::vector<double> verifyMillis;
    std::vector<double> rawMillis;
    bool allMatched = true;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The call stands left of the && so that it still runs, and is timed, after an earlier
        // mismatch.
        allMatched = verifyPin(pin, stored) && allMatched;
        verifyMillis.push_back(double(timer.nsecsElapsed()) / 1e6);

        unsigned char key[PinHasher::keyLength];
        timer.restart();
        const int done =
            PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                              reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                              hasher.iterations(), EVP_sha256(), int(sizeof key), key);
        rawMillis.push_back(double(timer.nsecsElapsed()) / 1e6);
        allMatched = done == 1 && allMatched;
    }

    QElapsedTimer forged;
    forged.start();
    const bool forgedMatched =
        verifyPin(pin, QStringLiteral("pbkdf2-sha256$2000000000$AAECAwQFBgcICQoLDA0ODw==$"
                                      "IkDqKiJ1SjxGEDVu+OTXrPJa8qw9LRGGbel6i3gSxSw="));
    const double forgedMillis = double(forged.nsecsElapsed()) / 1e6;

    const double verify = median(verifyMillis);
    const double raw = median(rawMillis);
    std::printf("PIN check at %d iterations, median of %d rounds each, side by side:\n", hasher.iterations(),
                rounds);
    std::printf("  verifyPin                    %7.2f ms%s\n", verify, allMatched ? "" : "  (MISMATCH)");
    std::printf("  PKCS5_PBKDF2_HMAC alone      %7.2f ms\n", raw);
    std::printf("  ratio                        %7.2fx\n", verify / raw);
    reportResult(benchGoals::pinHash, verify, raw, "ms");
    std::printf("  approval over 20 active staff: %.0f ms\n", 20 * verify);
    std::printf("  a forged hash asking for 2000000000 iterations: refused in %.3f ms%s\n", forgedMillis,
                forgedMatched ? "  (ACCEPTED?)" : "");
    return allMatched && !forgedMatched ? 0 : 1;
}
