// The plugin registry's lists, look-ups, hooks and summary; see plugin_registry.h.
#include "scripting/plugins/plugin_registry.h"

#include <mutex>
#include <vector>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/text/regex/regex.h"
#include "core/text/text_case.h"
#include "logs/rules/highlight_alerts.h"

namespace {

struct PluginRuleRecord {
  std::u16string pluginId;
  std::u16string key;
  HighlightRule rule;
};

struct ExporterEntry {
  PluginExporterInfo info;
  uint64_t load = 0;          // the load that registered or last replaced it, 0 outside one
  bool appendedInLoad = false;  // counted into its plugin's exporter count by that load
};

struct Registry {
  std::vector<PluginRecord> plugins;
  std::vector<PluginRuleRecord> rules;
  std::vector<ExporterEntry> exporters;
  std::vector<JsHostContext*> replacedContexts;  // of plugins loaded again under the same id
};

std::mutex* g_mutex = nullptr;
Registry g_registry;
std::u16string g_loadingId;
uint64_t g_load = 0;      // the entry script being evaluated, 0 when none
uint64_t g_lastLoad = 0;
void (*g_freeExporters)() = nullptr;
void (*g_destroyContext)(JsHostContext*) = nullptr;

std::mutex& Mutex() {
  if (!g_mutex) g_mutex = new std::mutex;  // never destroyed: hooks may run during exit
  return *g_mutex;
}

std::u16string OrAnonymous(const std::u16string& id) { return id.empty() ? std::u16string(kAnonymousPluginId) : id; }

std::u16string Namespaced(const std::u16string& pluginId, const std::u16string& ownId) {
  const std::u16string prefix = pluginId + u".";
  if (ownId.compare(0, prefix.size(), prefix) == 0) return ownId;
  return prefix + ownId;
}

PluginRecord* FindPlugin(const std::u16string& id) {
  for (PluginRecord& p : g_registry.plugins)
    if (p.id == id) return &p;
  return nullptr;
}

std::u16string ShortId(const PluginExporterInfo& e) {
  const std::u16string prefix = e.pluginId + u".";
  if (e.exporterId.compare(0, prefix.size(), prefix) == 0) return e.exporterId.substr(prefix.size());
  const size_t dot = e.exporterId.rfind(u'.');
  return dot == std::u16string::npos ? e.exporterId : e.exporterId.substr(dot + 1);
}

}  // namespace

void PluginRegistry_Init() {
  Mutex();
  HighlightAlertRules::SetPluginRuleHooks(PluginHighlightLineHook, PluginAlertLineHook);
}

void PluginRegistry_SetBridgeProcs(void (*freeExporters)(), void (*destroyContext)(JsHostContext*)) {
  g_freeExporters = freeExporters;
  g_destroyContext = destroyContext;
}

void PluginRegistry_Clear() {
  std::lock_guard<std::mutex> lock(Mutex());
  for (PluginRuleRecord& r : g_registry.rules)
    if (r.rule.compiledHandle > 0) RegexFree(r.rule.compiledHandle);
  g_registry.rules.clear();
  // The exporter slots go before the contexts their functions belong to.
  if (g_freeExporters) g_freeExporters();
  g_registry.exporters.clear();
  for (PluginRecord& p : g_registry.plugins) {
    if (p.context && g_destroyContext) g_destroyContext(p.context);
    p.context = nullptr;
  }
  for (JsHostContext* c : g_registry.replacedContexts)
    if (g_destroyContext) g_destroyContext(c);
  g_registry.replacedContexts.clear();
  g_registry.plugins.clear();
}

void PluginRegistry_UpsertPlugin(const std::u16string& id, const std::u16string& name, const std::u16string& version,
                                 const std::u16string& minVersion, const std::u16string& entryPoint,
                                 const std::u16string& folder, const std::u16string& state,
                                 const std::u16string& message) {
  std::lock_guard<std::mutex> lock(Mutex());
  PluginRecord* p = FindPlugin(id);
  if (!p) {
    g_registry.plugins.emplace_back();
    p = &g_registry.plugins.back();
    p->id = id;
  }
  p->name = name;
  p->version = version;
  p->minVersion = minVersion;
  p->entryPoint = entryPoint;
  p->folder = folder;
  p->state = state;
  p->message = message;
}

