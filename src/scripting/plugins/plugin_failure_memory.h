// The plugins whose entry script timed out or threw while loading, remembered across runs so that
// one broken plugin does not cost every start its time limit again. A plugin is known by the path
// of its entry script, that file's size and modification time and its manifest's size and
// modification time; it is skipped (with the message of the failed load) until one of them
// changes. The list lives in the state folder as "plugin_load_failures.json"; a file that cannot
// be read or parsed counts as an empty list, and it never holds more than kPluginFailureLimit
// plugins (the oldest go first). GUI thread only, like the loader.
#pragma once

#include <cstdint>
#include <string>

inline constexpr size_t kPluginFailureLimit = 256;

// The state folder's list file (the folder is not made).
std::string PluginFailureMemoryPath();

// 1 when the plugin's entry script and manifest are as they were when its load failed; *message
// gets the loader's message of that failure.
int PluginFailureMemory_Recall(const std::string& entryPath, const std::string& manifestPath, std::u16string* message);
// Remembers a failed load (replacing what was remembered for that entry script).
void PluginFailureMemory_Remember(const std::string& entryPath, const std::string& manifestPath,
                                  const std::u16string& message);
// Forgets the entry script (a load that worked); nothing is written when it was not remembered.
void PluginFailureMemory_Forget(const std::string& entryPath);
