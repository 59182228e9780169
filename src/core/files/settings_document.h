// The settings file as a document that several owners share: the editor's members, the file
// manager's "file_manager" and "ftp_profiles". Each writer re-reads the file, replaces only its
// own members and keeps every other member where it stood, so that a write made by another
// process after our load survives ours.
//
// A file that exists but cannot be read as a JSON object is never replaced blindly: it is first
// copied aside ("settings.json.bad", then ".bad.1", ...) and the user is told once per file.
// GUI thread (or one thread at a time).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/stat.h>

using OrderedJson = nlohmann::ordered_json;

inline constexpr int64_t kSettingsFileMaxBytes = int64_t(16) << 20;

// What reading the file found.
struct SettingsDocument {
  bool exists = false;         // something is at the path
  bool loaded = false;         // read, parsed, root is an object
  bool rootNotObject = false;  // parsed, but the root is an array, a number, ...
  std::string reason;          // why it was not loaded (a phrase for the notice)
  std::string bytes;           // the file's bytes when it was read
  struct stat st {};
  OrderedJson root;
};

SettingsDocument ReadSettingsDocument(const std::string& path);

// The folder part of a settings path ("/" for a file at the root, empty without a "/").
std::string SettingsFolderOf(const std::string& path);

// Tells the user about a settings file (a whole sentence).
using SettingsNotify = std::function<void(const std::u16string& text)>;

// Copies an unreadable settings file aside before anything replaces it, and tells the user
// (once per file state). True when the file is safe to replace afterwards.
bool KeepUnreadableFile(const std::string& path, const SettingsDocument& d, const SettingsNotify& notify);

// Writes `value` as the root member `member` of the file at `path`: re-reads the file, keeps
// every other member in order, creates the last folder (0700) when missing, and replaces the file
// (temp + fsync + rename, 0600 when new). A root that is not an object is left untouched (0); an
// unreadable file is kept aside first (0 when it cannot be). 1 when the file holds the value.
int ReplaceSettingsMember(const std::string& path, const char* member, OrderedJson value,
                          const SettingsNotify& notify);

// Held by every read-modify-write of the settings file in this process (ReplaceSettingsMember,
// the editor's save, the background writer), so that two writes never race and none is lost.
std::recursive_mutex& SettingsFileLock();

// The copy-aside memory (tests).
void ResetSettingsDocumentState();
