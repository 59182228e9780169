// The window's layout, its themes and the "file_manager" member of the settings file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <thread>

#include <nlohmann/json.hpp>

#include "core/files/settings_document.h"
#include "core/files/settings_writer.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/window/fm_layout.h"
#include "filemanager/window/fm_settings.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

using QuorvexTest::ReadBytes;
using QuorvexTest::TestDir;
using QuorvexTest::WriteBytes;

// Checks the layout arithmetic, the theme lookup and the settings file by calling the functions on
// plain values and real files, without opening a window. PlaceOf picks one gadget's rectangle out
// of a computed layout and answers gadget -1 with zero sizes when it is not there, so the
// comparison that follows fails. The settings tests load a state, change it, save it and then
// parse the file again from disk. The settings document state and the display scale outlive a
// single call, so the tests put both back.
FmGadgetPlace PlaceOf(const FmLayout& l, int gadget) {
  for (const FmGadgetPlace& p : l.places)
    if (p.gadget == gadget) return p;
  return {-1, 0, 0, 0, 0};
}

TEST(FmLayoutTest, SmallestWindowAndOddWidths) {
  // Four pixels separate the panels: (450 - 4) / 2 = 223 for each, and the right list starts at
  // 223 + 4 = 227.
  const FmLayout l = ComputeFmLayout(450, 300);
  EXPECT_EQ(l.listH, 202);
  EXPECT_EQ(l.leftW, 223);
  EXPECT_EQ(l.rightW, 223);
  EXPECT_EQ(PlaceOf(l, FmIds::RightList).x, 227);
  EXPECT_EQ(PlaceOf(l, FmIds::Status).y, 250);
  EXPECT_EQ(PlaceOf(l, FmIds::KeyBar).y, 274);
  EXPECT_EQ(PlaceOf(l, FmIds::LeftPath).width, 223 - kFmDriveWidth - 8);
  const FmLayout odd = ComputeFmLayout(1001, 650);  // panels 997 wide: the right gets the odd pixel
  EXPECT_EQ(odd.leftW, 498);
  EXPECT_EQ(odd.rightW, 499);
  EXPECT_EQ(l.places.size(), 15u);
  // The bar is split into ten equal keys counted from 1, so at width 1000 pixel 99 still belongs
  // to key 1 and pixel 150 to key 2. A bar of width 0 has no key and answers 0.
  EXPECT_EQ(FunctionKeyAt(0, 1000), 1);
  EXPECT_EQ(FunctionKeyAt(99, 1000), 1);
  EXPECT_EQ(FunctionKeyAt(150, 1000), 2);
  EXPECT_EQ(FunctionKeyAt(999, 1000), 10);
  EXPECT_EQ(FunctionKeyAt(5, 0), 0);
  // Half of 10 - 4 would leave 3 pixels for a panel, and the list height would go below zero, so
  // both stop at 50.
  const FmLayout tiny = ComputeFmLayout(10, 10);
  EXPECT_EQ(tiny.listH, 50);
  EXPECT_EQ(tiny.leftW, 50);
}

TEST(FmThemeTest, NamesSelectThemesAndEveryRoleHasItsColour) {
  struct Case {
    const char* name;
    FmTheme theme;
  } cases[] = {{" Dracula ", FmTheme_Dracula}, {"GITHUB", FmTheme_GitHubLight}, {"Light", FmTheme_GitHubLight},
               {"github light", FmTheme_GitHubLight}, {"monokai", FmTheme_Monokai}, {"", FmTheme_DefaultDark},
               {"Solarized", FmTheme_DefaultDark}, {"Default Dark", FmTheme_DefaultDark}};
  // Outer blanks and letter case do not matter, and "Light" is a second name for GitHub Light. An
  // empty or unknown name falls back to the default dark theme instead of failing.
  for (const Case& c : cases) EXPECT_EQ(FmThemeFromName(c.name), c.theme) << c.name;

  struct Row {
    const char* name;
    int64_t panelBack, fileText, keyShadow;
  } rows[] = {{"Default Dark", 43 + 43 * 256 + 43 * 65536, 169 + 183 * 256 + 198 * 65536, 24 + 27 * 256 + 31 * 65536},
              {"Dracula", 40 + 42 * 256 + 54 * 65536, 248 + 248 * 256 + 242 * 65536, 30 + 32 * 256 + 40 * 65536},
              {"Monokai", 39 + 40 * 256 + 34 * 65536, 248 + 248 * 256 + 242 * 65536, 25 + 26 * 256 + 22 * 65536},
              {"GitHub Light", 255 + 255 * 256 + 255 * 65536, 36 + 41 * 256 + 47 * 65536, 180 + 180 * 256 + 180 * 65536}};
  // Colours are packed with red in the lowest byte, then green, then blue: Dracula's 40, 42, 54
  // become 40 + 42 * 256 + 54 * 65536 = 0x362A28.
  for (const Row& r : rows) {
    FmPalette p;
    FM_FillThemePalette(r.name, p);
    EXPECT_EQ(p.PanelBack, r.panelBack) << r.name;
    EXPECT_EQ(p.FileText, r.fileText) << r.name;
    EXPECT_EQ(p.KeyShadow, r.keyShadow) << r.name;
  }
}

