// The run history's store: results kept in an SQL database (SQLite or
// PostgreSQL, platform/database.h), one entry per results file or run of
// the program, with its runs and their scenes. The schema is versioned and
// migrated forward when a history is opened; every write is one
// transaction. What the history modules share (history.cpp, the report
// and the page); the program calls instruments/history.h.
#pragma once

#include "instruments/results.h"
#include "platform/database.h"

#include <string>
#include <vector>

namespace instruments {

// The schema this program writes; a history of a later one is refused.
inline constexpr int kHistorySchema = 2;

// One entry of the history: a results file's worth.
struct HistoryEntry {
    int64_t id = 0;
    std::string addedUtc;  // when it was added
    std::string source;    // the results file it was imported from; empty for a run of the program
    Results results;       // without frame times: each run keeps its speed over all frames instead
    std::vector<double> allFramesFps;  // per run
};

// An open history; Close ends it (and rolls back what was not committed).
struct History {
    platform::Database* db = nullptr;
    std::string shown;  // its name as messages show it, without a password
};

// Opens the history named by a path or a postgresql:// URI and brings its
// schema up to this program's. `create`: an SQLite file that is missing,
// or a database without a history, is made one. False with the reason
// (after "NAME: ").
bool OpenHistory(const std::string& name, bool create, History& history, std::string& error);
void CloseHistory(History& history);

// Adds the results as one entry in one transaction (with the digest of
// the file they were imported from, when given); its id. False with the
// reason, nothing of it written.
bool AddEntry(History& history, const Results& results, const std::string& source, const std::string& digest,
              int64_t& id, std::string& error);
// True when a file of this digest was imported before.
bool Imported(History& history, const std::string& digest, bool& found, std::string& error);
// Every entry, oldest first.
bool ReadEntries(History& history, std::vector<HistoryEntry>& entries, std::string& error);

// Builds the schema of `version` from nothing, for a history written by an
// earlier program (the tests make one).
bool MakeSchemaOfVersion(History& history, int version, std::string& error);

}  // namespace instruments
