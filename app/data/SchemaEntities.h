#pragma once

// The schema in creation order: every table, then every index. One lazily built object per
// table and per index; the list is walked to create a new file, by the upgrade steps, and by
// whoever needs a table by its SQL name.
#include "data/IndexDefinition.h"
#include "data/SchemaEntity.h"
#include "data/detail/Lazy.h"
#include "data/schema/SchemaIndexes.h"
#include "data/tables/AccountPaymentAllocationsTable.h"
#include "data/tables/AccountTransactionsTable.h"
#include "data/tables/AuditLogsTable.h"
#include "data/tables/BranchesTable.h"
#include "data/tables/CashMovementsTable.h"
#include "data/tables/CategoriesTable.h"
#include "data/tables/CategoryPrintRoutesTable.h"
#include "data/tables/ConflictsTable.h"
#include "data/tables/CustomersTable.h"
#include "data/tables/DeliveryContactsTable.h"
#include "data/tables/DevicesTable.h"
#include "data/tables/DiningTablesTable.h"
#include "data/tables/ExpensesTable.h"
#include "data/tables/HlcStateTable.h"
#include "data/tables/IncomingCallsTable.h"
#include "data/tables/InvoicesTable.h"
#include "data/tables/LanguagesTable.h"
#include "data/tables/ModifierGroupsTable.h"
#include "data/tables/ModifiersTable.h"
#include "data/tables/OnlineOrdersTable.h"
#include "data/tables/OutboxTable.h"
#include "data/tables/PairedDevicesTable.h"
#include "data/tables/PaymentItemAllocationsTable.h"
#include "data/tables/PaymentMethodsTable.h"
#include "data/tables/PaymentsTable.h"
#include "data/tables/PendingOrderActionsTable.h"
#include "data/tables/PrintJobsTable.h"
#include "data/tables/PrintRoutesTable.h"
#include "data/tables/PrintTemplatesTable.h"
#include "data/tables/PrintersTable.h"
#include "data/tables/ProductModifierGroupsTable.h"
#include "data/tables/ProductPortionsTable.h"
#include "data/tables/ProductPrintRoutesTable.h"
#include "data/tables/ProductsTable.h"
#include "data/tables/ReservationsTable.h"
#include "data/tables/RolePermissionsTable.h"
#include "data/tables/RolesTable.h"
#include "data/tables/SectionsTable.h"
#include "data/tables/SettingsTable.h"
#include "data/tables/SyncCursorsTable.h"
#include "data/tables/TicketDiscountsTable.h"
#include "data/tables/TicketEventsTable.h"
#include "data/tables/TicketItemModifiersTable.h"
#include "data/tables/TicketItemsTable.h"
#include "data/tables/TicketsTable.h"
#include "data/tables/TranslationsTable.h"
#include "data/tables/UserPermissionOverridesTable.h"
#include "data/tables/UsersTable.h"
#include "data/tables/WorkPeriodsTable.h"

#include <QList>
#include <QStringView>

class Connection;

