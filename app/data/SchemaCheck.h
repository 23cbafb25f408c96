#pragma once

#include <QStringList>

class Connection;
class SchemaEntities;

// What the open file's schema lacks against the declared one, one short line per fault ("table
// outbox is missing", "users.pin_hash is missing", "idx_settings_key differs"); empty when
// every table, column and index is there as declared. The version number alone can't tell: a
// file at the current version may have lost a table or an index and would then fail later,
// one write at a time. Triggers (the schema has none) count as faults too, since they would
// change rows behind the program's back; further tables and views are left alone.
[[nodiscard]] QStringList schemaFaults(Connection& connection, const SchemaEntities& schema);