TEST(FmThemeTest, ThemeNameIsReadOnlyFromAnObjectMember) {
  const std::string path = TestDir() + "/settings.json";
  WriteBytes(path, R"({"Theme": {"Name": "Monokai"}})");
  EXPECT_EQ(FmThemeNameFromSettings(path), "Monokai");
  WriteBytes(path, R"({"Theme": "Dracula"})");
  // A plain string under "Theme" is not taken as the name. Like a broken or missing file it gives
  // "", which FmThemeFromName turns into the default dark theme.
  EXPECT_EQ(FmThemeNameFromSettings(path), "");
  WriteBytes(path, "{ broken");
  EXPECT_EQ(FmThemeNameFromSettings(path), "");
  EXPECT_EQ(FmThemeNameFromSettings(TestDir() + "/missing.json"), "");
}

TEST(FmThemeTest, IconKeysAndScale) {
  // The key is trimmed, in lower case and with one leading dot, so that all spellings of an
  // extension share an icon; no extension counts as ".txt".
  EXPECT_EQ(FM_IconKey("PDF"), ".pdf");
  EXPECT_EQ(FM_IconKey("pdf"), ".pdf");
  EXPECT_EQ(FM_IconKey(" .pdf "), ".pdf");
  EXPECT_EQ(FM_IconKey(""), ".txt");
  FM_SetDisplayScale(1.5);
  EXPECT_EQ(FM_ScaleX(14), 21);
  // 5 * 1.5 = 7.5 rounds up to 8; truncation would give 7.
  EXPECT_EQ(FM_ScaleY(5), 8);
  EXPECT_EQ(FM_UnscaleX(21), 14);
  // The scale is kept for the whole process, so leaving 1.5 behind would change the sizes seen by
  // later tests.
  FM_SetDisplayScale(1.0);
  EXPECT_EQ(FM_ScaleX(14), 14);
}

// Gives each test its own settings path and collects the messages passed to notify. The document
// state is reset before and after, so that nothing remembered about one test's file reaches the
// next.
class FmSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsDocumentState();
    dir = TestDir();
    path = dir + "/quorvex/settings.json";
    mkdir((dir + "/quorvex").c_str(), 0700);
  }
  void TearDown() override { ResetSettingsDocumentState(); }
  // Parsing throws on incomplete JSON, so a half-written file fails the test. The ordered type
  // keeps the members in file order, which the key comparison below depends on.
  nlohmann::ordered_json Saved() { return nlohmann::ordered_json::parse(ReadBytes(path)); }
  std::string dir, path;
  std::vector<std::u16string> notices;
  SettingsNotify notify = [this](const std::u16string& t) { notices.push_back(t); };
};

TEST_F(FmSettingsTest, FirstSaveWritesOnlyTheMemberPrivately) {
  // Removes the folder SetUp made, so the save has to create it as well as the file.
  rmdir((dir + "/quorvex").c_str());
  const FmSettingsState s = LoadFileManagerSettings(path);
  EXPECT_EQ(s.Panels[0].Path, FmHomeFolder());
  EXPECT_EQ(s.Panels[1].ColumnWidths[3], 130);
  EXPECT_EQ(s.ActivePanel, 0);
  ASSERT_EQ(SaveFileManagerSettings(path, s, notify), 1);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto j = Saved();
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j["file_manager"]["left_path"], FmHomeFolder());
  EXPECT_EQ(j["file_manager"]["left_col_widths"], nlohmann::ordered_json::parse("[200, 50, 80, 130]"));
}

TEST_F(FmSettingsTest, ReadingIsForgivingAndBounded) {
  const std::string gone = dir + "/gone";
  WriteBytes(dir + "/afile", "x");
  // The left path names a file and the right one nothing at all, and both fall back to the home
  // folder. Widths are clamped, 10 to 40 and 1e18 to the maximum; entries that are no numbers
  // become 40, while entries missing from a short array keep their defaults, here 80 and 130.
  WriteBytes(path, R"({"file_manager": {"active_panel": 2, "left_col_widths": [10, 300],
    "right_col_widths": [1e18, "x", true, 90], "left_path": ")" + dir + R"(/afile", "right_path": ")" + gone +
                       R"(", "left_mask": "*.log", "left_sort_col": 7}})");
  FmSettingsState s = LoadFileManagerSettings(path);
  EXPECT_EQ(s.ActivePanel, 0);
  EXPECT_EQ(s.Panels[0].ColumnWidths[0], 40);
  EXPECT_EQ(s.Panels[0].ColumnWidths[1], 300);
  EXPECT_EQ(s.Panels[0].ColumnWidths[2], 80);
  EXPECT_EQ(s.Panels[0].ColumnWidths[3], 130);
  EXPECT_EQ(s.Panels[1].ColumnWidths[0], kFmMaxColumnWidth);
  EXPECT_EQ(s.Panels[1].ColumnWidths[1], 40);
  EXPECT_EQ(s.Panels[1].ColumnWidths[2], 40);
  EXPECT_EQ(s.Panels[0].Path, FmHomeFolder());
  EXPECT_EQ(s.Panels[1].Path, FmHomeFolder());
  EXPECT_EQ(s.Panels[0].Mask, "*.log");
  EXPECT_EQ(s.Panels[0].SortColumn, 7);

  WriteBytes(path, R"({"file_manager": {"active_panel": "1", "right_path": ")" + dir + R"("}})");
  s = LoadFileManagerSettings(path);
  // The string "1" does not count as panel 1; the number 1 further down does. A folder that exists
  // is taken over with a slash added at its end.
  EXPECT_EQ(s.ActivePanel, 0);
  EXPECT_EQ(s.Panels[1].Path, dir + "/");
  WriteBytes(path, R"({"file_manager": {"active_panel": 1}})");
  EXPECT_EQ(LoadFileManagerSettings(path).ActivePanel, 1);
}

