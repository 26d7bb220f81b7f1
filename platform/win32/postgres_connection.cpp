// The Windows build reaches no PostgreSQL server: it carries no libpq
// (Debian builds none for mingw-w64). A postgresql:// history says so in
// one line; SQLite files work as on Linux.
#include "platform/postgres_connection.h"

namespace platform {

struct PostgresConnection {};

bool PostgresBuilt() { return false; }

PostgresConnection* OpenPostgres(const std::string&, int, std::string& error) {
    error = "PostgreSQL is not in this build";
    return nullptr;
}

void ClosePostgres(PostgresConnection*) {}

bool ExecutePostgres(PostgresConnection*, const std::string&, const std::vector<SqlValue>&, std::vector<SqlRow>*,
                     std::string& error) {
    error = "PostgreSQL is not in this build";
    return false;
}

}  // namespace platform
