// Reading a plugin folder, which comes from outside: the folders must be the user's own and not
// writable by others, the manifest and the entry script regular files of bounded size (a FIFO or a
// device can never block the start-up), and the entry script must lie inside the plugin folder.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int64_t kManifestByteLimit = 1ll << 20;
inline constexpr int64_t kEntryScriptByteLimit = 16ll << 20;

// 1 when the path is a folder owned by the effective user and writable by neither group nor
// others (links followed).
int PluginFolderIsSafe(const std::string& folder);

enum class PluginFileRead { kOk, kMissing, kCannotOpen, kTooLarge, kReadError };
// The whole regular file at `path` into *bytes when it holds 1 to `limit` bytes. kMissing: no
// such file, a folder, or empty; kCannotOpen: any other refusal (not a regular file, no access);
// kTooLarge: *size holds its size, nothing was read.
PluginFileRead ReadPluginFile(const std::string& path, int64_t limit, std::string* bytes, int64_t* size);

// 1 when `entry` is a relative path without a ".." part whose target (links followed) lies inside
// the folder's real path; *path gets folder + entry either way.
int PluginEntryInsideFolder(const std::string& folder, const std::string& entry, std::string* path);
