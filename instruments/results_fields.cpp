// The fields' values as text, for CSV files and databases, and the limits
// every reader checks a value against.
#include "instruments/results_fields.h"

#include "instruments/json_document.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace instruments {

namespace {

// A loose-file list nests two deep: a list of objects.
constexpr int kLooseFilesDepth = 2;

// No files give an empty text and not "[]"; ParseLooseFiles turns the empty text back into an
// empty list.
std::string LooseFilesText(const std::vector<LooseFile>& files) {
    if (files.empty()) return "";
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const LooseFile& f : files) list.push_back({{"name", f.name}, {"bytes", f.bytes}, {"sha256", f.sha256}});
    // Written on one line without indentation. The replace handler puts a replacement character
    // where a file name is not valid UTF-8; the default handler would throw. The ordered type
    // keeps the keys in the order given above.
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Returns what is wrong, or an empty text on success. If a later entry is bad, the entries before
// it are still in `files`, so the list counts only when nothing is returned.
std::string ParseLooseFiles(std::string_view text, std::vector<LooseFile>& files) {
    files.clear();
    if (text.empty()) return "";
    nlohmann::json list;
    try {
        list = ParseJsonDocument(text, kLooseFilesDepth);
    } catch (const std::exception&) {
        // Broken syntax and nesting deeper than the limit both end here, as a message and not as
        // an exception.
        return "is not a JSON list of files";
    }
    if (!list.is_array()) return "is not a JSON list of files";
    for (const nlohmann::json& f : list) {
        // On an entry that is no object, find gives end(), so the lookups can come before the type
        // check. Each type is then tested before its get, which would throw on a wrong one; a size
        // of 1.5 is refused as no integer.
        const auto name = f.find("name"), bytes = f.find("bytes"), sha256 = f.find("sha256");
        if (!f.is_object() || name == f.end() || !name->is_string() || bytes == f.end() ||
            !bytes->is_number_integer() || bytes->get<int64_t>() < 0 || sha256 == f.end() || !sha256->is_string())
            return "holds a file without its name, size in bytes and sha256";
        files.push_back({name->get<std::string>(), bytes->get<int64_t>(), sha256->get<std::string>()});
    }
    return "";
}

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts are needed since tolower is undefined for a negative char.
bool SameWordIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// The value must be of the type its kind calls for, or std::get throws. Only a figure may be
// empty, and it gives an empty text.
std::string FieldText(const FieldSpec& spec, const FieldValue& value) {
    switch (spec.kind) {
    case FieldKind::kText: return std::get<std::string>(value);
    case FieldKind::kWhole: return std::to_string(std::get<int64_t>(value));
    case FieldKind::kFigure:
        return std::holds_alternative<double>(value) ? FigureText(std::get<double>(value), spec.format) : "";
    case FieldKind::kFlag: return std::get<bool>(value) ? "true" : "false";
    case FieldKind::kFiles: return LooseFilesText(std::get<std::vector<LooseFile>>(value));
    }
    return "";
}

// Only whole numbers and figures have limits. For a field whose least is 1, a 0 gives "is 0, below
// 1"; an empty figure passes.
std::string FieldProblem(const FieldSpec& spec, const FieldValue& value) {
    if (spec.kind == FieldKind::kWhole) {
        const int64_t whole = std::get<int64_t>(value);
        if (whole < spec.least) return "is " + std::to_string(whole) + ", below " + std::to_string(spec.least);
        if (whole > spec.most) return "is " + std::to_string(whole) + ", more than " + std::to_string(spec.most);
    }
    if (spec.kind == FieldKind::kFigure && std::holds_alternative<double>(value))
        return FigureProblem(std::get<double>(value), spec.mostFigure);
    return "";
}

// `value` may have been set even when a problem is returned, so callers look at the returned text
// first.
std::string ParseFieldText(const FieldSpec& spec, std::string_view text, FieldValue& value) {
    switch (spec.kind) {
    case FieldKind::kText: value = std::string(text); return "";
    case FieldKind::kWhole: {
        int64_t whole = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), whole);
        // Tested on its own so that a number with too many digits is not reported as something
        // other than a number. By contrast "12.0" stops at the point and is no whole number.
        if (ec == std::errc::result_out_of_range) return "is out of range";
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return "is not a whole number";
        value = whole;
        return FieldProblem(spec, value);
    }
    case FieldKind::kFigure: {
        // An empty text is a value only for figures that may be missing; for the others it falls
        // through and is refused below.
        if (text.empty() && spec.mayBeEmpty) {
            value = std::monostate();
            return "";
        }
        double figure = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), figure);
        if (text.empty() || (ec != std::errc() && ec != std::errc::result_out_of_range) ||
            end != text.data() + text.size())
            return "is not a number";
        value = figure;
        return FieldProblem(spec, value);
    }
    case FieldKind::kFlag:
        // A spreadsheet that saves the file again writes TRUE and FALSE.
        if (SameWordIgnoringCase(text, "true")) value = true;
        else if (SameWordIgnoringCase(text, "false")) value = false;
        else return "is neither true nor false";
        return "";
    case FieldKind::kFiles: {
        std::vector<LooseFile> files;
        const std::string problem = ParseLooseFiles(text, files);
        value = std::move(files);
        return problem;
    }
    }
    return "";
}

// `earlier` must not yet hold the scene being tested, or it would count as its own duplicate.
std::string SceneNameProblem(const std::vector<SceneResult>& earlier, const std::string& name) {
    auto known = [](std::string_view scene) {
        return std::any_of(effects::kScenes.begin(), effects::kScenes.end(),
                           [&](const effects::SceneRow& row) { return row.name == scene; });
    };
    const bool isKnown = known(name);
    // Repeats are refused before the limit is considered, for known and unknown names alike. The
    // message quotes only a known name.
    for (const SceneResult& scene : earlier)
        if (scene.name == name)
            return isKnown ? "names \"" + name + "\" a second time"
                           : "names a scene this program does not know a second time";
    if (isKnown) return "";
    const auto unknown =
        std::count_if(earlier.begin(), earlier.end(), [&](const SceneResult& s) { return !known(s.name); });
    // The new scene is not in the count, so it may still stand when it brings the unknown ones
    // exactly to the limit; the next one is refused.
    if (static_cast<size_t>(unknown) < kMostUnknownScenes) return "";
    return "is one scene more than the " + std::to_string(kMostUnknownScenes) +
           " this program does not know that a run may hold";
}

}  // namespace instruments
