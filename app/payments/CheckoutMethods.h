#pragma once

// The payment methods a till offers: live and active, by sort order. The checkout lists every
// kind; a collection leaves out "on account", which would settle nothing.
#include "data/tables/PaymentMethodsTable.h"

#include <QList>

#include <functional>

class AppDatabase;
class Connection;
class LiveQuery;
class QObject;

enum class AccountMethods
{
    included,
    excluded,
};

[[nodiscard]] QList<PaymentMethod> activePaymentMethods(Connection& connection,
                                                        const AppDatabase& database,
                                                        AccountMethods account);

// At once and after every change of the methods.
LiveQuery* watchPaymentMethods(AppDatabase& database,
                               AccountMethods account,
                               QObject* receiver,
                               std::function<void(const QList<PaymentMethod>&)> onMethods);
