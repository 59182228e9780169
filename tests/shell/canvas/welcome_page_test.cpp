// The welcome page: when it shows, its list column, its rows of existing recent files with their
// click targets, label cutting, and the page painted on the editor canvas offscreen.
#include "shell/canvas/welcome_page.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "core/document/recent_files.h"
#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/commands/recent_files_menu.h"
#include "shell/canvas/welcome_links.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/paint/draw_list.h"
#include "view/state/pane_state.h"

namespace {

// Every character 7 pixels wide, every text 12 high.
WelcomeMetrics FixedMetrics() {
  // Fixed sizes make the layout the same with any installed font, so the tests can work out
  // positions by hand: six characters are 42 pixels wide.
  WelcomeMetrics m;
  m.textWidth = [](const std::u16string& t) { return int(t.size()) * 7; };
  m.textHeight = [](const std::u16string&) { return 12; };
  m.lineHeight = 16;
  return m;
}

// The settings, the recent-files text and the table of clickable rows are globals. The fixture
// starts from default settings and puts back or empties all three, so no test sees another's rows.
class WelcomePage : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    saved_ = AppConfig;
    ConfigSetDefaults();
    dir_ = QuorvexTest::TestDir();
  }
  void TearDown() override {
    Document_Core::G_RecentFilesText.clear();
    ResetWelcomeRecentLinks();
    AppConfig = saved_;
    ShellFixture::TearDown();
  }
  // Keeps the drawing order, so a test can find the title first and the last row's label or
  // message at the back.
  std::vector<std::u16string> Texts(const DrawList& list) {
    std::vector<std::u16string> out;
    for (const DrawItem& i : list.items)
      if (i.kind == DrawItem::kText) out.push_back(i.text);
    return out;
  }
  ConfigState saved_;
  std::string dir_;
};

// Starts from a state that shows the page, then changes one condition at a time and restores it,
// so each 0 has a single cause. With a null session the answer follows the active tab.
TEST_F(WelcomePage, OnePristineTabShowsItAndTypingOrASecondTabHidesIt) {
  EXPECT_EQ(ShouldShowWelcomePage(nullptr), 1) << "no tab at all";
  EditorSession* s = NewTab();
  G_ActiveTab->activeSession = s;
  EXPECT_EQ(ShouldShowWelcomePage(nullptr), 1);
  Document_Core::InsertText(s->text, 0, u"x");
  EXPECT_EQ(ShouldShowWelcomePage(nullptr), 0);
  Document_Core::DeleteRange(s->text, 0, 1);
  // Deleting the letter empties the text but leaves undo steps behind; they are cleared too, so
  // that the tab is as good as new.
  s->text.undoList.clear();
  EXPECT_EQ(ShouldShowWelcomePage(s), 1);
  PaneStateOf(s).splitMode = 1;
  EXPECT_EQ(ShouldShowWelcomePage(s), 0) << "split view";
  PaneStateOf(s).splitMode = 0;
  Document_Core::G_DocumentHooks.isSideBySideDiffActive = [] { return 1; };
  EXPECT_EQ(ShouldShowWelcomePage(s), 0) << "side-by-side diff";
  // Left in place, this hook would hide the page by itself and the two-tab check below would prove
  // nothing.
  Document_Core::G_DocumentHooks.isSideBySideDiffActive = nullptr;
  NewTab();
  EXPECT_EQ(ShouldShowWelcomePage(s), 0) << "two tabs";
}

TEST_F(WelcomePage, TheListColumnFollowsThePageWidth) {
  struct Case {
    // The cases cover each rule: 200 and 359 leave 10 on both sides, 1000 leaves 70, 1200 is held
    // to a column of 900 and centered at (1200 - 900) / 2 = 150, and 100 gets the least width of
    // 140, wider than the page, starting at 0.
    int width, left, column;
  } cases[] = {{200, 10, 180}, {1200, 150, 900}, {100, 0, 140}, {1000, 70, 860}, {359, 10, 339}};
  for (const Case& c : cases) {
    const WelcomeColumn col = WelcomeListColumn(c.width);
    EXPECT_EQ(col.left, c.left) << c.width;
    EXPECT_EQ(col.width, c.column) << c.width;
  }
}

