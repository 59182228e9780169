// The settings record to and from JSON; see settings_json.h.
#include "shell/settings/settings_json.h"

#include <cmath>
#include <limits>

#include "core/text/text_utf.h"

namespace {

// Converts the settings record to an ordered JSON object and back. The four macros are handed to
// the record's field lists and turn each field name into its JSON key by stringizing, so writer
// and reader of a group share one list and cannot drift apart. They rely on locals named o and g
// where they are expanded. ConfigStateFromJson passes each group it finds to that group's reader,
// and every value read ends in JsonIntValue or JsonTextValue.
#define QV_WRITE_TEXT(name, ...) o[#name] = JsonText(g.name);
#define QV_WRITE_NUMBER(name, ...) o[#name] = g.name;
// The contains test is what keeps the old value of a missing member; at() on a const object throws
// when the key is absent.
#define QV_READ_TEXT(name, ...) \
  if (o.contains(#name)) g.name = JsonTextValue(o.at(#name));
#define QV_READ_NUMBER(name, ...) \
  if (o.contains(#name)) g.name = JsonIntValue(o.at(#name));

OrderedJson EditorToJson(const EditorConfig& g) {
  OrderedJson o = OrderedJson::object();
  QV_EDITOR_FIELDS(QV_WRITE_TEXT, QV_WRITE_NUMBER)
  return o;
}

OrderedJson ThemeToJson(const ThemeConfig& g) {
  OrderedJson o = OrderedJson::object();
  o["Name"] = JsonText(g.Name);
  QV_THEME_COLORS(QV_WRITE_NUMBER)
  return o;
}

OrderedJson LogColorsToJson(const LogColorConfig& g) {
  OrderedJson o = OrderedJson::object();
  QV_LOG_COLORS(QV_WRITE_NUMBER)
  return o;
}

OrderedJson AiToJson(const AiAssistantConfig& g) {
  OrderedJson o = OrderedJson::object();
  QV_AI_FIELDS(QV_WRITE_TEXT, QV_WRITE_NUMBER)
  return o;
}

void EditorFromJson(const OrderedJson& o, EditorConfig& g) { QV_EDITOR_FIELDS(QV_READ_TEXT, QV_READ_NUMBER) }
void ThemeFromJson(const OrderedJson& o, ThemeConfig& g) {
  if (o.contains("Name")) g.Name = JsonTextValue(o.at("Name"));
  QV_THEME_COLORS(QV_READ_NUMBER)
}
void LogColorsFromJson(const OrderedJson& o, LogColorConfig& g) { QV_LOG_COLORS(QV_READ_NUMBER) }
void AiFromJson(const OrderedJson& o, AiAssistantConfig& g) { QV_AI_FIELDS(QV_READ_TEXT, QV_READ_NUMBER) }

// A group is read only when it is an object; another value leaves the group as it was.
const OrderedJson* Group(const OrderedJson& root, const char* key) {
  const auto it = root.find(key);
  // The pointer refers into root, so it is good only while root lives unchanged.
  return it != root.end() && it->is_object() ? &*it : nullptr;
}

}  // namespace

int64_t JsonIntValue(const OrderedJson& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  // This test must precede is_number_integer, which is also true for unsigned values:
  // 18446744073709551615 is clamped to 9223372036854775807 here, where get<int64_t> would turn it
  // into -1.
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    return u > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max() : int64_t(u);
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_float()) {
    const double d = std::trunc(v.get<double>());
    // Only NaN differs from itself; it would pass both range checks below and reach the cast.
    if (!(d == d)) return 0;
    // The bound is 2^63, one above the largest int64_t, which a double cannot hold exactly.
    // Casting a double outside the range is undefined, so both ends return before the cast.
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return int64_t(d);
  }
  return 0;
}

std::u16string JsonTextValue(const OrderedJson& v) {
  return v.is_string() ? Utf8ToUtf16(v.get_ref<const std::string&>()) : std::u16string();
}

int64_t JsonIntMember(const OrderedJson& object, const char* key, int64_t missing) {
  if (!object.is_object()) return missing;
  const auto it = object.find(key);
  return it == object.end() ? missing : JsonIntValue(*it);
}

std::u16string JsonTextMember(const OrderedJson& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it == object.end() ? std::u16string() : JsonTextValue(*it);
}

OrderedJson JsonText(const std::u16string& text) { return Utf16ToUtf8(text); }

std::string JsonDumpIndented(const OrderedJson& value) {
  return value.dump(2, ' ', false, OrderedJson::error_handler_t::replace);
}

OrderedJson ConfigStateToJson(const ConfigState& c) {
  OrderedJson o = OrderedJson::object();
  // An ordered object keeps insertion order, so the order of these assignments is the order in the
  // written text.
  o["ConfigVersion"] = c.ConfigVersion;
  o["Editor"] = EditorToJson(c.Editor);
  o["Theme"] = ThemeToJson(c.Theme);
  // The outer braces hold a list of key and value pairs, which the library turns into an object
  // with one member, not an array.
  o["Csv"] = OrderedJson{{"GridV2Enabled", c.Csv.GridV2Enabled}};
  o["LogColors"] = LogColorsToJson(c.LogColors);
  o["AI"] = AiToJson(c.AI);
  o["font_size"] = c.font_size;
  o["hotkey_conflict_warned"] = c.hotkey_conflict_warned;
  return o;
}

void ConfigStateFromJson(const OrderedJson& root, ConfigState& c) {
  if (!root.is_object()) return;
  // The current value is passed as the fallback, so an absent key assigns the member to itself.
  c.ConfigVersion = JsonIntMember(root, "ConfigVersion", c.ConfigVersion);
  if (const OrderedJson* g = Group(root, "Editor")) EditorFromJson(*g, c.Editor);
  if (const OrderedJson* g = Group(root, "Theme")) ThemeFromJson(*g, c.Theme);
  if (const OrderedJson* g = Group(root, "Csv")) c.Csv.GridV2Enabled = JsonIntMember(*g, "GridV2Enabled", c.Csv.GridV2Enabled);
  if (const OrderedJson* g = Group(root, "LogColors")) LogColorsFromJson(*g, c.LogColors);
  if (const OrderedJson* g = Group(root, "AI")) AiFromJson(*g, c.AI);
  c.font_size = JsonIntMember(root, "font_size", c.font_size);
  c.hotkey_conflict_warned = JsonIntMember(root, "hotkey_conflict_warned", c.hotkey_conflict_warned);
}
