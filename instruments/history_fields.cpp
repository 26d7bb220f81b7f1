// The history's columns, walked from the results' field tables: a field's
// name is its column, its kind the column's type. The loose files are rows
// of a table of their own, so the description's list of them is no column.
#include "instruments/history_fields.h"

#include "instruments/results_fields.h"

#include <string>
#include <vector>

namespace instruments {

namespace {

using platform::SqlValue;

ColumnType TypeOf(FieldKind kind) {
    switch (kind) {
    case FieldKind::kWhole:
    case FieldKind::kFlag: return ColumnType::kInteger;
    case FieldKind::kFigure: return ColumnType::kReal;
    case FieldKind::kText:
    case FieldKind::kFiles: return ColumnType::kText;
    }
    return ColumnType::kText;
}

SqlValue ToSql(const FieldValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* whole = std::get_if<int64_t>(&value)) return *whole;
    if (const auto* figure = std::get_if<double>(&value)) return *figure;
    if (const auto* flag = std::get_if<bool>(&value)) return static_cast<int64_t>(*flag);
    return std::monostate{};
}

// A column's value as the field's kind; NULL, or a value of another type,
// is none (what an earlier program did not write), and the field keeps the
// record's default.
FieldValue FromSql(FieldKind kind, const SqlValue& sql) {
    const auto* whole = std::get_if<int64_t>(&sql);
    const auto* figure = std::get_if<double>(&sql);
    switch (kind) {
    case FieldKind::kText:
        if (const auto* text = std::get_if<std::string>(&sql)) return *text;
        break;
    case FieldKind::kWhole:
        if (whole) return *whole;
        if (figure) return static_cast<int64_t>(*figure);
        break;
    case FieldKind::kFigure:
        if (figure) return *figure;
        if (whole) return static_cast<double>(*whole);
        break;
    case FieldKind::kFlag:
        if (whole) return *whole != 0;
        break;
    case FieldKind::kFiles: break;
    }
    return std::monostate{};
}

// The columns of a table of records, from fields of the record `Part` that
// `part` reaches within it.
template <typename Struct, typename Part, size_t N>
void AddColumns(std::vector<HistoryColumn<Struct>>& columns, const Field<Part> (&table)[N],
                Part& (*part)(Struct&), const Part& (*constPart)(const Struct&)) {
    for (const Field<Part>& field : table) {
        if (field.spec.kind == FieldKind::kFiles) continue;
        const FieldKind kind = field.spec.kind;
        columns.push_back({std::string(field.spec.name), TypeOf(kind),
                           [field, constPart](const Struct& s) { return ToSql(field.get(constPart(s))); },
                           [field, part, kind](Struct& s, const SqlValue& v) {
                               const FieldValue value = FromSql(kind, v);
                               if (!std::holds_alternative<std::monostate>(value) || field.spec.mayBeEmpty)
                                   field.set(part(s), value);
                           }});
    }
}

template <typename Struct>
Struct& Itself(Struct& s) { return s; }
template <typename Struct>
const Struct& ItselfConst(const Struct& s) { return s; }

std::vector<HistoryColumn<Results>> MakeResultsColumns() {
    std::vector<HistoryColumn<Results>> columns;
    AddColumns<Results, RunDescription>(
        columns, kDescriptionFields, [](Results& r) -> RunDescription& { return r.run; },
        [](const Results& r) -> const RunDescription& { return r.run; });
    AddColumns<Results, Results>(columns, kRunsRuleFields, Itself<Results>, ItselfConst<Results>);
    return columns;
}

template <typename Struct, size_t N>
std::vector<HistoryColumn<Struct>> MakeColumns(const Field<Struct> (&table)[N]) {
    std::vector<HistoryColumn<Struct>> columns;
    AddColumns<Struct, Struct>(columns, table, Itself<Struct>, ItselfConst<Struct>);
    return columns;
}

// A loose file's three parts, as results files write them in their list.
std::vector<HistoryColumn<LooseFile>> MakeLooseFileColumns() {
    return {
        {"name", ColumnType::kText, [](const LooseFile& f) -> SqlValue { return f.name; },
         [](LooseFile& f, const SqlValue& v) { if (const auto* t = std::get_if<std::string>(&v)) f.name = *t; }},
        {"bytes", ColumnType::kInteger, [](const LooseFile& f) -> SqlValue { return f.bytes; },
         [](LooseFile& f, const SqlValue& v) { if (const auto* n = std::get_if<int64_t>(&v)) f.bytes = *n; }},
        {"sha256", ColumnType::kText, [](const LooseFile& f) -> SqlValue { return f.sha256; },
         [](LooseFile& f, const SqlValue& v) { if (const auto* t = std::get_if<std::string>(&v)) f.sha256 = *t; }},
    };
}

}  // namespace

std::span<const HistoryColumn<Results>> ResultsColumns() {
    static const std::vector<HistoryColumn<Results>> columns = MakeResultsColumns();
    return columns;
}
std::span<const HistoryColumn<LooseFile>> LooseFileColumns() {
    static const std::vector<HistoryColumn<LooseFile>> columns = MakeLooseFileColumns();
    return columns;
}
std::span<const HistoryColumn<RunResults>> RunColumns() {
    static const std::vector<HistoryColumn<RunResults>> columns = MakeColumns(kRunFields);
    return columns;
}
std::span<const HistoryColumn<SceneResult>> SceneColumns() {
    static const std::vector<HistoryColumn<SceneResult>> columns = MakeColumns(kSceneFields);
    return columns;
}

}  // namespace instruments
