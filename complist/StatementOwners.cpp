/*
 * Finalises a prepared statement when its one Sqlite3Statement owner lets it go.
 */
#include "complist/StatementOwners.h"

#include <sqlite3.h>

void Sqlite3StatementTraits::close(sqlite3_stmt* statement)
{
    sqlite3_finalize(statement);
}
