// A parsed JSON document: a small value tree for the tools that look inside one value (the value
// inspector), with a compact and an indented writer. Hostile input is refused, never trusted:
// nesting deeper than kJsonDocumentMaxDepth or trailing text fails the parse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr int kJsonDocumentMaxDepth = 128;

struct JsonValue {
  enum class Kind { Null, Boolean, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::u16string text;  // a string's value, or a number as written
  std::vector<JsonValue> items;
  std::vector<std::pair<std::u16string, JsonValue>> members;  // in document order

  // The member of an object by exact name; null when there is none.
  const JsonValue* Member(std::u16string_view name) const;
};

// The whole text as one JSON value (whitespace around it allowed); false when it is not JSON.
bool ParseJsonDocument(std::u16string_view text, JsonValue& out);
// On one line, no blanks.
std::u16string JsonCompactText(const JsonValue& value);
// One member or item per line, two blanks per level, LF line ends.
std::u16string JsonIndentedText(const JsonValue& value);