TEST_F(FmSettingsTest, OtherMembersSurviveAlsoWhenRewrittenAfterOurLoad) {
  WriteBytes(path, R"({"Editor": {"TabSize": 4}, "file_manager": {"extra": 1}, "ftp_profiles": []})");
  FmSettingsState s = LoadFileManagerSettings(path);
  // Another process rewrites the file between our load and our save.
  WriteBytes(path, R"({"Editor": {"TabSize": 8}, "file_manager": {"extra": 1}, "ftp_profiles": [{"name": "a"}]})");
  s.Panels[1].Mask = "*.txt";
  ASSERT_EQ(SaveFileManagerSettings(path, s, notify), 1);
  const auto j = Saved();
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"Editor", "file_manager", "ftp_profiles"}));
  // The value 8 shows that the save merges into the file as it is now, not into the copy read at
  // load time.
  EXPECT_EQ(j["Editor"]["TabSize"], 8);
  EXPECT_EQ(j["ftp_profiles"][0]["name"], "a");
  // Our own member is replaced whole rather than merged, so keys inside it that the state does not
  // know disappear.
  EXPECT_FALSE(j["file_manager"].contains("extra"));
  EXPECT_EQ(j["file_manager"]["right_mask"], "*.txt");
  EXPECT_TRUE(notices.empty());
}

// Saves handed to the background writer while another writer of the same file replaces its own
// member: the file ends with the latest of each, whole, and nothing is left beside it.
TEST_F(FmSettingsTest, QueuedSavesKeepTheLatestAndNeverLoseAnotherWritersMember) {
  WriteBytes(path, R"({"Editor": {"TabSize": 4}})");
  constexpr int kRounds = 200;
  // Both sides rewrite the whole file for the sake of one member. Unless reading and writing
  // happen as one step, either could put back an old copy of the other's member.
  std::thread other([&] {
    for (int i = 0; i < kRounds; ++i) ReplaceSettingsMember(path, "ftp_profiles", OrderedJson::array({i}), nullptr);
  });
  FmSettingsState s = LoadFileManagerSettings(path);
  for (int i = 0; i < kRounds; ++i) {
    s.Panels[1].Mask = "*.m" + std::to_string(i);
    QueueFileManagerSettings(path, s, notify);
  }
  // The other writer must have ended and the queue must be empty before the file and the notices
  // are looked at; otherwise a late save could still change them.
  other.join();
  FlushSettingsWrites();
  EXPECT_EQ(PendingSettingsWrites(), 0);
  const auto j = Saved();
  EXPECT_EQ(j["Editor"]["TabSize"], 4);
  EXPECT_EQ(j["ftp_profiles"], OrderedJson::array({kRounds - 1}));
  EXPECT_EQ(j["file_manager"]["right_mask"], "*.m" + std::to_string(kRounds - 1));
  std::vector<std::string> names;
  if (DIR* d = opendir((dir + "/quorvex").c_str())) {
    // Names that begin with a dot, "." and ".." among them, are passed over; any other leftover
    // makes the list differ.
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"settings.json"}));
  EXPECT_TRUE(notices.empty());
}

TEST_F(FmSettingsTest, BrokenFileIsKeptAsideAndArrayRootIsLeftAlone) {
  WriteBytes(path, "{ broken");
  const FmSettingsState s = LoadFileManagerSettings(path);
  ASSERT_EQ(SaveFileManagerSettings(path, s, notify), 1);
  // The unreadable text moves to a ".bad" file before a new document is written, and the user is
  // told once.
  EXPECT_EQ(ReadBytes(path + ".bad"), "{ broken");
  EXPECT_TRUE(Saved().contains("file_manager"));
  ASSERT_EQ(notices.size(), 1u);

  WriteBytes(path, "[1, 2]");
  EXPECT_EQ(LoadFileManagerSettings(path).Panels[0].Path, FmHomeFolder());
  // An array is valid JSON but has no place for a member, so the save reports 0 and leaves the
  // bytes as they were.
  EXPECT_EQ(SaveFileManagerSettings(path, s, notify), 0);
  EXPECT_EQ(ReadBytes(path), "[1, 2]");
}

}  // namespace
