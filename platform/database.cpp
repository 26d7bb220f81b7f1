// The history's databases: SQLite here (the same code on every platform),
// PostgreSQL through postgres_connection.h. A statement's text is prepared
// once per connection and kept; each run binds its values afresh.
#include "platform/database.h"

#include "platform/postgres_connection.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <string_view>
#include <unordered_map>

namespace platform {

// One open connection: `kind` says which of `lite` and `postgres` is set. `prepared` is filled for
// SQLite alone, and its statements live until CloseDatabase. BeginWrite, Commit and Rollback keep
// `inTransaction` between them.
struct Database {
    DatabaseKind kind = DatabaseKind::kSqlite;
    sqlite3* lite = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> prepared;  // by their text
    PostgresConnection* postgres = nullptr;
    bool inTransaction = false;
};

namespace {

// The key of PostgreSQL's advisory lock that writers of a history take for
// their transaction: "QVHI" in ASCII.
constexpr int64_t kHistoryLockKey = 0x51564849;

// A file name SQLite would open but that is no file to keep a database
// in: a directory, a pipe or a device. Empty when it is a regular file or
// is missing.
std::string NotAFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(fs::u8path(path), ec);
    // A path whose status cannot be read passes as well, which leaves it to SQLite to give the
    // reason when it opens the file.
    if (ec || status.type() == fs::file_type::not_found || status.type() == fs::file_type::regular) return "";
    if (status.type() == fs::file_type::directory) return "is a directory";
    return "is not a regular file";
}

Database* OpenSqlite(const std::string& path, const DatabaseSettings& settings, std::string& error) {
    error = NotAFile(path);
    if (!error.empty()) return nullptr;
    int flags = SQLITE_OPEN_READWRITE;
    if (settings.create) flags |= SQLITE_OPEN_CREATE;
    sqlite3* lite = nullptr;
    // SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking of the connection, so two threads must
    // not use one Database at the same time.
    const int status = sqlite3_open_v2(path.c_str(), &lite, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (status != SQLITE_OK) {
        // A failed open can still give a handle, which holds the message and has to be closed;
        // without one the text comes from the status.
        error = lite ? sqlite3_errmsg(lite) : sqlite3_errstr(status);
        if (status == SQLITE_CANTOPEN && !settings.create) error = "no such file";
        sqlite3_close(lite);
        return nullptr;
    }
    sqlite3_extended_result_codes(lite, 1);
    // A lock held by another connection is waited for, up to waitMs milliseconds in all, before a
    // statement fails as busy.
    sqlite3_busy_timeout(lite, settings.waitMs);
    auto* db = new Database;
    db->lite = lite;
    return db;
}

bool Bind(sqlite3_stmt* statement, const std::vector<SqlValue>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        // SQLite numbers parameters from 1, so values[0] is bound to parameter 1.
        const int at = static_cast<int>(i) + 1;
        const SqlValue& value = values[i];
        int status = SQLITE_OK;
        if (std::holds_alternative<int64_t>(value))
            status = sqlite3_bind_int64(statement, at, std::get<int64_t>(value));
        else if (std::holds_alternative<double>(value))
            status = sqlite3_bind_double(statement, at, std::get<double>(value));
        else if (std::holds_alternative<std::string>(value)) {
            const std::string& text = std::get<std::string>(value);
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on
            // how long `values` lives.
            status = sqlite3_bind_text64(statement, at, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else
            status = sqlite3_bind_null(statement, at);
        if (status != SQLITE_OK) return false;
    }
    return true;
}

SqlValue Column(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return static_cast<int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return sqlite3_column_double(statement, column);
    case SQLITE_NULL: return std::monostate{};
    default: {
        // The text is fetched before its length, because fetching may convert the value and change
        // its byte count. Blobs come this way too and are returned as strings.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, column)));
    }
    }
}

// SQLite's message, with what it means for the history where its own
// words leave that open.
std::string SqliteError(sqlite3* lite) {
    const std::string message = sqlite3_errmsg(lite);
    // The low byte of an extended code is the primary code: a failed write is 778 = 3 * 256 + 10,
    // and 778 & 0xff gives 10, SQLITE_IOERR.
    switch (sqlite3_extended_errcode(lite) & 0xff) {
    case SQLITE_CORRUPT: return "the database is damaged (" + message + ")";
    case SQLITE_READONLY: return "cannot be written: " + message;
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
        // The system's own words say which: "No space left on device", "File too large", ...
        if (const int code = sqlite3_system_errno(lite); code != 0) return message + " (" + std::strerror(code) + ")";
        return message;
    default: return message;
    }
}

bool ExecuteSqlite(Database* db, const std::string& sql, const std::vector<SqlValue>& values,
                   std::vector<SqlRow>* rows, std::string& error) {
    // A new text gets a null entry, which the prepare below fills through this reference. The
    // whole text is the key, so changing values belong in parameters; written into the text, each
    // would add a statement that is kept until the database closes. Only the first statement of a
    // text is compiled.
    sqlite3_stmt*& statement = db->prepared[sql];
    if (!statement && sqlite3_prepare_v2(db->lite, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
                          SQLITE_OK) {
        error = SqliteError(db->lite);
        // Takes out the null entry made above. `statement` refers into the map and must not be
        // used after this.
        db->prepared.erase(sql);
        return false;
    }
    // SQLite would run a parameter left unbound as NULL, so a wrong count is caught before the
    // first step.
    if (sqlite3_bind_parameter_count(statement) != static_cast<int>(values.size()) || !Bind(statement, values)) {
        error = "a statement was given the wrong values";
        sqlite3_reset(statement);
        return false;
    }
    int status = SQLITE_OK;
    // Stepped to the end even when the caller wants no rows, since only SQLITE_DONE says that the
    // statement ran through. Rows are appended to what `rows` holds, and those read before an
    // error stay in it.
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        if (!rows) continue;
        SqlRow row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) row.push_back(Column(statement, c));
        rows->push_back(std::move(row));
    }
    if (status != SQLITE_DONE) error = SqliteError(db->lite);
    // Without the reset the kept statement could not be bound again and might hold its locks.
    // Clearing the bindings then lets go of the copied texts.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return status == SQLITE_DONE;
}

}  // namespace

