// The options of plugin.registerHighlightRule and plugin.registerExporter, as the host callbacks
// receive them (JSON text): each member taken by exact name only when it has the expected type.
#include "core/text/text_utf.h"
#include "scripting/file_host/host_options.h"
#include "scripting/plugins/plugin_registry.h"

namespace {

using HostOptions::Json;

int Refuse(std::u16string* error, const char16_t* text) {
  if (error) *error = text;
  return 0;
}

const Json* Member(const HostOptions::Options& o, const char* name) { return o.First({name}); }

void TakeText(const Json* value, std::u16string* field) {
  if (value && value->is_string()) *field = Utf8ToUtf16(value->get<std::string>());
}

void TakeSwitch(const Json* value, int64_t* field) {
  const int on = HostOptions::BooleanOrNumber(value);
  if (on >= 0) *field = on;
}

void TakeColor(const Json* value, int64_t* field) {
  if (value && value->is_number()) *field = HostOptions::Count(value, *field);
}

// The options object of a registration call (the text before the first NUL, so a text with a
// NUL inside parses as what the script sent); false with the reason in `error`.
bool ReadOptionsObject(std::string_view text, const char16_t* invalid, const char16_t* notObject,
                       HostOptions::Options* out, std::u16string* error) {
  text = text.substr(0, text.find('\0'));
  if (text.empty()) return Refuse(error, u"Empty JSON options");
  *out = HostOptions::Parse(std::string(text).c_str());
  if (!out->parsed) return Refuse(error, invalid);
  if (!out->IsObject()) return Refuse(error, notObject);
  return true;
}

}  // namespace

int RegisterHighlightRuleFromJson(const std::u16string& pluginId, std::string_view optionsJson, std::u16string* error) {
  HostOptions::Options o;
  if (!ReadOptionsObject(optionsJson, u"Invalid JSON in registerHighlightRule", u"Rule options must be a JSON object", &o,
                         error))
    return 0;
  HighlightRule rule;
  TakeText(Member(o, "id"), &rule.name);
  TakeText(Member(o, "pattern"), &rule.pattern);
  TakeSwitch(Member(o, "isRegex"), &rule.is_regex);
  TakeSwitch(Member(o, "ignoreCase"), &rule.ignore_case);
  TakeColor(Member(o, "fgColor"), &rule.fg_color);
  TakeColor(Member(o, "bgColor"), &rule.bg_color);
  TakeText(Member(o, "gutterIcon"), &rule.gutter_icon);
  TakeColor(Member(o, "gutterColor"), &rule.gutter_color);
  TakeSwitch(Member(o, "sound"), &rule.sound);
  TakeSwitch(Member(o, "notify"), &rule.notify);
  TakeSwitch(Member(o, "enabled"), &rule.enabled);
  if (rule.pattern.empty()) return Refuse(error, u"Missing required 'pattern' field in highlight rule options");
  return PluginRegistry_AddHighlightRule(pluginId, &rule, error);
}

int RegisterExporterFromJson(const std::u16string& pluginId, std::string_view optionsJson, int64_t bridgeSlot,
                             std::u16string* error) {
  HostOptions::Options o;
  if (!ReadOptionsObject(optionsJson, u"Invalid JSON in registerExporter", u"Exporter options must be a JSON object", &o,
                         error))
    return 0;
  std::u16string id, label, extension;
  TakeText(Member(o, "id"), &id);
  TakeText(Member(o, "label"), &label);
  // "extension" only when the object has no "fileExtension" at all.
  TakeText(o.First({"fileExtension", "extension"}), &extension);
  if (id.empty()) return Refuse(error, u"Missing required 'id' field in exporter options");
  return PluginRegistry_AddExporter(pluginId, id, label, extension, bridgeSlot, error);
}
