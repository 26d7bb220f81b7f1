// PostgreSQL through libpq. The URI is libpq's own: its user, password,
// host and options, and what libpq reads from the environment (PGPASSWORD,
// PGHOST, ...) and ~/.pgpass, as libpq reads them; none of it is kept or
// shown here. Each statement is prepared once per connection (PQprepare)
// and run with its values as parameters.
#include "platform/postgres_connection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace platform {

struct PostgresConnection {
    PGconn* connection = nullptr;
    std::unordered_map<std::string, std::string> prepared;  // statement name by its text
};

namespace {

// The type numbers of the columns the history reads (PostgreSQL's pg_type).
constexpr Oid kBoolOid = 16, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23, kFloat4Oid = 700, kFloat8Oid = 701,
              kNumericOid = 1700;

// libpq's message on one line: its lines joined, without the last newline.
std::string OneLine(const char* message) {
    std::string line;
    for (const char* c = message ? message : ""; *c; ++c) {
        if (*c == '\n') {
            if (c[1] != '\0') line += "; ";
        } else if (*c != '\t')
            line += *c;
    }
    return line.empty() ? "the server gave no reason" : line;
}

// "?" marks as PostgreSQL's "$1", "$2", ... (the history's SQL holds no
// "?" of its own in quotes).
std::string Numbered(const std::string& sql) {
    std::string text;
    int n = 0;
    for (char c : sql) {
        if (c != '?') {
            text += c;
            continue;
        }
        text += '$';
        text += std::to_string(++n);
    }
    return text;
}

SqlValue Value(const PGresult* result, int row, int column) {
    if (PQgetisnull(result, row, column)) return std::monostate{};
    const char* text = PQgetvalue(result, row, column);
    switch (PQftype(result, column)) {
    case kInt2Oid:
    case kInt4Oid:
    case kInt8Oid: return static_cast<int64_t>(std::strtoll(text, nullptr, 10));
    case kFloat4Oid:
    case kFloat8Oid:
    case kNumericOid: return std::strtod(text, nullptr);
    case kBoolOid: return static_cast<int64_t>(text[0] == 't');
    default: return std::string(text, static_cast<size_t>(PQgetlength(result, row, column)));
    }
}

void IgnoreNotice(void*, const char*) {}

}  // namespace

bool PostgresBuilt() { return true; }

PostgresConnection* OpenPostgres(const std::string& uri, int waitMs, std::string& error) {
    // Before the URI, so that the URI's own settings win; a server that
    // takes the connection but never answers ends it after as long.
    const std::string seconds = std::to_string(std::max(1, waitMs / 1000));
    const std::string tcpMs = std::to_string(waitMs);
    const char* keywords[] = {"connect_timeout", "tcp_user_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {seconds.c_str(), tcpMs.c_str(), "quorvel", uri.c_str(), nullptr};
    PGconn* connection = PQconnectdbParams(keywords, values, 1);
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        error = connection ? OneLine(PQerrorMessage(connection)) : "out of memory";
        PQfinish(connection);
        return nullptr;
    }
    PQsetNoticeProcessor(connection, IgnoreNotice, nullptr);
    auto* postgres = new PostgresConnection;
    postgres->connection = connection;
    // A server that answers slowly: every statement ends after waitMs,
    // unless the URI's options or PGOPTIONS set a time of their own.
    if (!ExecutePostgres(postgres,
                         "SELECT set_config('statement_timeout', ?, false) WHERE current_setting('statement_timeout') = '0'",
                         {tcpMs}, nullptr, error)) {
        ClosePostgres(postgres);
        return nullptr;
    }
    return postgres;
}

void ClosePostgres(PostgresConnection* postgres) {
    if (!postgres) return;
    PQfinish(postgres->connection);
    delete postgres;
}

bool ExecutePostgres(PostgresConnection* postgres, const std::string& sql, const std::vector<SqlValue>& values,
                     std::vector<SqlRow>* rows, std::string& error) {
    PGconn* connection = postgres->connection;
    auto found = postgres->prepared.find(sql);
    if (found == postgres->prepared.end()) {
        const std::string name = "qv" + std::to_string(postgres->prepared.size() + 1);
        PGresult* made = PQprepare(connection, name.c_str(), Numbered(sql).c_str(), 0, nullptr);
        const bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
        if (!ok) error = OneLine(PQresultErrorMessage(made) && *PQresultErrorMessage(made) ? PQresultErrorMessage(made)
                                                                                          : PQerrorMessage(connection));
        PQclear(made);
        if (!ok) return false;
        found = postgres->prepared.emplace(sql, name).first;
    }
    // Every value as text, as PostgreSQL reads it for the column's type.
    std::vector<std::string> texts(values.size());
    std::vector<const char*> pointers(values.size(), nullptr);
    for (size_t i = 0; i < values.size(); ++i) {
        if (std::holds_alternative<int64_t>(values[i])) texts[i] = std::to_string(std::get<int64_t>(values[i]));
        else if (std::holds_alternative<double>(values[i])) {
            char number[40];
            std::snprintf(number, sizeof number, "%.17g", std::get<double>(values[i]));
            texts[i] = number;
        } else if (std::holds_alternative<std::string>(values[i]))
            texts[i] = std::get<std::string>(values[i]);
        else
            continue;
        pointers[i] = texts[i].c_str();
    }
    PGresult* result = PQexecPrepared(connection, found->second.c_str(), static_cast<int>(values.size()),
                                      pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok) {
        const char* message = PQresultErrorMessage(result);
        error = OneLine(message && *message ? message : PQerrorMessage(connection));
    } else if (rows) {
        for (int r = 0; r < PQntuples(result); ++r) {
            SqlRow row;
            for (int c = 0; c < PQnfields(result); ++c) row.push_back(Value(result, r, c));
            rows->push_back(std::move(row));
        }
    }
    PQclear(result);
    return ok;
}

}  // namespace platform