// rfind with position 0 looks at the start alone. Case counts, and a name with neither prefix is
// opened as an SQLite file.
bool IsPostgresUri(const std::string& name) {
    return name.rfind("postgresql://", 0) == 0 || name.rfind("postgres://", 0) == 0;
}

std::string ShownDatabaseName(const std::string& name) {
    if (!IsPostgresUri(name)) return name;
    const size_t authority = name.find("://") + 3;
    const size_t authorityEnd = std::min(name.find_first_of("/?", authority), name.size());
    std::string shown = name.substr(0, authority);
    // user:password@host: the password goes (libpq takes the last "@").
    const size_t at = name.rfind('@', authorityEnd - 1);
    if (at != std::string::npos && at >= authority) {
        // The first colon may belong to the port: in ann@host:5432 it lies after the "@", so the
        // smaller of the two positions ends the user's name.
        const size_t colon = name.find(':', authority);
        shown += name.substr(authority, std::min(colon, at) - authority) + name.substr(at, authorityEnd - at);
    } else
        shown += name.substr(authority, authorityEnd - authority);
    const size_t query = name.find('?', authorityEnd);
    shown += name.substr(authorityEnd, std::min(query, name.size()) - authorityEnd);
    if (query == std::string::npos) return shown;
    // Parameters but password=...
    std::string kept;
    // Each round takes the text up to the next "&" or the end. The first parameter kept brings the
    // "?" and later ones an "&", so no bare "?" is left when none is kept.
    for (size_t start = query + 1; start <= name.size();) {
        const size_t end = std::min(name.find('&', start), name.size());
        const std::string_view parameter(name.data() + start, end - start);
        if (!parameter.empty() && parameter.rfind("password=", 0) != 0) {
            kept += kept.empty() ? '?' : '&';
            kept += parameter;
        }
        start = end + 1;
    }
    return shown + kept;
}

