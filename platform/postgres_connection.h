// The PostgreSQL half of platform/database.h, one implementation per
// platform: libpq on Linux, none on Windows (every call says so). Only
// platform/database.cpp calls these.
#pragma once

#include "platform/database.h"

#include <string>
#include <vector>

namespace platform {

struct PostgresConnection;

bool PostgresBuilt();
PostgresConnection* OpenPostgres(const std::string& uri, int waitMs, std::string& error);
void ClosePostgres(PostgresConnection* connection);
bool ExecutePostgres(PostgresConnection* connection, const std::string& sql, const std::vector<SqlValue>& values,
                     std::vector<SqlRow>* rows, std::string& error);

}  // namespace platform
