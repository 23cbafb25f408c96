/*
 * Initialises SQLite on construction and answers queries from the linked library itself.
 */
#include "plugins/SqliteLibrary.h"

#include <sqlite3.h>

SqliteLibrary::SqliteLibrary() { sqlite3_initialize(); }

QString SqliteLibrary::version() const { return QString::fromLatin1(sqlite3_libversion()); }

bool SqliteLibrary::threadSafe() const { return sqlite3_threadsafe() != 0; }
