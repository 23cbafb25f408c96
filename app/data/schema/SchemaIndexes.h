#pragma once

// The indexes of the schema in creation order, after every table:
// I(accessor, "name", "complete creation statement, executed unchanged").
#define BREVANO_SCHEMA_INDEXES(I)                                                                      \
    I(idxSettingsKey, "idx_settings_key", "CREATE UNIQUE INDEX idx_settings_key ON settings (\"key\")") \
    I(idxLanguagesCode, "idx_languages_code", "CREATE UNIQUE INDEX idx_languages_code ON languages (code)") \
    I(idxTranslationsUnique, "idx_translations_unique",                                               \
      "CREATE UNIQUE INDEX idx_translations_unique ON translations (entity_type, entity_id, field, locale)") \
    I(idxRolePermissionsRole, "idx_role_permissions_role",                                             \
      "CREATE INDEX idx_role_permissions_role ON role_permissions (role_id)")                          \
    I(idxUserOverridesUser, "idx_user_overrides_user",                                                 \
      "CREATE INDEX idx_user_overrides_user ON user_permission_overrides (user_id)")                   \
    I(idxTablesSection, "idx_tables_section", "CREATE INDEX idx_tables_section ON dining_tables (section_id)") \
    I(idxProductsCategory, "idx_products_category",                                                    \
      "CREATE INDEX idx_products_category ON products (category_id)")                                  \
    I(idxPortionsProduct, "idx_portions_product",                                                      \
      "CREATE INDEX idx_portions_product ON product_portions (product_id)")                            \
    I(idxModifiersGroup, "idx_modifiers_group", "CREATE INDEX idx_modifiers_group ON modifiers (group_id)") \
    I(idxProductModifierGroupsProduct, "idx_product_modifier_groups_product",                          \
      "CREATE INDEX idx_product_modifier_groups_product ON product_modifier_groups (product_id)")      \
    I(idxOutboxPending, "idx_outbox_pending", "CREATE INDEX idx_outbox_pending ON outbox (target, status, seq)") \
    I(idxOutboxChange, "idx_outbox_change", "CREATE INDEX idx_outbox_change ON outbox (change_id)")
