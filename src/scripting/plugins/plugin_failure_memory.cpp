// Remembered plugin load failures; see plugin_failure_memory.h.
#include "scripting/plugins/plugin_failure_memory.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/text/text_utf.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/folders.h"
#include "scripting/plugins/plugin_files.h"

namespace {

using Json = nlohmann::json;

// Keeps a JSON list of failed plugin loads, each with the size and modification time its files had
// then. Recall, Remember and Forget each read the whole list from disk, and a change writes the
// whole list back, so no copy is held between calls. New entries go to the end and the surplus is
// cut from the front, which makes the order of the list its order of age.
constexpr int64_t kListByteLimit = 4ll << 20;
constexpr size_t kMessageLimit = 4000;  // UTF-8 bytes kept of a message

struct Stamp {
  // -1 in both fields stands for a file that could not be examined; two such stamps compare equal.
  int64_t size = -1;
  int64_t modifiedNs = -1;
  bool operator==(const Stamp&) const = default;
};

struct Entry {
  std::string entryPath;
  Stamp entry, manifest;
  std::string message;
};

Stamp StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  // Seconds and nanoseconds become one number: 5 s and 20 ns give 5000000020. Two edits within one
  // second can thus still be told apart.
  return {int64_t(st.st_size), int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

int64_t Number(const Json& object, const char* name) {
  const auto it = object.find(name);
  // A missing or non-integer member gives the same -1 as a file that could not be examined, so
  // Recall turns down an entry stored without its size.
  return it != object.end() && it->is_number_integer() ? it->get<int64_t>() : -1;
}

std::string Text(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The list as stored; anything that is not a well-formed entry is left out.
std::vector<Entry> ReadList() {
  std::string bytes;
  int64_t size = 0;
  if (ReadPluginFile(PluginFailureMemoryPath(), kListByteLimit, &bytes, &size) != PluginFileRead::kOk) return {};
  // With exceptions turned off, broken text gives a discarded value, which fails the is_object
  // test below and ends as an empty list.
  const Json root = Json::parse(bytes, nullptr, false);
  std::vector<Entry> list;
  if (!root.is_object() || !root.contains("plugins") || !root["plugins"].is_array()) return list;
  for (const Json& item : root["plugins"]) {
    if (!item.is_object() || list.size() >= kPluginFailureLimit) continue;
    Entry e{Text(item, "entry"),
            {Number(item, "entry_size"), Number(item, "entry_mtime_ns")},
            {Number(item, "manifest_size"), Number(item, "manifest_mtime_ns")},
            Text(item, "message")};
    if (!e.entryPath.empty()) list.push_back(std::move(e));
  }
  return list;
}

void WriteList(const std::vector<Entry>& list) {
  // Without a state folder nothing is written, and the plugin is simply tried again at the next
  // start.
  if (Platform_Folders::EnsureStateDir().empty()) return;
  Json plugins = Json::array();
  for (const Entry& e : list)
    plugins.push_back({{"entry", e.entryPath},
                       {"entry_size", e.entry.size},
                       {"entry_mtime_ns", e.entry.modifiedNs},
                       {"manifest_size", e.manifest.size},
                       {"manifest_mtime_ns", e.manifest.modifiedNs},
                       {"message", e.message}});
  // The dump below uses the replace handler because a message cut in mid-character is not valid
  // UTF-8, and the default handler would throw on it.
  const Json root = {{"version", 1}, {"plugins", plugins}};
  // Not worth a flush to disk: a list lost in a crash costs one slow start.
  Platform_Files::ReplaceFileContents(PluginFailureMemoryPath(),
                                      root.dump(1, ' ', false, Json::error_handler_t::replace) + "\n", 0600,
                                      Platform_Files::ReplaceDurability::ProgramCrash);
}

std::vector<Entry>::iterator Find(std::vector<Entry>& list, const std::string& entryPath) {
  return std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.entryPath == entryPath; });
}

}  // namespace

std::string PluginFailureMemoryPath() { return Platform_Folders::StateDir() + "/plugin_load_failures.json"; }

int PluginFailureMemory_Recall(const std::string& entryPath, const std::string& manifestPath, std::u16string* message) {
  std::vector<Entry> list = ReadList();
  const auto it = Find(list, entryPath);
  // The test for a negative size is needed because an entry stored without stamps would otherwise
  // equal the stamp of a script that is now missing. The manifest has no such test: absent then
  // and absent now counts as unchanged.
  if (it == list.end() || it->entry.size < 0 || !(it->entry == StampOf(entryPath)) ||
      !(it->manifest == StampOf(manifestPath)))
    return 0;
  if (message) *message = Utf8ToUtf16(it->message);
  return 1;
}

void PluginFailureMemory_Remember(const std::string& entryPath, const std::string& manifestPath,
                                  const std::u16string& message) {
  std::vector<Entry> list = ReadList();
  // Plugins that are gone (and this one's old stamp) are dropped.
  std::erase_if(list, [&](const Entry& e) { return e.entryPath == entryPath || StampOf(e.entryPath).size < 0; });
  std::string text = Utf16ToUtf8(message);
  if (text.size() > kMessageLimit) text.resize(kMessageLimit);  // a cut character is replaced when written
  // The old record of this path was erased above, so the path occurs once in the list and Find's
  // first match is the right one.
  list.push_back({entryPath, StampOf(entryPath), StampOf(manifestPath), std::move(text)});
  // With 257 entries, end() - 256 is begin() + 1, so just the oldest one goes.
  if (list.size() > kPluginFailureLimit) list.erase(list.begin(), list.end() - kPluginFailureLimit);
  WriteList(list);
}

void PluginFailureMemory_Forget(const std::string& entryPath) {
  std::vector<Entry> list = ReadList();
  const auto it = Find(list, entryPath);
  // Returning before the write keeps the usual case, a plugin that loads well, down to one read of
  // the list.
  if (it == list.end()) return;
  list.erase(it);
  WriteList(list);
}
