// The incoming calls over a page: which cards show, for how long, where, with which alert, and
// the takeaway ticket started from a card.
#include "channels/ui/IncomingCallOverlay.h"

#include "pos/PosFixture.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/providers/ShellProviders.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QLabel>

namespace {

class IncomingCallOverlayTest : public PosFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the service is built from the inherited database,
        // writer and clock.
        PosFixture::SetUp();
        m_calls = std::make_unique<CallerIdService>(*m_database, *m_writer, m_clock);
    }

    // The host becomes the overlay's parent and so deletes it. The callbacks capture the fixture,
    // so the host must not outlive it; the tests keep their windows as locals. signedIn is read at
    // each call, which lets a test change it after the overlay exists.
    IncomingCallOverlay* cover(QWidget* host)
    {
        IncomingCallServices services;
        services.calls = m_calls.get();
        services.playAlert = [this] { ++alerts; };
        services.signedInUser = [this] { return signedIn; };
        services.askDetails = [this](QWidget*, DeliveryDetails initial) {
            return confirm(std::move(initial));
        };
        services.clock = m_clock;
        return new IncomingCallOverlay(std::move(services), host);
    }
    // The delivery dialog as a member confirms it: the initial texts with the typed address.
    QCoro::Task<std::optional<DeliveryDetails>> confirm(DeliveryDetails initial)
    {
        // Recorded before the address is replaced, so asked holds what the overlay proposed and
        // not what the member typed.
        asked.append(initial);
        initial.address = QStringLiteral("Kapı 7");
        co_return std::optional<DeliveryDetails>(std::move(initial));
    }
    // Returns the id of the stored call, by which a test can find the ticket linked to it.
    QString ring(const QString& phone)
    {
        return awaitTask(
            m_calls->recordIncomingCall(phone, std::nullopt, std::nullopt, QStringLiteral("Telefon")));
    }
    // Keeps the overlay's own order, so comparing the list also checks that the newest call comes
    // first.
    static QStringList callers(const IncomingCallOverlay* overlay)
    {
        QStringList names;
        for (const IncomingCallEntry& entry : overlay->shownCalls())
            names.append(entry.call.phone);
        return names;
    }

    std::unique_ptr<CallerIdService> m_calls;
    int alerts = 0;
    // Someone is signed in by default; resetting it stands for nobody being signed in.
    std::optional<QString> signedIn = userId;
    QList<DeliveryDetails> asked;
};