// T(TableClass, accessor), in creation order.
#define BREVANO_SCHEMA_TABLES(T)                                                                             \
    T(BranchesTable, branches)                                                                               \
    T(DevicesTable, devices)                                                                                 \
    T(SettingsTable, settings)                                                                               \
    T(LanguagesTable, languages)                                                                             \
    T(TranslationsTable, translations)                                                                       \
    T(RolesTable, roles)                                                                                     \
    T(RolePermissionsTable, rolePermissions)                                                                 \
    T(UsersTable, users)                                                                                     \
    T(UserPermissionOverridesTable, userPermissionOverrides)                                                 \
    T(AuditLogsTable, auditLogs)                                                                             \
    T(SectionsTable, sections)                                                                               \
    T(DiningTablesTable, diningTables)                                                                       \
    T(ReservationsTable, reservations)                                                                       \
    T(CategoriesTable, categories)                                                                           \
    T(ProductsTable, products)                                                                               \
    T(ProductPortionsTable, productPortions)                                                                 \
    T(ModifierGroupsTable, modifierGroups)                                                                   \
    T(ModifiersTable, modifiers)                                                                             \
    T(ProductModifierGroupsTable, productModifierGroups)                                                     \
    T(TicketsTable, tickets)                                                                                 \
    T(TicketItemsTable, ticketItems)                                                                         \
    T(TicketItemModifiersTable, ticketItemModifiers)                                                         \
    T(TicketDiscountsTable, ticketDiscounts)                                                                 \
    T(TicketEventsTable, ticketEvents)                                                                       \
    T(PaymentMethodsTable, paymentMethods)                                                                   \
    T(PaymentsTable, payments)                                                                               \
    T(PaymentItemAllocationsTable, paymentItemAllocations)                                                   \
    T(WorkPeriodsTable, workPeriods)                                                                         \
    T(CashMovementsTable, cashMovements)                                                                     \
    T(InvoicesTable, invoices)                                                                               \
    T(ExpensesTable, expenses)                                                                               \
    T(CustomersTable, customers)                                                                             \
    T(AccountTransactionsTable, accountTransactions)                                                         \
    T(AccountPaymentAllocationsTable, accountPaymentAllocations)                                             \
    T(DeliveryContactsTable, deliveryContacts)                                                               \
    T(PrintersTable, printers)                                                                               \
    T(PrintRoutesTable, printRoutes)                                                                         \
    T(CategoryPrintRoutesTable, categoryPrintRoutes)                                                         \
    T(ProductPrintRoutesTable, productPrintRoutes)                                                           \
    T(PrintTemplatesTable, printTemplates)                                                                   \
    T(PrintJobsTable, printJobs)                                                                             \
    T(OnlineOrdersTable, onlineOrders)                                                                       \
    T(PendingOrderActionsTable, pendingOrderActions)                                                         \
    T(IncomingCallsTable, incomingCalls)                                                                     \
    T(OutboxTable, outbox)                                                                                   \
    T(SyncCursorsTable, syncCursors)                                                                         \
    T(ConflictsTable, conflicts)                                                                             \
    T(HlcStateTable, hlcState)                                                                               \
    T(PairedDevicesTable, pairedDevices)

#define BREVANO_DETAIL_TABLE_ACCESSOR(Class, accessor)                                                       \
    [[nodiscard]] const Class& accessor() const                                                              \
    {                                                                                                        \
        return m_##accessor.get([] { return Class(); });                                                     \
    }
#define BREVANO_DETAIL_TABLE_HOLDER(Class, accessor) detail::Lazy<Class> m_##accessor;
#define BREVANO_DETAIL_INDEX_ACCESSOR(accessor, name, statement)                                             \
    [[nodiscard]] const IndexDefinition& accessor() const                                                    \
    {                                                                                                        \
        return m_##accessor.get(                                                                             \
            [] { return IndexDefinition(QStringLiteral(name), QStringLiteral(statement)); });                \
    }
#define BREVANO_DETAIL_INDEX_HOLDER(accessor, name, statement) detail::Lazy<IndexDefinition> m_##accessor;

class SchemaEntities
{
public:
    SchemaEntities() = default;
    SchemaEntities(const SchemaEntities&) = delete;
    SchemaEntities& operator=(const SchemaEntities&) = delete;

    BREVANO_SCHEMA_TABLES(BREVANO_DETAIL_TABLE_ACCESSOR)
    BREVANO_SCHEMA_INDEXES(BREVANO_DETAIL_INDEX_ACCESSOR)

    // Every table, then every index, in creation order (builds every object).
    [[nodiscard]] QList<SchemaEntity> entities() const;
    [[nodiscard]] QList<const TableDefinition*> tables() const;
    [[nodiscard]] QList<const IndexDefinition*> indexes() const;
    // The table whose SQL name is `sqlName`, or null.
    [[nodiscard]] const TableDefinition* tableNamed(QStringView sqlName) const;

    // A new file: every table ("CREATE TABLE IF NOT EXISTS"), then every index, in list order.
    void createAllEntities(Connection& connection) const;

private:
    BREVANO_SCHEMA_TABLES(BREVANO_DETAIL_TABLE_HOLDER)
    BREVANO_SCHEMA_INDEXES(BREVANO_DETAIL_INDEX_HOLDER)
};
