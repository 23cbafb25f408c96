/*
 * Reads the live, active payment methods in sort order, with the name breaking ties, either once
 * or as a watched query. The watch runs the same select as the direct read, so both give the same
 * filter and order.
 */
#include "payments/CheckoutMethods.h"

#include "data/AppDatabase.h"
#include "data/Connection.h"

QList<PaymentMethod> activePaymentMethods(Connection& connection,
                                          const AppDatabase& database,
                                          AccountMethods account)
{
    return connection.select(database.paymentMethods(),
                             account == AccountMethods::included
                                 ? u"WHERE deleted_at IS NULL AND is_active = 1 ORDER BY sort_order, name"
                                 : u"WHERE deleted_at IS NULL AND is_active = 1 AND kind <> 'ACCOUNT' "
                                   u"ORDER BY sort_order, name");
}

LiveQuery* watchPaymentMethods(AppDatabase& database,
                               AccountMethods account,
                               QObject* receiver,
                               std::function<void(const QList<PaymentMethod>&)> onMethods)
{
    // The query lambda keeps this reference for as long as the watch runs, so the database must
    // outlive it.
    const AppDatabase& db = database;
    return database.watch(
        {db.paymentMethods()},
        [&db, account](Connection& connection) { return activePaymentMethods(connection, db, account); },
        receiver, std::move(onMethods));
}
