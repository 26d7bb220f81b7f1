// The fields of a results file, each written once: its name (a CSV column,
// a database column), where it stands in a JSON file, its kind and how to
// get and set it on the record that holds it. Every writer and reader of
// results walks these tables, so a field added to one appears in every
// format. The per-frame times are no fields: each format keeps them as
// series of its own.
#pragma once

#include "core/data_files.h"
#include "instruments/results.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace instruments {

enum class FieldKind {
    kText,    // UTF-8 text; empty when unknown
    kWhole,   // a whole number from `least` to `most`
    kFigure,  // a measured figure from 0 to `mostFigure`, kept to the digits of `format`
    kFlag,    // true or false
    kFiles,   // the loose files read in place of the pack's members
};

// A field's value as its kind holds it; std::monostate where the run could
// not tell (a figure the platform has no way to read).
using FieldValue = std::variant<std::monostate, std::string, int64_t, double, bool, std::vector<LooseFile>>;

// Where a field stands in a JSON file: the keys from the object of its
// record down to its own, e.g. {"mode", "width"}; unused keys stay empty.
using JsonPlace = std::array<std::string_view, 3>;

struct FieldSpec {
    std::string_view name;  // the column of a CSV file or a database
    JsonPlace json;
    FieldKind kind = FieldKind::kText;
    bool required = false;  // a file without it is refused; otherwise it reads as the record's default
    bool mayBeEmpty = false;  // a figure the run could not read stays empty, not 0
    int64_t least = std::numeric_limits<int64_t>::min();
    int64_t most = std::numeric_limits<int64_t>::max();
    double mostFigure = 0;
    const char* format = "%.6g";
    // Where the version before this one kept the field in a JSON file:
    // read where `json` is absent, and written beside it for that
    // version's readers.
    JsonPlace formerJson{};
};

template <typename Record>
struct Field {
    FieldSpec spec;
    FieldValue (*get)(const Record&);
    void (*set)(Record&, const FieldValue&);
};

namespace fields {

template <typename Member>
struct ClassOf;
template <typename Class, typename Type>
struct ClassOf<Type Class::*> {
    using type = Class;
};
// The record that the first of a chain of member pointers belongs to.
template <auto First, auto... Rest>
struct RecordOf {
    using type = typename ClassOf<decltype(First)>::type;
};

// The member reached from a record through a chain of member pointers.
template <auto First, auto... Rest, typename Record>
constexpr auto& Reach(Record& record) {
    if constexpr (sizeof...(Rest) == 0) return record.*First;
    else return Reach<Rest...>(record.*First);
}

template <typename T>
constexpr FieldKind KindOf() {
    if constexpr (std::is_same_v<T, std::string>) return FieldKind::kText;
    else if constexpr (std::is_same_v<T, bool>) return FieldKind::kFlag;
    else if constexpr (std::is_integral_v<T>) return FieldKind::kWhole;
    else if constexpr (std::is_same_v<T, std::vector<LooseFile>>) return FieldKind::kFiles;
    else return FieldKind::kFigure;  // double or std::optional<double>
}

template <typename T>
FieldValue ValueOf(const T& member) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) return static_cast<int64_t>(member);
    else if constexpr (std::is_same_v<T, std::optional<double>>) return member ? FieldValue(*member) : FieldValue();
    else return member;
}

// The readers have checked the value against the field's kind and limits.
template <typename T>
void Assign(T& member, const FieldValue& value) {
    if constexpr (std::is_same_v<T, bool>) member = std::get<bool>(value);
    else if constexpr (std::is_integral_v<T>) member = static_cast<T>(std::get<int64_t>(value));
    else if constexpr (std::is_same_v<T, std::optional<double>>)
        member = std::holds_alternative<double>(value) ? std::optional<double>(std::get<double>(value)) : std::nullopt;
    else member = std::get<T>(value);
}

// A field of a member (or a member's member): its kind, and for a whole
// number the limits of the member's type, follow from the member's type.
template <auto... Members>
constexpr auto Member(FieldSpec spec) {
    using Record = typename RecordOf<Members...>::type;
    using T = std::remove_cvref_t<decltype(Reach<Members...>(std::declval<Record&>()))>;
    spec.kind = KindOf<T>();
    spec.mayBeEmpty = std::is_same_v<T, std::optional<double>>;
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        if (spec.least < static_cast<int64_t>(std::numeric_limits<T>::min()))
            spec.least = static_cast<int64_t>(std::numeric_limits<T>::min());
        if (static_cast<uint64_t>(spec.most) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
            spec.most = static_cast<int64_t>(std::numeric_limits<T>::max());
    }
    return Field<Record>{spec, [](const Record& r) { return ValueOf(Reach<Members...>(r)); },
                         [](Record& r, const FieldValue& v) { Assign(Reach<Members...>(r), v); }};
}

