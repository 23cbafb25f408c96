/*
 * Follows a pairing from the typed text to the hub call and back to the message on the form. The
 * input rules are first checked by themselves in a table. The form then runs with a scripted
 * pairing that notes its calls and throws the failure a test has set. As the form searches for
 * hubs when shown, its endpoints are kept on the loopback address, and these replacements must be
 * in the container before the form is built.
 */
#include "sync/ui/HubPairingForm.h"

#include "core/logging/FileLogger.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"
#include "sync/HubException.h"
#include "sync/device/HubPairing.h"
#include "sync/device/PairingInput.h"
#include "sync/discovery/DiscoveryResponder.h"
#include "sync/hub/HubRuntime.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The main register's answer, as a pairing that ends the way the test says and notes its call.
class ScriptedPairing final : public HubPairing
{
public:
    // Notes the call before throwing, so refused pairings are in the list too. The exception
    // travels in the task and reaches whoever awaits it.
    QCoro::Task<void> pair(QString code, QString host, quint16 port, DeviceMode mode) override
    {
        calls.append({host, port, code, mode});
        if (failure)
            throw *failure;
        co_return;
    }

    // Filled by position in pair(), so the order of these fields must match the braces there:
    // host, port, code, mode.
    struct Call
    {
        QString host;
        quint16 port;
        QString code;
        DeviceMode mode;
    };
    QList<Call> calls;
    // Thrown as a copy and left in place, so each later call fails the same way until a test
    // resets it.
    std::optional<HubException> failure;
};

class HubPairingFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_scope.container().overrideWith(hubPairingProvider, m_pairing);
        // Kept as a member so that a test can still set the search port before it shows the form.
        m_endpoints = loopbackHubEndpoints();
        m_scope.container().overrideWith(hubEndpointsProvider, m_endpoints);
    }

    // Shows the form and lets its first search end.
    void showForm(DeviceMode mode = DeviceMode::terminal)
    {
        // The callback stands for what follows a successful pairing; here it just counts.
        m_form = new HubPairingForm(
            PairingServices::from(m_scope.container()), mode,
            [this]() -> QCoro::Task<void> {
                ++m_paired;
                co_return;
            },
            &m_window);
        m_form->resize(600, 500);
        // Set up before show(), which begins the search. Without waiting for its end, a hub found
        // late could fill the address while a test is typing.
        QSignalSpy searched(m_form, &HubPairingForm::searchFinished);
        m_form->show();
        ASSERT_TRUE(searched.wait(5000));
    }

    void submit(const QString& host, const QString& code)
    {
        findVisible<QLineEdit>(m_form, QStringLiteral("pair-host"))->setText(host);
        QLineEdit* field = findVisible<QLineEdit>(m_form, QStringLiteral("pair-code"));
        // Key clicks add to what is there, so the code of an earlier submission has to go first.
        field->clear();
        // Typed key by key, because setText() would bypass the filtering that a user's input goes
        // through.
        QTest::keyClicks(field, code);
        awaitTask(m_form->submitPairing());
    }

    SeededScope m_scope;
    std::shared_ptr<ScriptedPairing> m_pairing = std::make_shared<ScriptedPairing>();
    std::shared_ptr<HubEndpoints> m_endpoints;
    // Destroyed before the members above it, and the form with it, while the services it uses are
    // still alive.
    UiTestWindow m_window{AppLanguage::en};
    HubPairingForm* m_form = nullptr;
    int m_paired = 0;
};

} // namespace

