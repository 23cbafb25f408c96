/*
 * Checks which cloud addresses are accepted and how saving splits the settings: the address goes
 * into the preferences, the token into the token store. Both live in a temporary directory, so the
 * test can also read the preferences file as it lies on the disk.
 */
#include "sync/cloud/CloudSettings.h"

#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "support/AwaitTask.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(CloudSettingsTest, OnlyHttpsOrLoopbackAddressesAreTaken)
{
    for (const char* good : {"https://cloud.example.com", "https://cloud.example.com:8443/base",
                             "http://127.0.0.1:8080", "http://localhost:9000", "http://[::1]:9000"})
        EXPECT_FALSE(cloudUrlError(QString::fromLatin1(good))) << good;
    // Besides the scheme, an address fails for a missing host, a user and password, or a query, as
    // a token does not belong in the address.
    for (const char* bad : {"", "cloud.example.com", "http://cloud.example.com", "ftp://127.0.0.1",
                            "https://user:pw@cloud.example.com", "https://", "http://10.0.0.5",
                            "https://cloud.example.com/?token=x"})
        EXPECT_TRUE(cloudUrlError(QString::fromLatin1(bad))) << bad;
}

TEST(CloudSettingsTest, TheTokenGoesToTheTokenStoreAndAnEmptyOneKeepsTheStoredOne)
{
    QTemporaryDir dir;
    Preferences prefs(Preferences::filePathIn(dir.path()));
    std::unique_ptr<FileTokenStore> tokens =
        FileTokenStore::load(FileTokenStore::filePathIn(dir.path()), prefs);
    const QString key = QString::fromLatin1(TokenStore::cloudToken);

    // No token is given and none is stored, so the save is refused as a whole and the address is
    // not written either.
    Result<void> saved =
        awaitTask(saveCloudSettings(prefs, *tokens, QStringLiteral("https://c.example"), {}));
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().code, QStringLiteral("CLOUD_TOKEN_REQUIRED"));
    EXPECT_FALSE(prefs.stringValue(QString::fromLatin1(CloudSettings::urlKey)));

    // Both values carry blanks at the ends, which are trimmed before they are stored.
    saved = awaitTask(
        saveCloudSettings(prefs, *tokens, QStringLiteral(" https://c.example "), QStringLiteral(" t-1 ")));
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(tokens->readToken(key), QStringLiteral("t-1"));
    EXPECT_EQ(prefs.stringValue(QString::fromLatin1(CloudSettings::urlKey)),
              QStringLiteral("https://c.example"));
    // The secret never lands in the preferences file.
    QFile file(Preferences::filePathIn(dir.path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("t-1"));

    // An empty token now means "leave it": the address changes and t-1 stays.
    ASSERT_TRUE(awaitTask(saveCloudSettings(prefs, *tokens, QStringLiteral("https://d.example"), {})).ok());
    EXPECT_EQ(tokens->readToken(key), QStringLiteral("t-1"));
    // The refused address also keeps t-2 out of the store, so a failed save leaves the old pair
    // working.
    EXPECT_EQ(awaitTask(saveCloudSettings(prefs, *tokens, QStringLiteral("http://d.example"),
                                          QStringLiteral("t-2")))
                  .error()
                  .code,
              QStringLiteral("INVALID_CLOUD_URL"));
    EXPECT_EQ(tokens->readToken(key), QStringLiteral("t-1"));
}

} // namespace
