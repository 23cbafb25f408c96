/*
 * Runs the devices panel on top of a running hub. SetUp starts the network services, waits until
 * the runtime reports that it runs, and then shows the panel. Devices pair over the hub's HTTP
 * routes and one of them opens the sync socket, so rows, chips and the status line change because
 * the hub's state does. The QR picture is read back by the external program zbarimg, which has to
 * be installed.
 */
#include "sync/ui/HubDevicesPanel.h"

#include "shell/BackgroundService.h"
#include "shell/ui/SnackBar.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"
#include "sync/hub/HubRuntime.h"
#include "sync/hub/HubTestClient.h"
#include "sync/ui/QrCodeView.h"

#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QWebSocket>

namespace {

const QString site = QStringLiteral("https://bulut.example");
const QString terminalId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000c1");
const QString callerId = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000c3");

// What zbarimg reads from the picture; empty when it finds no code.
QString decodeQr(const QImage& image)
{
    // Holds the picture until the program has read it, and is removed with its content on return.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    EXPECT_TRUE(image.save(file));
    QProcess zbar;
    // With --raw the output is the bare content without the symbol type in front, and -q drops the
    // statistics. The line end that remains is trimmed below.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    EXPECT_TRUE(zbar.waitForFinished(20000));
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

class HubDevicesPanelTest : public ::testing::Test
{
protected:
    // The order matters: site and addresses first, then the hub, then the panel, which is thus
    // built on a hub that already has a port and a pairing code.
    void SetUp() override
    {
        m_scope.prefs().setString(QStringLiteral("cloud.url"), site);
        // Fixed addresses keep the expected texts independent of the machine's network. The first
        // one is the host put into the QR link.
        m_runtime.setAddressLister([] {
            return QStringList{QStringLiteral("192.168.1.10"), QStringLiteral("10.0.0.7")};
        });
        // Created before the start, or a signal sent during start() would be missed and the wait
        // would run out.
        QSignalSpy started(&m_runtime, &HubRuntime::stateChanged);
        m_scope.container().read(networkServicesProvider).start();
        ASSERT_TRUE(started.wait(10000));
        ASSERT_TRUE(m_runtime.state().running);
        m_panel = new HubDevicesPanel(HubDevicesServices::from(m_scope.container()), &m_window);
        m_panel->resize(m_window.size());
        m_panel->show();
        UiTestWindow::settle();
    }

    // This and port() dereference without a check, so they may be called only while the hub runs.
    [[nodiscard]] HubServer& server() const { return *m_runtime.server(); }
    [[nodiscard]] quint16 port() const { return *m_runtime.state().port; }

    // Pairs through the hub's real route; the device's token.
    QString pair(const QString& path, const QString& id, const QString& name, const QString& mode)
    {
        QJsonObject body{{QStringLiteral("code"), server().currentPairingCode()},
                         {QStringLiteral("deviceId"), id},
                         {QStringLiteral("deviceName"), name}};
        // The caller route is used without a mode, and an empty one is left out of the body, not
        // sent as an empty string.
        if (!mode.isEmpty())
            body.insert(QStringLiteral("mode"), mode);
        const HttpAnswer answer =
            HubTestClient(port()).post(path, QJsonDocument(body).toJson(QJsonDocument::Compact));
        // An EXPECT and not an ASSERT, since gtest's ASSERT returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(answer.status, 200) << answer.body.constData();
        return answer.json().value(QStringLiteral("token")).toString();
    }

    // A missing row or label gives an empty string, so the comparison in the test fails with both
    // texts in its message.
    QString rowText(const QString& id, const char* label)
    {
        QWidget* row = findVisible(m_panel, QStringLiteral("paired-") + id);
        if (!row)
            return {};
        auto* text = row->findChild<QLabel*>(QString::fromLatin1(label));
        return text ? text->text() : QString();
    }
    QString chipText(const QString& id)
    {
        QWidget* chip = findVisible(m_panel, QStringLiteral("device-status-") + id);
        return chip ? chip->findChild<QLabel*>()->text() : QString();
    }

    SeededScope m_scope;
    // Refers to the runtime held by the container, so it must stay declared after m_scope.
    HubRuntime& m_runtime = m_scope.container().read(hubRuntimeProvider);
    // Destroyed before the scope, so the panel goes while the runtime it shows still exists.
    UiTestWindow m_window{AppLanguage::en};
    HubDevicesPanel* m_panel = nullptr;
};

} // namespace

TEST_F(HubDevicesPanelTest, ShowsTheRunningHubItsAddressesAndACodeWhoseQrOpensTheDownloadPage)
{
    EXPECT_EQ(visibleText(m_panel, QStringLiteral("hub-status")),
              QStringLiteral("Hub is running · No devices connected"));
    const QString portText = QString::number(port());
    // One arg() call replaces both %1 marks with the same port.
    EXPECT_EQ(visibleText(m_panel, QStringLiteral("hub-addresses")),
              QStringLiteral("This register's address: 192.168.1.10:%1, 10.0.0.7:%1").arg(portText));
    const QString code = visibleText(m_panel, QStringLiteral("pairing-code"));
    EXPECT_EQ(code, server().currentPairingCode());
    const QString link = hubDownloadLink(site, code, QStringLiteral("192.168.1.10"), port());
    auto* qr = findVisible<QrCodeView>(m_panel, QStringLiteral("pairing-qr"));
    ASSERT_TRUE(qr);
    EXPECT_EQ(qr->size(), QSize(148, 148));
    // Decoding the drawn picture checks the encoding as well, which comparing qrText() alone would
    // not.
    EXPECT_EQ(decodeQr(qr->image(2)), link);

    // "New Code" replaces the code, and the QR code with it.
    clickKey(m_panel, QStringLiteral("pairing-new-code"));
    // Label, server and QR text are compared with one another, so a click that renewed just one of
    // them would fail here.
    const QString next = visibleText(m_panel, QStringLiteral("pairing-code"));
    EXPECT_EQ(next, server().currentPairingCode());
    EXPECT_EQ(m_panel->qrText(), hubDownloadLink(site, next, QStringLiteral("192.168.1.10"), port()));
}

TEST_F(HubDevicesPanelTest, ListsPairedDevicesWithTheirStateAndUnpairsAfterConfirmation)
{
    EXPECT_TRUE(findVisible(m_panel, QStringLiteral("emptyStateTitle")));
    const QString token =
        pair(QStringLiteral("/pair"), terminalId, QStringLiteral("Kasa 2"), QStringLiteral("TERMINAL"));
    pair(QStringLiteral("/caller/pair"), callerId, QStringLiteral("Telefon"), QString());
    // The panel learns of a pairing through the hub and not from this call, so the row of the
    // device paired last is waited for.
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(m_panel, QStringLiteral("paired-") + callerId) != nullptr; }));
    // The terminal's title carries its prefix, K2, after the name.
    EXPECT_EQ(rowText(terminalId, "pairedDeviceTitle"), QStringLiteral("Kasa 2 · K2"));
    EXPECT_EQ(rowText(callerId, "pairedDeviceTitle"), QStringLiteral("Telefon")); // no prefix
    // It has paired but never connected, hence the dash in place of a time.
    EXPECT_EQ(rowText(callerId, "pairedDeviceSubtitle"), QStringLiteral("Caller ID phone · Last seen —"));
    EXPECT_EQ(chipText(terminalId), QStringLiteral("Not connected"));

    // Its sync socket makes it connected.
    QWebSocket socket;
    QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/sync/ws").arg(port())));
    // The token from the pairing is what ties this socket to the terminal's row.
    request.setRawHeader("authorization", deviceHeader(token));
    socket.open(request);
    ASSERT_TRUE(waitUntil([&] { return chipText(terminalId) == QStringLiteral("Connected"); }));
    EXPECT_EQ(visibleText(m_panel, QStringLiteral("hub-status")),
              QStringLiteral("Hub is running · 1 device connected"));

    // Cancelling keeps the device; confirming revokes it and closes its socket.
    clickKey(m_panel, QStringLiteral("unpair-") + terminalId);
    // The confirmation lies outside the panel, so its buttons are looked up from the window.
    clickKey(&m_window, QStringLiteral("confirmDeleteCancel"));
    UiTestWindow::settle();
    EXPECT_TRUE(findVisible(m_panel, QStringLiteral("paired-") + terminalId));
    clickKey(m_panel, QStringLiteral("unpair-") + terminalId);
    clickKey(&m_window, QStringLiteral("confirmDeleteConfirm"));
    ASSERT_TRUE(waitUntil([&] { return !findVisible(m_panel, QStringLiteral("paired-") + terminalId); }));
    // Waited for separately, as the message need not appear in the same moment as the row goes.
    ASSERT_TRUE(waitUntil([&] { return SnackBar::current(&m_window) != nullptr; }));
    EXPECT_EQ(SnackBar::current(&m_window)->message(), QStringLiteral("Device unpaired"));
    // Unpairing marks the row as revoked and keeps it. The count of 1 also shows that the caller
    // device was left alone.
    EXPECT_EQ(
        m_scope.count(QStringLiteral("SELECT COUNT(*) FROM paired_devices WHERE revoked_at IS NOT NULL")), 1);
    // The test never closes its socket, so an empty list means that the hub dropped the
    // connection.
    EXPECT_TRUE(waitUntil([&] { return server().connectedDeviceIds().isEmpty(); }));
}

TEST_F(HubDevicesPanelTest, WithoutAnAddressThereIsNoQrCodeAndAStoppedHubSaysSo)
{
    m_runtime.stop();
    // Swapped while the hub is stopped, so the next start already runs without an address.
    m_runtime.setAddressLister([] { return QStringList(); });
    // Created after stop(), so that a signal sent by stopping is not taken for the start.
    QSignalSpy started(&m_runtime, &HubRuntime::stateChanged);
    m_runtime.start();
    ASSERT_TRUE(started.wait(10000));
    // The hub runs and has a code, but a link needs a host to point to.
    EXPECT_FALSE(findVisible(m_panel, QStringLiteral("pairing-qr")));
    EXPECT_EQ(visibleText(m_panel, QStringLiteral("hub-addresses")),
              QStringLiteral("This register's address: —"));

    // A stopped hub has no code to show, and none can be asked for, so the button is disabled.
    m_runtime.stop();
    UiTestWindow::settle();
    EXPECT_EQ(visibleText(m_panel, QStringLiteral("pairing-code")), QStringLiteral("—"));
    EXPECT_FALSE(findVisible<QWidget>(m_panel, QStringLiteral("pairing-new-code"))->isEnabled());
}
