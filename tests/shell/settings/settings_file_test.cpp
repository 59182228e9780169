// settings.json: where it is, what a load reads over the defaults, what a save keeps of members
// it does not own, how a broken file is kept aside, and that the API key never lands in clear.
#include "shell/settings/settings_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "core/document/recent_files.h"
#include "core/document/settings_record.h"
#include "core/text/json_text.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_api.h"
#include "logs/rules/highlight_rules.h"
#include "sql/bar/sql_history.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/secret_store.h"
#include "shell/settings/settings_json.h"
#include "shell/settings/settings_notice.h"
#include "shell/settings/settings_secret.h"
#include "shell/wiring/settings_slots.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using QuorvexTest::FilesContaining;
using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;
using Document_Core::G_ConfigDirty;
using Document_Core::G_RecentFilesText;

// A parse error throws here, so a file that is not valid JSON fails the calling test at once. The
// result keeps members in file order, which the test on member places depends on.
OrderedJson ReadJson(const std::string& path) { return OrderedJson::parse(ReadBytes(path)); }

// Every test gets its own user folders, an empty program folder and no session bus, and leaves
// the settings state as it found it.
class SettingsFile : public ::testing::Test {
 protected:
  // Each environment value is recorded before it is replaced, and the folders exist before
  // anything looks for settings. The resets come after the redirection, so the test starts from
  // state that belongs to its own folders.
  void SetUp() override {
    root_ = QuorvexTest::TempDir() + "/settings-" + std::to_string(counter_++);
    for (const char* sub : {"/config", "/data", "/state", "/program"}) fs::create_directories(root_ + sub);
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "DBUS_SESSION_BUS_ADDRESS",
                            "XDG_RUNTIME_DIR"}) {
      const char* v = std::getenv(var);
      // An unset variable is stored as nullopt, apart from one set to an empty text. TearDown
      // needs the difference to choose between unsetenv and setenv.
      savedEnv_.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
    }
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (root_ + "/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    Platform_Secrets::ResetSecretStoreState();
    // Tests change AppConfig freely and loads overwrite it, so the whole record is copied here and
    // put back in TearDown.
    savedConfig_ = AppConfig;
    G_ProgramFolder = root_ + "/program";
    ResetSettingsFileState();
  }
  // Runs even when an ASSERT has ended the test early, so it undoes every change a test might have
  // left half done: a file fault, a read-only folder, redirected variables and filled global
  // lists.
  void TearDown() override {
    Platform_Files::ClearFileFaultForTest();
    std::error_code ec;
    // A test that stopped while the folder was read-only would otherwise leave a folder that
    // cannot be emptied. The error_code form is used because the folder may not exist, and the
    // throwing form would then fail the teardown.
    fs::permissions(ConfigFolder(), fs::perms::owner_all, ec);
    for (auto& [name, value] : savedEnv_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    ResetSettingsFileState();
    Platform_Secrets::ResetSecretStoreState();
    G_ProgramFolder.clear();
    AppConfig = savedConfig_;
    G_RecentFilesText.clear();
    G_FavoriteFilesJson = u"[]";
    G_SqlHistory.clear();
    G_SqlSavedQueries.clear();
    HighlightAlertRules::ClearRuleSets();
    G_ActiveRuleSetName = u"Default";
    G_ConfigDirty = 0;
    G_DuckDbLibrarySetting = nullptr;
  }
  std::string ConfigFolder() const { return root_ + "/config/quorvex"; }
  std::string UserFile() const { return ConfigFolder() + "/settings.json"; }
  // Puts bytes in the user file without going through SaveConfigState, the way another process or
  // a hand edit would. It takes raw bytes so that broken JSON, a byte-order mark and invalid UTF-8
  // can be written too.
  void WriteUserFile(const std::string& bytes) {
    fs::create_directories(ConfigFolder());
    WriteBytes(UserFile(), bytes);
  }

  std::string root_;
  ConfigState savedConfig_;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
  // Static because GoogleTest builds a new fixture object for each test; an ordinary member would
  // start at 0 every time and all tests would share one folder.
  static inline int counter_ = 0;
};

