/*
 * Pairs a device that already holds data with a running hub and checks what is left on it. A
 * successful pairWithHub returns the connection, saves it, empties the tables and removes the old
 * relay credentials, while a failed one must leave all of that alone. submitPairing puts the
 * form's part around it: it checks the fields first, turns failures into messages in two languages
 * and calls onPaired after a success. The last test covers address parsing and the default device
 * name, which need no hub.
 */
#include "sync/client/HubPairing.h"

#include "sync/HubException.h"
#include "sync/engine/BranchFixture.h"

namespace {

// Every test starts with the same used device, so both outcomes show: data that must vanish on
// success and must survive a failure.
class DevicePairingTest : public BranchFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, because the lines below build on what it sets up.
        BranchFixture::SetUp();
        m_device = site(QStringLiteral("device"), deviceAId, false);
        // What an earlier life left on the device: data, and credentials of another main register.
        m_device->writeProduct(QStringLiteral("Eski ürün"));
        m_device->prefs->setString(QStringLiteral("relay.url"), QStringLiteral("https://bulut.example"));
        awaitTask(m_device->tokens->writeToken(QStringLiteral("relay.token"), QStringLiteral("old-relay")));
    }

    // Describes the prepared device to the pairing code. The mode matters, since the hub records
    // it and refuses DeviceMode::hub.
    PairingDevice device(DeviceMode mode = DeviceMode::terminal)
    {
        return PairingDevice{*m_device->database, deviceAId, mode, *m_device->prefs, *m_device->tokens};
    }
    PairingOptions options(QString name = QStringLiteral("Garson 1"))
    {
        PairingOptions options;
        options.deviceName = std::move(name);
        // Calls made while pairing run on the fixture's scheduler, so their time limits follow its
        // manual clock.
        options.scheduler = m_scheduler;
        return options;
    }
    // Nothing of the device changed.
    void expectUntouched()
    {
        EXPECT_EQ(m_device->count(QStringLiteral("SELECT COUNT(*) FROM products")), 1);
        EXPECT_FALSE(m_device->prefs->contains(QStringLiteral("hub.host")));
        EXPECT_FALSE(m_device->tokens->readToken(QStringLiteral("hub.token")));
        EXPECT_TRUE(m_device->prefs->contains(QStringLiteral("relay.url")));
    }

    std::unique_ptr<BranchSite> m_device;
};

} // namespace

