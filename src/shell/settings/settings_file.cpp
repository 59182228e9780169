// Loading and saving settings.json; see settings_file.h.
#include "shell/settings/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/document/recent_files.h"
#include "core/document/settings_record.h"
#include "core/files/file_copy.h"
#include "core/files/settings_document.h"
#include "core/text/ascii_text.h"
#include "core/text/json_text.h"
#include "core/text/text_utf.h"
#include "logs/rules/highlight_rules.h"
#include "logs/rules/highlight_rule_sets.h"
#include "sql/bar/sql_history.h"
#include "sql/bar/sql_history_list.h"
#include "sql/bar/sql_history_merge.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/folders.h"
#include "platform/os/files/regular_file_copy.h"
#include "shell/settings/settings_json.h"
#include "shell/settings/settings_notice.h"
#include "shell/settings/settings_secret.h"

namespace {

using Document_Core::G_RecentFilesText;

// The members this program writes; a save replaces them in place and keeps every other member.
// "RecentFiles" (the older form of the recent list) is read but never written.
const char* const kOwnedMembers[] = {"ConfigVersion", "Editor",           "Theme",          "Csv",
                                     "LogColors",     "AI",               "font_size",      "hotkey_conflict_warned",
                                     "recent_files",  "favorite_files",   "sql_history",    "sql_history_ran_at", "sql_saved_queries",
                                     "highlight_rule_sets", "active_highlight_rule_set"};

// Read at load only. "duckdb" is not among the owned members, so a save leaves the file's own
// value in place.
std::string g_duckDbLibrary;

// Builds one text with a line end between paths: the items "/a", "", 3, "/b" give "/a" and "/b" on
// two lines. The type test must precede get_ref, which is only valid on a string.
void ReadRecentFiles(const OrderedJson& root) {
  const auto it = root.find("recent_files");
  if (it != root.end() && it->is_array()) {
    for (const OrderedJson& item : *it) {
      if (!item.is_string() || item.get_ref<const std::string&>().empty()) continue;
      if (!G_RecentFilesText.empty()) G_RecentFilesText += '\n';
      G_RecentFilesText += item.get_ref<const std::string&>();
    }
  }
  // The older one-text form; its line ends and blanks are repaired by ConfigNormalize.
  const auto old = root.find("RecentFiles");
  // The old member counts only when the new list yielded nothing, so a file holding both does not
  // list paths twice.
  if (G_RecentFilesText.empty() && old != root.end() && old->is_string()) G_RecentFilesText = old->get<std::string>();
}

void ReadFavoriteFiles(const OrderedJson& root) {
  OrderedJson files = OrderedJson::array();
  const auto it = root.find("favorite_files");
  if (it != root.end() && it->is_array())
    for (const OrderedJson& item : *it)
      if (item.is_string() && !item.get_ref<const std::string&>().empty()) files.push_back(item);
  // The list is kept as JSON text, filtered to non-empty strings. The replace handler matters
  // because dump by default throws on bytes that are not valid UTF-8.
  G_FavoriteFilesJson = Utf8ToUtf16(files.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
}

// "sql_history_ran_at" holds, beside "sql_history", when each entry ran; a missing or odd time
// reads as unknown.
void ReadSqlLists(const OrderedJson& root, std::vector<SqlHistoryEntry>& history, std::vector<SqlSavedQuery>& saved) {
  const auto times = root.find("sql_history_ran_at");
  const bool timed = times != root.end() && times->is_array();
  if (const auto it = root.find("sql_history"); it != root.end() && it->is_array()) {
    for (size_t i = 0; i < it->size(); ++i) {
      const OrderedJson& item = (*it)[i];
      if (!item.is_string() || item.get_ref<const std::string&>().empty()) continue;
      // The time is looked up by the position in the file, not in the result, so a skipped entry
      // does not shift the others: queries "a", "", "b" with times 10, 20, 30 give "b" the time
      // 30. A times list that is too short leaves the rest at 0.
      const bool known = timed && i < times->size() && (*times)[i].is_number_integer();
      history.push_back({JsonTextValue(item), known ? (*times)[i].get<int64_t>() : 0});
    }
  }
  if (const auto it = root.find("sql_saved_queries"); it != root.end() && it->is_array()) {
    for (const OrderedJson& item : *it) {
      if (!item.is_object()) continue;
      const auto name = item.find("name"), query = item.find("query");
      if (name == item.end() || query == item.end() || !name->is_string() || !query->is_string()) continue;
      SqlSavedQuery q{JsonTextValue(*name), JsonTextValue(*query)};
      // A saved query needs both a name and a text; an entry with either one empty is dropped.
      if (!q.name.empty() && !q.query.empty()) saved.push_back(std::move(q));
    }
  }
}

// The SQL lists as this window last read them from the file or wrote them to it: the base of the
// merge a save makes with what other windows wrote meanwhile.
std::vector<SqlHistoryEntry> g_storedHistory;
std::vector<SqlSavedQuery> g_storedSaved;

// A three-way merge: the lists last shared with the file are the base, the live ones are this
// window's side and the file's are the other. The result replaces the live lists, so it must run
// before OwnedMembers turns them into JSON.
void MergeSqlListsOfOtherWindows(const OrderedJson& file) {
  std::vector<SqlHistoryEntry> history;
  std::vector<SqlSavedQuery> saved;
  ReadSqlLists(file, history, saved);
  SetSqlHistoryEntries(MergeSqlHistory(g_storedHistory, SqlHistoryEntries(), history));
  G_SqlSavedQueries = MergeSavedSqlQueries(g_storedSaved, G_SqlSavedQueries, saved);
}

// Missing members get neutral values: colours -1, switches 0, but enabled 1, so a rule stored
// without that member is active. A new field has to be added here and in RuleToJson, or it is lost
// at the next save.
HighlightRule RuleFromJson(const OrderedJson& o) {
  HighlightRule r;
  r.name = JsonTextMember(o, "name");
  r.pattern = JsonTextMember(o, "pattern");
  r.is_regex = JsonIntMember(o, "is_regex", 0);
  r.ignore_case = JsonIntMember(o, "ignore_case", 0);
  r.fg_color = JsonIntMember(o, "fg_color", -1);
  r.bg_color = JsonIntMember(o, "bg_color", -1);
  r.gutter_icon = JsonTextMember(o, "gutter_icon");
  r.gutter_color = JsonIntMember(o, "gutter_color", -1);
  r.sound = JsonIntMember(o, "sound", 0);
  r.notify = JsonIntMember(o, "notify", 0);
  r.enabled = JsonIntMember(o, "enabled", 1);
  return r;
}

OrderedJson RuleToJson(const HighlightRule& r) {
  return OrderedJson{{"name", JsonText(r.name)},
                     {"pattern", JsonText(r.pattern)},
                     {"is_regex", r.is_regex},
                     {"ignore_case", r.ignore_case},
                     {"fg_color", r.fg_color},
                     {"bg_color", r.bg_color},
                     {"gutter_icon", JsonText(r.gutter_icon)},
                     {"gutter_color", r.gutter_color},
                     {"sound", r.sound},
                     {"notify", r.notify},
                     {"enabled", r.enabled}};
}

void ReadRuleSets(const OrderedJson& root) {
  const auto it = root.find("highlight_rule_sets");
  if (it != root.end() && it->is_array()) {
    for (const OrderedJson& item : *it) {
      // Only a set with a text name is taken; one without a rules array is kept as an empty set.
      if (!item.is_object() || !item.contains("name") || !item.at("name").is_string()) continue;
      HighlightRuleSet set;
      set.name = JsonTextValue(item.at("name"));
      if (const auto rules = item.find("rules"); rules != item.end() && rules->is_array())
        for (const OrderedJson& rule : *rules)
          if (rule.is_object()) set.rules.push_back(RuleFromJson(rule));
      // Compiled while still a local object, then moved into the list with what the compilation
      // stored in it.
      HighlightAlertRules::CompileRuleSet(&set);
      G_HighlightRuleSets.push_back(std::move(set));
    }
  }
  const auto active = root.find("active_highlight_rule_set");
  G_ActiveRuleSetName = active != root.end() && active->is_string() ? JsonTextValue(*active) : u"Default";
}

// Every run has rule sets: the default set when none was stored, and the stored active one made
// active (the name compared exactly, else as the rule sets' editing compares names).
void ActivateRuleSet() {
  if (G_HighlightRuleSets.empty()) {
    HighlightRuleSet set;
    HighlightAlertRules::BuildDefaultRuleSet(&set);
    G_HighlightRuleSets.push_back(std::move(set));
  }
  // Points into G_HighlightRuleSets, so no set may be added or removed between this search and the
  // activation below.
  const HighlightRuleSet* active = nullptr;
  for (const HighlightRuleSet& set : G_HighlightRuleSets)
    if (set.name == G_ActiveRuleSetName) {
      active = &set;
      break;
    }
  // Activating a set by a typed name stores the name as typed (" production " stores
  // "production" for the set "Production"); the next start finds it the same way.
  if (!active) active = FindConfiguredHighlightRuleSet(G_ActiveRuleSetName);
  // With no match the stored name stays in G_ActiveRuleSetName, and the next save writes it back
  // unchanged.
  if (!active) return;
  // Copied before the activation, which may write its own form of the name into the global.
  const std::u16string stored = G_ActiveRuleSetName;
  HighlightAlertRules::SetActiveRuleSet(active);
  G_ActiveRuleSetName = stored;  // the file keeps the name as it was
}

// An absent or oddly typed setting leaves the empty text that LoadConfigState put there.
void ReadDuckDbLibrary(const OrderedJson& root) {
  const auto duckdb = root.find("duckdb");
  if (duckdb == root.end() || !duckdb->is_object()) return;
  const auto library = duckdb->find("library");
  if (library != duckdb->end() && library->is_string()) g_duckDbLibrary = library->get<std::string>();
}

OrderedJson RecentFilesJson() {
  OrderedJson list = OrderedJson::array();
  size_t start = 0;
  // The test includes the end position, so a last path without a line end is also taken; start
  // then moves past the size and ends the loop. Empty lines add nothing, and an empty text gives
  // an empty array.
  while (start <= G_RecentFilesText.size()) {
    size_t end = G_RecentFilesText.find('\n', start);
    if (end == std::string::npos) end = G_RecentFilesText.size();
    if (end > start) list.push_back(G_RecentFilesText.substr(start, end - start));
    start = end + 1;
  }
  return list;
}

OrderedJson FavoriteFilesJson() {
  OrderedJson list = OrderedJson::array();
  const std::u16string_view trimmed = TrimBlanks(G_FavoriteFilesJson);
  if (trimmed.empty() || trimmed == u"[]") return list;
  const std::string text = Utf16ToUtf8(trimmed);
  // The parser throws on malformed text, which leads to the line-by-line reading below. Text that
  // parses but is not an array returns the empty list instead.
  try {
    const OrderedJson parsed = OrderedJson::parse(text);
    if (parsed.is_array())
      for (const OrderedJson& item : parsed)
        if (item.is_string() && !item.get_ref<const std::string&>().empty()) list.push_back(item);
    return list;
  } catch (const std::exception&) {
  }
  // Not JSON: one path per line, leaving out what looks like a broken array.
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    // The first non-blank character decides whether the line is skipped, but the path is stored
    // with its leading blanks, which may belong to the name.
    if (first != std::string::npos && line[first] != '[') list.push_back(line);
    start = end + 1;
  }
  return list;
}

OrderedJson SqlHistoryJson() {
  OrderedJson list = OrderedJson::array();
  for (const std::u16string& q : G_SqlHistory) list.push_back(JsonText(q));
  return list;
}

// ReadSqlLists pairs times with queries by position, so this list must have the same order and
// length as the one from SqlHistoryJson.
OrderedJson SqlHistoryTimesJson() {
  OrderedJson list = OrderedJson::array();
  for (const SqlHistoryEntry& e : SqlHistoryEntries()) list.push_back(e.ranAt);
  return list;
}

OrderedJson SavedQueriesJson() {
  OrderedJson list = OrderedJson::array();
  for (const SqlSavedQuery& q : G_SqlSavedQueries) list.push_back({{"name", JsonText(q.name)}, {"query", JsonText(q.query)}});
  return list;
}

OrderedJson RuleSetsJson() {
  OrderedJson list = OrderedJson::array();
  for (const HighlightRuleSet& set : G_HighlightRuleSets) {
    OrderedJson rules = OrderedJson::array();
    for (const HighlightRule& r : set.rules) rules.push_back(RuleToJson(r));
    list.push_back({{"name", JsonText(set.name)}, {"rules", std::move(rules)}});
  }
  return list;
}

// The members this program owns, in the order a new file lists them.
OrderedJson OwnedMembers(const std::u16string& storedKey) {
  // Starts from the configuration record and adds the state held in other globals. Each name in
  // kOwnedMembers needs a value here, since SaveConfigState takes its values from this object.
  OrderedJson o = ConfigStateToJson(AppConfig);
  // Overwrites whatever the record's conversion put there, so the file receives the form chosen by
  // StoredApiKeyForSave and not the key as held in AppConfig.
  o["AI"]["ApiKey"] = JsonText(storedKey);
  o["recent_files"] = RecentFilesJson();
  o["favorite_files"] = FavoriteFilesJson();
  o["sql_history"] = SqlHistoryJson();
  o["sql_history_ran_at"] = SqlHistoryTimesJson();
  o["sql_saved_queries"] = SavedQueriesJson();
  o["highlight_rule_sets"] = RuleSetsJson();
  o["active_highlight_rule_set"] = JsonText(G_ActiveRuleSetName);
  return o;
}

}  // namespace

