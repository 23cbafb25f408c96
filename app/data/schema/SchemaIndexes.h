#pragma once

// The indexes of the schema in creation order, after every table:
// I(accessor, "name", Unique or Plain, TableClass, "column", ...). Each creation statement is
// built from the table's declaration and names only columns that the table declares (checked
// when the schema compiles). None says "IF NOT EXISTS": creating an index twice is a fault that
// must not pass unnoticed. The four unique ones hold for soft-deleted rows too.
#define BREVANO_SCHEMA_INDEXES(I)                                                                            \
    I(idxSettingsKey, "idx_settings_key", Unique, SettingsTable, "key")                                      \
    I(idxLanguagesCode, "idx_languages_code", Unique, LanguagesTable, "code")                                \
    I(idxTranslationsUnique, "idx_translations_unique", Unique, TranslationsTable, "entity_type",            \
      "entity_id", "field", "locale")                                                                        \
    I(idxRolePermissionsRole, "idx_role_permissions_role", Plain, RolePermissionsTable, "role_id")           \
    I(idxUserOverridesUser, "idx_user_overrides_user", Plain, UserPermissionOverridesTable, "user_id")       \
    I(idxTablesSection, "idx_tables_section", Plain, DiningTablesTable, "section_id")                        \
    I(idxProductsCategory, "idx_products_category", Plain, ProductsTable, "category_id")                     \
    I(idxPortionsProduct, "idx_portions_product", Plain, ProductPortionsTable, "product_id")                 \
    I(idxModifiersGroup, "idx_modifiers_group", Plain, ModifiersTable, "group_id")                           \
    I(idxProductModifierGroupsProduct, "idx_product_modifier_groups_product", Plain,                         \
      ProductModifierGroupsTable, "product_id")                                                              \
    I(idxTicketsStatus, "idx_tickets_status", Plain, TicketsTable, "status")                                 \
    I(idxTicketsTable, "idx_tickets_table", Plain, TicketsTable, "table_id")                                 \
    I(idxTicketItemsTicket, "idx_ticket_items_ticket", Plain, TicketItemsTable, "ticket_id")                 \
    I(idxItemModifiersItem, "idx_item_modifiers_item", Plain, TicketItemModifiersTable, "ticket_item_id")    \
    I(idxTicketEventsTicket, "idx_ticket_events_ticket", Plain, TicketEventsTable, "ticket_id")              \
    I(idxPaymentsTicket, "idx_payments_ticket", Plain, PaymentsTable, "ticket_id")                           \
    I(idxInvoicesIssued, "idx_invoices_issued", Plain, InvoicesTable, "issued_at")                           \
    I(idxExpensesSpent, "idx_expenses_spent", Plain, ExpensesTable, "spent_at")                              \
    I(idxAccountTxnCustomer, "idx_account_txn_customer", Plain, AccountTransactionsTable, "customer_id")     \
    I(idxDeliveryContactsPhone, "idx_delivery_contacts_phone", Plain, DeliveryContactsTable, "phone_key")    \
    I(idxOnlineOrdersBackend, "idx_online_orders_backend", Unique, OnlineOrdersTable, "backend_order_id")    \
    I(idxIncomingCallsReceived, "idx_incoming_calls_received", Plain, IncomingCallsTable, "received_at")     \
    I(idxOutboxPending, "idx_outbox_pending", Plain, OutboxTable, "target", "status", "seq")                 \
    I(idxOutboxChange, "idx_outbox_change", Plain, OutboxTable, "change_id")                                 \
    I(idxTicketDiscountsTicket, "idx_ticket_discounts_ticket", Plain, TicketDiscountsTable, "ticket_id")     \
    I(idxPaymentAllocationsPayment, "idx_payment_allocations_payment", Plain, PaymentItemAllocationsTable,   \
      "payment_id")                                                                                          \
    I(idxTicketItemsKindCreated, "idx_ticket_items_kind_created", Plain, TicketItemsTable, "kind",           \
      "created_at")                                                                                          \
    I(idxTicketsStatusClosed, "idx_tickets_status_closed", Plain, TicketsTable, "status", "closed_at")       \
    I(idxPaymentsCreated, "idx_payments_created", Plain, PaymentsTable, "created_at")                        \
    I(idxAccountTxnTypeCreated, "idx_account_txn_type_created", Plain, AccountTransactionsTable, "type",     \
      "created_at")                                                                                          \
    I(idxProductsMenuOrder, "idx_products_menu_order", Plain, ProductsTable, "sort_order", "name")
