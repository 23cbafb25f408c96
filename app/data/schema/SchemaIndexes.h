#pragma once

// The indexes of the schema in creation order, after every table:
// I(accessor, "name", "complete creation statement, executed unchanged"). None says
// "IF NOT EXISTS": creating an index twice is a fault that must not pass unnoticed. The four
// unique ones hold for soft-deleted rows too.
#define BREVANO_SCHEMA_INDEXES(I)                                                                            \
    I(idxSettingsKey, "idx_settings_key", "CREATE UNIQUE INDEX idx_settings_key ON settings (\"key\")")      \
    I(idxLanguagesCode, "idx_languages_code", "CREATE UNIQUE INDEX idx_languages_code ON languages (code)")  \
    I(idxTranslationsUnique, "idx_translations_unique",                                                      \
      "CREATE UNIQUE INDEX idx_translations_unique ON translations (entity_type, entity_id, field, locale)") \
    I(idxRolePermissionsRole, "idx_role_permissions_role",                                                   \
      "CREATE INDEX idx_role_permissions_role ON role_permissions (role_id)")                                \
    I(idxUserOverridesUser, "idx_user_overrides_user",                                                       \
      "CREATE INDEX idx_user_overrides_user ON user_permission_overrides (user_id)")                         \
    I(idxTablesSection, "idx_tables_section",                                                                \
      "CREATE INDEX idx_tables_section ON dining_tables (section_id)")                                       \
    I(idxProductsCategory, "idx_products_category",                                                          \
      "CREATE INDEX idx_products_category ON products (category_id)")                                        \
    I(idxPortionsProduct, "idx_portions_product",                                                            \
      "CREATE INDEX idx_portions_product ON product_portions (product_id)")                                  \
    I(idxModifiersGroup, "idx_modifiers_group", "CREATE INDEX idx_modifiers_group ON modifiers (group_id)")  \
    I(idxProductModifierGroupsProduct, "idx_product_modifier_groups_product",                                \
      "CREATE INDEX idx_product_modifier_groups_product ON product_modifier_groups (product_id)")            \
    I(idxTicketsStatus, "idx_tickets_status", "CREATE INDEX idx_tickets_status ON tickets (status)")         \
    I(idxTicketsTable, "idx_tickets_table", "CREATE INDEX idx_tickets_table ON tickets (table_id)")          \
    I(idxTicketItemsTicket, "idx_ticket_items_ticket",                                                       \
      "CREATE INDEX idx_ticket_items_ticket ON ticket_items (ticket_id)")                                    \
    I(idxItemModifiersItem, "idx_item_modifiers_item",                                                       \
      "CREATE INDEX idx_item_modifiers_item ON ticket_item_modifiers (ticket_item_id)")                      \
    I(idxTicketEventsTicket, "idx_ticket_events_ticket",                                                     \
      "CREATE INDEX idx_ticket_events_ticket ON ticket_events (ticket_id)")                                  \
    I(idxPaymentsTicket, "idx_payments_ticket", "CREATE INDEX idx_payments_ticket ON payments (ticket_id)")  \
    I(idxInvoicesIssued, "idx_invoices_issued", "CREATE INDEX idx_invoices_issued ON invoices (issued_at)")  \
    I(idxExpensesSpent, "idx_expenses_spent", "CREATE INDEX idx_expenses_spent ON expenses (spent_at)")      \
    I(idxAccountTxnCustomer, "idx_account_txn_customer",                                                     \
      "CREATE INDEX idx_account_txn_customer ON account_transactions (customer_id)")                         \
    I(idxDeliveryContactsPhone, "idx_delivery_contacts_phone",                                               \
      "CREATE INDEX idx_delivery_contacts_phone ON delivery_contacts (phone_key)")                           \
    I(idxOnlineOrdersBackend, "idx_online_orders_backend",                                                   \
      "CREATE UNIQUE INDEX idx_online_orders_backend ON online_orders (backend_order_id)")                   \
    I(idxIncomingCallsReceived, "idx_incoming_calls_received",                                               \
      "CREATE INDEX idx_incoming_calls_received ON incoming_calls (received_at)")                            \
    I(idxOutboxPending, "idx_outbox_pending",                                                                \
      "CREATE INDEX idx_outbox_pending ON outbox (target, status, seq)")                                     \
    I(idxOutboxChange, "idx_outbox_change", "CREATE INDEX idx_outbox_change ON outbox (change_id)")          \
    I(idxTicketDiscountsTicket, "idx_ticket_discounts_ticket",                                               \
      "CREATE INDEX idx_ticket_discounts_ticket ON ticket_discounts (ticket_id)")                            \
    I(idxPaymentAllocationsPayment, "idx_payment_allocations_payment",                                       \
      "CREATE INDEX idx_payment_allocations_payment ON payment_item_allocations (payment_id)")