// The clock's kind in the file's words.
inline constexpr std::array<std::pair<shell::ClockKind, std::string_view>, 3> kClockKindNames = {{
    {shell::ClockKind::kSystemTimer, "systemTimer"},
    {shell::ClockKind::kStreamPosition, "streamPosition"},
    {shell::ClockKind::kFixedStep, "fixedStep"},
}};

inline FieldValue ClockKindValue(const RunDescription& run) {
    for (const auto& [kind, name] : kClockKindNames)
        if (run.clockKind == kind) return std::string(name);
    return std::string();
}

// A word this version does not know (a later version's clock) reads as
// unknown: the clock's words then say what it was.
inline void SetClockKind(RunDescription& run, const FieldValue& value) {
    run.clockKind.reset();
    for (const auto& [kind, name] : kClockKindNames)
        if (std::get<std::string>(value) == name) run.clockKind = kind;
}

}  // namespace fields

// What the run was and where it ran, in the order a JSON file lists it.
inline constexpr Field<RunDescription> kDescriptionFields[] = {
    fields::Member<&RunDescription::commandLine>({.name = "commandLine", .json = {"commandLine"}}),
    fields::Member<&RunDescription::glVendor>({.name = "glVendor", .json = {"glVendor"}}),
    fields::Member<&RunDescription::glRenderer>({.name = "glRenderer", .json = {"glRenderer"}}),
    fields::Member<&RunDescription::glVersion>({.name = "glVersion", .json = {"glVersion"}}),
    fields::Member<&RunDescription::width>({.name = "width", .json = {"mode", "width"}, .required = true}),
    fields::Member<&RunDescription::height>({.name = "height", .json = {"mode", "height"}, .required = true}),
    fields::Member<&RunDescription::colourBits>({.name = "colourBits", .json = {"mode", "colourBits"}, .required = true}),
    fields::Member<&RunDescription::fullScreen>({.name = "fullScreen", .json = {"mode", "fullScreen"}, .required = true}),
    fields::Member<&RunDescription::clockSource>({.name = "clock", .json = {"clock"}}),
    {{.name = "clockKind", .json = {"clockKind"}, .kind = FieldKind::kText}, fields::ClockKindValue,
     fields::SetClockKind},
    fields::Member<&RunDescription::fixedStepFps>({.name = "fixedStepFps", .json = {"fixedStepFps"}, .least = 0}),
    fields::Member<&RunDescription::programVersion>({.name = "programVersion", .json = {"programVersion"}}),
    fields::Member<&RunDescription::cpuModel>({.name = "cpu", .json = {"machine", "cpu"}}),
    fields::Member<&RunDescription::logicalCores>({.name = "logicalCores", .json = {"machine", "logicalCores"}, .least = 0}),
    fields::Member<&RunDescription::memoryMiB>({.name = "memoryMiB", .json = {"machine", "memoryMiB"}, .least = 0}),
    fields::Member<&RunDescription::kernel>({.name = "kernel", .json = {"machine", "kernel"}}),
    fields::Member<&RunDescription::distribution>({.name = "distribution", .json = {"machine", "distribution"}}),
    fields::Member<&RunDescription::videoDriver>(
        {.name = "videoDriver", .json = {"drivers", "video"}, .formerJson = {"sdl", "videoDriver"}}),
    fields::Member<&RunDescription::audioDriver>(
        {.name = "audioDriver", .json = {"drivers", "audio"}, .formerJson = {"sdl", "audioDriver"}}),
    fields::Member<&RunDescription::pacedSwaps>({.name = "pacedSwaps", .json = {"pacedSwaps"}}),
    fields::Member<&RunDescription::packSha256>({.name = "packSha256", .json = {"pack", core::kPackFileName}}),
    fields::Member<&RunDescription::musicSha256>({.name = "musicSha256", .json = {"pack", core::kMusicFileName}}),
    fields::Member<&RunDescription::packPath>({.name = "packPath", .json = {"packFiles", core::kPackFileName}}),
    fields::Member<&RunDescription::musicPath>({.name = "musicPath", .json = {"packFiles", core::kMusicFileName}}),
    fields::Member<&RunDescription::drawnWidth>({.name = "drawnWidth", .json = {"drawn", "width"}}),
    fields::Member<&RunDescription::drawnHeight>({.name = "drawnHeight", .json = {"drawn", "height"}}),
    fields::Member<&RunDescription::looseFiles>({.name = "looseFiles", .json = {"looseFiles"}}),
};

// How many runs were asked for, and why as many were played; said once for
// every run of a file.
inline constexpr Field<Results> kRunsRuleFields[] = {
    fields::Member<&Results::rule, &RunsRule::maxRuns>(
        {.name = "maxRuns", .json = {"runsRule", "maxRuns"}, .least = 1, .most = shell::kMaxRuns}),
    fields::Member<&Results::rule, &RunsRule::untilSteady>({.name = "untilSteady", .json = {"runsRule", "untilSteady"}}),
    fields::Member<&Results::rule, &RunsRule::rsdPercent>(
        {.name = "rsdPercent", .json = {"runsRule", "rsdPercent"}, .mostFigure = 100}),
    fields::Member<&Results::stopReason>({.name = "stopReason", .json = {"stopReason"}}),
};

