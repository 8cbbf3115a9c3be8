/*
 * Picks the backend from the connection string and returns a new backend that the caller owns.
 */
#include "database/engine/DbBackend.h"

#include "database/engine/PgBackend.h"
#include "database/engine/SqliteBackend.h"

std::unique_ptr<DbBackend> MakeDbBackend(const QString& strConnect)
{
    if (strConnect.isEmpty())
        return std::make_unique<SqliteBackend>();
    return std::make_unique<PgBackend>(strConnect);
}