// A missing file returns 0 like a broken one, but leaves the dirty flag at 0, since there is
// nothing to repair. SetUp makes only the parent "/config", so the save has to create the
// "quorvex" folder itself, and both modes checked below come from that save.
TEST_F(SettingsFile, NoFileGivesDefaultsAndTheFirstSaveMakesAPrivateFile) {
  EXPECT_EQ(LoadConfigState(), 0);
  EXPECT_EQ(G_SettingsPath, UserFile());
  EXPECT_EQ(G_ConfigDirty, 0);
  EXPECT_EQ(AppConfig.Theme.Name, u"Default Dark");
  ASSERT_EQ(HighlightAlertRules::ActiveRuleSet() != nullptr, true);
  EXPECT_EQ(HighlightAlertRules::ActiveRuleSet()->name, u"Default");

  // Raised by hand so that the check after the save shows the flag being cleared, not merely still
  // being 0.
  G_ConfigDirty = 1;
  ASSERT_EQ(SaveConfigState(), 1);
  EXPECT_EQ(G_ConfigDirty, 0);
  struct stat st {};
  ASSERT_EQ(stat(UserFile().c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions: 0600 lets only the
  // owner read and write, and 0700 on the folder keeps others from entering it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(ConfigFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const OrderedJson saved = ReadJson(UserFile());
  EXPECT_EQ(saved["ConfigVersion"], 9);
  EXPECT_EQ(saved["Theme"]["Name"], "Default Dark");
  EXPECT_EQ(saved["highlight_rule_sets"][0]["name"], "Default");
  EXPECT_EQ(saved["highlight_rule_sets"][0]["rules"].size(), 3u);
  EXPECT_FALSE(saved.contains("RecentFiles"));
  // Other tools read it as JSON too.
  const std::string check = "python3 -c \"import json,sys; d=json.load(open(sys.argv[1])); "
                            "sys.exit(0 if d['Editor']['FontName']=='Consolas' else 1)\" '" + UserFile() + "'";
  // Needs python3 on the PATH; without it the shell returns a non-zero status and the test fails.
  EXPECT_EQ(std::system(check.c_str()), 0);
}

// Each window is a process of its own over one settings file: a save merges the SQL lists with
// what another window wrote since this one read the file, so no window's queries are lost, and
// what either removed stays removed.
TEST_F(SettingsFile, ASaveKeepsTheSqlQueriesOfAnotherWindow) {
  // This first content is the common base of a three-way merge. In the history, "gone" is in the
  // base but not in the other window's file, so it was removed there and must go; "theirs" is not
  // in the base, so it is new and is added after this window's own entries. For saved queries,
  // "kept" was removed here and "dropped" there, which leaves only "their query".
  WriteUserFile(R"({"sql_history": ["SELECT old", "SELECT gone"],
                    "sql_saved_queries": [{"name": "kept", "query": "SELECT 1"}, {"name": "dropped", "query": "SELECT 2"}]})");
  // The load has to come before the second write, because what this window read is what later
  // tells an entry added elsewhere from one removed here.
  ASSERT_EQ(LoadConfigState(), 1);
  // Meanwhile the other window ran a query, removed one from the history and saved a query,
  // deleting another, and wrote the file on closing.
  WriteUserFile(R"({"sql_history": ["SELECT theirs", "SELECT old"],
                    "sql_saved_queries": [{"name": "kept", "query": "SELECT 1"}, {"name": "their query", "query": "SELECT 3"}]})");
  // This window ran one, and removed a saved query of its own.
  G_SqlHistory.insert(G_SqlHistory.begin(), u"SELECT mine");
  G_SqlSavedQueries.erase(G_SqlSavedQueries.begin());
  ASSERT_EQ(SaveConfigState(), 1);
  const OrderedJson file = ReadJson(UserFile());
  EXPECT_EQ(file["sql_history"], OrderedJson::parse(R"(["SELECT mine", "SELECT old", "SELECT theirs"])"));
  EXPECT_EQ(file["sql_saved_queries"], OrderedJson::parse(R"([{"name": "their query", "query": "SELECT 3"}])"));
  ASSERT_EQ(G_SqlHistory.size(), 3u);  // this window recalls the other's query too
  // A later save of this window alone changes nothing.
  const std::string bytes = ReadBytes(UserFile());
  // The merge must be stable on its own result: entries now present on both sides may be neither
  // doubled, reordered nor taken for removed.
  ASSERT_EQ(SaveConfigState(), 1);
  EXPECT_EQ(ReadBytes(UserFile()), bytes);
}

