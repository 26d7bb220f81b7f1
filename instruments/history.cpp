// The history as the program meets it: checked before a run, appended to
// at its end.
#include "instruments/history.h"

#include "instruments/history_store.h"

#include <cstdio>

namespace instruments {

namespace {

void Say(const std::string& shown, const std::string& problem) {
    std::fprintf(stderr, "quorvel: history: %s: %s\n", shown.c_str(), problem.c_str());
}

}  // namespace

bool CheckHistory(const std::string& name) {
    History history;
    std::string error;
    if (!OpenHistory(name, true, history, error)) {
        Say(platform::ShownDatabaseName(name), error);
        return false;
    }
    const std::string damage = platform::DamageFound(history.db);
    // A write begun and undone: a history that cannot take the run says so now, not after it.
    const bool writable = damage.empty() && platform::BeginWrite(history.db, error);
    platform::Rollback(history.db);
    CloseHistory(history);
    if (!damage.empty())
        Say(history.shown, damage.rfind("the database is damaged", 0) == 0 ? damage
                                                                           : "the database is damaged (" + damage + ")");
    else if (!writable)
        Say(history.shown, error);
    return writable;
}

bool AppendToHistory(const std::string& name, const Results& results) {
    History history;
    std::string error;
    int64_t id = 0;
    const bool added = OpenHistory(name, true, history, error) && AddEntry(history, results, "", "", id, error);
    CloseHistory(history);
    if (!added) Say(platform::ShownDatabaseName(name), "the run was not added: " + error);
    return added;
}

}  // namespace instruments
