/*
 * Checks how delivery contacts are saved and found again. save() runs the upsert in a transaction,
 * search() returns caller matches, and customer() adds a customer whose phone may belong to a
 * contact as well. A contact is identified by a normalized phone key and not by the typed text, so
 * the tests spell the same number in several ways. The clock is advanced by hand between saves to
 * make the order of last use certain.
 */
#include "pos/DeliveryContactRepository.h"

#include "PosFixture.h"

namespace {

class DeliveryContactRepositoryTest : public PosFixture
{
protected:
    void save(std::optional<QString> address, std::optional<QString> name, std::optional<QString> phone)
    {
        SyncWriteContext& writer = *m_writer;
        // The three texts are copied into the job; the writer is taken by reference, which holds
        // because awaitTask finishes before this function returns.
        std::function<void(Connection&)> job = [&writer, address, name, phone](Connection& connection) {
            DeliveryContactRepository::upsertContact(connection, writer.database(), writer, address, name,
                                                     phone);
        };
        awaitTask(m_database->transaction(std::move(job)));
    }
    QList<CallerMatch> search(const QString& text, int limit = 8)
    {
        return awaitTask(DeliveryContactRepository(*m_database).searchContacts(text, limit));
    }
    QString customer(const QString& name, const QString& phone, std::optional<QString> address = std::nullopt)
    {
        ValueMap values{{QStringLiteral("name"), name}, {QStringLiteral("phone"), phone}};
        // Without an address the column is left out of the insert altogether.
        if (address)
            values.append(QStringLiteral("address"), *address);
        return write(m_database->customers(), values);
    }
};

} // namespace