TEST_F(IncomingCallOverlayTest, ShowsTheThreeNewestOpenCallsForThreeMinutesAndAlertsOnce)
{
    // The customer's phone is stored without spaces while the call arrives as 0532 000 00 04, so
    // the name and address appear only if the match ignores spacing.
    write(m_database->customers(), {{QStringLiteral("name"), QStringLiteral("Ayşe Yılmaz")},
                                    {QStringLiteral("phone"), QStringLiteral("05320000004")},
                                    {QStringLiteral("address"), QStringLiteral("Moda Cad. 4")}});
    UiTestWindow window;
    IncomingCallOverlay* overlay = cover(&window);
    // The calls are ten seconds apart, which gives each its own place in the newest-first order
    // and its own moment of expiry.
    for (int i = 1; i <= 4; ++i) {
        ring(QStringLiteral("0532 000 00 0%1").arg(i));
        m_clock->advance(10'000);
    }
    ASSERT_TRUE(waitUntil([&] { return callers(overlay).contains(QStringLiteral("0532 000 00 04")); }));
    // Four calls are open but three cards fit, so the oldest, ending in 01, waits unseen.
    EXPECT_EQ(callers(overlay),
              (QStringList{QStringLiteral("0532 000 00 04"), QStringLiteral("0532 000 00 03"),
                           QStringLiteral("0532 000 00 02")}));
    // One alert per call, counted even though only three cards are shown at a time.
    EXPECT_EQ(alerts, 4);

    // The known caller by name, phone and address; an unknown one by phone and "Not saved".
    QWidget* known = findVisible(&window, QStringLiteral("incoming-call-0532 000 00 04"));
    ASSERT_TRUE(known);
    EXPECT_EQ(visibleText(known, QStringLiteral("incoming-call-details")), QStringLiteral("0532 000 00 04"));
    EXPECT_EQ(visibleText(known, QStringLiteral("incoming-call-address")), QStringLiteral("Moda Cad. 4"));
    QWidget* unknown = findVisible(&window, QStringLiteral("incoming-call-0532 000 00 03"));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(visibleText(unknown, QStringLiteral("incoming-call-details")), QStringLiteral("Not saved"));

    // Closing one brings the fourth back, with no second alert for the calls already heard.
    clickKey(unknown, QStringLiteral("incoming-call-close"));
    ASSERT_TRUE(waitUntil([&] { return callers(overlay).contains(QStringLiteral("0532 000 00 01")); }));
    EXPECT_EQ(overlay->shownCalls().size(), 3);
    EXPECT_EQ(alerts, 4);

    // A call goes at the first rebuild once it is three minutes old.
    m_clock->set(
        awaitTask(m_database->queryValue(QStringLiteral("SELECT MIN(received_at) FROM incoming_calls")))
            .toInteger() +
        CallerIdService::recentCallMs);
    // The clock now stands exactly recentCallMs after the oldest call, so this also checks that a
    // call at the limit is already too old. The next ones came 10 s and 30 s later and still have
    // that much time left.
    overlay->rebuild();
    EXPECT_FALSE(callers(overlay).contains(QStringLiteral("0532 000 00 01")));
    // Calls 02 and 04 remain, since 03 was closed above and 01 has expired.
    EXPECT_EQ(overlay->shownCalls().size(), 2);
}

TEST_F(IncomingCallOverlayTest, CardsStandAtTheRightOrSpanANarrowWindow)
{
    // The call is recorded before any overlay exists, so each overlay in the loop has to pick it
    // up from the stored calls.
    ring(QStringLiteral("0532 000 00 09"));
    // 599 and 600 stand on either side of the width where the layout changes.
    for (const int width : {599, 600, 1280}) {
        SCOPED_TRACE(width);
        UiTestWindow window(AppLanguage::en, false, QSize(width, 700));
        IncomingCallOverlay* overlay = cover(&window);
        ASSERT_TRUE(waitUntil([&] { return overlay->isVisible(); }));
        UiTestWindow::settle();
        const QRect area = overlay->geometry();
        EXPECT_EQ(area.top(), 12);
        // QRect::right() is left + width - 1, hence the extra 1: in a window 1280 wide, a margin
        // of 12 puts it at 1267.
        EXPECT_EQ(area.right(), width - 12 - 1);
        // Below 600 the cards fill the window less 12 on each side, so 599 gives 575. From 600 on
        // the width is fixed at 380.
        EXPECT_EQ(area.width(), width < 600 ? width - 24 : 380);
    }
}

TEST_F(IncomingCallOverlayTest, NewTakeawayOpensTheTicketWithTheCallersDetailsOrSaysWhyNot)
{
    const QString call = ring(QStringLiteral("0532 000 00 05"));
    UiTestWindow window;
    IncomingCallOverlay* overlay = cover(&window);
    ASSERT_TRUE(waitUntil([&] { return overlay->shownCalls().size() == 1; }));

    // With nobody signed in the tap must be refused before the dialog is asked for and before a
    // ticket is written, which the two checks after the wait confirm.
    signedIn.reset();
    clickKey(&window, QStringLiteral("incoming-call-new-takeaway"));
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&window, QStringLiteral("incoming-call-refused")) != nullptr; }));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM tickets")).toInteger(), 0);

    signedIn = userId;
    clickKey(&window, QStringLiteral("incoming-call-new-takeaway"));
    // The card goes once the call has its ticket, so the wait also makes the query below see the
    // finished write.
    ASSERT_TRUE(waitUntil([&] { return overlay->shownCalls().isEmpty(); }));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].phone, QStringLiteral("0532 000 00 05"));
    // Joining through the call's ticket_id proves the link between call and ticket, not merely
    // that some ticket was made.
    const QList<ResultRow> ticket =
        query(QStringLiteral("SELECT t.type, t.delivery_phone, t.delivery_address FROM tickets t "
                             "JOIN incoming_calls c ON c.ticket_id = t.id WHERE c.id = ?"),
              {call});
    ASSERT_EQ(ticket.size(), 1);
    EXPECT_EQ(ticket[0].value(u"type").toText(), QStringLiteral("TAKEAWAY"));
    EXPECT_EQ(ticket[0].value(u"delivery_phone").toText(), QStringLiteral("0532 000 00 05"));
    // The address is the one typed in the dialog, so the confirmed details are stored and not the
    // initial ones.
    EXPECT_EQ(ticket[0].value(u"delivery_address").toText(), QStringLiteral("Kapı 7"));
}

TEST(IncomingCallOverlayInstallTest, EveryRegisterButAWaiterDeviceIsCovered)
{
    for (const DeviceMode mode : {DeviceMode::hub, DeviceMode::terminal, DeviceMode::waiter}) {
        SCOPED_TRACE(enumCode(mode).toStdString());
        SeededScope scope;
        // The mode is set before the install, which decides by it whether to create an overlay.
        // Each mode gets its own scope, so no setting carries over.
        scope.container().read(deviceSettingsProvider).setDeviceMode(mode);
        UiTestWindow window;
        installIncomingCallOverlay(scope.container(), &window);
        EXPECT_EQ(window.findChild<IncomingCallOverlay*>() != nullptr, mode != DeviceMode::waiter);
    }
}

} // namespace
