// Reading action-tree JSON text, shared by the builder's reader and the compiler.
//
// An action tree comes out of a database row, so its text is hostile input: it is parsed with a
// bound on its length and on its nesting (the parser itself is iterative, but everything that
// walks the parsed value afterwards must be able to trust the depth), and every failure is a
// sentence. The quote retry of a text written with single quotes lives here too, so both readers
// accept the same texts. Numbers are read with saturation: a real beyond the 64-bit range truncates
// to the nearest end of the range instead of being undefined behaviour.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "dbbuilder/data/expr/value_format.h"  // TrimSpaces, which the scripts' readers use

namespace Dbb {

using ActionJson = nlohmann::ordered_json;

// Containers inside containers, the outermost counting 1; deeper documents are refused.
inline constexpr int kActionTreeMaxDepth = 256;
// UTF-16 code units of tree text; longer texts are refused before parsing.
inline constexpr size_t kActionTreeMaxLength = 4u << 20;
// Elements of the top-level array (steps, counting those that are not objects): each step costs the
// builder a record of its own, so a text of 4 Mi characters of "{}," would otherwise cost hundreds
// of megabytes. Far beyond any script a person edits.
inline constexpr size_t kActionTreeMaxSteps = 100000;

inline constexpr char16_t kActionTreeTooDeep[] = u"Invalid JSON: nesting deeper than 256 levels";
inline constexpr char16_t kActionTreeTooLarge[] = u"Invalid JSON: the action tree is longer than 4194304 characters";
inline constexpr char16_t kActionTreeTooManySteps[] = u"Action tree has more than 100000 steps";

// Parses the text as JSON; when that fails and the text holds a single quote, every single quote
// becomes a double quote and it is parsed once more. True with the value, or false with the
// failure text ("Invalid JSON: " and the reader's description, or one of the limits above).
bool ParseActionTreeText(std::u16string_view text, ActionJson* value, std::u16string* error);

// A JSON number truncated toward zero, saturating at the int64 limits (NaN gives 0). Any other
// JSON type gives `fallback`.
int64_t JsonTruncatedInt(const ActionJson& value, int64_t fallback = 0);
// True when the number is whole and inside the int64 range, with the integer in *whole.
bool JsonWholeInt(const ActionJson& value, int64_t* whole);

// A JSON string's text; empty for any other JSON type.
std::u16string JsonText(const ActionJson& value);
// The text of member `name` when it is a string; empty when it is absent or of another type.
std::u16string JsonMemberText(const ActionJson& node, const char* name);

}  // namespace Dbb
