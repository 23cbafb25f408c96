#include "data/schema/SchemaUpgrade.h"

#include "data/Connection.h"
#include "data/DbError.h"
#include "data/SchemaEntities.h"

#include <sqlite3.h>

void upgradeSchema(Connection&, const SchemaEntities&, int from, int to)
{
    throw DbError(SQLITE_ERROR, SQLITE_ERROR,
                  QStringLiteral("no upgrade steps from schema version %1 to %2").arg(from).arg(to));
}
