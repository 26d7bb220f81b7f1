// The history's columns: each field of a results file (instruments/
// results.h) as a column of the table that keeps it, with the schema
// version that brought it. The store builds its tables, its inserts and
// its reads by walking these lists, so a field is named here once.
#pragma once

#include "instruments/results.h"
#include "platform/database.h"

#include <span>

namespace instruments {

enum class ColumnType { kInteger, kReal, kText };

template <typename Struct>
struct HistoryColumn {
    const char* name;
    ColumnType type;
    int since;  // the schema version that added it
    platform::SqlValue (*get)(const Struct&);
    void (*set)(Struct&, const platform::SqlValue&);
};

// The run's description, how its runs were asked to play and why they
// ended: table quorvel_results, one row per entry.
std::span<const HistoryColumn<Results>> ResultsColumns();
// Its loose files: quorvel_loose_files, in the order first read.
std::span<const HistoryColumn<LooseFile>> LooseFileColumns();
// Each run's score and the machine's load around it: quorvel_runs.
std::span<const HistoryColumn<RunResults>> RunColumns();
// Each run's scenes: quorvel_scenes.
std::span<const HistoryColumn<SceneResult>> SceneColumns();

}  // namespace instruments
