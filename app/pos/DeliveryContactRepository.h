#pragma once

// The phone book of takeaway and delivery orders (`delivery_contacts`): a contact is saved or
// refreshed whenever a ticket's delivery details are set, and typed phones and names are matched
// against the contacts and the credit customers.
#include "data/tables/DeliveryContactsTable.h"
#include "pos/CallerMatch.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class AppDatabase;
class Connection;
class SyncWriteContext;

// The digits of a phone number, the last 10 when there are more: one key for "0532 123 45 67",
// "5321234567" and "+90 532 123 45 67".
[[nodiscard]] QString normalizePhoneKey(const QString& phone);

class DeliveryContactRepository
{
public:
    static constexpr int defaultSearchLimit = 8;

    explicit DeliveryContactRepository(AppDatabase& database);

    // Suggestions for the typed text, best first: a phone search when it has at least 3 digits and
    // nothing but digits and separators, else a name search of at least 2 characters.
    [[nodiscard]] QCoro::Task<QList<CallerMatch>> searchContacts(QString query,
                                                                 int limit = defaultSearchLimit);
    [[nodiscard]] QCoro::Task<std::optional<DeliveryContact>> findByPhoneKey(QString key);

    // --- On the database worker, inside the caller's transaction. ---

    // Saves the contact of a phone (not one with "*", and only with at least 7 digits), keeping
    // the stored name and address where none is given; counts the use.
    static void upsertContact(Connection& connection,
                              const AppDatabase& database,
                              SyncWriteContext& writer,
                              const std::optional<QString>& address,
                              const std::optional<QString>& name,
                              const std::optional<QString>& phone);
    [[nodiscard]] static std::optional<DeliveryContact> findByPhoneKey(Connection& connection,
                                                                       const AppDatabase& database,
                                                                       const QString& key);
    [[nodiscard]] static QList<CallerMatch> searchContacts(Connection& connection,
                                                           const AppDatabase& database,
                                                           const QString& query,
                                                           int limit);

private:
    AppDatabase& m_database;
};
