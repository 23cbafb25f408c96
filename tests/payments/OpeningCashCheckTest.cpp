/*
 * Checks who is asked for the opening cash. Each case builds its own scope, signs a user in,
 * stores the branch setting, opens a day if needed, and then compares the answer of
 * shouldAskOpeningCash.
 */
#include "payments/OpeningCashCheck.h"

#include "payments/WorkPeriodRepository.h"
#include "shell/providers/PaymentsProviders.h"
#include "support/SeededScope.h"
#include "sync/SettingsStore.h"

TEST(OpeningCashCheckTest, OnlyAManagerAtARegisterWithoutAnOpenDayIsAskedWhileTheBranchWantsIt)
{
    struct Case
    {
        const char* name;
        const char* pin;
        std::optional<DeviceMode> mode;
        std::optional<QString> setting;
        bool dayOpen;
        bool asked;
    };
    // A manager is asked with no device mode, as hub or as terminal. An unset setting and the
    // value "yes" both count as on, while "false" turns the question off. The last four rows each
    // differ from an asked case in one respect: waiter mode, an open day, a cashier, or nobody
    // signed in.
    const Case cases[] = {
        {"Yönetici", "5860", std::nullopt, std::nullopt, false, true},
        {"Yönetici", "5860", DeviceMode::hub, QStringLiteral("true"), false, true},
        {"Yönetici", "5860", DeviceMode::terminal, QStringLiteral("yes"), false, true},
        {"Yönetici", "5860", DeviceMode::hub, QStringLiteral("false"), false, false},
        {"Yönetici", "5860", DeviceMode::waiter, std::nullopt, false, false},
        {"Yönetici", "5860", DeviceMode::hub, std::nullopt, true, false},
        {"Ayşe Kasiyer", "9517", DeviceMode::hub, std::nullopt, false, false},
        {"", "", DeviceMode::hub, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.name << " " << (c.mode ? enumCode(*c.mode).toStdString() : "none") << " "
                     << c.setting.value_or(QStringLiteral("-")).toStdString() << " " << c.dayOpen);
        SeededScope scope;
        // An empty name stands for no session at all.
        if (*c.name)
            scope.signIn(QString::fromUtf8(c.name), QString::fromLatin1(c.pin));
        ProviderContainer& container = scope.container();
        awaitTask(
            container.read(settingsStoreProvider).setSetting(QString(askOpeningCashSetting), c.setting));
        WorkPeriodRepository& days = container.read(workPeriodRepositoryProvider);
        if (c.dayOpen) {
            // The manager opens the day whoever is signed in, so the open day is independent of
            // the session under test.
            ASSERT_TRUE(awaitTask(days.openDay(scope.user(QStringLiteral("Yönetici")).id)).ok());
        }
        EXPECT_EQ(awaitTask(shouldAskOpeningCash(scope.session().session(), c.mode,
                                                 container.read(settingsStoreProvider), days)),
                  c.asked);
    }
}