TEST_F(WelcomePage, SevenRecentFilesWithThreeMissingGiveFourRowsThatAreClickable) {
  std::string text;
  for (int i = 0; i < 7; ++i) {
    const std::string path = dir_ + "/file" + std::to_string(i) + ".txt";
    if (i % 2 == 0) QuorvexTest::WriteBytes(path, "x");  // 0, 2, 4, 6 exist
    text += path + "\n";
  }
  Document_Core::G_RecentFilesText = text;
  std::vector<std::string> files;
  // At most five files, existing ones only. The first five paths hold just three that exist, so
  // getting four shows that missing files do not use up the limit.
  CollectRecentFiles(files, 5, 1);
  ASSERT_EQ(files.size(), 4u);
  DrawList list;
  LayoutWelcomePage(list, 1200, 800, FixedMetrics(), files);
  ASSERT_EQ(WelcomeRecentLinks.count, 4);
  EXPECT_EQ(WelcomeRecentLinks.links[0].x, 150);
  EXPECT_EQ(WelcomeRecentLinks.links[0].width, 900);
  EXPECT_EQ(WelcomeRecentLinks.links[0].height, 26);
  // Rows are 26 high with a gap of 4, and a click in the gap belongs to no row.
  EXPECT_EQ(WelcomeRecentLinks.links[1].y, WelcomeRecentLinks.links[0].y + 30);
  // The odd-numbered files are missing, so the third row is file4 and not file2.
  EXPECT_EQ(WelcomeRecentLinks.links[2].path, dir_ + "/file4.txt");
  const WelcomeRecentLink& r = WelcomeRecentLinks.links[1];
  EXPECT_EQ(HitTestWelcomeRecentLink(r.x, r.y), 1);
  // The right and bottom edges are outside the row: with x 150 and width 900, the last column that
  // counts is 1049.
  EXPECT_EQ(HitTestWelcomeRecentLink(r.x + r.width, r.y), -1);
  EXPECT_EQ(HitTestWelcomeRecentLink(r.x, r.y + r.height), -1);
  const auto texts = Texts(list);
  EXPECT_EQ(texts[0], u"Quorvex");
  EXPECT_EQ(texts[1], u"Ctrl+O - Open File");
  EXPECT_EQ(texts[2], u"Ctrl+Shift+P - Command Palette");
  EXPECT_EQ(texts[3], u"Recent Files");
  // A label is the file name, a separator and then the folder or path, which begins with a slash
  // here.
  EXPECT_EQ(texts[4].substr(0, 15), u"file0.txt  -  /");
}

TEST_F(WelcomePage, ALowWindowDrawsOnlyTheRowsThatFitAndNoneSaysSo) {
  const std::vector<std::string> files = {"/a/one.txt", "/a/two.txt", "/a/three.txt"};
  // Rows start at max(20, h/2 - 170) + 52 + 12 + 12 + 8 + 12 + 2 + 12 + 16 + 12 + 8 = 20 + 146.
  DrawList list;
  // The second row ends at 166 + 26 + 4 + 26 = 222 and must keep 8 pixels free below it. A height
  // of 229 is one short, so only one row is drawn; 230 fits both.
  LayoutWelcomePage(list, 600, 166 + 26 + 4 + 26 + 7, FixedMetrics(), files);
  EXPECT_EQ(WelcomeRecentLinks.count, 1);
  LayoutWelcomePage(list, 600, 166 + 26 + 4 + 26 + 8, FixedMetrics(), files);
  EXPECT_EQ(WelcomeRecentLinks.count, 2);
  DrawList empty;
  LayoutWelcomePage(empty, 600, 600, FixedMetrics(), {});
  EXPECT_EQ(Texts(empty).back(), u"No recent files yet.");
  // The layout before this one left two rows, so a count of 0 shows that each layout empties the
  // table first and no old row stays clickable.
  EXPECT_EQ(WelcomeRecentLinks.count, 0);
}