void PluginRegistry_SetPluginContext(const std::u16string& id, JsHostContext* context) {
  std::lock_guard<std::mutex> lock(Mutex());
  PluginRecord* p = FindPlugin(id);
  if (!p) return;
  if (p->context && p->context != context) g_registry.replacedContexts.push_back(p->context);
  p->context = context;
}

void PluginRegistry_SetLoadingPluginId(const std::u16string& id) { g_loadingId = id; }
std::u16string PluginRegistry_GetLoadingPluginId() { return g_loadingId; }

int PluginRegistry_AddHighlightRule(const std::u16string& pluginIdIn, HighlightRule* rule, std::u16string* error) {
  auto refuse = [&](std::u16string text) {
    if (error) *error = std::move(text);
    return 0;
  };
  if (!rule || rule->pattern.empty()) return refuse(u"Invalid rule: pattern is required");
  const std::u16string pluginId = OrAnonymous(pluginIdIn);
  std::u16string ownId = rule->name;
  if (ownId.empty()) ownId = u"rule_" + FormatIntU16(PluginRegistry_HighlightRuleCount() + 1);
  rule->name = Namespaced(pluginId, ownId);
  if (rule->is_regex) {
    if (rule->compiledHandle > 0) RegexFree(rule->compiledHandle);
    rule->compiledHandle = RegexCompile(rule->pattern, rule->ignore_case ? Regex_NoCase : 0, 1);
    if (rule->compiledHandle < 1) {
      rule->compiledHandle = 0;
      rule->valid = 0;
      return refuse(u"Regex compilation failed for pattern: " + rule->pattern);
    }
  } else if (rule->ignore_case) {
    rule->foldedPattern = Utf16ToLower(rule->pattern);
  }
  rule->valid = 1;
  std::lock_guard<std::mutex> lock(Mutex());
  g_registry.rules.push_back({pluginId, rule->name, *rule});
  rule->compiledHandle = 0;  // the registry's record owns the handle now
  if (PluginRecord* p = FindPlugin(pluginId)) ++p->ruleCount;
  return 1;
}

int PluginRegistry_AddExporter(const std::u16string& pluginIdIn, const std::u16string& exporterId,
                               const std::u16string& label, const std::u16string& fileExtension, int64_t bridgeSlot,
                               std::u16string* error) {
  if (exporterId.empty()) {
    if (error) *error = u"Exporter ID is required";
    return 0;
  }
  const std::u16string pluginId = OrAnonymous(pluginIdIn);
  PluginExporterInfo info;
  info.pluginId = pluginId;
  info.exporterId = Namespaced(pluginId, exporterId);
  std::u16string extension = fileExtension.empty() ? std::u16string(u"txt") : fileExtension;
  if (extension[0] == u'.') extension.erase(0, 1);
  info.fileExtension = AsciiLowerCopy(TrimBlanks(extension));
  info.label = label.empty() ? info.exporterId + u" (*." + info.fileExtension + u")" : label;
  info.bridgeSlot = bridgeSlot;

  std::lock_guard<std::mutex> lock(Mutex());
  for (ExporterEntry& e : g_registry.exporters) {
    if (e.info.exporterId != info.exporterId) continue;
    e.info = info;
    if (e.load != g_load) e.appendedInLoad = false;
    e.load = g_load;
    return 1;
  }
  g_registry.exporters.push_back({info, g_load, g_load != 0});
  if (PluginRecord* p = FindPlugin(pluginId)) ++p->exporterCount;
  return 1;
}

void PluginRegistry_BeginLoad() { g_load = ++g_lastLoad; }

void PluginRegistry_EndLoad(JsHostContext* context) {
  std::lock_guard<std::mutex> lock(Mutex());
  const uint64_t load = g_load;
  g_load = 0;
  if (load != 0 && context) {
    std::vector<ExporterEntry>& list = g_registry.exporters;
    for (size_t i = 0; i < list.size();) {
      if (list[i].load != load) {
        ++i;
        continue;
      }
      if (list[i].appendedInLoad)
        if (PluginRecord* p = FindPlugin(list[i].info.pluginId)) --p->exporterCount;
      list.erase(list.begin() + std::ptrdiff_t(i));
    }
  }
  // Destroying the context releases its exporter slots first (the bridge's order).
  if (context && g_destroyContext) g_destroyContext(context);
}

