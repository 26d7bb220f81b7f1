// An SQL database for the run history: an SQLite file (the SQLite library,
// on every platform) or a PostgreSQL server reached through libpq (where
// the build has it). Statements are prepared once per connection and run
// with their values bound, never pasted into the text: the SQL is the
// caller's own, with "?" for each value. A connection is one value with one
// owner, opened and closed here.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace platform {

struct Database;

enum class DatabaseKind { kSqlite, kPostgres };

// A value bound to a statement or read back: NULL, a whole number, a real
// or text.
using SqlValue = std::variant<std::monostate, int64_t, double, std::string>;
using SqlRow = std::vector<SqlValue>;

// True for "postgresql://..." and "postgres://..." (libpq's URIs).
bool IsPostgresUri(const std::string& name);
// The name as messages may show it: a URI without its password (and
// without a password=... parameter); a path as it is.
std::string ShownDatabaseName(const std::string& name);
// True when this build reaches PostgreSQL servers.
bool PostgresAvailable();

struct DatabaseSettings {
    bool create = false;  // an SQLite file that is missing is made (one the system keeps from
                          // being written opens for reading only)
    // How long a writer waits for another (SQLite's busy timeout) and a
    // server for a statement (PostgreSQL's statement_timeout, and its
    // connection's timeout when the URI gives none).
    int waitMs = 10000;
};

// Opens the database; nullptr with the reason in `error` (the library's
// or the system's words, never a password).
Database* OpenDatabase(const std::string& name, const DatabaseSettings& settings, std::string& error);
// Closes it (a transaction still open is rolled back). nullptr is allowed.
void CloseDatabase(Database* db);
DatabaseKind KindOf(const Database* db);

// Runs one statement with `values` bound in the order of its "?" marks;
// the rows it returns are appended to `rows` when given. False with the
// reason.
bool Execute(Database* db, const std::string& sql, const std::vector<SqlValue>& values, std::vector<SqlRow>* rows,
             std::string& error);
inline bool Execute(Database* db, const std::string& sql, std::string& error) {
    return Execute(db, sql, {}, nullptr, error);
}

// A transaction that writes: SQLite takes the write lock at its start
// (waiting for another writer up to the busy timeout); PostgreSQL takes the
// history's own lock, so that writers of one history follow each other.
bool BeginWrite(Database* db, std::string& error);
bool Commit(Database* db, std::string& error);
// Undoes what the open transaction wrote; nothing to do without one.
void Rollback(Database* db);

// The database's own check of its pages (SQLite's quick_check): "" when it
// finds nothing, otherwise its first finding. PostgreSQL: always "".
std::string DamageFound(Database* db);

}  // namespace platform