TEST_F(SettingsFile, LoadSaveLoadIsIdenticalAndSavingAgainWritesTheSameBytes) {
  ASSERT_EQ(LoadConfigState(), 0);
  // The values from here on are picked for their escapes: quotes, a newline, backslashes and a tab
  // each have to survive being written as JSON and read back.
  AppConfig.Editor.FontName = u"DejaVu Sans Mono";
  AppConfig.Theme.Name = u"Dracula";
  AppConfig.AI.SystemPrompt = u"Answer with \"SQL\" only\nplease";
  G_RecentFilesText = "/tmp/one.txt\n/tmp/two words.csv";
  // After the C++ escapes this is JSON text with escapes of its own: four backslashes here are two
  // in the JSON and one in the value, and \\t ends as a real tab.
  G_FavoriteFilesJson = u"[\"C:\\\\back\\\\slash\", \"quote \\\" here\", \"tab\\there\"]";
  G_SqlHistory = {u"SELECT 1", u"SELECT \"x\" FROM t"};
  G_SqlSavedQueries = {{u"all", u"SELECT * FROM t"}};
  ASSERT_EQ(SaveConfigState(), 1);
  const std::string first = ReadBytes(UserFile());
  const ConfigState before = AppConfig;

  ASSERT_EQ(LoadConfigState(), 1);
  EXPECT_EQ(G_ConfigDirty, 0);
  EXPECT_TRUE(AppConfig == before);
  EXPECT_EQ(G_RecentFilesText, "/tmp/one.txt\n/tmp/two words.csv");
  // Compared item by item after parsing, so the test does not depend on how the array text is
  // spaced or escaped after a load.
  const std::vector<std::u16string> favourites = JsonParseStringArrayItems(G_FavoriteFilesJson);
  ASSERT_EQ(favourites.size(), 3u);
  EXPECT_EQ(favourites[0], u"C:\\back\\slash");
  EXPECT_EQ(favourites[1], u"quote \" here");
  EXPECT_EQ(favourites[2], u"tab\there");
  ASSERT_EQ(G_SqlHistory.size(), 2u);
  EXPECT_EQ(G_SqlHistory[1], u"SELECT \"x\" FROM t");
  ASSERT_EQ(G_SqlSavedQueries.size(), 1u);
  EXPECT_EQ(G_SqlSavedQueries[0].query, u"SELECT * FROM t");

  ASSERT_EQ(SaveConfigState(), 1);
  EXPECT_EQ(ReadBytes(UserFile()), first);
  // Equal bytes alone would not show whether the file was written again. Replacing it through a
  // temp file would give a new inode, and writing in place would change the modification time, so
  // both are compared.
  struct stat a {}, b {};
  ASSERT_EQ(stat(UserFile().c_str(), &a), 0);
  ASSERT_EQ(SaveConfigState(), 1);
  ASSERT_EQ(stat(UserFile().c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino) << "an unchanged save replaced the file";
  EXPECT_EQ(a.st_mtim.tv_nsec, b.st_mtim.tv_nsec);
}

TEST_F(SettingsFile, MissingMembersKeepTheirDefaultsAndWrongTypesReadZero) {
  // Each member shows one conversion: 12.9 is cut to 12, not rounded to 13; true becomes 1; a
  // number where a text belongs reads as empty; a text where a group belongs leaves the group at
  // its defaults.
  WriteUserFile(R"({"Editor": {"FontSize": 12.9, "UseSpacesForTabs": true, "FontName": 5},
                    "Theme": "not a group", "font_size": 12})");
  ASSERT_EQ(LoadConfigState(), 1);
  EXPECT_EQ(G_ConfigDirty, 1) << "a file without ConfigVersion is rewritten";
  EXPECT_EQ(AppConfig.Editor.FontSize, 12);
  EXPECT_EQ(AppConfig.Editor.UseSpacesForTabs, 1);
  EXPECT_EQ(AppConfig.Editor.FontName, u"Consolas") << "wrong type reads empty, then repaired";
  EXPECT_EQ(AppConfig.Theme.Name, u"Default Dark");
  EXPECT_EQ(AppConfig.Theme.BgColor, ConfigRgb(43, 43, 43));
  // Guards against a theme whose colours all read as zero, which would draw text invisibly on its
  // own background.
  EXPECT_NE(AppConfig.Theme.TextColor, AppConfig.Theme.BgColor);
  EXPECT_EQ(AppConfig.font_size, 12);
  EXPECT_EQ(AppConfig.ConfigVersion, 9);
}

