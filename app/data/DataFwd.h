#pragma once

// Forward declarations of the data layer, for headers that only name its types.
#include "data/schema/SchemaTables.h"

class AppDatabase;
class Connection;
class Database;
class IndexDefinition;
class LiveQuery;
class ResultRow;
class RowCursor;
class SchemaEntities;
class SchemaEntity;
class SqlValue;
class Statement;
class TableDefinition;
class Transaction;
class ValueMap;
struct PresentValues;
struct StatementKey;
struct TableLayout;

#define BREVANO_DETAIL_FORWARD_TABLE_CLASS(Class, accessor) class Class;
BREVANO_SCHEMA_TABLES(BREVANO_DETAIL_FORWARD_TABLE_CLASS)
#undef BREVANO_DETAIL_FORWARD_TABLE_CLASS
