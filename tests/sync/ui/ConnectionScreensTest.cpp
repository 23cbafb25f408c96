/*
 * Checks what a device shows about its link to the hub: the status texts, the banner, the path
 * selector and the connection panel with its pairing dialog. A board replaces the sync engine
 * behind the status provider; publishing a status stores it and signals it, and widgets already on
 * screen must follow. Preferences and provider overrides go in before a widget is shown, since its
 * services are taken from the container at that moment.
 */
#include "shell/AppReload.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/providers/ShellProviders.h"
#include "shell/providers/SyncProviders.h"
#include "shell/ui/SyncBanner.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"
#include "sync/device/ConnectionModeNotifier.h"
#include "sync/device/HubPairing.h"
#include "sync/device/SyncStatusFeed.h"
#include "sync/device/SyncStatusTexts.h"
#include "sync/ui/ConnectionPathSelector.h"
#include "sync/ui/HubConnectionPanel.h"
#include "sync/ui/HubPairingForm.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

// A sync engine's published status, set by the test.
class StatusBoard final : public SyncStatusFeed
{
public:
    std::optional<SyncStatus> status() const override { return m_status; }
    void syncNow() override { ++syncRequests; }
    // Stores first and signals second, so a slot that asks status() already gets the new value.
    void publish(SyncStatus status)
    {
        m_status = status;
        emit statusChanged(status);
    }
    int syncRequests = 0;

private:
    std::optional<SyncStatus> m_status;
};

// A pass that was tried and failed. The error is what tells it from a status that was never tried,
// as neither sets connected.
SyncStatus failedPass(qint64 pending)
{
    SyncStatus status;
    status.lastError = QStringLiteral("UNREACHABLE");
    status.pendingCount = pending;
    return status;
}

SyncStatus lanPass()
{
    SyncStatus status;
    status.connected = true;
    status.lastSyncAt = 1'700'000'000'000;
    status.lastRoute = ConnectionRoute::lan;
    return status;
}

class ConnectionScreensTest : public ::testing::Test
{
protected:
    // Makes the device a terminal that knows its hub, and puts the board behind the status
    // provider before a widget can fetch the feed.
    void SetUp() override
    {
        m_scope.container().read(deviceSettingsProvider).setDeviceMode(DeviceMode::terminal);
        m_scope.prefs().setString(QStringLiteral("hub.host"), QStringLiteral("192.168.1.10"));
        m_scope.prefs().setInt(QStringLiteral("hub.port"), 8787);
        m_scope.prefs().setString(QStringLiteral("hub.name"), QStringLiteral("Merkez Şube"));
        m_scope.container().overrideWith(syncStatusFeedProvider, m_board);
    }

    // Builds a widget from the services in the container as they are now. The window is its parent
    // and deletes it, so tests keep a plain pointer.
    template <typename W, typename Services> W* show()
    {
        auto* widget = new W(Services::from(m_scope.container()), &m_window);
        widget->resize(m_window.size());
        widget->show();
        UiTestWindow::settle();
        return widget;
    }
    // Gives an empty string when the row is not visible, so a missing row shows up as a failed
    // comparison.
    QString rowTitle(QWidget* root, const QString& key)
    {
        QWidget* row = findVisible(root, key);
        return row ? row->findChild<QLabel*>(QStringLiteral("rowTitle"))->text() : QString();
    }

    SeededScope m_scope;
    std::shared_ptr<StatusBoard> m_board = std::make_shared<StatusBoard>();
    // Declared last and so destroyed first, taking its widgets with it while the scope and the
    // board they use still exist.
    UiTestWindow m_window{AppLanguage::en};
};

} // namespace