// The limits are inclusive and a value outside them is not moved to the nearest one: 73 becomes
// 10, not 72. The repair alone does not mark the settings as changed.
TEST_F(SettingsFile, FontSizeOutsideSixToSeventyTwoLoadsAsTen) {
  for (const auto& [stored, loaded] : {std::pair{5, 10}, {73, 10}, {6, 6}, {72, 72}}) {
    WriteUserFile(R"({"ConfigVersion": 9, "font_size": )" + std::to_string(stored) + "}");
    LoadConfigState();
    EXPECT_EQ(AppConfig.font_size, loaded) << stored;
    EXPECT_EQ(G_ConfigDirty, 0);
  }
}

TEST_F(SettingsFile, OlderRecentFilesTextIsReadAndSavedInTheNewForm) {
  // The old form is one text with a path per line. Loading trims the outer spaces and turns CRLF
  // into LF; the save then splits at the line ends, and the last one must not produce an empty
  // third path.
  WriteUserFile("\xEF\xBB\xBF{\"ConfigVersion\": 9, \"RecentFiles\": \" /a/one.txt\\r\\n/b/two.txt\\r\\n \"}");
  ASSERT_EQ(LoadConfigState(), 1) << "a UTF-8 byte-order mark is accepted";
  EXPECT_EQ(G_RecentFilesText, "/a/one.txt\n/b/two.txt\n");
  ASSERT_EQ(SaveConfigState(), 1);
  const OrderedJson saved = ReadJson(UserFile());
  EXPECT_FALSE(saved.contains("RecentFiles"));
  EXPECT_EQ(saved["recent_files"], OrderedJson::array({"/a/one.txt", "/b/two.txt"}));
}

TEST_F(SettingsFile, RuleSetsLoadWithTheirDefaultsAndTheActiveNameFindsItsSet) {
  // An empty list counts as having no sets, so the built-in set with its 3 rules is put in and an
  // active set can still be found.
  WriteUserFile(R"({"ConfigVersion": 9, "highlight_rule_sets": []})");
  LoadConfigState();
  ASSERT_EQ(G_HighlightRuleSets.size(), 1u);
  EXPECT_EQ(G_HighlightRuleSets[0].name, u"Default");
  ASSERT_NE(HighlightAlertRules::ActiveRuleSet(), nullptr);
  EXPECT_EQ(HighlightAlertRules::ActiveRuleSet()->rules.size(), 3u);

  // The bare 7 is not an object and is dropped without losing the rule before it. That rule gives
  // only three members, so the checks below see what the others default to: enabled is 1 and a
  // colour is -1.
  WriteUserFile(R"({"ConfigVersion": 9, "active_highlight_rule_set": "mine",
    "highlight_rule_sets": [{"name": "Mine", "rules": [{"name": "r", "pattern": "x+", "is_regex": 1}, 7]},
                            {"rules": []}]})");
  LoadConfigState();
  ASSERT_EQ(G_HighlightRuleSets.size(), 1u) << "a set without a name is skipped";
  const HighlightRule& rule = G_HighlightRuleSets[0].rules.at(0);
  EXPECT_EQ(G_HighlightRuleSets[0].rules.size(), 1u);
  EXPECT_EQ(rule.enabled, 1);
  EXPECT_EQ(rule.fg_color, -1);
  EXPECT_EQ(rule.gutter_color, -1);
  EXPECT_EQ(rule.valid, 1);
  EXPECT_NE(rule.compiledHandle, 0);
  ASSERT_NE(HighlightAlertRules::ActiveRuleSet(), nullptr) << "\"mine\", as a typed name is stored, finds \"Mine\"";
  EXPECT_EQ(HighlightAlertRules::ActiveRuleSet()->name, u"Mine");

  ASSERT_EQ(SaveConfigState(), 1);
  const OrderedJson saved = ReadJson(UserFile());
  // The lookup ignores case, but the name is written back as it was stored, not respelled as
  // "Mine".
  EXPECT_EQ(saved["active_highlight_rule_set"], "mine");
  // All 11 members of the rule are written, including those the loaded file left out.
  EXPECT_EQ(saved["highlight_rule_sets"][0]["rules"][0].size(), 11u);
  EXPECT_EQ(saved["highlight_rule_sets"][0]["rules"][0]["fg_color"], -1);
}

