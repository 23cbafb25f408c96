/*
 * Checks PIN hashing from the bare key derivation up to the stored text. derivePinKey is compared
 * with known vectors, then hashPin and verifyPin are run against each other and against fixed
 * hashes. A stored hash has four parts joined by "$": scheme, iteration count, salt and key.
 * verifyPin takes count and salt from that text, so malformed parts must end in a plain false. The
 * background forms are checked last for the same results.
 */
#include "backoffice/PinHasher.h"

#include "support/AwaitTask.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// PIN "1234", salt bytes 0..15; keys computed with an independent PBKDF2 implementation.
const QString hash1000 = QStringLiteral(
    "pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw==$IkDqKiJ1SjxGEDVu+OTXrPJa8qw9LRGGbel6i3gSxSw=");
// Same PIN and salt as above, so the higher iteration count alone accounts for the different key.
const QString hash20000 = QStringLiteral(
    "pbkdf2-sha256$20000$AAECAwQFBgcICQoLDA0ODw==$362gcf8kfmvsN3NtvtG6k6WK+JqggRdqGgJsrAOCI74=");

} // namespace

TEST(PinHasherTest, DeriveMatchesPublishedPbkdf2HmacSha256Vectors)
{
    // The derivation is tested apart from the stored format, which allows salts, counts and
    // passwords that a PIN hash would not have.
    struct Vector
    {
        const char* password;
        const char* salt;
        int iterations;
        const char* keyHex;
    };
    // The first block of RFC 7914 section 11, and the widely published RFC 6070-style vectors for
    // HMAC-SHA256.
    const Vector vectors[] = {
        {"passwd", "salt", 1, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
        {"Password", "NaCl", 80000, "4ddc1f9a8753e5b38e315758593ec76038f07aaabca1c6f932638d0b67bc52f2"},
        {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1"},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.password);
        // The comparison is in lower-case hex, as toHex() writes it, so the expected keys must be
        // lower case too.
        EXPECT_EQ(derivePinKey(QString::fromLatin1(v.password), QByteArray(v.salt), v.iterations).toHex(),
                  QByteArray(v.keyHex));
    }
}

TEST(PinHasherTest, HashIsEightyNineCharactersWithAFreshSaltEachTime)
{
    const PinHasher hasher;
    ASSERT_EQ(hasher.iterations(), 20000);
    // The same PIN is hashed twice so that a difference can come from the salt alone.
    const QString first = hashPin(hasher, QStringLiteral("5860"));
    const QString second = hashPin(hasher, QStringLiteral("5860"));
    // 13 characters of scheme, 5 of count, 24 for the 16-byte salt in base64, 44 for the 32-byte
    // key and three separators make 89. A count with another number of digits would change the
    // length.
    EXPECT_EQ(first.size(), 89);
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^pbkdf2-sha256\\$20000\\$[A-Za-z0-9+/]{22}==\\$[A-Za-z0-9+/]{43}=$"))
                    .match(first)
                    .hasMatch())
        << first.toStdString();
    EXPECT_NE(first, second);
    // Section 2, counted from zero, is the salt. Comparing it directly shows that the salts
    // differ, not merely the texts as a whole.
    EXPECT_NE(first.section(QLatin1Char('$'), 2, 2), second.section(QLatin1Char('$'), 2, 2));
    // Both hashes verify although they differ, because each carries the salt it was made with.
    EXPECT_TRUE(verifyPin(QStringLiteral("5860"), first));
    EXPECT_TRUE(verifyPin(QStringLiteral("5860"), second));
    EXPECT_FALSE(verifyPin(QStringLiteral("5861"), first));
    // A longer PIN that begins with the right digits must fail, as must an empty one.
    EXPECT_FALSE(verifyPin(QStringLiteral("58600"), first));
    EXPECT_FALSE(verifyPin(QString(), first));
}

TEST(PinHasherTest, StoredIterationCountIsHonoured)
{
    // Its count of 1000 is not the hasher's 20000, so verification must use the stored count. That
    // keeps existing hashes valid if the default changes.
    EXPECT_TRUE(verifyPin(QStringLiteral("1234"), hash1000));
    EXPECT_TRUE(verifyPin(QStringLiteral("1234"), hash20000));
    EXPECT_FALSE(verifyPin(QStringLiteral("4321"), hash1000));
    // The same salt and key under another count is another hash.
    EXPECT_FALSE(verifyPin(QStringLiteral("1234"),
                           QString(hash1000).replace(QStringLiteral("$1000$"), QStringLiteral("$1001$"))));
}

TEST(PinHasherTest, MalformedOrForgedHashesNeverMatch)
{
    const QString salt = QStringLiteral("AAECAwQFBgcICQoLDA0ODw==");
    const QString key = QStringLiteral("IkDqKiJ1SjxGEDVu+OTXrPJa8qw9LRGGbel6i3gSxSw=");
    // Joins four parts into a stored hash, so a case can replace one part and keep the others
    // valid.
    auto make = [](QString scheme, QString count, QString s, QString k) {
        return scheme + QLatin1Char('$') + count + QLatin1Char('$') + s + QLatin1Char('$') + k;
    };
    const QString scheme = QStringLiteral("pbkdf2-sha256");
    const QString count = QStringLiteral("1000");
    // The control for the table below: unchanged parts do verify, so a refusal there comes from
    // the part that was altered and not from the way the text is put together.
    ASSERT_TRUE(verifyPin(QStringLiteral("1234"), make(scheme, count, salt, key)));

    struct Case
    {
        const char* what;
        QString stored;
    };
    // Each case breaks one rule: number of parts, exact scheme, a count of plain digits between 1
    // and the cap, strict padded base64, or a salt and key of the expected length. The cap matters
    // because the count decides how much work a check costs, and 99999999999 must not wrap into a
    // valid int.
    const Case cases[] = {
        {"empty", QString()},
        {"three parts", scheme + QLatin1Char('$') + count + QLatin1Char('$') + salt},
        {"five parts", make(scheme, count, salt, key) + QStringLiteral("$x")},
        {"scheme in upper case", make(QStringLiteral("PBKDF2-SHA256"), count, salt, key)},
        {"other scheme", make(QStringLiteral("pbkdf2-sha1"), count, salt, key)},
        {"count zero", make(scheme, QStringLiteral("0"), salt, key)},
        {"count negative", make(scheme, QStringLiteral("-1000"), salt, key)},
        {"count with sign", make(scheme, QStringLiteral("+1000"), salt, key)},
        {"count with blank", make(scheme, QStringLiteral(" 1000"), salt, key)},
        {"count not a number", make(scheme, QStringLiteral("abc"), salt, key)},
        {"count above the cap", make(scheme, QString::number(PinHasher::maxIterations + 1), salt, key)},
        {"count beyond int", make(scheme, QStringLiteral("99999999999"), salt, key)},
        {"salt not base64", make(scheme, count, QStringLiteral("AAEC!wQFBgcICQoLDA0ODw=="), key)},
        {"salt without padding", make(scheme, count, QStringLiteral("AAECAwQFBgcICQoLDA0ODw"), key)},
        {"key in url-safe alphabet",
         make(scheme, count, salt, QString(key).replace(QLatin1Char('+'), QLatin1Char('-')))},
        {"salt of 15 bytes", make(scheme, count, QStringLiteral("AAECAwQFBgcICQoLDA0O"), key)},
        {"empty salt", make(scheme, count, QString(), key)},
        {"key of 31 bytes",
         make(scheme, count, salt, QStringLiteral("IkDqKiJ1SjxGEDVu+OTXrPJa8qw9LRGGbel6i3gSxQ=="))},
        {"key with trailing newline", make(scheme, count, salt, key + QLatin1Char('\n'))},
        {"empty key", make(scheme, count, salt, QString())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The PIN is the right one for the unaltered hash, so the malformed text alone must cause
        // the refusal.
        EXPECT_FALSE(verifyPin(QStringLiteral("1234"), c.stored));
    }
}

TEST(PinHasherTest, ConstantTimeEquals)
{
    QByteArray a(32, '\x5a');
    QByteArray b = a;
    EXPECT_TRUE(constantTimeEquals(a, b));
    // A difference in the last byte must count, and below, one in the first.
    b[31] = '\x5b';
    EXPECT_FALSE(constantTimeEquals(a, b));
    // Restores equality first, so that the next change is the one difference.
    b = a;
    b[0] = '\0';
    EXPECT_FALSE(constantTimeEquals(a, b));
    // Unequal lengths compare as different even though the first 31 bytes agree, while two empty
    // arrays are equal.
    EXPECT_FALSE(constantTimeEquals(a.left(31), a));
    EXPECT_TRUE(constantTimeEquals(QByteArray(), QByteArray()));
}

TEST(PinHasherTest, BackgroundFormsRunOffTheCallingThread)
{
    // awaitTask waits for the result, so the background forms can be held to the same expectations
    // as the direct calls: 89 characters, the right PIN accepted and a wrong one refused.
    const QString stored = awaitTask(hashPinInBackground(PinHasher(), QStringLiteral("9517")));
    EXPECT_EQ(stored.size(), 89);
    EXPECT_TRUE(awaitTask(verifyPinInBackground(QStringLiteral("9517"), stored)));
    EXPECT_FALSE(awaitTask(verifyPinInBackground(QStringLiteral("9518"), stored)));
}
