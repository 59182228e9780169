// The layout definition's JSON as the designer reads it: the text is parsed into an
// nlohmann::ordered_json (member order kept) under limits, and members are read by type.
//
// Stored definitions are outside input: a text above kLayoutTextMaxUnits code units, or nested
// deeper than kLayoutJsonMaxDepth levels, is refused with a sentence before any tree is built
// deeper than that, so memory stays linear in the text and no recursion runs away.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace Dbb {

using LayoutJson = nlohmann::ordered_json;

inline constexpr int64_t kLayoutTextMaxUnits = int64_t(32) << 20;  // 32 Mi code units
inline constexpr int64_t kLayoutJsonMaxDepth = 200;
inline constexpr int64_t kLayoutIntegerLimit = int64_t(1) << 40;  // integers read are kept within ±this

struct DesignerRawObject {
  LayoutJson value;
};

// 1 with *out the parsed value; 0 with a sentence in *error (when given).
int64_t ParseLayoutText(const std::u16string& text, LayoutJson* out, std::u16string* error);
// Compact text of a value (invalid UTF-8 replaced); used for the kept raw objects.
std::u16string LayoutJsonCompact(const LayoutJson& value);
// The pretty-printed text the designer stores: two spaces per level, "key": value.
std::u16string LayoutJsonPretty(const LayoutJson& value);

// The member, or null when it is missing or the value is not an object.
const LayoutJson* LayoutMember(const LayoutJson& object, const char* name);
// 1 with *out set when the member is a string (number, array ...); otherwise 0 with *out untouched.
bool LayoutString(const LayoutJson& object, const char* name, std::u16string* out);
bool LayoutNumber(const LayoutJson& object, const char* name, int64_t* out);
// A number as an integer: a fraction dropped, kept within ±kLayoutIntegerLimit.
int64_t LayoutJsonInteger(const LayoutJson& number);

}  // namespace Dbb
