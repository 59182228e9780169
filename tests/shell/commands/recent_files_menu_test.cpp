// The Recent Files submenu over a runtime menu the test builds, and the list builder.
#include "shell/commands/recent_files_menu.h"

#include <fstream>
#include <filesystem>

#include "core/document/recent_files.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/shell/shell_fixture.h"

namespace {

namespace fs = std::filesystem;

// The tests share global state: the recent files text and G_RecentMenuPaths. TearDown empties
// both, so that a path from one test cannot satisfy or spoil a check in the next.
class RecentMenuTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // Process id and test name together keep the folders of parallel runs and of different tests
    // apart.
    dir = fs::path(testing::TempDir()) / ("recent_" + std::to_string(::getpid()) + "_" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    // Not every test opens the window, so it is closed only if it exists.
    if (Ui::IsWindow(1)) Ui::CloseWindow(1);
    Document_Core::SetRecentFilesText("");
    for (std::string& p : G_RecentMenuPaths) p.clear();
    fs::remove_all(dir);
    ShellFixture::TearDown();
  }
  std::string MakeFile(const std::string& name) {
    const fs::path p = dir / name;
    // The stream is a temporary that closes at the end of the statement, so the file is on disk
    // before its path is returned.
    std::ofstream(p) << "x";
    return p.string();
  }
  // Window 1 with File > Recent holding the literal first item, as the main menu starts.
  int BuildMenu() {
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns int.
    EXPECT_EQ(Ui::OpenWindow(1, 0, 0, 400, 300, u"Quorvex", Ui::Window_Invisible), 1);
    const int bar = Ui::CreateMenuBar(1);
    const int file = Ui::AddSubMenu(bar, u"File");
    Ui::AddMenuItem(file, Cmd_New, u"New");
    const int recent = Ui::AddSubMenu(file, u"Recent");
    Ui::AddMenuItem(recent, Cmd_FirstRecentFile, u"No recent files");
    Ui::AddSubMenu(bar, u"Edit");
    return recent;
  }
  std::vector<Ui::MenuEntry> Items(int menu) { return Ui::MenuEntries(menu); }
  fs::path dir;
};

TEST_F(RecentMenuTest, TenNewestExistingFilesInOrder) {
  const int recent = BuildMenu();
  std::string text;
  std::vector<std::string> paths;
  // Twelve files are listed for ten places. The first line of the text is the newest, so f0 to f9
  // are shown and f10 and f11 drop out.
  for (int i = 0; i < 12; ++i) {
    paths.push_back(MakeFile("f" + std::to_string(i) + ".txt"));
    text += paths.back() + "\n";
  }
  Document_Core::SetRecentFilesText(text);
  RebuildRecentFilesMenu();
  const std::vector<Ui::MenuEntry> items = Items(recent);
  ASSERT_EQ(items.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(items[size_t(i)].id, 195 + i);
    // The label is the bare file name, while the full path is kept in G_RecentMenuPaths under the
    // same index. One digit is enough because i stops at 9.
    EXPECT_EQ(items[size_t(i)].text, u"f" + std::u16string(1, char16_t(u'0' + i)) + u".txt");
    EXPECT_EQ(G_RecentMenuPaths[size_t(i)], paths[size_t(i)]);
  }
  ASSERT_TRUE(Document_Core::G_DocumentHooks.recentMenuPath);
  EXPECT_EQ(Document_Core::G_DocumentHooks.recentMenuPath(3), paths[3]);
  // Index 10 is one past the last entry and gives an empty path.
  EXPECT_EQ(Document_Core::G_DocumentHooks.recentMenuPath(10), "");
}

TEST_F(RecentMenuTest, MissingFilesFoldersAndRepeatsAreLeftOut) {
  const int recent = BuildMenu();
  const std::string a = MakeFile("a.log"), b = MakeFile("B.log"), lowerB = MakeFile("b.log");
  // The list mixes CRLF, a lone CR and LF as separators, pads one path with spaces, and holds a
  // missing file, a folder and a repeat of the first path.
  Document_Core::SetRecentFilesText(a + "\r\n" + (dir / "gone.txt").string() + "\r" + dir.string() + "\n  " + b +
                                    "  \n" + a + "\n" + lowerB + "\n");
  RebuildRecentFilesMenu();
  const std::vector<Ui::MenuEntry> items = Items(recent);
  ASSERT_EQ(items.size(), 3u);  // names differing in case are two files here
  EXPECT_EQ(items[0].text, u"a.log");
  EXPECT_EQ(items[1].text, u"B.log");
  EXPECT_EQ(items[2].text, u"b.log");
  std::vector<std::string> all;
  // With 0 as the last argument nothing is checked on disk, so the missing file and the folder
  // stay; only the repeated path is dropped, which turns six lines into five.
  CollectRecentFiles(all, 10, 0);
  EXPECT_EQ(all.size(), 5u);  // a, gone, the folder, B, b
  // A limit of 0 still gives one entry. The five old entries are gone too, so the call replaces
  // the vector's content and does not append to it.
  CollectRecentFiles(all, 0, 1);
  EXPECT_EQ(all, std::vector<std::string>{a});
}

TEST_F(RecentMenuTest, AnEmptyListShowsOneGreyedItem) {
  const int recent = BuildMenu();
  // The menu is filled first, so the second rebuild has to remove a real item and wipe its stored
  // path.
  Document_Core::SetRecentFilesText(MakeFile("x.txt"));
  RebuildRecentFilesMenu();
  Document_Core::SetRecentFilesText("");
  RebuildRecentFilesMenu();
  const std::vector<Ui::MenuEntry> items = Items(recent);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, Cmd_FirstRecentFile);
  EXPECT_EQ(items[0].text, u"No recent files");
  EXPECT_FALSE(items[0].enabled);
  EXPECT_EQ(G_RecentMenuPaths[0], "");
}

TEST_F(RecentMenuTest, NoMenuNoWork) {
  // The list holds an existing file, so the empty path below comes from the missing window and not
  // from an empty list.
  Document_Core::SetRecentFilesText(MakeFile("x.txt"));
  RebuildRecentFilesMenu();  // no main window: nothing, no crash
  EXPECT_EQ(G_RecentMenuPaths[0], "");
}

}  // namespace