TEST(SyncStatusTextsTest, PendingCountsRouteAndClockDrift)
{
    EXPECT_EQ(pendingChangesText(AppLanguage::en, 0), QStringLiteral("No pending changes"));
    EXPECT_EQ(pendingChangesText(AppLanguage::en, 1), QStringLiteral("1 change waiting to be sent"));
    EXPECT_EQ(pendingChangesText(AppLanguage::en, 3), QStringLiteral("3 changes waiting to be sent"));
    EXPECT_EQ(pendingChangesText(AppLanguage::tr, 1), QStringLiteral("1 değişiklik gönderilmeyi bekliyor"));
    SyncStatus cloud = lanPass();
    cloud.lastRoute = ConnectionRoute::cloud;
    EXPECT_EQ(connectionRouteText(AppLanguage::tr, cloud),
              QStringLiteral("İnternet (bulut) üzerinden bağlı"));
    EXPECT_EQ(connectionRouteText(AppLanguage::en, failedPass(0)),
              QStringLiteral("Main register unreachable — changes are queued"));

    // The offset is rounded to whole seconds and reported from 30 on: 29'499 ms gives 29 and no
    // warning, 29'500 ms gives 30. The sign is dropped, so -45'000 ms reads as 45.
    const std::pair<qint64, std::optional<qint64>> drifts[] = {
        {29'499, std::nullopt}, {29'500, 30}, {-45'000, 45}, {-29'499, std::nullopt}, {0, std::nullopt}};
    for (const auto& [offset, seconds] : drifts) {
        SCOPED_TRACE(offset);
        SyncStatus status = lanPass();
        status.clockOffsetMs = offset;
        EXPECT_EQ(clockDriftSeconds(status), seconds);
    }
}

