// The calls of the caller-ID phone on the main register: one call per real call however its
// reports arrive, who is calling, and the takeaway ticket started from a call.
#include "channels/CallerIdService.h"

#include "pos/DeliveryContactRepository.h"
#include "pos/PosFixture.h"

namespace {

// Runs a CallerIdService on the database, writer and clock that PosFixture sets up. The helpers
// put customers, contacts and call reports in, and the tests then read the tables back with plain
// SQL, so they check the stored rows as well as the ids and names the service returns.
class CallerIdServiceTest : public PosFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: the next line dereferences m_database and m_writer, which have to
        // exist by then.
        PosFixture::SetUp();
        m_calls = std::make_unique<CallerIdService>(*m_database, *m_writer, m_clock);
    }

    // Sends one report under the source name "Telefon" and returns the id of the call it ended up
    // in, which is the id of an earlier report when the two are joined. An omitted id or time
    // reaches the service as nullopt and stands for a report that does not carry it.
    QString record(const QString& phone,
                   std::optional<QString> id = std::nullopt,
                   std::optional<qint64> at = std::nullopt)
    {
        return awaitTask(m_calls->recordIncomingCall(phone, std::move(id), at, QStringLiteral("Telefon")));
    }
    // Counts handled calls too, so a wrongly added row shows up even after a call was dismissed.
    qint64 calls() { return value(QStringLiteral("SELECT COUNT(*) FROM incoming_calls")).toInteger(); }
    // Returns the id of the new row. An empty address is left out of the values instead of being
    // written as empty text, so the customer counts as having none.
    QString customer(const QString& name,
                     const QString& phone,
                     bool active = true,
                     const QString& address = {})
    {
        ValueMap values{{QStringLiteral("name"), name},
                        {QStringLiteral("phone"), phone},
                        {QStringLiteral("is_active"), active}};
        if (!address.isEmpty())
            values.append(QStringLiteral("address"), address);
        return write(m_database->customers(), values);
    }
    // The key comes from normalizePhoneKey, the function whose result a lookup has to meet: "0532
    // 111 22 33" and "532 111 22 33" both give 5321112233. Two contacts may therefore share a key
    // and differ in lastUsed.
    void contact(const QString& phone, const QString& name, std::optional<QString> address, qint64 lastUsed)
    {
        ValueMap values{{QStringLiteral("phone"), phone},
                        {QStringLiteral("phone_key"), normalizePhoneKey(phone)},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("last_used_at"), lastUsed}};
        if (address)
            values.append(QStringLiteral("address"), *address);
        write(m_database->deliveryContacts(), values);
    }

    // Declared in the derived class, so it is destroyed before the base's database and writer,
    // which it was built on.
    std::unique_ptr<CallerIdService> m_calls;
};