// The most a machine's load can be: a million runnable threads; steal time
// summed over a thousand processors for thirty years.
inline constexpr double kMostLoadAverage = 1e6;
inline constexpr double kMostStealSeconds = 1e12;

// One run: its score and the machine's load as it started and ended.
inline constexpr Field<RunResults> kRunFields[] = {
    fields::Member<&RunResults::score>({.name = "score", .json = {"score"}, .required = true}),
    fields::Member<&RunResults::before, &MachineLoad::loadAverage>(
        {.name = "loadAverageBefore", .json = {"load", "before", "loadAverage"}, .mostFigure = kMostLoadAverage}),
    fields::Member<&RunResults::before, &MachineLoad::stealSeconds>(
        {.name = "stealSecondsBefore", .json = {"load", "before", "stealSeconds"}, .mostFigure = kMostStealSeconds,
         .format = "%.2f"}),
    fields::Member<&RunResults::before, &MachineLoad::utc>({.name = "utcBefore", .json = {"load", "before", "utc"}}),
    fields::Member<&RunResults::after, &MachineLoad::loadAverage>(
        {.name = "loadAverageAfter", .json = {"load", "after", "loadAverage"}, .mostFigure = kMostLoadAverage}),
    fields::Member<&RunResults::after, &MachineLoad::stealSeconds>(
        {.name = "stealSecondsAfter", .json = {"load", "after", "stealSeconds"}, .mostFigure = kMostStealSeconds,
         .format = "%.2f"}),
    fields::Member<&RunResults::after, &MachineLoad::utc>({.name = "utcAfter", .json = {"load", "after", "utc"}}),
    // Why --runs=auto set the run aside; empty for a run that counts.
    fields::Member<&RunResults::setAside>({.name = "setAside", .json = {"setAside"}}),
};

// One scene of a run.
inline constexpr Field<SceneResult> kSceneFields[] = {
    fields::Member<&SceneResult::name>({.name = "scene", .json = {"name"}, .required = true}),
    fields::Member<&SceneResult::frames>({.name = "frames", .json = {"frames"}, .required = true, .least = 0}),
    fields::Member<&SceneResult::seconds>({.name = "seconds", .json = {"seconds"}, .mostFigure = kMostSeconds}),
    fields::Member<&SceneResult::fps>({.name = "fps", .json = {"fps"}, .required = true, .mostFigure = kMostFps}),
    fields::Member<&SceneResult::minMs>({.name = "frameMsMin", .json = {"frameMsMin"}, .mostFigure = kMostSeconds * 1000}),
    fields::Member<&SceneResult::meanMs>(
        {.name = "frameMsMean", .json = {"frameMsMean"}, .mostFigure = kMostSeconds * 1000}),
    fields::Member<&SceneResult::maxMs>({.name = "frameMsMax", .json = {"frameMsMax"}, .mostFigure = kMostSeconds * 1000}),
    fields::Member<&SceneResult::p99Ms>({.name = "frameMsP99", .json = {"frameMsP99"}, .mostFigure = kMostSeconds * 1000}),
    fields::Member<&SceneResult::points>({.name = "points", .json = {"points"}, .mostFigure = kMostPoints}),
    fields::Member<&SceneResult::onePercentLowFps>(
        {.name = "fps1PercentLow", .json = {"fps1PercentLow"}, .mostFigure = kMostFps}),
};

// A field's value as text (a CSV cell, a database's text): whole numbers in
// decimal, figures to the digits of their format, flags "true" or "false",
// an empty figure as nothing, loose files as a JSON list of objects with
// "name", "bytes" and "sha256".
std::string FieldText(const FieldSpec& spec, const FieldValue& value);
// The value of such a text; the reason it is none ("is -3, below 0",
// "is not a whole number"), after the field's name, otherwise empty.
std::string ParseFieldText(const FieldSpec& spec, std::string_view text, FieldValue& value);
// Why a value read from a file cannot be the field's (a figure out of its
// range, a whole number beyond its limits), or "".
std::string FieldProblem(const FieldSpec& spec, const FieldValue& value);

// A run's scenes as a results file may hold them: the program's, each once,
// and at most as many again that this program does not know (an earlier or
// a later version's, a hand's), so that lookups by name stay short.
inline constexpr size_t kMostUnknownScenes = effects::kSceneCount;
// What follows the scene's place in a message, or "" when it may stand.
std::string SceneNameProblem(const std::vector<SceneResult>& earlier, const std::string& name);

}  // namespace instruments