TEST_F(ConnectionScreensTest, TheBannerShowsOnlyWhileTheHubIsUnreachableAfterATriedSync)
{
    // As the shell holds it: in a shown parent, showing itself only when it has something to say.
    auto* banner = new SyncBanner(m_scope.container().shared(syncStatusFeedProvider), &m_window);
    UiTestWindow::settle();
    EXPECT_FALSE(banner->isVisible()); // no status yet
    SyncStatus never;
    never.pendingCount = 2;
    m_board->publish(never);
    EXPECT_FALSE(banner->isVisible()); // never tried, even though not connected
    m_board->publish(failedPass(3));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(visibleText(banner, QStringLiteral("syncBannerText")),
              QStringLiteral("No hub connection — orders are queued · 3 changes waiting to be sent"));
    // With nothing pending the second half of the text is left out; it does not read "No pending
    // changes".
    m_board->publish(failedPass(0));
    EXPECT_EQ(visibleText(banner, QStringLiteral("syncBannerText")),
              QStringLiteral("No hub connection — orders are queued"));
    m_board->publish(lanPass());
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(ConnectionScreensTest, TheSelectorStoresTheChosenPathAndExplainsItUntilASyncWasTried)
{
    // A stored mode that is not known must fall back to AUTO. It is written before the selector is
    // shown, so that the selector starts from it.
    m_scope.prefs().setString(QStringLiteral("connection.mode"), QStringLiteral("sideways"));
    auto* selector = show<ConnectionPathSelector, ConnectionPathServices>();
    EXPECT_TRUE(findVisible<QAbstractButton>(selector, QStringLiteral("connection-mode-AUTO"))->isChecked());
    // No status has been published yet, so the label explains the chosen path; it has no route to
    // report.
    EXPECT_TRUE(visibleText(selector, QStringLiteral("connectionRouteText"))
                    .startsWith(QStringLiteral("How this device")));
    EXPECT_TRUE(findVisible(selector, QStringLiteral("connection-readiness")));

    clickKey(selector, QStringLiteral("connection-mode-LAN"));
    // A click has to reach both places: the preference, which keeps the word LAN, and the
    // notifier, which holds lanOnly.
    EXPECT_EQ(m_scope.prefs().stringValue(QStringLiteral("connection.mode")), QStringLiteral("LAN"));
    EXPECT_EQ(m_scope.container().read(connectionModeProvider).mode(), ConnectionMode::lanOnly);
    EXPECT_FALSE(findVisible(selector, QStringLiteral("connection-readiness"))); // no internet path asked for

    // The same label turns from the explanation to the route once a pass has been made.
    m_board->publish(lanPass());
    EXPECT_EQ(visibleText(selector, QStringLiteral("connectionRouteText")),
              QStringLiteral("Connected via the local network"));
}

TEST_F(ConnectionScreensTest, ThePanelShowsTheHubThePendingChangesAndAClockWarning)
{
    auto* panel = show<HubConnectionPanel, HubConnectionServices>();
    // Name, address and port come from the preferences written in SetUp; no status is needed for
    // this row.
    EXPECT_EQ(rowTitle(panel, QStringLiteral("hub-connection")),
              QStringLiteral("Merkez Şube · 192.168.1.10:8787"));
    EXPECT_EQ(rowTitle(panel, QStringLiteral("pending-changes")), QStringLiteral("No pending changes"));
    EXPECT_FALSE(findVisible(panel, QStringLiteral("clock-drift")));

    // A single status feeds two rows at once. The device is 45 s off in the negative direction,
    // and the warning gives the size without the sign.
    SyncStatus status = lanPass();
    status.pendingCount = 1;
    status.clockOffsetMs = -45'000;
    m_board->publish(status);
    EXPECT_EQ(rowTitle(panel, QStringLiteral("pending-changes")),
              QStringLiteral("1 change waiting to be sent"));
    EXPECT_EQ(rowTitle(panel, QStringLiteral("clock-drift")),
              QStringLiteral("This device's clock differs from the hub by 45 s; check the time settings."));
    EXPECT_TRUE(findVisible(panel, QStringLiteral("connection-mode")));

    clickKey(panel, QStringLiteral("sync-now"));
    EXPECT_EQ(m_board->syncRequests, 1);
}

namespace {

// Succeeds at once and notes the host and role it was given, so the test sees what the form passed
// on.
class AcceptingPairing final : public HubPairing
{
public:
    QCoro::Task<void> pair(QString, QString host, quint16, DeviceMode mode) override
    {
        pairedWith = host;
        pairedAs = mode;
        co_return;
    }
    QString pairedWith;
    std::optional<DeviceMode> pairedAs;
};

} // namespace

TEST_F(ConnectionScreensTest, PairAgainPairsAsTheCurrentRoleThenClosesAndReloads)
{
    auto pairing = std::make_shared<AcceptingPairing>();
    m_scope.container().overrideWith(hubPairingProvider, pairing);
    // Both callbacks of the reload raise this one counter, so the 1 expected below means that
    // exactly one of them ran, and ran once.
    int reloads = 0;
    auto counted = [&reloads]() -> QCoro::Task<bool> {
        ++reloads;
        co_return true;
    };
    auto refreshed = [&reloads]() -> QCoro::Task<void> {
        ++reloads;
        co_return;
    };
    // Replaced before the panel is shown, like the pairing above, so that the dialog ends in these
    // callbacks.
    m_scope.container().overrideWith(appReloadProvider,
                                     std::make_shared<AppReload>(AppReload{counted, refreshed}));
    auto* panel = show<HubConnectionPanel, HubConnectionServices>();
    clickKey(panel, QStringLiteral("pair-again"));
    // Looked up from the window and not from the panel, because the form opens in a dialog.
    auto* form = findVisible<HubPairingForm>(&m_window, QStringLiteral("hubPairingForm"));
    ASSERT_TRUE(form);
    findVisible<QLineEdit>(form, QStringLiteral("pair-host"))->setText(QStringLiteral("192.168.1.20"));
    findVisible<QLineEdit>(form, QStringLiteral("pair-code"))->setText(QStringLiteral("123456"));
    // Awaiting the submission itself means that pairing and reload have ended when the checks
    // below run.
    awaitTask(form->submitPairing());
    EXPECT_EQ(pairing->pairedWith, QStringLiteral("192.168.1.20"));
    // The role was never entered in the form; it is the device mode stored by SetUp.
    EXPECT_EQ(pairing->pairedAs, DeviceMode::terminal);
    EXPECT_EQ(reloads, 1);
    // Polled, as the dialog may still be closing when the submission has returned.
    EXPECT_TRUE(waitUntil([&] { return !findVisible(&m_window, QStringLiteral("pairAgainDialog")); }));
}