TEST_F(DevicePairingTest, PairingErasesTheDeviceSavesTheConnectionAndDropsOldRelayCredentials)
{
    // Read before pairing, because the erasing that follows must leave this value as it was.
    const QString clockBefore = m_device->value(QStringLiteral("SELECT last_hlc FROM hlc_state")).toText();
    // The code is given with a space on each side, as it may be typed or pasted, and must still be
    // accepted.
    const HubConnection connection =
        awaitTask(pairWithHub(QStringLiteral(" ") + m_hub->currentPairingCode() + QStringLiteral(" "),
                              device(DeviceMode::waiter), QStringLiteral("127.0.0.1"), m_port, options()));

    EXPECT_EQ(connection.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(connection.port, m_port);
    EXPECT_EQ(connection.branchId, branchId);
    EXPECT_EQ(connection.token.size(), 43);
    // Loading the connection again proves that it was stored, host and token included, and not
    // only returned.
    EXPECT_EQ(loadHubConnection(*m_device->prefs, *m_device->tokens, DeviceMode::waiter), connection);
    EXPECT_FALSE(m_device->prefs->contains(QStringLiteral("relay.url")));
    EXPECT_FALSE(m_device->tokens->readToken(QStringLiteral("relay.token")));
    EXPECT_FALSE(m_device->prefs->contains(QStringLiteral("hub.token")));
    // Every table is empty but the clock's.
    EXPECT_EQ(m_device->count(QStringLiteral("SELECT COUNT(*) FROM products")), 0);
    // No row from before the pairing may remain here either.
    EXPECT_EQ(m_device->count(QStringLiteral("SELECT COUNT(*) FROM outbox")), 0);
    EXPECT_EQ(m_device->value(QStringLiteral("SELECT last_hlc FROM hlc_state")).toText(), clockBefore);
    // The hub knows the device as a waiter device under the name it sent.
    const QList<ResultRow> paired = m_hubSite->rows(
        QStringLiteral("SELECT name, mode, device_prefix FROM paired_devices WHERE device_id = ?"),
        {deviceAId});
    ASSERT_EQ(paired.size(), 1);
    EXPECT_EQ(paired[0].at(0).toText(), QStringLiteral("Garson 1"));
    EXPECT_EQ(paired[0].at(1).toText(), QStringLiteral("WAITER"));
    EXPECT_EQ(paired[0].at(2).toText(), QStringLiteral("G1"));
}

// ADD_FAILURE records the error and lets the test go on, so expectUntouched still runs after a
// pairing that should have failed.
TEST_F(DevicePairingTest, ARefusedOrUnansweredPairingChangesNothing)
{
    try {
        awaitTask(
            pairWithHub(QStringLiteral("000000"), device(), QStringLiteral("127.0.0.1"), m_port, options()));
        ADD_FAILURE() << "paired with a wrong code";
    } catch (const HubException& error) {
        EXPECT_EQ(error.code(), QStringLiteral("INVALID_CODE"));
        EXPECT_EQ(error.status(), 403);
    }
    expectUntouched();

    // The code is read while the hub still runs, so it is a valid one and only the stopped hub can
    // make this attempt fail.
    const QString code = m_hub->currentPairingCode();
    m_hub->stop();
    try {
        awaitTask(pairWithHub(code, device(), QStringLiteral("127.0.0.1"), m_port, options()));
        ADD_FAILURE() << "paired with a stopped hub";
    } catch (const HubException& error) {
        EXPECT_EQ(error.code(), QStringLiteral("UNREACHABLE"));
        // No answer came, so there is no status, unlike the 403 above.
        EXPECT_FALSE(error.status());
    }
    expectUntouched();
}

// Three entries fail in the form, three more fail at the hub or on the way to it, and only the
// last one pairs. Both the counter and the device must stay unchanged until then.
TEST_F(DevicePairingTest, TheFormsConnectChecksItsFieldsAndTellsWhatWentWrong)
{
    int paired = 0;
    // The captured reference lives in the lambda object and not in the coroutine, so the lambda
    // must outlive every call. As a named local of the test it does.
    const auto onPaired = [&paired](HubConnection) -> QCoro::Task<void> {
        ++paired;
        co_return;
    };
    // Waits for each submission to finish, so attempts never overlap.
    const auto submit = [&](const QString& address, const QString& code,
                            DeviceMode mode = DeviceMode::terminal) {
        return awaitTask(submitPairing(address, code, device(mode), onPaired, options()));
    };
    const QString here = QStringLiteral("127.0.0.1:%1").arg(m_port);

    // Refused before any call: the hub would have counted a wrong try.
    for (const auto& [address, code] :
         {std::pair{QString(), QStringLiteral("123456")}, std::pair{here, QStringLiteral("12345")},
          std::pair{here, QString()}}) {
        // An empty address, a code of five digits and an empty code all give the same error, so a
        // code that is too short counts as missing.
        const Result<HubConnection> refused = submit(address, code);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().code, QStringLiteral("REQUIRED"));
        EXPECT_EQ(refused.error().english, QStringLiteral("This field is required"));
    }

    // Six digits pass the form's own check, so this code does reach the hub and is refused there
    // with a message of its own.
    Result<HubConnection> wrong = submit(here, QStringLiteral("000000"));
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().turkish,
              QStringLiteral("Kod geçersiz veya süresi dolmuş. Ana kasadaki güncel kodu girin."));
    // The code is valid here and the mode is what the hub refuses. INVALID_MODE has no text of its
    // own, so the message shows the bare code.
    Result<HubConnection> asHub = submit(here, m_hub->currentPairingCode(), DeviceMode::hub);
    ASSERT_FALSE(asHub.ok());
    EXPECT_EQ(asHub.error().english, QStringLiteral("Could not connect: INVALID_MODE"));
    // Nothing is expected to listen on port 1, so the connection fails before any code is checked.
    Result<HubConnection> elsewhere = submit(QStringLiteral("127.0.0.1:1"), m_hub->currentPairingCode());
    ASSERT_FALSE(elsewhere.ok());
    EXPECT_EQ(elsewhere.error().english,
              QStringLiteral("Hub unreachable. Check the address and network connection."));
    EXPECT_EQ(paired, 0);
    expectUntouched();

    // Spaces around the address are dropped, and the refused attempts before it do not keep the
    // current code from working.
    const Result<HubConnection> done = submit(QStringLiteral(" %1 ").arg(here), m_hub->currentPairingCode());
    ASSERT_TRUE(done.ok());
    EXPECT_EQ(done->port, m_port);
    // The callback ran once, for the one success.
    EXPECT_EQ(paired, 1);
}

// The host is kept even when the part after the colon is no usable port: a word is not a number,
// and 70000 is above 65535, the highest port. Both fall back to 8787.
TEST(PairingAddressTest, APortFollowsTheHostAfterAColonElse8787)
{
    const std::pair<QString, PairingAddress> cases[] = {
        {QStringLiteral("192.168.1.10:9000"), {QStringLiteral("192.168.1.10"), 9000}},
        {QStringLiteral("192.168.1.10"), {QStringLiteral("192.168.1.10"), 8787}},
        {QStringLiteral("192.168.1.10:kasa"), {QStringLiteral("192.168.1.10"), 8787}},
        {QStringLiteral("kasa.local:70000"), {QStringLiteral("kasa.local"), 8787}},
    };
    for (const auto& [text, address] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(parsePairingAddress(text), address);
    }
    // The name depends on the machine, so only its limits are checked: never empty, and not
    // localhost, which would not tell devices apart.
    const QString name = defaultDeviceName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_NE(name.toLower(), QStringLiteral("localhost"));
}
