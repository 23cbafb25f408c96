/*
 * Saves phone numbers with a name and address as contacts and turns typed text into caller
 * suggestions. Both paths reduce a phone to the same digit key: a save looks up the stored contact
 * by it and carries over what the new input lacks, and a search uses it to join contacts with
 * credit customers and to drop duplicates. The member functions only queue work on the database,
 * and the static overloads, which take a Connection, do the reading and writing there.
 */
#include "pos/DeliveryContactRepository.h"

#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/CustomersTable.h"
#include "data/tables/DeliveryContactsTable.h"
#include "pos/TrimmedText.h"
#include "sync/SyncWriteContext.h"

#include <QHash>
#include <QSet>

namespace {

constexpr qsizetype phoneKeyLength = 10;
// Counted on the key, so separators don't help a short number reach the limit.
constexpr qsizetype minimumSavedDigits = 7;

// Keeps ASCII digits only; digits of other scripts are dropped like letters.
QString digitsOf(const QString& text)
{
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

bool isPhoneSeparator(QChar c)
{
    return c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('+') ||
           c == QLatin1Char('-');
}

// Whether a phone and name pair answers the query.
struct ContactQuery
{
    bool phoneMode = false;
    QString lower;
    QString digits;
    // Lets "0532" find a stored "5321234567": the digits "0532" are not in it, but the tail "532"
    // is.
    QString tail; // the phone key of the digits without leading zeros

    [[nodiscard]] bool matches(const std::optional<QString>& phone, const std::optional<QString>& name) const
    {
        if (!phoneMode)
            return name && name->toLower().contains(lower);
        if (!phone)
            return false;
        if (digitsOf(*phone).contains(digits))
            return true;
        // The size check keeps a query of mostly zeros from matching nearly everything: "005"
        // leaves the tail "5", which is not tried.
        return tail.size() >= 3 && normalizePhoneKey(*phone).contains(tail);
    }
};

} // namespace

QString normalizePhoneKey(const QString& phone)
{
    const QString digits = digitsOf(phone);
    return digits.size() > phoneKeyLength ? digits.right(phoneKeyLength) : digits;
}

DeliveryContactRepository::DeliveryContactRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<CallerMatch>> DeliveryContactRepository::searchContacts(QString query, int limit)
{
    AppDatabase& db = m_database;
    // The job captures the database and copies of the arguments, not the repository, so it doesn't
    // depend on this object when it runs.
    return db.run(
        [&db, query, limit](Connection& connection) { return searchContacts(connection, db, query, limit); });
}

QCoro::Task<std::optional<DeliveryContact>> DeliveryContactRepository::findByPhoneKey(QString key)
{
    AppDatabase& db = m_database;
    return db.run([&db, key](Connection& connection) { return findByPhoneKey(connection, db, key); });
}

// Reads the stored contact and then writes the merged one, so both must happen in the caller's
// transaction for the use count to stay right.
void DeliveryContactRepository::upsertContact(Connection& connection,
                                              const AppDatabase& database,
                                              SyncWriteContext& writer,
                                              const std::optional<QString>& address,
                                              const std::optional<QString>& name,
                                              const std::optional<QString>& phone)
{
    const std::optional<QString> typed = trimmedOrNone(phone);
    // Checked before the length, because a masked number can still have enough digits: "+90 532
    // 123 ** 67" leaves ten, which would be saved under a key that belongs to nobody.
    if (!typed || typed->contains(QLatin1Char('*'))) // a masked number from a platform
        return;
    const QString key = normalizePhoneKey(*typed);
    if (key.size() < minimumSavedDigits)
        return;
    const std::optional<DeliveryContact> existing = findByPhoneKey(connection, database, key);
    const std::optional<QString> givenName = trimmedOrNone(name);
    const std::optional<QString> givenAddress = trimmedOrNone(address);
    DeliveryContactsCompanion contact;
    // The phone is kept as typed, for display; lookups go through the key.
    contact.phone = *typed;
    contact.phoneKey = key;
    contact.name = givenName ? givenName : (existing ? existing->name : std::nullopt);
    contact.address = givenAddress ? givenAddress : (existing ? existing->address : std::nullopt);
    contact.lastUsedAt = writer.clock()->nowMs();
    contact.useCount = existing ? existing->useCount + 1 : 1;
    writer.recordUpsert(connection, database.deliveryContacts(), contact,
                        existing ? std::optional<QString>(existing->id) : std::nullopt);
}

// Several live rows may share a key; the most recently used one wins.
std::optional<DeliveryContact> DeliveryContactRepository::findByPhoneKey(Connection& connection,
                                                                         const AppDatabase& database,
                                                                         const QString& key)
{
    return connection.selectOne(
        database.deliveryContacts(),
        u"WHERE deleted_at IS NULL AND phone_key = ? ORDER BY last_used_at DESC LIMIT 1", {key});
}

QList<CallerMatch> DeliveryContactRepository::searchContacts(Connection& connection,
                                                             const AppDatabase& database,
                                                             const QString& text,
                                                             int limit)
{
    QList<CallerMatch> found;
    const QString q = text.trimmed();
    ContactQuery query;
    query.digits = digitsOf(q);
    QString stripped;
    for (QChar c : q) {
        if (!isPhoneSeparator(c))
            stripped.append(c);
    }
    // Phone mode needs the text without separators to be exactly its digits: "+90 (532)" gives
    // "90532" both ways and qualifies, while "Ali 123" gives "Ali123" against "123" and is
    // searched as a name. "12" has too few digits and is a name search too.
    query.phoneMode = query.digits.size() >= 3 && stripped == query.digits;
    if ((!query.phoneMode && q.size() < 2) || limit <= 0)
        return found;
    query.lower = q.toLower();
    query.tail = normalizePhoneKey(query.digits);
    while (query.tail.startsWith(QLatin1Char('0')))
        query.tail.remove(0, 1);

    const QList<DeliveryContact> contacts = connection.select(
        database.deliveryContacts(), u"WHERE deleted_at IS NULL ORDER BY last_used_at DESC, id");
    const QList<Customer> customers = connection.select(
        database.customers(),
        u"WHERE deleted_at IS NULL AND is_active = 1 AND phone IS NOT NULL ORDER BY created_at, id");
    // By phone key: a later customer of the same key replaces an earlier one in its place.
    QStringList customerKeys;
    // The key list keeps the order in which keys first appear, which a hash would lose; the hash
    // holds the latest customer of each key.
    QHash<QString, Customer> customerByKey;
    for (const Customer& customer : customers) {
        const QString key = normalizePhoneKey(*customer.phone);
        if (!customerByKey.contains(key))
            customerKeys.append(key);
        customerByKey.insert(key, customer);
    }

    QSet<QString> suggestedKeys;
    // Contacts come first, the most recently used ahead. A key is marked only once it is
    // suggested, so an older contact with the same key still gets its chance when the newer one
    // doesn't match.
    for (const DeliveryContact& contact : contacts) {
        if (found.size() >= limit)
            return found;
        if (suggestedKeys.contains(contact.phoneKey))
            continue;
        const auto customer = customerByKey.constFind(contact.phoneKey);
        const bool hasCustomer = customer != customerByKey.constEnd();
        // A contact also counts as found when only its customer matches, for example by a name the
        // contact itself doesn't carry.
        if (!query.matches(contact.phone, contact.name) &&
            !(hasCustomer && query.matches(customer->phone, customer->name)))
            continue;
        CallerMatch match;
        match.phone = contact.phone;
        // The customer's name outranks the contact's, but the contact's own address outranks the
        // customer's.
        match.name = hasCustomer ? std::optional<QString>(customer->name) : contact.name;
        match.address = contact.address ? contact.address : (hasCustomer ? customer->address : std::nullopt);
        if (hasCustomer)
            match.customerId = customer->id;
        found.append(match);
        suggestedKeys.insert(contact.phoneKey);
    }
    if (found.size() >= limit)
        return found;
    // Fills the remaining places with customers whose key no contact has already suggested.
    for (const QString& key : customerKeys) {
        if (found.size() >= limit)
            break;
        if (suggestedKeys.contains(key))
            continue;
        const Customer& customer = customerByKey[key];
        if (!query.matches(customer.phone, customer.name))
            continue;
        found.append(CallerMatch{*customer.phone, customer.name, customer.address, customer.id});
        suggestedKeys.insert(key);
    }
    return found;
}