bool PostgresAvailable() { return PostgresBuilt(); }

// The result is the caller's, to be given to CloseDatabase; null comes with the reason in `error`.
// settings.create bears on SQLite alone, as PostgreSQL is given just the waiting time.
Database* OpenDatabase(const std::string& name, const DatabaseSettings& settings, std::string& error) {
    if (!IsPostgresUri(name)) return OpenSqlite(name, settings, error);
    PostgresConnection* connection = OpenPostgres(name, settings.waitMs, error);
    if (!connection) return nullptr;
    auto* db = new Database;
    db->kind = DatabaseKind::kPostgres;
    db->postgres = connection;
    return db;
}

// The order matters: the rollback needs a working connection, and sqlite3_close refuses to close
// one that still has statements not finalized. A transaction left open is undone, not committed.
void CloseDatabase(Database* db) {
    if (!db) return;
    Rollback(db);
    for (auto& [sql, statement] : db->prepared) sqlite3_finalize(statement);
    if (db->lite) sqlite3_close(db->lite);
    ClosePostgres(db->postgres);
    delete db;
}

DatabaseKind KindOf(const Database* db) { return db->kind; }

bool Execute(Database* db, const std::string& sql, const std::vector<SqlValue>& values, std::vector<SqlRow>* rows,
             std::string& error) {
    if (db->kind == DatabaseKind::kPostgres) return ExecutePostgres(db->postgres, sql, values, rows, error);
    return ExecuteSqlite(db, sql, values, rows, error);
}

bool BeginWrite(Database* db, std::string& error) {
    if (db->kind == DatabaseKind::kSqlite) {
        // IMMEDIATE takes the write lock at once, so waiting for another writer happens here and
        // not at the first write, after the caller has read what it bases that write on.
        db->inTransaction = Execute(db, "BEGIN IMMEDIATE", error);
        return db->inTransaction;
    }
    db->inTransaction = Execute(db, "BEGIN", error);
    // The advisory lock makes writers take turns and ends with the transaction, so nothing has to
    // release it. When taking it fails, `inTransaction` stays true, and Rollback can still end the
    // transaction begun.
    return db->inTransaction && Execute(db, "SELECT pg_advisory_xact_lock(?)", {kHistoryLockKey}, nullptr, error);
}

// After a failure `inTransaction` stays set, so that Rollback or CloseDatabase still undoes the
// work.
bool Commit(Database* db, std::string& error) {
    if (!Execute(db, "COMMIT", error)) return false;
    db->inTransaction = false;
    return true;
}

// Does nothing without an open transaction, so it may be called after a Commit or twice. The flag
// is cleared first and a failure is not told.
void Rollback(Database* db) {
    if (!db->inTransaction) return;
    db->inTransaction = false;
    std::string ignored;
    // SQLite may have rolled back by itself (a full disk); then there is nothing to undo.
    if (db->kind == DatabaseKind::kSqlite && sqlite3_get_autocommit(db->lite)) return;
    Execute(db, "ROLLBACK", ignored);
}

// An empty result means that no damage was found, or that the database is PostgreSQL, where no
// check is run. A check that cannot run gives its error as the result.
std::string DamageFound(Database* db) {
    if (db->kind == DatabaseKind::kPostgres) return "";
    std::vector<SqlRow> rows;
    std::string error;
    if (!Execute(db, "PRAGMA quick_check", {}, &rows, error)) return error;
    if (rows.empty() || rows.front().empty() || !std::holds_alternative<std::string>(rows.front().front())) return "";
    const std::string& first = std::get<std::string>(rows.front().front());
    // SQLite answers with the single row "ok" or with a row for each problem, of which the first
    // is returned.
    return first == "ok" ? "" : first;
}

}  // namespace platform
