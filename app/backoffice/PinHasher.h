#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// Stores staff PINs as salted PBKDF2-HMAC-SHA256 hashes:
// "pbkdf2-sha256$<iterations>$<base64 salt>$<base64 key>" (89 characters at 20000 iterations).
// One value serves the whole program; the iteration count is the only thing it carries.
class PinHasher
{
public:
    static constexpr int defaultIterations = 20000;
    // A stored hash names its own iteration count; anything above this is refused unverified,
    // so a forged or corrupted row cannot tie a device up in key derivation.
    static constexpr int maxIterations = 10 * defaultIterations;
    static constexpr int saltLength = 16;
    static constexpr int keyLength = 32;

    explicit constexpr PinHasher(int iterations = defaultIterations)
        : m_iterations(iterations)
    {
    }

    [[nodiscard]] constexpr int iterations() const { return m_iterations; }

private:
    int m_iterations;
};

// PBKDF2-HMAC-SHA256 of the PIN's UTF-8 bytes; `keyLength` bytes of output.
[[nodiscard]] QByteArray derivePinKey(const QString& pin, const QByteArray& salt, int iterations);

// Compares every byte whatever the first difference, so timing tells nothing about a stored key.
[[nodiscard]] bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

// Slow by design (tens of milliseconds): never call these two on the UI thread; use the
// background forms below from UI code.
[[nodiscard]] QString hashPin(const PinHasher& pinHasher, const QString& pin);
// False for a wrong PIN and for any stored text that is empty, of another scheme or damaged.
[[nodiscard]] bool verifyPin(const QString& pin, const QString& storedHash);

// The same work on a pool thread; the result arrives back on the caller's thread.
[[nodiscard]] QCoro::Task<QString> hashPinInBackground(PinHasher pinHasher, QString pin);
[[nodiscard]] QCoro::Task<bool> verifyPinInBackground(QString pin, QString storedHash);