// The separator is added only when missing. If no folder is known at all, the result is the bare
// relative name "settings.json".
std::string PortableSettingsPath() {
  std::string folder = G_ProgramFolder.empty() ? Platform_Folders::ExecutableDir() : G_ProgramFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + "settings.json";
}

std::string AppDataSettingsPath() { return Platform_Folders::ConfigDir() + "/settings.json"; }

std::string SettingsFilePath() {
  const std::string portable = PortableSettingsPath();
  struct stat st {};
  // stat follows links, so a link to a file selects the portable path, while a link whose target
  // is gone does not.
  if (stat(portable.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return portable;
  return AppDataSettingsPath();
}

// The first answer is kept, so a settings.json that appears beside the program later does not
// redirect saves in mid-run. LoadConfigState is the one that chooses afresh.
std::string GetSettingsPath() {
  if (G_SettingsPath.empty()) G_SettingsPath = SettingsFilePath();
  return G_SettingsPath;
}

int EnsureSettingsFolder(const std::string& path) {
  const std::string folder = SettingsFolderOf(path);
  if (folder.empty()) return 0;
  return Platform_Folders::MakeDirectories(folder, 0700) ? 1 : 0;
}

// Clears everything it fills before reading, because ReadRuleSets and ReadSqlLists append: without
// that, a second load would double the rule sets and saved queries.
int LoadConfigState() {
  ConfigSetDefaults();
  HighlightAlertRules::ClearRuleSets();
  G_ActiveRuleSetName = u"Default";
  SetSqlHistoryEntries({});
  G_SqlSavedQueries.clear();
  g_duckDbLibrary.clear();
  G_SettingsPath = SettingsFilePath();

  const SettingsDocument d = ReadSettingsDocument(G_SettingsPath);
  int64_t fileVersion = 0;
  int clearKey = 0;
  if (d.loaded) {
    fileVersion = JsonIntMember(d.root, "ConfigVersion", 0);
    ConfigStateFromJson(d.root, AppConfig);
    // Must follow ConfigStateFromJson, which has just put the stored text into the key field. The
    // answer tells whether the file held the key in clear, and then the settings are marked for
    // rewriting below.
    clearKey = TakeStoredApiKey(AppConfig, AppConfig.AI.ApiKey);
    ReadRecentFiles(d.root);
    ReadFavoriteFiles(d.root);
    std::vector<SqlHistoryEntry> history;
    ReadSqlLists(d.root, history, G_SqlSavedQueries);
    SetSqlHistoryEntries(history);
    ReadRuleSets(d.root);
    ReadDuckDbLibrary(d.root);
  } else {
    ResetStoredApiKeyState();
    // A missing file is the normal first start and passes without a notice; only one that exists
    // but did not load is put aside.
    if (d.exists) KeepUnreadableFile(G_SettingsPath, d, ShowSettingsNotice);
  }
  ActivateRuleSet();
  // From here on the lists as loaded are the base against which a save tells this window's changes
  // from those of others.
  g_storedHistory = SqlHistoryEntries();
  g_storedSaved = G_SqlSavedQueries;

  // An impossible size is reset and not moved to the nearest limit: 100 gives 10, not 72.
  if (AppConfig.font_size < 6 || AppConfig.font_size > 72) AppConfig.font_size = 10;
  ConfigNormalize();
  JsonParseStringArray(G_FavoriteFilesJson);
  // The existence test governs the whole condition: no file gives 0, an unreadable one gives 1,
  // and a loaded one gives 1 only for another version or a key in clear.
  Document_Core::G_ConfigDirty = d.exists && (!d.loaded || fileVersion != AppConfig.ConfigVersion || clearKey) ? 1 : 0;
  return d.loaded ? 1 : 0;
}

int SaveConfigState() {
  ConfigNormalize();
  const std::string path = GetSettingsPath();
  // A path without a folder part needs no folder, but EnsureSettingsFolder answers 0 for it, so
  // that case is tested first.
  if (!SettingsFolderOf(path).empty() && !EnsureSettingsFolder(path)) return 0;

  // The file as it is now: members of others are kept from it, in their places.
  std::lock_guard<std::recursive_mutex> hold(SettingsFileLock());
  // Read under the lock, which is held until the function returns, so another thread taking the
  // same lock cannot change the file between this read and the replacement.
  SettingsDocument d = ReadSettingsDocument(path);
  OrderedJson root = d.loaded ? std::move(d.root) : OrderedJson::object();
  // An unreadable file is replaced only after a copy of it was kept. Otherwise the save stops with
  // the file and the settings-changed flag untouched.
  if (d.exists && !d.loaded && !KeepUnreadableFile(path, d, ShowSettingsNotice)) return 0;

  if (d.loaded) MergeSqlListsOfOtherWindows(root);
  const std::u16string storedKey = StoredApiKeyForSave(AppConfig);
  OrderedJson owned = OwnedMembers(storedKey);
  // Its content now lives in "recent_files"; left in place, the old list would come back at a load
  // where the new one is empty.
  root.erase("RecentFiles");
  // Assigning to an existing member keeps its position, and a new one goes to the end. A name
  // missing from OwnedMembers would be written as null.
  for (const char* member : kOwnedMembers) root[member] = std::move(owned[member]);
  std::string bytes = JsonDumpIndented(root);
  bytes += '\n';

  // Run only once the file is known to hold the lists. After a failed save the old base stays, so
  // the next merge still recognises this window's changes as its own.
  const auto stored = [] {
    g_storedHistory = SqlHistoryEntries();
    g_storedSaved = G_SqlSavedQueries;
  };
  // Nothing to write, yet the bookkeeping is the same as after a write, since the file already
  // holds this state.
  if (d.loaded && bytes == d.bytes) {
    stored();
    Document_Core::G_ConfigDirty = 0;
    CommitStoredApiKey(storedKey);
    return 1;
  }
  const Platform_Files::ReplaceResult r = Platform_Files::ReplaceFileContents(path, bytes, 0600);
  // Leaves the merge base, the changed flag and the stored key state as they were, so the save can
  // be tried again.
  if (!r.ok) return 0;
  stored();
  Document_Core::G_ConfigDirty = 0;
  CommitStoredApiKey(storedKey);
  return 1;
}

// Refers to the live variable, so a caller keeping the reference sees the value change at the next
// load or reset.
const std::string& DuckDbLibrarySetting() { return g_duckDbLibrary; }

int SettingsFileMissing() {
  struct stat st {};
  // lstat looks at the link itself, so a link with no target counts as present. Errors other than
  // ENOENT, such as a refused access, also answer 0.
  return lstat(GetSettingsPath().c_str(), &st) != 0 && errno == ENOENT ? 1 : 0;
}

// Resets the file's own bookkeeping; AppConfig, the rule sets, the live SQL lists and
// G_ProgramFolder keep their values.
void ResetSettingsFileState() {
  G_SettingsPath.clear();
  g_storedHistory.clear();
  g_storedSaved.clear();
  g_duckDbLibrary.clear();
  ResetSettingsDocumentState();
  ResetStoredApiKeyState();
  ClearPendingSettingsNotices();
}