int PluginRegistry_FindExporter(std::u16string_view formatName, PluginExporterInfo* out) {
  std::u16string name = AsciiLowerCopy(TrimBlanks(formatName));
  if (name.empty()) return 0;
  if (name[0] == u'.') name.erase(0, 1);
  std::lock_guard<std::mutex> lock(Mutex());
  const std::vector<ExporterEntry>& list = g_registry.exporters;
  const ExporterEntry* hit = nullptr;
  for (const ExporterEntry& e : list)
    if (!hit && AsciiLowerCopy(e.info.exporterId) == name) hit = &e;
  for (const ExporterEntry& e : list)
    if (!hit && AsciiLowerCopy(ShortId(e.info)) == name) hit = &e;
  for (const ExporterEntry& e : list)
    if (!hit && e.info.fileExtension == name) hit = &e;
  if (!hit) return 0;
  if (out) *out = hit->info;
  return 1;
}

int PluginRegistry_GetExporter(int64_t index, PluginExporterInfo* out) {
  std::lock_guard<std::mutex> lock(Mutex());
  if (!out || index < 0 || index >= int64_t(g_registry.exporters.size())) return 0;
  *out = g_registry.exporters[size_t(index)].info;
  return 1;
}

int PluginRegistry_GetPlugin(int64_t index, PluginRecord* out) {
  std::lock_guard<std::mutex> lock(Mutex());
  if (!out || index < 0 || index >= int64_t(g_registry.plugins.size())) return 0;
  *out = g_registry.plugins[size_t(index)];
  return 1;
}

int64_t PluginRegistry_PluginCount() {
  std::lock_guard<std::mutex> lock(Mutex());
  return int64_t(g_registry.plugins.size());
}

int64_t PluginRegistry_HighlightRuleCount() {
  std::lock_guard<std::mutex> lock(Mutex());
  return int64_t(g_registry.rules.size());
}

int64_t PluginRegistry_ExporterCount() {
  std::lock_guard<std::mutex> lock(Mutex());
  return int64_t(g_registry.exporters.size());
}

std::u16string PluginRegistry_Summary() {
  std::lock_guard<std::mutex> lock(Mutex());
  int64_t loaded = 0, failed = 0, skipped = 0;
  for (const PluginRecord& p : g_registry.plugins) {
    if (AsciiEqualIgnoreCase(p.state, u"Loaded")) ++loaded;
    else if (AsciiEqualIgnoreCase(p.state, u"Failed")) ++failed;
    else if (AsciiEqualIgnoreCase(p.state, u"Skipped")) ++skipped;
  }
  std::u16string text = FormatIntU16(loaded) + u" loaded (" + FormatIntU16(int64_t(g_registry.rules.size())) + u" rules";
  if (!g_registry.exporters.empty()) text += u", " + FormatIntU16(int64_t(g_registry.exporters.size())) + u" exporters";
  text += u")";
  if (failed > 0) text += u", " + FormatIntU16(failed) + u" failed";
  if (skipped > 0) text += u", " + FormatIntU16(skipped) + u" skipped";
  return text;
}

// The rules module's own test: substring or compiled pattern, under its painting step budget.
int PluginRuleMatchesLine(const HighlightRule& rule, std::u16string_view line) {
  return HighlightAlertRules::MatchRule(rule, line);
}

int PluginHighlightLineHook(std::u16string_view line, HighlightAlertRules::LineVisual* out) {
  if (line.empty()) return 0;
  std::lock_guard<std::mutex> lock(Mutex());
  for (const PluginRuleRecord& r : g_registry.rules) {
    if (!PluginRuleMatchesLine(r.rule, line)) continue;
    HighlightAlertRules::WriteRuleVisual(r.rule, out);
    return 1;
  }
  return 0;
}

int PluginAlertLineHook(std::u16string_view line) {
  if (line.empty()) return 0;
  std::u16string title;
  bool sound = false, notify = false;
  {
    std::lock_guard<std::mutex> lock(Mutex());
    for (const PluginRuleRecord& r : g_registry.rules) {
      if (!r.rule.enabled || !(r.rule.sound || r.rule.notify) || !PluginRuleMatchesLine(r.rule, line)) continue;
      title = u"Plugin Alert: " + r.key;
      sound = r.rule.sound != 0;
      notify = r.rule.notify != 0;
      break;
    }
  }
  if (title.empty()) return 0;
  HighlightAlertRules::AddPendingAlert(title, line, sound, notify);
  return 1;
}