TEST_F(DeliveryContactRepositoryTest, SavesPhonesUnderTheirKey)
{
    // Separators go, and so does the country code or the leading zero: 905321234567 and
    // 05321234567 both end as 5321234567. Six digits still yield a key; that they are too few to
    // save is a separate rule, checked next.
    EXPECT_EQ(normalizePhoneKey(QStringLiteral("+90 (532) 123-45-67")), QStringLiteral("5321234567"));
    EXPECT_EQ(normalizePhoneKey(QStringLiteral("0532 123 45 67")), QStringLiteral("5321234567"));
    EXPECT_EQ(normalizePhoneKey(QStringLiteral("123456")), QStringLiteral("123456"));

    // Neither call may store a row. The masked number has enough digits by count, as seven are
    // accepted below, so it is the mask that rules it out; the other one has only six.
    save(std::nullopt, QStringLiteral("Masked"), QStringLiteral("0532***4567"));
    save(std::nullopt, QStringLiteral("Short"), QStringLiteral("123 456"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM delivery_contacts")).toInteger(), 0);
    save(std::nullopt, QStringLiteral("Seven"), QStringLiteral("1234567"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM delivery_contacts")).toInteger(), 1);

    save(QStringLiteral(" Moda Cd. 5 "), QStringLiteral(" Ali "), QStringLiteral("0532 123 45 67"));
    // Moves the time on so that the lastUsedAt check can tell the second save from the first.
    m_clock->advance(1000);
    // Another spelling of the same key, so the existing row is updated. The missing address and
    // the blank name must not wipe the stored values, while the phone text is replaced.
    save(std::nullopt, QStringLiteral("  "), QStringLiteral("+90 532 123 45 67"));
    const std::optional<DeliveryContact> contact =
        awaitTask(DeliveryContactRepository(*m_database).findByPhoneKey(QStringLiteral("5321234567")));
    ASSERT_TRUE(contact);
    EXPECT_EQ(contact->phone, QStringLiteral("+90 532 123 45 67")); // the text typed last
    EXPECT_EQ(contact->name, QStringLiteral("Ali"));
    EXPECT_EQ(contact->address, QStringLiteral("Moda Cd. 5"));
    EXPECT_EQ(contact->useCount, 2);
    EXPECT_EQ(contact->lastUsedAt, m_clock->nowMs());
    // The rows are Seven and Ali; the second spelling added none.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM delivery_contacts")).toInteger(), 2);
}

TEST_F(DeliveryContactRepositoryTest, SearchesByPhoneOrName)
{
    save(QStringLiteral("Kadıköy"), QStringLiteral("Ali Veli"), QStringLiteral("0532 123 45 67"));
    m_clock->advance(1);
    save(std::nullopt, QStringLiteral("Ayşe 42"), QStringLiteral("5559876543"));
    m_clock->advance(1);
    save(std::nullopt, QStringLiteral("Deniz"), QStringLiteral("0212 444 00 11"));
    // A customer under a contact's key lends it name and id; one without a contact comes last.
    const QString cem =
        customer(QStringLiteral("Cem Yılmaz"), QStringLiteral("0212 444 00 11"), QStringLiteral("Beşiktaş"));
    // No contact has this number, so Alican can be found only through the customers.
    const QString alican =
        customer(QStringLiteral("Alican"), QStringLiteral("5051112233"), QStringLiteral("Şişli"));

    struct Case
    {
        const char* query;
        QStringList phones;
    };
    // The phones are listed in result order, so "al" also checks that the contact comes before the
    // customer without one. Two empty results prove a rule: "A" would match several names if one
    // character were enough, and "444-a" would find 0212 444 00 11 if its digits alone were
    // searched.
    const Case cases[] = {
        {"A", {}},                                // one character
        {"al", {"0532 123 45 67", "5051112233"}}, // names, any case
        {"42", {"5559876543"}},                   // two digits: a name search
        {"0532 123", {"0532 123 45 67"}},         // digits inside the phone's digits
        {"532123", {"0532 123 45 67"}},           // the tail without a leading 0
        {"0555 987", {"5559876543"}},             // saved without the leading 0
        {"(0212) 444", {"0212 444 00 11"}},       // phone mode with separators
        {"444-a", {}},                            // a letter makes it a name search
        {"cem", {"0212 444 00 11"}},              // the customer's name finds the contact
        {"999", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        QStringList phones;
        for (const CallerMatch& match : search(QString::fromUtf8(c.query)))
            phones.append(match.phone);
        EXPECT_EQ(phones, c.phones);
    }
    const QList<CallerMatch> deniz = search(QStringLiteral("0212 444"));
    // The contact Deniz and the customer Cem share a phone key and are merged into one match
    // instead of being listed twice.
    ASSERT_EQ(deniz.size(), 1);
    EXPECT_EQ(deniz[0].name, QStringLiteral("Cem Yılmaz"));
    EXPECT_EQ(deniz[0].address, QStringLiteral("Beşiktaş")); // the contact has none
    EXPECT_EQ(deniz[0].customerId, cem);
    const QList<CallerMatch> ali = search(QStringLiteral("ali"));
    // Ali Veli is a contact with an address of its own, and Alican follows as the customer without
    // a contact.
    EXPECT_EQ(ali[0].address, QStringLiteral("Kadıköy"));
    EXPECT_EQ(ali[1].customerId, alican);
}

TEST_F(DeliveryContactRepositoryTest, ManyMatchesGiveTheMostRecentContacts)
{
    // The index is padded to two digits, giving phones that end in 00 to 09 and therefore ten
    // separate contacts, each used one millisecond after the one before.
    for (int i = 0; i < 10; ++i) {
        save(std::nullopt, QStringLiteral("Müşteri %1").arg(i),
             QStringLiteral("0532 000 00 %1").arg(i, 2, 10, QLatin1Char('0')));
        m_clock->advance(1);
    }
    customer(QStringLiteral("Müşteri X"), QStringLiteral("0533 999 99 99"));
    const QList<CallerMatch> found = search(QStringLiteral("müşteri"));
    // Eleven rows match and the helper's default limit is 8. Contacts 9 down to 2 fill it, which
    // cuts off the two oldest contacts and the customer without a contact.
    ASSERT_EQ(found.size(), 8);
    EXPECT_EQ(found[0].name, QStringLiteral("Müşteri 9"));
    EXPECT_EQ(found[7].name, QStringLiteral("Müşteri 2"));
    EXPECT_EQ(search(QStringLiteral("müşteri"), 3).size(), 3);
}
