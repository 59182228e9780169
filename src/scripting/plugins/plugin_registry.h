// The plugin registry: the process-wide store of what plugins contribute. One record per plugin
// folder the loader examined, the highlight rules and the exporters their entry scripts
// registered (each keyed in the plugin's namespace: plugin id + "." + own id), the line hooks the
// highlight rules consult when no user rule matched, the exporter look-up of the export paths and
// the one-line summary of the last load.
//
// Threads: one mutex guards the three lists; every operation below takes it for its whole walk and
// never calls another registry operation while holding it. The loading plugin id and the bridge
// procedures are set on the GUI thread only. Export workers look exporters up while the GUI thread
// paints through the visual hook.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "logs/rules/highlight_rules.h"

struct JsHostContext;

struct PluginRecord {
  std::u16string id;
  std::u16string name;
  std::u16string version;
  std::u16string minVersion;  // the manifest's minQuorvexVersion, empty when absent
  std::u16string entryPoint;
  std::u16string folder;  // ends in "/"
  std::u16string state;   // "Loading", "Loaded", "Failed" or "Skipped"
  std::u16string message;
  int64_t ruleCount = 0;
  int64_t exporterCount = 0;
  JsHostContext* context = nullptr;  // kept after a successful load for its exporters
};

struct PluginExporterInfo {
  std::u16string pluginId;
  std::u16string exporterId;  // the namespaced key
  std::u16string label;
  std::u16string fileExtension;  // lower case, no leading "."
  int64_t bridgeSlot = -1;
};

inline constexpr char16_t kAnonymousPluginId[] = u"anonymous";

// Creates the mutex once and hands the two line hooks to the highlight rules.
void PluginRegistry_Init();
// The bridge's release-every-exporter-slot and destroy-context procedures (start-up).
void PluginRegistry_SetBridgeProcs(void (*freeExporters)(), void (*destroyContext)(JsHostContext*));
// Empties the registry: compiled patterns freed, exporter slots released, then contexts destroyed.
void PluginRegistry_Clear();

// A known id overwrites the texts, state and message and keeps counts and context; a new id appends.
void PluginRegistry_UpsertPlugin(const std::u16string& id, const std::u16string& name, const std::u16string& version,
                                 const std::u16string& minVersion, const std::u16string& entryPoint,
                                 const std::u16string& folder, const std::u16string& state,
                                 const std::u16string& message);
// A context replaced by a later load of the same id stays alive (exporters may still use it)
// until the registry is cleared.
void PluginRegistry_SetPluginContext(const std::u16string& id, JsHostContext* context);
void PluginRegistry_SetLoadingPluginId(const std::u16string& id);
std::u16string PluginRegistry_GetLoadingPluginId();

// 1 registered, 0 refused with the reason in *error (may be null); a refusal changes nothing.
int RegisterHighlightRuleFromJson(const std::u16string& pluginId, std::string_view optionsJson, std::u16string* error);
int PluginRegistry_AddHighlightRule(const std::u16string& pluginId, HighlightRule* rule, std::u16string* error);
int RegisterExporterFromJson(const std::u16string& pluginId, std::string_view optionsJson, int64_t bridgeSlot,
                             std::u16string* error);
int PluginRegistry_AddExporter(const std::u16string& pluginId, const std::u16string& exporterId,
                               const std::u16string& label, const std::u16string& fileExtension, int64_t bridgeSlot,
                               std::u16string* error);

// Exporters registered or replaced while a plugin's entry script runs are marked with that load.
// EndLoad with the failed script's context withdraws them (their counts taken back), then destroys
// the context (which releases its bridge slots), both under the mutex, so no look-up can reach a
// function of the destroyed context; with null it keeps them.
void PluginRegistry_BeginLoad();
void PluginRegistry_EndLoad(JsHostContext* failedContext);

// By key, then short id, then file extension (trimmed, any case, a leading "." ignored).
int PluginRegistry_FindExporter(std::u16string_view formatName, PluginExporterInfo* out);
int PluginRegistry_GetExporter(int64_t index, PluginExporterInfo* out);
int PluginRegistry_GetPlugin(int64_t index, PluginRecord* out);

int64_t PluginRegistry_PluginCount();
int64_t PluginRegistry_HighlightRuleCount();
int64_t PluginRegistry_ExporterCount();
// "2 loaded (3 rules, 1 exporters), 1 failed".
std::u16string PluginRegistry_Summary();

// The hooks of the highlight rules. The visual hook writes what the first matching rule has; the
// alert hook files the first matching sound or notify rule's alert as the rules module's pending
// alert ("Plugin Alert: " + key), delivered under its cooldown.
int PluginHighlightLineHook(std::u16string_view line, HighlightAlertRules::LineVisual* out);
int PluginAlertLineHook(std::u16string_view line);
int PluginRuleMatchesLine(const HighlightRule& rule, std::u16string_view line);
