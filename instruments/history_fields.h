// The history's columns: the fields of a results file (instruments/
// results_fields.h), each a column of the table that keeps its record.
// The store builds its tables, its inserts and its reads by walking these
// lists, and adds the columns an earlier program's history lacks, so a
// field added to the results' tables reaches the history by itself.
#pragma once

#include "instruments/results.h"
#include "platform/database.h"

#include <functional>
#include <span>
#include <string>

namespace instruments {

enum class ColumnType { kInteger, kReal, kText };

template <typename Struct>
struct HistoryColumn {
    std::string name;
    ColumnType type;
    std::function<platform::SqlValue(const Struct&)> get;
    std::function<void(Struct&, const platform::SqlValue&)> set;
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