TEST(PairingInputTest, RefusesWhatCannotBeSentAndReadsThePortAfterTheHost)
{
    struct Case
    {
        const char* address;
        const char* code;
        std::optional<PairingInputError> error;
        const char* host;
        quint16 port;
    };
    // Blanks around both values are cut off. A port that is no number, or is above 65535 like
    // 70000, falls back to 8787. A code of five digits counts as not filled in, while six
    // characters with a letter or a blank among them are an invalid code.
    const Case cases[] = {
        {"192.168.1.10", "123456", std::nullopt, "192.168.1.10", 8787},
        {" 192.168.1.10:9000 ", " 123456 ", std::nullopt, "192.168.1.10", 9000},
        {"kasa.local:abc", "123456", std::nullopt, "kasa.local", 8787},
        {"kasa:70000", "123456", std::nullopt, "kasa", 8787},
        {"", "123456", PairingInputError::required, "", 8787},
        {"192.168.1.10", "12345", PairingInputError::required, "192.168.1.10", 8787},
        {"192.168.1.10", "12a456", PairingInputError::invalidCode, "192.168.1.10", 8787},
        {"192.168.1.10", "123 45", PairingInputError::invalidCode, "192.168.1.10", 8787},
        {"192.168 .1.10", "123456", PairingInputError::invalidHost, "192.168 .1.10", 8787},
        {"kasa/x:9000", "123456", PairingInputError::invalidHost, "kasa/x", 9000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const QString address = QString::fromUtf8(c.address);
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(checkPairingInput(address, code), c.error);
        // Reading does not depend on the check: a refused address is still split, so "kasa/x:9000"
        // gives "kasa/x" and 9000.
        const PairingInput input = readPairingInput(address, code);
        EXPECT_EQ(input.host, QString::fromUtf8(c.host));
        EXPECT_EQ(input.port, c.port);
    }
}

TEST_F(HubPairingFormTest, RefusesIncompleteOrMalformedInputWithoutCallingTheHub)
{
    QTemporaryDir logs;
    auto logger = std::make_shared<AppLogger>(logs.path());
    // Installed before the form is shown, so that its refusals are written to this directory.
    setAppLogger(logger);
    // Declared after the directory and the logger, so it runs first and takes the logger out
    // before its files are deleted, even if an ASSERT ends the test early.
    const auto noLogger = qScopeGuard([] { setAppLogger(nullptr); });
    showForm();
    // Nothing answers on the loopback endpoints here, so the search ends without a hub.
    EXPECT_EQ(visibleText(m_form, QStringLiteral("pair-no-hub")),
              QStringLiteral("No hub found. Enter the main register's IP address manually."));
    submit(QString(), QStringLiteral("123456"));
    EXPECT_EQ(visibleText(m_form, QStringLiteral("pair-error")), QStringLiteral("This field is required"));
    // Letters and blanks never reach the field.
    QLineEdit* code = findVisible<QLineEdit>(m_form, QStringLiteral("pair-code"));
    QTest::keyClicks(code, QStringLiteral("12 a3456789"));
    EXPECT_EQ(code->text(), QStringLiteral("123456"));
    // The letter is dropped while typing. What remains is 1234, too short, and so treated as a
    // missing code and not as an invalid one.
    submit(QStringLiteral("192.168.1.10"), QStringLiteral("12a34"));
    EXPECT_EQ(visibleText(m_form, QStringLiteral("pair-error")), QStringLiteral("This field is required"));
    submit(QStringLiteral("192.168.1.10/x"), QStringLiteral("123456"));
    EXPECT_EQ(visibleText(m_form, QStringLiteral("pair-error")),
              QStringLiteral("Enter a valid IP address (for example 192.168.1.10)."));
    EXPECT_TRUE(m_pairing->calls.isEmpty());
    EXPECT_EQ(m_paired, 0);
    // Each refusal is in the log with its reason, never with the code typed.
    const QString logged = awaitTask(logger->readRecentLogLines()).join(QLatin1Char('\n'));
    // One entry for each of the three submissions above. The log is in Turkish although the form
    // shows English.
    EXPECT_EQ(logged.count(QStringLiteral("Eşleştirme bilgisi geçersiz")), 3);
    EXPECT_TRUE(logged.contains(QStringLiteral("Geçerli bir IP adresi girin")));
    EXPECT_FALSE(logged.contains(QStringLiteral("12a34")));
}

TEST_F(HubPairingFormTest, TellsWhyTheHubRefusedAndPairsWithTheTypedPort)
{
    // A role other than showForm's default, so the mode checked at the end must have come through
    // the form.
    showForm(DeviceMode::waiter);
    struct Case
    {
        HubException failure;
        const char* text;
    };
    // A known code has its own sentence, a timeout is told as an unreachable hub, and a code
    // without a text of its own is shown as it came.
    const Case cases[] = {
        {HubException(QStringLiteral("INVALID_CODE"), 403),
         "The code is invalid or expired. Enter the current code from the main register."},
        {HubException(QStringLiteral("TIMEOUT")),
         "Hub unreachable. Check the address and network connection."},
        {HubException(QStringLiteral("INVALID_MODE"), 400), "Could not connect: INVALID_MODE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_pairing->failure = c.failure;
        submit(QStringLiteral("192.168.1.10"), QStringLiteral("123456"));
        EXPECT_EQ(visibleText(m_form, QStringLiteral("pair-error")), QString::fromUtf8(c.text));
        // After a failure the button must work again, or the user could not try a second time.
        EXPECT_TRUE(findVisible<QWidget>(m_form, QStringLiteral("pair-connect"))->isEnabled());
    }
    EXPECT_EQ(m_paired, 0);

    // Needed because the last failure would otherwise be thrown again.
    m_pairing->failure.reset();
    // The port typed after the colon has to reach the call as a number, apart from the host.
    submit(QStringLiteral("kasa.local:9000"), QStringLiteral("654321"));
    EXPECT_EQ(m_paired, 1);
    EXPECT_TRUE(visibleText(m_form, QStringLiteral("pair-error")).isEmpty());
    // The three refused calls come before it in the list, so the successful one is the last.
    const ScriptedPairing::Call last = m_pairing->calls.last();
    EXPECT_EQ(last.host, QStringLiteral("kasa.local"));
    EXPECT_EQ(last.port, 9000);
    EXPECT_EQ(last.code, QStringLiteral("654321"));
    EXPECT_EQ(last.mode, DeviceMode::waiter);
}

TEST_F(HubPairingFormTest, OffersTheMainRegistersFoundOnTheNetwork)
{
    // The port 9000 given here is the one the hub announces for pairing, not the one the responder
    // listens on.
    HubInfo info{
        QStringLiteral("Merkez Şube"), QStringLiteral("hub"), QStringLiteral("branch"), 9000, {}, {}};
    // Captures info by reference, so info has to be declared first and outlive the responder.
    DiscoveryResponder responder([&info] { return info; });
    // Port 0 lets the system choose a free one. The form's search is pointed at it next, before
    // showForm() starts searching.
    responder.startResponder(QHostAddress(QHostAddress::LocalHost), 0);
    m_endpoints->searchPort = *responder.port();
    showForm();
    // The one hub found fills the empty address.
    EXPECT_EQ(findVisible<QLineEdit>(m_form, QStringLiteral("pair-host"))->text(),
              QStringLiteral("127.0.0.1"));
    auto* chip = findVisible<QAbstractButton>(m_form, QStringLiteral("pair-hub-0"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), QStringLiteral("Merkez Şube · 127.0.0.1"));
    // The automatic fill put in the bare address; choosing the chip also writes the announced
    // port.
    clickKey(m_form, QStringLiteral("pair-hub-0"));
    EXPECT_EQ(findVisible<QLineEdit>(m_form, QStringLiteral("pair-host"))->text(),
              QStringLiteral("127.0.0.1:9000"));
}
