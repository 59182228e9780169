// The settings record as JSON, by field names: the groups as objects ("Editor", "Theme", "Csv",
// "LogColors", "AI") in record order, then "font_size" and "hotkey_conflict_warned".
//
// Reading is forgiving, as a file edited by hand needs: a number or a boolean is accepted for
// every numeric member (true is 1, a fraction is cut toward zero, values beyond 64 bits are
// clamped), a member of another type reads as 0 (texts as empty), and a member or group that is
// missing keeps what the record held. The key's stored form is the settings file's business
// (settings_file.h): here "ApiKey" is whatever text the record holds.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "core/document/settings_record.h"

using OrderedJson = nlohmann::ordered_json;

OrderedJson ConfigStateToJson(const ConfigState& config);
// Reads the members present in `root` over `config` (clear the record first to read a
// document alone). Nothing happens when the root is not an object.
void ConfigStateFromJson(const OrderedJson& root, ConfigState& config);

// One value read the forgiving way: numbers and booleans as integers (else 0), strings as
// UTF-16 (else empty).
int64_t JsonIntValue(const OrderedJson& value);
std::u16string JsonTextValue(const OrderedJson& value);
// A member of an object read that way; `missing` when the object has no such member.
int64_t JsonIntMember(const OrderedJson& object, const char* key, int64_t missing);
std::u16string JsonTextMember(const OrderedJson& object, const char* key);

// UTF-16 text as a JSON string value (UTF-8 inside), and JSON text written the way the settings
// file is: two-space indent, invalid UTF-8 replaced instead of thrown on.
OrderedJson JsonText(const std::u16string& text);
std::string JsonDumpIndented(const OrderedJson& value);