// Reports are joined in two ways: by the same number at nearly the same time, or by an id already
// seen. The first half leaves out the ids to test the time alone, and the second half moves the
// clock far enough that the id has to do the work.
TEST_F(CallerIdServiceTest, ReportsOfOneCallMakeOneRowWhateverTheirOrderAndTiming)
{
    const qint64 t = m_clock->nowMs();
    // 29 s apart, written two ways: one call; 31 s apart: two.
    const QString first = record(QStringLiteral("0532 123 45 67"), std::nullopt, t);
    EXPECT_EQ(record(QStringLiteral("+90 532 123 45 67"), std::nullopt, t + 29'000), first);
    // The window reaches backwards as well: this report arrives later but names a time 29 s
    // earlier, and still joins the first call.
    EXPECT_EQ(record(QStringLiteral("+90 532 123 45 67"), std::nullopt, t - 29'000), first);
    // This spelling has the same key as the others, so the 31 s alone make it a second call.
    EXPECT_NE(record(QStringLiteral("5321234567"), std::nullopt, t - 31'000), first);
    EXPECT_EQ(calls(), 2);

    // The phone's report over the network and the relay's copy, either one first, however late
    // the second arrives and whether it brings the time or not.
    m_clock->advance(600'000);
    const qint64 u = m_clock->nowMs();
    EXPECT_EQ(record(QStringLiteral("0555 000 11 22"), QStringLiteral("e1"), u), QStringLiteral("e1"));
    m_clock->advance(45'000);
    // Without a time and 45 s later, the number could not tie this report to the call; the id e1
    // does.
    EXPECT_EQ(record(QStringLiteral("0555 000 11 22"), QStringLiteral("e1")), QStringLiteral("e1"));
    // The id wins over the phone text, which here has no digits to compare at all.
    EXPECT_EQ(record(QStringLiteral("another phone"), QStringLiteral("e1")), QStringLiteral("e1"));

    m_clock->advance(600'000);
    const qint64 v = m_clock->nowMs();
    const QString relayed = record(QStringLiteral("0555 000 33 44"), QStringLiteral("relay-message-9"), v);
    // A new id with the same number and time joins the relayed call, and the answer is that call's
    // id, not e2.
    EXPECT_EQ(record(QStringLiteral("0555 000 33 44"), QStringLiteral("e2"), v), relayed);
    m_clock->advance(90'000); // e2 again, long after, without a time: still the relayed call
    // This holds because e2 was remembered when it was joined above. After 90 s neither number nor
    // time would match, and a service that kept just the first id would open a new call here.
    EXPECT_EQ(record(QStringLiteral("0555 000 33 44"), QStringLiteral("e2")), relayed);
    // Two calls from the 0532 number, then e1 and relay-message-9.
    EXPECT_EQ(calls(), 4);

    // A handled call still takes its repeats.
    awaitTask(m_calls->dismissIncomingCall(relayed));
    // The reported time, 10 s after v, decides the match, although the clock already stands 90 s
    // after v.
    EXPECT_EQ(record(QStringLiteral("05550003344"), std::nullopt, v + 10'000), relayed);
}

TEST_F(CallerIdServiceTest, StoresTheTrimmedPhoneTheTimeAndTheMatchedCustomer)
{
    const QString ayse = customer(QStringLiteral("Ayşe"), QStringLiteral("0532 765 43 21"));
    const qint64 now = m_clock->nowMs();
    // An hour ahead of the register's clock. The stored time is cut back to now, so a phone with a
    // fast clock cannot put a call into the future, while the past time below is kept as reported.
    const QString future =
        record(QStringLiteral("  +90 532 765 43 21 "), QStringLiteral("c1"), now + 3'600'000);
    const QString past = record(QStringLiteral("12 34"), QStringLiteral("c2"), now - 3'600'000);
    const QList<ResultRow> rows =
        query(QStringLiteral("SELECT id, phone, received_at, customer_id, source_name FROM incoming_calls "
                             "ORDER BY received_at"));
    // An ASSERT, because the lines below index rows 0 and 1. The past call sorts first.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(u"id").toText(), past);
    EXPECT_EQ(rows[0].value(u"received_at").toInteger(), now - 3'600'000);
    EXPECT_TRUE(rows[0].value(u"customer_id").isNull()); // too short to match anyone
    EXPECT_EQ(rows[1].value(u"id").toText(), future);
    EXPECT_EQ(rows[1].value(u"phone").toText(), QStringLiteral("+90 532 765 43 21"));
    EXPECT_EQ(rows[1].value(u"received_at").toInteger(), now);
    EXPECT_EQ(rows[1].value(u"customer_id").toText(), ayse);
    EXPECT_EQ(rows[1].value(u"source_name").toText(), QStringLiteral("Telefon"));
    // The answer is the matched customer's name, or nullopt when the number belongs to nobody, as
    // in the next check.
    EXPECT_EQ(
        awaitTask(m_calls->ring(QStringLiteral("0532 765 43 21"), std::nullopt, std::nullopt, std::nullopt)),
        QStringLiteral("Ayşe"));
    EXPECT_FALSE(
        awaitTask(m_calls->ring(QStringLiteral("0216 000 00 00"), std::nullopt, std::nullopt, std::nullopt)));
}

// The expected match takes its parts from different rows: the customer gives the name and id, the
// contact gives the phone spelling and the address, since Can has no address of his own.
TEST_F(CallerIdServiceTest, LookupMergesTheNewestContactWithTheActiveCustomer)
{
    contact(QStringLiteral("0532 111 22 33"), QStringLiteral("Eski"), QStringLiteral("Eski adres"), 100);
    // Same key as the contact above but used later, 200 against 100, so "Yeni adres" has to win
    // over "Eski adres".
    contact(QStringLiteral("532 111 22 33"), QStringLiteral("Mehmet"), QStringLiteral("Yeni adres"), 200);
    // Shares the number with Can but is inactive, so neither this name nor this id may appear in
    // the match.
    customer(QStringLiteral("Pasif"), QStringLiteral("5321112233"), false);
    const QString can = customer(QStringLiteral("Can"), QStringLiteral("+90 532 111 22 33"));
    customer(QStringLiteral("Only a customer"), QStringLiteral("0212 999 88 77"), true,
             QStringLiteral("Kadıköy"));
    contact(QStringLiteral("0216 555 44 33"), QStringLiteral("Only a contact"), std::nullopt, 100);

    // A case without a match expects nullopt, not a CallerMatch with empty fields.
    struct Case
    {
        const char* phone;
        std::optional<CallerMatch> match;
    };
    // The second case reads the customer's id back from the table, because the id returned by
    // customer() was not kept above.
    const Case cases[] = {
        {"05321112233", CallerMatch{QStringLiteral("532 111 22 33"), QStringLiteral("Can"),
                                    QStringLiteral("Yeni adres"), can}},
        {"2129998877", CallerMatch{QStringLiteral("0212 999 88 77"), QStringLiteral("Only a customer"),
                                   QStringLiteral("Kadıköy"),
                                   awaitTask(m_database->queryValue(QStringLiteral(
                                                 "SELECT id FROM customers WHERE name = 'Only a customer'")))
                                       .toText()}},
        {"0216 555 44 33", CallerMatch{QStringLiteral("0216 555 44 33"), QStringLiteral("Only a contact"),
                                       std::nullopt, std::nullopt}},
        {"111 22 33", std::nullopt}, // seven digits, but no key holds them alone
        {"22 33", std::nullopt},
        {"no digits", std::nullopt},
    };
    for (const Case& c : cases) {
        // The cases share one check, so the phone is what tells them apart in a failure message.
        SCOPED_TRACE(c.phone);
        EXPECT_EQ(awaitTask(m_calls->lookupCaller(QString::fromUtf8(c.phone))), c.match);
    }
}

TEST_F(CallerIdServiceTest, TakeawayFromACallCarriesTheContactAndClosesTheCall)
{
    const QString can =
        customer(QStringLiteral("Can"), QStringLiteral("0532 111 22 33"), true, QStringLiteral("Moda"));
    const QString call = record(QStringLiteral("0532 111 22 33"), QStringLiteral("call-1"));
    // Passing the id updates the existing call row. The tag is set here so that the new ticket can
    // be seen to inherit it.
    write(m_database->incomingCalls(), {{QStringLiteral("test_tag"), QStringLiteral("panel")}}, call);

    // Nobody signed in: refused in words, nothing written.
    const qint64 outboxBefore = outboxCount();
    // The last argument is the user; nullopt means nobody is signed in. An unchanged outbox count
    // shows that the refusal came before anything was written.
    EXPECT_EQ(
        refusal(m_calls->startTakeawayFromCall(call, QStringLiteral("0532 111 22 33"), {}, {}, std::nullopt)),
        QStringLiteral("NOT_SIGNED_IN"));
    EXPECT_EQ(outboxCount(), outboxBefore);

    // Moves the clock on so that handled_at can be told from the time the call came in.
    m_clock->advance(5'000);
    // A name of blanks counts as not given, so the customer's name "Can" is used. The address is
    // trimmed to "Kapı 3" and takes precedence over the stored "Moda".
    const QString ticketId = ok(m_calls->startTakeawayFromCall(
        call, QStringLiteral("0532 111 22 33"), QStringLiteral("  "), QStringLiteral(" Kapı 3 "), userId));
    const QList<ResultRow> ticket = query(
        QStringLiteral("SELECT type, customer_id, delivery_name, delivery_phone, delivery_address, test_tag "
                       "FROM tickets WHERE id = ?"),
        {ticketId});
    ASSERT_EQ(ticket.size(), 1);
    EXPECT_EQ(ticket[0].value(u"type").toText(), QStringLiteral("TAKEAWAY"));
    EXPECT_EQ(ticket[0].value(u"customer_id").toText(), can);
    EXPECT_EQ(ticket[0].value(u"delivery_name").toText(), QStringLiteral("Can"));
    EXPECT_EQ(ticket[0].value(u"delivery_phone").toText(), QStringLiteral("0532 111 22 33"));
    EXPECT_EQ(ticket[0].value(u"delivery_address").toText(), QStringLiteral("Kapı 3"));
    EXPECT_EQ(ticket[0].value(u"test_tag").toText(), QStringLiteral("panel"));
    const QList<ResultRow> closed =
        query(QStringLiteral("SELECT ticket_id, handled_at FROM incoming_calls WHERE id = ?"), {call});
    EXPECT_EQ(closed[0].value(u"ticket_id").toText(), ticketId);
    EXPECT_EQ(closed[0].value(u"handled_at").toInteger(), m_clock->nowMs());
    // No contact was written in this test, so this row was made by starting the ticket, with the
    // address just typed.
    EXPECT_EQ(value(QStringLiteral("SELECT address FROM delivery_contacts WHERE phone_key = '5321112233'"))
                  .toText(),
              QStringLiteral("Kapı 3"));

    // A caller nobody knows: the phone only, the call closed without a customer.
    const QString stranger = record(QStringLiteral("0542 000 00 01"));
    const QString bare =
        ok(m_calls->startTakeawayFromCall(stranger, QStringLiteral("0542 000 00 01"), {}, {}, userId));
    // Unknown values have to be NULL and not empty text, which the check would not accept.
    EXPECT_TRUE(value(QStringLiteral("SELECT customer_id FROM tickets WHERE id = ?"), {bare}).isNull());
    EXPECT_TRUE(value(QStringLiteral("SELECT delivery_name FROM tickets WHERE id = ?"), {bare}).isNull());
    EXPECT_TRUE(
        value(QStringLiteral("SELECT customer_id FROM incoming_calls WHERE id = ?"), {stranger}).isNull());
    // The call is closed even though no customer was found for it.
    EXPECT_FALSE(
        value(QStringLiteral("SELECT handled_at FROM incoming_calls WHERE id = ?"), {stranger}).isNull());
}

} // namespace
