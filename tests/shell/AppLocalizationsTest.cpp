#include "shell/AppLocalizations.h"

#include "core/config/Preferences.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

TEST(AppLocalizationsTest, ParsesAnyTagToTurkishOrEnglish)
{
    const std::pair<std::optional<QString>, AppLanguage> cases[] = {
        {std::nullopt, AppLanguage::tr},
        {QStringLiteral("en"), AppLanguage::en},
        {QStringLiteral("en-GB"), AppLanguage::en},
        {QStringLiteral("EN_us"), AppLanguage::en},
        {QStringLiteral("tr_TR"), AppLanguage::tr},
        {QStringLiteral("de"), AppLanguage::tr},
        {QStringLiteral("english"), AppLanguage::tr},
        {QString(), AppLanguage::tr},
    };
    for (const auto& [tag, language] : cases) {
        SCOPED_TRACE(tag.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(parseAppLanguage(tag), language);
    }
    EXPECT_EQ(normalizeLanguageCode(QStringLiteral("en")), QStringLiteral("en"));
    EXPECT_EQ(normalizeLanguageCode(QStringLiteral("fr")), QStringLiteral("tr"));
}

TEST(AppLocalizationsTest, TheUserComesBeforeTheDeviceAndTheDeviceBeforeTheSystem)
{
    struct Case
    {
        std::optional<QString> user;
        std::optional<AppLanguage> device;
        QString system;
        AppLanguage expected;
    };
    const Case cases[] = {
        {QStringLiteral("en-GB"), AppLanguage::tr, QStringLiteral("tr_TR"), AppLanguage::en},
        {QStringLiteral("de"), AppLanguage::en, QStringLiteral("en_US"), AppLanguage::tr},
        {std::nullopt, AppLanguage::en, QStringLiteral("tr_TR"), AppLanguage::en},
        {QString(), AppLanguage::en, QStringLiteral("tr_TR"), AppLanguage::en},
        {std::nullopt, std::nullopt, QStringLiteral("en_US"), AppLanguage::en},
        {std::nullopt, std::nullopt, QStringLiteral("fr_FR"), AppLanguage::tr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.value_or(QStringLiteral("<none>")).toStdString() + " / " +
                     c.system.toStdString());
        EXPECT_EQ(resolveUiLanguage(c.user, c.device, c.system), c.expected);
    }
}

TEST(AppLocalizationsTest, LoadsOnlyTurkishAndEnglish)
{
    EXPECT_EQ(AppLocalizations::load(QLocale(QStringLiteral("en_GB"))).language(), AppLanguage::en);
    EXPECT_TRUE(AppLocalizations::load(QLocale(QStringLiteral("tr"))).isTurkish());
    EXPECT_FALSE(AppLocalizations::isSupported(QLocale(QStringLiteral("de_DE"))));
    try {
        (void)AppLocalizations::load(QLocale(QStringLiteral("de_DE")));
        ADD_FAILURE() << "German loaded";
    } catch (const std::invalid_argument& error) {
        const std::string text = error.what();
        EXPECT_EQ(text.rfind("AppLocalizations.delegate failed to load unsupported locale", 0), 0u);
        EXPECT_NE(text.find("de_DE"), std::string::npos);
    }
}

TEST(AppLocalizationsTest, ScreensPickTheTextOfTheViewTheyAreIn)
{
    QWidget view;
    auto* screen = new QWidget(&view);
    view.setProperty(AppLocalizations::contextProperty, QStringLiteral("en"));
    const AppLocalizations english = AppLocalizations::of(screen);
    EXPECT_EQ(english.pick(QStringLiteral("Kaydedildi"), QStringLiteral("Saved")), QStringLiteral("Saved"));
    EXPECT_EQ(english.deliveryFee(), QStringLiteral("Delivery fee"));

    view.setProperty(AppLocalizations::contextProperty, QStringLiteral("tr"));
    EXPECT_EQ(AppLocalizations::of(screen).deliveryFee(), QStringLiteral("Teslimat ücreti"));

    // The nearest view that sets a language speaks for what is inside it, until it stops setting one.
    auto* inner = new QWidget(screen);
    screen->setProperty(AppLocalizations::contextProperty, QStringLiteral("en"));
    EXPECT_EQ(AppLocalizations::of(inner).language(), AppLanguage::en);
    screen->setProperty(AppLocalizations::contextProperty, QVariant());
    EXPECT_EQ(AppLocalizations::of(inner).language(), AppLanguage::tr);
}

TEST(AppLocalizationsTest, ServicesWithoutAScreenUseTheDeviceLanguage)
{
    QTemporaryDir dir;
    Preferences prefs(Preferences::filePathIn(dir.path()));
    EXPECT_TRUE(deviceLocalizations(prefs).isTurkish());
    prefs.setString(QStringLiteral("device.language"), QStringLiteral("en"));
    EXPECT_EQ(deviceLocalizations(prefs).language(), AppLanguage::en);
    prefs.setString(QStringLiteral("device.language"), QStringLiteral("fr"));
    EXPECT_TRUE(deviceLocalizations(prefs).isTurkish());
}
