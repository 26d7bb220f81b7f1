// The history as the program meets it: checked before a run, appended to
// at its end.
#include "instruments/history.h"

#include "instruments/file_digest.h"
#include "instruments/history_store.h"

#include <cstdio>

namespace instruments {

namespace {

void Say(const std::string& shown, const std::string& problem) {
    std::fprintf(stderr, "quorvel: history: %s: %s\n", shown.c_str(), problem.c_str());
}

}  // namespace

// Opens the history, looks for damage and then tries to begin a write, so that a problem shows
// before the run's time is spent. Damage is reported ahead of a refused write, and only an
// undamaged, writable history returns true.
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
    // Undoes the trial write, so the check adds no entry.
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
    // AddEntry runs only once the history is open, and error keeps the reason of whichever step
    // failed. The two empty strings stand where an import passes its file's path and digest.
    const bool added = OpenHistory(name, true, history, error) && AddEntry(history, results, "", "", id, error);
    CloseHistory(history);
    if (!added) Say(platform::ShownDatabaseName(name), "the run was not added: " + error);
    return added;
}

// Takes the files one by one: a file that fails is reported and counted, and the rest are still
// tried. Only a history that cannot be opened ends the import at once.
int ImportIntoHistory(const std::string& name, const std::vector<std::string>& files) {
    History history;
    std::string error;
    if (!OpenHistory(name, true, history, error)) {
        Say(platform::ShownDatabaseName(name), error);
        return 1;
    }
    int imported = 0, skipped = 0, failed = 0;
    for (const std::string& path : files) {
        const std::string digest = FileSha256(path);
        Results results;
        bool found = false;
        // The digest of the content, not the path, decides whether a file was imported before, so
        // a renamed copy is skipped too. Without a digest there is nothing to look up, and the
        // file goes straight to the reader.
        if (!digest.empty() && !Imported(history, digest, found, error)) {
            Say(history.shown, path + ": not imported: " + error);
            ++failed;
            continue;
        }
        if (found) {
            std::fprintf(stderr, "quorvel: history: %s: imported before, skipped\n", path.c_str());
            ++skipped;
            continue;
        }
        // The reader names the file and the problem (a missing file too).
        if (!ReadResultsFile(path, results, error)) {
            std::fprintf(stderr, "quorvel: history: %s\n", error.c_str());
            ++failed;
            continue;
        }
        int64_t id = 0;
        // The digest is handed over with the entry, for the lookup above to find at a later
        // import.
        if (!AddEntry(history, results, path, digest, id, error)) {
            Say(history.shown, path + ": not imported: " + error);
            ++failed;
            continue;
        }
        ++imported;
    }
    CloseHistory(history);
    std::printf("quorvel: history: %s: %d imported, %d imported before, %d not imported\n", history.shown.c_str(),
                imported, skipped, failed);
    // Skipped files are no failure: two imported and one skipped still give 0.
    return failed > 0 ? 1 : 0;
}

}  // namespace instruments
