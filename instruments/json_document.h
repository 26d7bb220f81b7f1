// A JSON document read from a file the program did not write itself:
// parsed whole with nlohmann::json, its nesting bounded while it is parsed,
// so that a file of brackets costs a small multiple of its size, and
// nothing after the document (nlohmann stops at a NUL byte as at the end).
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace instruments {

// Throws with the reason when the text is no JSON document, nests lists
// and objects more than `maxDepth` deep, or holds a NUL byte.
nlohmann::json ParseJsonDocument(std::string_view text, int maxDepth);

}  // namespace instruments
