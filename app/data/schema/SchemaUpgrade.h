#pragma once

#include "data/DataFwd.h"

// The upgrade steps of an older file (stored version `from`, 1 to 9) to the current schema.
// Runs on the database worker inside the open step's transaction, which also writes the new
// version; a throwing step leaves the file as it was.

void upgradeSchema(Connection& connection, const SchemaEntities& schema, int from, int to);
