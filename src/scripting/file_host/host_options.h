// Reading a script's options object as the file, export and data host procedures take it: JSON
// text parsed once, members looked up by exact name, where the first alias present wins whatever
// its type, and a member of the wrong type counts as not given.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

namespace HostOptions {

using Json = nlohmann::ordered_json;

// Parses the text (null gives a discarded value). `parsed` tells a JSON text from a broken one,
// `IsObject` its root.
struct Options {
  Json root;
  bool parsed = false;
  bool IsObject() const { return parsed && root.is_object(); }
  // The first of the names present in the object, or null.
  const Json* First(std::initializer_list<const char*> names) const;
};
Options Parse(const char* text);

// The member's text when it is a string; else `fallback`.
std::string Text(const Json* value, const std::string& fallback = std::string());
// A string as it is, a number as its decimal text (fractions cut towards zero); else empty.
std::string TextOrNumber(const Json* value);
// A number cut towards zero; else `fallback`.
int64_t Count(const Json* value, int64_t fallback = 0);
// True only for the JSON boolean true.
bool Switch(const Json* value);
// A boolean, or a number (non-zero true); -1 when it is neither.
int BooleanOrNumber(const Json* value);

// Compact JSON text of a value; invalid UTF-8 in texts is replaced, never thrown on.
std::string Compact(const Json& value);

}  // namespace HostOptions