TEST_F(SettingsFile, MembersOfOthersSurviveASaveInTheirPlaces) {
  WriteUserFile(R"({"file_manager": {"left": "/srv"}, "ConfigVersion": 9, "ftp_profiles": [{"id": "a"}],
    "zz_unknown": [1, 2, {"deep": true}], "duckdb": {"library": "/opt/duck/libduckdb.so"}})");
  // Installs the function behind G_DuckDbLibrarySetting, which is checked below before it is
  // called; TearDown sets it back to null.
  RegisterSettingsSlots();
  ASSERT_EQ(LoadConfigState(), 1);
  ASSERT_TRUE(G_DuckDbLibrarySetting);
  EXPECT_EQ(G_DuckDbLibrarySetting(), "/opt/duck/libduckdb.so");

  // Another process rewrites its member after our load.
  OrderedJson other = ReadJson(UserFile());
  // The profile changes from "a" to "b" after the load. A save that wrote back the copy read at
  // load would undo this, so it has to start from the file as it stands at that moment.
  other["ftp_profiles"] = OrderedJson::array({{{"id", "b"}, {"host", "example.org"}}});
  WriteBytes(UserFile(), other.dump(2));

  AppConfig.Editor.TabSize = 8;
  ASSERT_EQ(SaveConfigState(), 1);
  const OrderedJson saved = ReadJson(UserFile());
  EXPECT_EQ(saved["file_manager"], OrderedJson({{"left", "/srv"}}));
  EXPECT_EQ(saved["ftp_profiles"], other["ftp_profiles"]);
  EXPECT_EQ(saved["zz_unknown"], OrderedJson::parse(R"([1, 2, {"deep": true}])"));
  EXPECT_EQ(saved["duckdb"]["library"], "/opt/duck/libduckdb.so");
  EXPECT_EQ(saved["Editor"]["TabSize"], 8);
  std::vector<std::string> keys;
  for (const auto& item : saved.items()) keys.push_back(item.key());
  // Stops the test before the fixed indexes below could run past the end. Members already in the
  // file hold their places, even ConfigVersion, which the save writes itself; members the file did
  // not have come after them.
  ASSERT_GE(keys.size(), 5u);
  EXPECT_EQ(keys[0], "file_manager");
  EXPECT_EQ(keys[1], "ConfigVersion");
  EXPECT_EQ(keys[2], "ftp_profiles");
  EXPECT_EQ(keys[3], "zz_unknown");
  EXPECT_EQ(keys[4], "duckdb");
}

