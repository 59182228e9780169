// The plugin loader: every direct subfolder of the plugins folder that holds a "manifest.json"
// and an entry script is one plugin. A reload empties the registry, checks each folder (its owner
// and mode, the manifest's size and fields, the program version it needs, where its entry script
// lies), evaluates the entry script once in a script context of its own under a 10 s limit and
// records the outcome ("Loaded", "Failed", "Skipped"). A failing plugin never stops the others.
// An entry script that timed out or threw is remembered (plugin_failure_memory.h) and not run
// again until it or its manifest changes; its record then says so, with the earlier message.
//
// GUI thread only (the script engine's thread), one plugin after another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Plugin ids longer than this, or holding control characters, are refused.
inline constexpr size_t kPluginIdMaxLength = 128;
inline constexpr uint64_t kPluginLoadTimeLimitMs = 10000;
// The time limit of an entry script (tests shorten it; 0 restores the 10 s).
void SetPluginLoadTimeLimit(uint64_t milliseconds);

// DataDir + "/plugins/", made 0700 when missing; "" when it cannot be made (never the current
// folder).
std::string GetPluginsFolder();

// 1 when the running version (empty: the program's) satisfies the required one (empty: always):
// the first three numeric parts compared in order.
int VersionAtLeast(const std::u16string& required, const std::u16string& running);

// 1 loaded; 0 with the reason in *error. *pluginId gets the id once the manifest named one.
int LoadPlugin(const std::string& folder, std::u16string* pluginId, std::u16string* error);

// Told once when an entry script is still running after kPluginSlowLoadNoticeMs, with the
// plugin's id and the time limit that will stop it (the command line says so: a run that waits
// says why).
inline constexpr uint64_t kPluginSlowLoadNoticeMs = 1000;
using PluginSlowLoadNotice = void (*)(const std::u16string& pluginId, uint64_t limitMs);

// Empties the registry and loads every plugin folder of `folder` (empty: GetPluginsFolder).
// The loaded count; *loaded and *failed (skipped plugins not included), *summary (the
// registry's summary, then " (" + the error texts joined by "; " + ")" when there were any) and
// *errors (the messages of the plugins that failed or were skipped, one each, in folder order);
// `slowLoad` (may be null) is told of each entry script that runs long.
int64_t PluginLoader_ReloadPlugins(const std::string& folder, int64_t* loaded, int64_t* failed,
                                   std::u16string* summary, std::vector<std::u16string>* errors = nullptr,
                                   PluginSlowLoadNotice slowLoad = nullptr);

// Start-up: the reload of the user's plugins folder when it exists; nothing (no cost, no folder
// made) otherwise. The loaded count; *errors and `slowLoad` as above.
int64_t LoadStartupPlugins(std::vector<std::u16string>* errors = nullptr, PluginSlowLoadNotice slowLoad = nullptr);

// The Reload Plugins command: the reload of `folder` (empty: the default one) with its summary.
// The status line gets "Plugins reloaded: " + the registry's summary; when plugins failed or were
// skipped, their messages go in full to the "Reload Plugins" warning box, one paragraph each, and
// the status line points to it.
int64_t ReloadPluginsCommand(const std::string& folder, std::u16string* summary);
// The status line's transient message (2.5 s), filled at start-up; empty: nothing shown.
inline void (*G_PluginReloadStatusSlot)(const std::u16string& text) = nullptr;

// The host callbacks of plugin.registerHighlightRule (slot 36) and plugin.registerExporter
// (slot 37): 0 registered under the loading plugin's id ("anonymous" outside a load), 1 refused.
int HostRegisterHighlightRule(void* host, const char* optionsJson);
int HostRegisterExporter(void* host, const char* optionsJson, int bridgeSlot);
