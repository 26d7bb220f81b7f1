// The history's columns, one list per table: a row names the column, its
// type, the schema version that added it and the field it keeps. A field
// added to results.h is added here once, with the next schema version, and
// the store makes and migrates the column by itself.
#include "instruments/history_fields.h"

#include <optional>
#include <string>
#include <type_traits>

namespace instruments {

namespace {

using platform::SqlValue;

// A field as a column value, and back; a NULL or a value of another type
// leaves the field as it was (what an earlier program did not write).
template <typename T>
SqlValue ToSql(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) return value;
    else if constexpr (std::is_same_v<T, std::optional<double>>)
        return value ? SqlValue{*value} : SqlValue{std::monostate{}};
    else if constexpr (std::is_floating_point_v<T>) return static_cast<double>(value);
    else return static_cast<int64_t>(value);
}

template <typename T>
void FromSql(const SqlValue& sql, T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        if (std::holds_alternative<std::string>(sql)) value = std::get<std::string>(sql);
    } else if constexpr (std::is_same_v<T, std::optional<double>>) {
        if (std::holds_alternative<double>(sql)) value = std::get<double>(sql);
        else if (std::holds_alternative<int64_t>(sql)) value = static_cast<double>(std::get<int64_t>(sql));
    } else if constexpr (std::is_floating_point_v<T>) {
        if (std::holds_alternative<double>(sql)) value = static_cast<T>(std::get<double>(sql));
        else if (std::holds_alternative<int64_t>(sql)) value = static_cast<T>(std::get<int64_t>(sql));
    } else if (std::holds_alternative<int64_t>(sql))
        value = static_cast<T>(std::get<int64_t>(sql));
}

template <typename T>
constexpr ColumnType TypeOf() {
    if constexpr (std::is_same_v<T, std::string>) return ColumnType::kText;
    else if constexpr (std::is_floating_point_v<T> || std::is_same_v<T, std::optional<double>>) return ColumnType::kReal;
    else return ColumnType::kInteger;
}

template <auto Member>
struct MemberOf;
template <typename S, typename T, T S::*Member>
struct MemberOf<Member> {
    using Struct = S;
    using Type = T;
};

// A column of a field of the row's struct, or of a field of one of its fields.
template <auto Field>
constexpr HistoryColumn<typename MemberOf<Field>::Struct> Column(const char* name, int since = 1) {
    using S = typename MemberOf<Field>::Struct;
    using T = typename MemberOf<Field>::Type;
    return {name, TypeOf<T>(), since, [](const S& s) { return ToSql(s.*Field); },
            [](S& s, const SqlValue& v) { FromSql(v, s.*Field); }};
}
template <auto Outer, auto Field>
constexpr HistoryColumn<typename MemberOf<Outer>::Struct> Column(const char* name, int since = 1) {
    using S = typename MemberOf<Outer>::Struct;
    using T = typename MemberOf<Field>::Type;
    return {name, TypeOf<T>(), since, [](const S& s) { return ToSql(s.*Outer.*Field); },
            [](S& s, const SqlValue& v) { FromSql(v, s.*Outer.*Field); }};
}

using D = RunDescription;
const HistoryColumn<Results> kResultsColumns[] = {
    Column<&Results::run, &D::commandLine>("command_line"),
    Column<&Results::run, &D::glVendor>("gl_vendor"),
    Column<&Results::run, &D::glRenderer>("gl_renderer"),
    Column<&Results::run, &D::glVersion>("gl_version"),
    Column<&Results::run, &D::width>("width"),
    Column<&Results::run, &D::height>("height"),
    Column<&Results::run, &D::colourBits>("colour_bits"),
    Column<&Results::run, &D::fullScreen>("full_screen"),
    Column<&Results::run, &D::clockSource>("clock"),
    Column<&Results::run, &D::programVersion>("program_version"),
    Column<&Results::run, &D::cpuModel>("cpu"),
    Column<&Results::run, &D::logicalCores>("logical_cores"),
    Column<&Results::run, &D::memoryMiB>("memory_mib"),
    Column<&Results::run, &D::kernel>("kernel"),
    Column<&Results::run, &D::distribution>("distribution"),
    Column<&Results::run, &D::videoDriver>("video_driver"),
    Column<&Results::run, &D::audioDriver>("audio_driver"),
    Column<&Results::run, &D::pacedSwaps>("paced_swaps"),
    Column<&Results::run, &D::packSha256>("pack_sha256"),
    Column<&Results::run, &D::musicSha256>("music_sha256"),
    Column<&Results::run, &D::packPath>("pack_path"),
    Column<&Results::run, &D::musicPath>("music_path"),
    Column<&Results::run, &D::drawnWidth>("drawn_width"),
    Column<&Results::run, &D::drawnHeight>("drawn_height"),
    Column<&Results::rule, &RunsRule::maxRuns>("max_runs"),
    Column<&Results::rule, &RunsRule::untilSteady>("until_steady"),
    Column<&Results::rule, &RunsRule::rsdPercent>("rsd_percent"),
    Column<&Results::stopReason>("stop_reason"),
};

const HistoryColumn<LooseFile> kLooseFileColumns[] = {
    Column<&LooseFile::name>("name"),
    Column<&LooseFile::bytes>("bytes"),
    Column<&LooseFile::sha256>("sha256"),
};

const HistoryColumn<RunResults> kRunColumns[] = {
    Column<&RunResults::score>("score"),
    Column<&RunResults::before, &MachineLoad::loadAverage>("load_average_before"),
    Column<&RunResults::before, &MachineLoad::stealSeconds>("steal_seconds_before"),
    Column<&RunResults::before, &MachineLoad::utc>("utc_before"),
    Column<&RunResults::after, &MachineLoad::loadAverage>("load_average_after"),
    Column<&RunResults::after, &MachineLoad::stealSeconds>("steal_seconds_after"),
    Column<&RunResults::after, &MachineLoad::utc>("utc_after"),
};

const HistoryColumn<SceneResult> kSceneColumns[] = {
    Column<&SceneResult::name>("name"),
    Column<&SceneResult::frames>("frames"),
    Column<&SceneResult::seconds>("seconds"),
    Column<&SceneResult::fps>("fps"),
    Column<&SceneResult::minMs>("frame_ms_min"),
    Column<&SceneResult::meanMs>("frame_ms_mean"),
    Column<&SceneResult::maxMs>("frame_ms_max"),
    Column<&SceneResult::p99Ms>("frame_ms_p99"),
    Column<&SceneResult::points>("points"),
    Column<&SceneResult::onePercentLowFps>("fps_1_percent_low"),
};

}  // namespace

std::span<const HistoryColumn<Results>> ResultsColumns() { return kResultsColumns; }
std::span<const HistoryColumn<LooseFile>> LooseFileColumns() { return kLooseFileColumns; }
std::span<const HistoryColumn<RunResults>> RunColumns() { return kRunColumns; }
std::span<const HistoryColumn<SceneResult>> SceneColumns() { return kSceneColumns; }

}  // namespace instruments