TEST_F(SettingsFile, ABrokenFileIsKeptByteForByteAndTheUserIsToldOnce) {
  const std::string broken = "{ broken";
  WriteUserFile(broken);
  // Sets the mode explicitly, so the check on the copy does not depend on the umask of the test
  // run.
  fs::permissions(UserFile(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(LoadConfigState(), 0);
  struct stat bad {};
  ASSERT_EQ(stat((UserFile() + ".bad").c_str(), &bad), 0);
  EXPECT_EQ(bad.st_mode & 0777, 0600u) << "the copy keeps the file's own mode";
  EXPECT_EQ(G_ConfigDirty, 1);
  EXPECT_EQ(AppConfig.Theme.Name, u"Default Dark");
  EXPECT_EQ(ReadBytes(UserFile() + ".bad"), broken);
  ASSERT_EQ(PendingSettingsNotices().size(), 1u);
  // Line and column count from 1: in "{ broken" the brace is column 1, the space column 2, and the
  // "b" that cannot start a member is column 3.
  EXPECT_EQ(PendingSettingsNotices()[0], u"settings.json could not be read (it is not valid JSON at line 1, column 3); "
                                         u"it was kept as settings.json.bad and the defaults are used.");
  // The exit save replaces it and does not copy the same file aside again.
  ASSERT_EQ(SaveConfigState(), 1);
  EXPECT_EQ(PendingSettingsNotices().size(), 1u);
  EXPECT_FALSE(fs::exists(UserFile() + ".bad.1"));
  EXPECT_EQ(ReadJson(UserFile())["ConfigVersion"], 9);

  // A second broken file goes beside the first.
  for (const std::string& bytes : {std::string("[1, 2]"), std::string("")}) {
    // Makes each pass behave like a new run. "[1, 2]" is valid JSON but not an object, and the
    // second file is empty; both are put aside like a syntax error, under the next free number, so
    // no earlier copy is overwritten.
    ResetSettingsFileState();
    WriteUserFile(bytes);
    EXPECT_EQ(LoadConfigState(), 0);
  }
  EXPECT_EQ(ReadBytes(UserFile() + ".bad.1"), "[1, 2]");
  EXPECT_EQ(ReadBytes(UserFile() + ".bad.2"), "");
  EXPECT_EQ(ReadBytes(UserFile() + ".bad"), broken);
}

TEST_F(SettingsFile, DeepNestingAndBadBytesAreReadWithoutHarm) {
  // 200 arrays inside the outer object stay under the limit of 512 levels, so unknown deep data
  // does not stop font_size from being read.
  WriteUserFile("{\"zz\": " + std::string(200, '[') + std::string(200, ']') + ", \"font_size\": 14}");
  EXPECT_EQ(LoadConfigState(), 1);
  EXPECT_EQ(AppConfig.font_size, 14);
  ASSERT_EQ(SaveConfigState(), 1);
  ResetSettingsFileState();
  // A reader that calls itself once per level could run out of stack on 200000 levels, so the file
  // has to be refused with a notice instead of being followed down.
  WriteUserFile("{\"zz\": \"[[[[\", \"deep\": " + std::string(200000, '[') + std::string(200000, ']') + "}");
  EXPECT_EQ(LoadConfigState(), 0);
  ASSERT_EQ(PendingSettingsNotices().size(), 1u);
  EXPECT_NE(PendingSettingsNotices()[0].find(u"nested deeper than 512 levels"), std::u16string::npos);
  ASSERT_EQ(SaveConfigState(), 1) << "kept aside, then replaced";
  ResetSettingsFileState();
  // The byte FF never occurs in UTF-8. The space after it matters to C++ as well: a hex escape
  // runs on through hex digits, and the "b" of "byte" is one.
  WriteUserFile("{\"Theme\": {\"Name\": \"bad \xFF byte\"}}");
  EXPECT_EQ(LoadConfigState(), 0) << "not UTF-8: kept aside";
  EXPECT_EQ(AppConfig.Theme.Name, u"Default Dark");
}

TEST_F(SettingsFile, AFileAbove16MiBIsNotReadButKeptAside) {
  WriteUserFile("{}");
  // Lengthens the file to one byte over the limit by adding zero bytes, without having to build 16
  // MiB in memory.
  ASSERT_EQ(truncate(UserFile().c_str(), kSettingsFileMaxBytes + 1), 0);
  EXPECT_EQ(LoadConfigState(), 0);
  ASSERT_EQ(PendingSettingsNotices().size(), 1u);
  EXPECT_NE(PendingSettingsNotices()[0].find(u"larger than 16 MiB"), std::u16string::npos);
  EXPECT_EQ(fs::file_size(UserFile() + ".bad"), uint64_t(kSettingsFileMaxBytes + 1));
}

TEST_F(SettingsFile, AFailedSaveLeavesTheOldFileAndTheDirtyFlag) {
  WriteUserFile(R"({"ConfigVersion": 9, "font_size": 11})");
  const std::string old = ReadBytes(UserFile());
  ASSERT_EQ(LoadConfigState(), 1);
  AppConfig.font_size = 20;
  G_ConfigDirty = 1;
  if (geteuid() == 0) {
    // The superuser writes into read-only folders; make the temp file fail as it would there.
    Platform_Files::SetFileFaultForTest(Platform_Files::kCallCreate, 1, EACCES);
  } else {
    // Read and execute stay on, so the old file can still be opened and the folder listed below;
    // only creating or renaming entries in it is refused.
    fs::permissions(ConfigFolder(), fs::perms::owner_read | fs::perms::owner_exec);
  }
  EXPECT_EQ(SaveConfigState(), 0);
  // The flag must stay up after a failure, or the unsaved change would look stored and no later
  // save would be asked for.
  EXPECT_EQ(G_ConfigDirty, 1);
  EXPECT_EQ(ReadBytes(UserFile()), old);
  for (const auto& entry : fs::directory_iterator(ConfigFolder()))
    EXPECT_EQ(entry.path().filename(), "settings.json") << "a temp file was left behind";
  // Both ways of failing are undone whichever was used, and the same change must then go through,
  // which shows the failed save left nothing that blocks the next one.
  Platform_Files::ClearFileFaultForTest();
  fs::permissions(ConfigFolder(), fs::perms::owner_all);
  EXPECT_EQ(SaveConfigState(), 1);
  EXPECT_EQ(ReadJson(UserFile())["font_size"], 20);
}

TEST_F(SettingsFile, ThePortableFileBesideTheProgramWinsForTheWholeRun) {
  WriteUserFile(R"({"ConfigVersion": 9, "font_size": 11})");
  const std::string portable = root_ + "/program/settings.json";
  WriteBytes(portable, R"({"ConfigVersion": 9, "font_size": 14})");
  EXPECT_EQ(PortableSettingsPath(), portable);
  ASSERT_EQ(LoadConfigState(), 1);
  EXPECT_EQ(G_SettingsPath, portable);
  EXPECT_EQ(AppConfig.font_size, 14);
  // With the file gone, a fresh search would now choose the user file. The save must still write
  // 15 to the path found at load and leave the 11 in the user file alone.
  fs::remove(portable);
  AppConfig.font_size = 15;
  ASSERT_EQ(SaveConfigState(), 1);
  EXPECT_EQ(ReadJson(portable)["font_size"], 15) << "the path chosen at load is kept";
  EXPECT_EQ(ReadJson(UserFile())["font_size"], 11);

  G_ProgramFolder = root_ + "/program/";
  EXPECT_EQ(PortableSettingsPath(), portable) << "no second separator";
  fs::remove(portable);
  // The path now exists but is a folder, so testing for existence alone would choose something
  // that cannot be read as a file.
  fs::create_directories(portable);
  EXPECT_EQ(SettingsFilePath(), UserFile()) << "a folder of that name does not count";
}

TEST_F(SettingsFile, TheApiKeyIsNeverStoredInClear) {
  ASSERT_EQ(LoadConfigState(), 0);
  AppConfig.AI.ApiKey = u"sk-test-41";
  ASSERT_EQ(SaveConfigState(), 1);
  const std::string stored = ReadJson(UserFile())["AI"]["ApiKey"];
  // rfind with start 0 can match only at the beginning, so this tests the prefix without scanning
  // the rest of the text.
  EXPECT_EQ(stored.rfind("qvsec1:box:", 0), 0u);
  // The note depends on SetUp, which takes away the session bus address and points the runtime
  // folder at the test's own, so no keyring can answer.
  EXPECT_EQ(ApiKeyStorageNote(), u"Kept encrypted with a key file in your user folder (no keyring answered).");
  // Searches the whole test root, not just settings.json, so a copy of the key left in the data or
  // state folder is found too.
  EXPECT_TRUE(FilesContaining(root_, "sk-test-41").empty());

  // Loading keeps the stored form until first use.
  ASSERT_EQ(LoadConfigState(), 1);
  EXPECT_EQ(Utf16ToUtf8(AppConfig.AI.ApiKey), stored);
  OpenStoredApiKey(AppConfig);
  EXPECT_EQ(AppConfig.AI.ApiKey, u"sk-test-41");
  // An unchanged key is written back as it was stored.
  ASSERT_EQ(SaveConfigState(), 1);
  EXPECT_EQ(ReadJson(UserFile())["AI"]["ApiKey"], stored);
  // A changed one is protected anew.
  AppConfig.AI.ApiKey = u"sk-test-42";
  ASSERT_EQ(SaveConfigState(), 1);
  const std::string changed = ReadJson(UserFile())["AI"]["ApiKey"];
  EXPECT_NE(changed, stored);
  EXPECT_EQ(Platform_Secrets::UnprotectSecret(changed), "sk-test-42");
  // The shortened text is the common start of both keys, 41 and 42, so one search covers the old
  // and the new.
  EXPECT_TRUE(FilesContaining(root_, "sk-test-4").empty());
}

TEST_F(SettingsFile, AKeyInClearIsUsedAndProtectedAtTheNextSave) {
  WriteUserFile(R"({"ConfigVersion": 9, "AI": {"ApiKey": "sk-legacy-7"}})");
  ASSERT_EQ(LoadConfigState(), 1);
  // The load marks the settings as changed although the user edited nothing, so that the clear
  // text is replaced at the next save. The second load below finds the protected form and leaves
  // the flag at 0.
  EXPECT_EQ(G_ConfigDirty, 1);
  OpenStoredApiKey(AppConfig);
  EXPECT_EQ(AppConfig.AI.ApiKey, u"sk-legacy-7");
  ASSERT_EQ(SaveConfigState(), 1);
  EXPECT_TRUE(FilesContaining(root_, "sk-legacy-7").empty());
  ASSERT_EQ(LoadConfigState(), 1);
  EXPECT_EQ(G_ConfigDirty, 0);
  OpenStoredApiKey(AppConfig);
  EXPECT_EQ(AppConfig.AI.ApiKey, u"sk-legacy-7");
}

TEST_F(SettingsFile, AKeyThatCannotBeOpenedGivesEmptyOnceAndIsKeptAsStored) {
  ASSERT_EQ(LoadConfigState(), 0);
  AppConfig.AI.ApiKey = u"sk-test-41";
  ASSERT_EQ(SaveConfigState(), 1);
  const std::string stored = ReadJson(UserFile())["AI"]["ApiKey"];
  setenv("XDG_DATA_HOME", (root_ + "/another-user").c_str(), 1);  // another key file

  ASSERT_EQ(LoadConfigState(), 1);
  OpenStoredApiKey(AppConfig);
  EXPECT_EQ(AppConfig.AI.ApiKey, u"");
  // The second call must stay silent: the notice list is expected to hold one entry after both.
  OpenStoredApiKey(AppConfig);
  ASSERT_EQ(PendingSettingsNotices().size(), 1u);
  EXPECT_EQ(PendingSettingsNotices()[0], u"The stored API key could not be read; enter it again in Preferences.");
  // The key in memory is empty at this point, yet the save must not take that as the user clearing
  // it; it writes back the stored text, which may open again once the right key file is there.
  ASSERT_EQ(SaveConfigState(), 1);
  EXPECT_EQ(ReadJson(UserFile())["AI"]["ApiKey"], stored) << "an unreadable key is not thrown away";
}

TEST_F(SettingsFile, TheRecordRoundTripsThroughJsonByFieldNames) {
  ConfigSetDefaults();
  AppConfig.AI.Enabled = 0;
  AppConfig.AI.EndpointUrl = u"http://192.168.10.20:8000/v1";
  AppConfig.AI.ModelName = u"qwen2.5-coder-7b";
  AppConfig.AI.ApiKey = u"dummy-apikey-90817";
  AppConfig.AI.TimeoutSec = 45;
  AppConfig.AI.Temperature = u"0.7";
  const ConfigState before = AppConfig;
  const std::string text = ConfigStateToJson(AppConfig).dump();
  // Wiping the record first ensures that a member missing from the JSON shows up as a difference,
  // and is not hidden by a value left over from before.
  AppConfig = ConfigState{};
  ConfigStateFromJson(OrderedJson::parse(text), AppConfig);
  // The copy was taken before any normalizing, so the comparison also shows that defaults and
  // these values pass through ConfigNormalize unchanged.
  ConfigNormalize();
  EXPECT_TRUE(AppConfig == before);
  const OrderedJson o = ConfigStateToJson(AppConfig);
  EXPECT_EQ(o["AI"]["ModelName"], "qwen2.5-coder-7b");
  // These counts tie the JSON to the record: a member added to or dropped from a group's output
  // fails here until its number is changed on purpose.
  EXPECT_EQ(o["Theme"].size(), 77u);
  EXPECT_EQ(o["Editor"].size(), 17u);
  EXPECT_EQ(o["LogColors"].size(), 7u);
}

}  // namespace