TEST_F(WelcomePage, LabelsAreCutToFitTheColumn) {
  const auto width = FixedMetrics().textWidth;
  EXPECT_EQ(TruncateTextToWidth(u"abcdef", 42, width), u"abcdef");
  // Eight letters need 56 pixels. The dots take 21 of the 42, which leaves 21 for three letters.
  EXPECT_EQ(TruncateTextToWidth(u"abcdefgh", 42, width), u"abc...");
  // The dots alone need 21 pixels, yet they are returned whole for a width of 10; only a width of
  // 0 gives no text.
  EXPECT_EQ(TruncateTextToWidth(u"abcdefgh", 10, width), u"...");
  EXPECT_EQ(TruncateTextToWidth(u"abc", 0, width), u"");
  DrawList list;
  const std::string longPath = "/" + std::string(300, 'd') + "/name.txt";
  LayoutWelcomePage(list, 400, 600, FixedMetrics(), {longPath});
  const std::u16string label = Texts(list).back();
  EXPECT_EQ(label.substr(label.size() - 3), u"...");
  // The label must fit the column less 20 pixels, so the cut text stays clear of the row's edges.
  EXPECT_LE(int(label.size()) * 7, WelcomeListColumn(400).width - 20);
}

TEST_F(WelcomePage, PaintedOnACanvasInTheThemeBackground) {
  ASSERT_TRUE(Ui::EnsureGuiContext());
  const int image = Ui::CreateImage(Ui::Any, 800, 600);
  ASSERT_GE(image, 0);
  ASSERT_TRUE(Ui::StartDrawingImage(image));
  // The page is painted on whatever drawing is open, so this must come between StartDrawingImage
  // and StopDrawing.
  ShowWelcomePage(800, 600);
  Ui::StopDrawing();
  const int bg = int(AppConfig.Theme.BgColor);
  EXPECT_EQ(Ui::GetImagePixel(image, 2, 2) & 0xFFFFFF, bg);
  const int badge = int(MixColors(AppConfig.Theme.BgColor, 5, AppConfig.Theme.CommandPaletteListBgColor, 3));
  // The badge is centered, so its left edge is at 400 - 26 = 374, and its top is at 600 / 2 - 170
  // = 130. Two pixels further in is clear of the border, and the mask leaves only the color bits
  // to compare.
  EXPECT_EQ(Ui::GetImagePixel(image, 400 - 26 + 2, 130 + 2) & 0xFFFFFF, badge);
  Ui::FreeImage(image);
}

TEST_F(WelcomePage, ARowWhoseFileWasDeletedSaysSoInsteadOfOpening) {
  RegisterWelcomePage();
  RegisterWelcomeLinkHooks();
  const std::string path = dir_ + "/gone.txt";
  QuorvexTest::WriteBytes(path, "x");
  DrawList list;
  // The row is laid out while the file still exists and the file is removed afterwards, as can
  // happen while the page is on screen.
  LayoutWelcomePage(list, 800, 600, FixedMetrics(), {path});
  ASSERT_EQ(WelcomeRecentLinks.count, 1);
  ::unlink(path.c_str());
  std::vector<std::u16string> errors;
  Document_Core::G_DocumentHooks.messageBox = [&errors](const std::u16string&, const std::u16string& text, int) {
    errors.push_back(text);
    return 1;
  };
  const WelcomeRecentLink& r = WelcomeRecentLinks.links[0];
  // The result is 1 even though nothing opened: it says that the click hit a row and was dealt
  // with, not that the file was loaded.
  EXPECT_EQ(Document_Core::OpenWelcomeRecentFileAt(nullptr, r.x + 3, r.y + 3), 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], u"Could not open file:\r\n" + Utf8ToUtf16(path));
  // The failed attempt must not leave an empty tab behind.
  EXPECT_TRUE(G_SessionList.empty());
  EXPECT_EQ(Document_Core::OpenWelcomeRecentFileAt(nullptr, r.x - 1, r.y), 0) << "no row there";
}

}  // namespace
