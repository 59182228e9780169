// Deep copy of one JSON value of a layout definition, as the designer's reader and writer use it.
#pragma once

#include <nlohmann/json.hpp>

namespace Dbb {

// null stays null; strings, booleans, arrays (in order) and objects (in member order) are
// copied recursively; a number becomes an integer when it equals its integer value, else stays
// floating point. Nesting deeper than kLayoutJsonMaxDepth copies as null (a parsed layout never
// holds one: LoadLayoutJson refuses it).
void JsonCopyValue(const nlohmann::ordered_json& source, nlohmann::ordered_json* target);

}  // namespace Dbb
