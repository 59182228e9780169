// The panel view's scrolling, thumb, columns, keys and text shortening, and the panel decisions
// made without a window, at display scales 1 and 1.5.
#include <gtest/gtest.h>

#include <random>

#include "core/text/text_utf.h"
#include "filemanager/panels/fs_masks.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/view/fm_panel.h"
#include "filemanager/view/fm_panel_view.h"

namespace {

FmEntry Row(const std::string& name, bool dir = false) {
  FmEntry e;
  e.Name = name;
  e.IsDir = dir;
  if (!dir) e.Ext = FmEntryExtension(name);
  return e;
}

std::vector<FmEntry> Rows(int n) {
  std::vector<FmEntry> rows;
  for (int i = 0; i < n; ++i) rows.push_back(Row("f" + std::to_string(i)));
  return rows;
}

class FmPanelViewTest : public ::testing::TestWithParam<double> {
 protected:
  void SetUp() override {
    FM_SetDisplayScale(GetParam());
    InitFilePanelView(v, 71, 70);
    v.RowHeight = FM_ScaleY(20);
    v.HeaderHeight = FM_ScaleY(24);
    v.CanvasWidth = FM_ScaleX(800);
    v.CanvasHeight = v.HeaderHeight + 10 * v.RowHeight;  // exactly ten rows fit
    v.Redraw = [this](FmPanelView&) { ++redraws; };
  }
  void TearDown() override { FM_SetDisplayScale(1.0); }
  FmPanelView v;
  int redraws = 0;
};

TEST_P(FmPanelViewTest, ThumbRules) {
  FmThumb t;
  FilePanelSetEntries(v, Rows(10), u"");
  EXPECT_FALSE(FilePanelThumb(v, true, t));  // exactly as many as fit: no thumb
  const int64_t top = v.TopIndex;
  FilePanelHandleEvent(v, FmView_LeftDown, v.CanvasWidth - 2, v.HeaderHeight + 5, 0);
  EXPECT_EQ(v.TopIndex, top);
  FilePanelSetEntries(v, Rows(100000), u"");
  ASSERT_TRUE(FilePanelThumb(v, true, t));
  EXPECT_EQ(t.height, FM_ScaleY(16));  // never shorter than 16 unscaled pixels
  v.TopIndex = 100000 - 10;
  ASSERT_TRUE(FilePanelThumb(v, true, t));
  EXPECT_LE(t.y + t.height, v.CanvasHeight);
  // A click below the thumb pages down, a drag of the thumb to the bottom reaches the end.
  v.TopIndex = 0;
  FilePanelHandleEvent(v, FmView_LeftDown, v.CanvasWidth - 2, v.CanvasHeight - 2, 0);
  EXPECT_EQ(v.TopIndex, 10);
  v.TopIndex = 0;
  FilePanelThumb(v, false, t);
  FilePanelHandleEvent(v, FmView_LeftDown, v.CanvasWidth - 2, t.y + 1, 0);
  EXPECT_TRUE(v.ThumbDragging);
  FilePanelHandleEvent(v, FmView_MouseMove, v.CanvasWidth - 2, t.y + 1 + v.CanvasHeight, 0);
  EXPECT_EQ(v.TopIndex, 100000 - 10);
  FilePanelHandleEvent(v, FmView_LeftUp, 0, 0, 0);
  EXPECT_FALSE(v.ThumbDragging);
}

TEST_P(FmPanelViewTest, ColumnDragStopsAt40AndHeaderClicks) {
  int64_t clicked = -1;
  int resized = 0;
  v.OnHeaderClick = [&](FmPanelView&, int64_t c) { clicked = c; };
  v.OnColumnsResized = [&](FmPanelView&) { ++resized; };
  int64_t xs[4], ws[4];
  FilePanelColumnLayout(v, xs, ws);
  EXPECT_EQ(ws[0], FM_ScaleX(200));
  EXPECT_EQ(xs[3], FM_ScaleX(200) + FM_ScaleX(50) + FM_ScaleX(80));
  const int64_t edge = xs[0] + ws[0];
  FilePanelHandleEvent(v, FmView_LeftDown, edge, 2, 0);
  ASSERT_TRUE(v.ColumnResizing);
  FilePanelHandleEvent(v, FmView_MouseMove, edge - FM_ScaleX(500), 2, 0);
  EXPECT_EQ(v.Columns[0].Width, 40);
  FilePanelHandleEvent(v, FmView_MouseMove, edge + FM_ScaleX(30), 2, 0);
  EXPECT_EQ(v.Columns[0].Width, 230);
  FilePanelHandleEvent(v, FmView_LeftUp, 0, 0, 0);
  EXPECT_EQ(resized, 1);
  // The Date column's right edge is no handle: a click there inside Date sorts by Date.
  FilePanelColumnLayout(v, xs, ws);
  FilePanelHandleEvent(v, FmView_LeftDown, xs[3] + ws[3] - 1, 2, 0);
  EXPECT_FALSE(v.ColumnResizing);
  EXPECT_EQ(clicked, 3);
  FilePanelHandleEvent(v, FmView_LeftDown, xs[3] + ws[3] + FM_ScaleX(20), 2, 0);
  EXPECT_EQ(clicked, 0);  // right of the last column
  const int64_t huge[4] = {int64_t(1) << 60, 1, 80, 130};
  FilePanelSetColumnWidths(v, huge, 4);
  EXPECT_EQ(v.Columns[0].Width, 10000);
  EXPECT_EQ(v.Columns[1].Width, 40);
}

TEST_P(FmPanelViewTest, KeysWheelAndParity) {
  FilePanelSetEntries(v, Rows(25), u"");
  FilePanelHandleEvent(v, FmView_KeyDown, 0, 0, FmKey_PageDown);
  EXPECT_EQ(v.CursorIndex, 10);
  FilePanelHandleEvent(v, FmView_KeyDown, 0, 0, FmKey_End);
  EXPECT_EQ(v.CursorIndex, 24);
  EXPECT_EQ(v.TopIndex, 15);
  FilePanelHandleEvent(v, FmView_KeyDown, 0, 0, FmKey_PageDown);
  EXPECT_EQ(v.CursorIndex, 24);
  FilePanelHandleEvent(v, FmView_KeyDown, 0, 0, FmKey_Space);  // last row: marked, cursor stays
  EXPECT_EQ(v.CursorIndex, 24);
  EXPECT_EQ(IsMarked(v.Marks, 24), 1);
  FilePanelHandleEvent(v, FmView_KeyDown, 0, 0, FmKey_Down);
  EXPECT_EQ(v.CursorIndex, 24);
  FilePanelHandleEvent(v, FmView_KeyDown, 0, 0, FmKey_Home);
  EXPECT_EQ(v.TopIndex, 0);
  FilePanelHandleEvent(v, FmView_Wheel, 0, 0, -1);  // three rows per notch, cursor stays
  EXPECT_EQ(v.TopIndex, 3);
  EXPECT_EQ(v.CursorIndex, 0);
  FilePanelHandleEvent(v, FmView_Wheel, 0, 0, -100);
  EXPECT_EQ(v.TopIndex, 15);
  // A click selects by row number under the header, whatever the scroll position.
  FilePanelHandleEvent(v, FmView_LeftDown, 5, v.HeaderHeight + v.RowHeight + 1, 0);
  EXPECT_EQ(v.CursorIndex, 16);
  FilePanelSetEntries(v, Rows(3), u"Path not found");
  EXPECT_TRUE(v.Entries.empty());
  EXPECT_EQ(v.CursorIndex, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, FmPanelViewTest, ::testing::Values(1.0, 1.5));

TEST(FmFitTextTest, WholeCharactersFewMeasurements) {
  int calls = 0;
  auto measure = [&](std::u16string_view t) {
    ++calls;
    return int64_t(t.size()) * 7;
  };
  EXPECT_EQ(FitTextToWidth(u"abc", 0, measure), u"");
  EXPECT_EQ(FitTextToWidth(u"abc", 21, measure), u"abc");
  EXPECT_EQ(FitTextToWidth(u"abcdef", 20, measure), u".");
  EXPECT_EQ(FitTextToWidth(u"abcdef", 35, measure), u"ab...");
  // A surrogate pair is never split.
  const std::u16string pair = u"a\U0001F600bcd";
  const std::u16string fit = FitTextToWidth(pair, 7 * 5, measure);
  EXPECT_EQ(fit, u"a...");
  calls = 0;
  const std::u16string longName(4000, u'x');
  const std::u16string shortened = FitTextToWidth(longName, 700, measure);
  EXPECT_EQ(shortened.size(), 97u + 3u);
  EXPECT_LT(calls, 20);
}

TEST(FmPanelTest, ParentPathsAndRemoteRoots) {
  struct Case {
    const char* path;
    bool ok;
    const char* parent;
    const char* name;
  } cases[] = {{"/data/logs/", true, "/data/", "logs"},
               {"/data/", true, "/", "data"},
               {"/", false, "", ""},
               {"ftp://127.0.0.1:2121/pub/", true, "ftp://127.0.0.1:2121/", "pub"},
               {"ftp://127.0.0.1:2121/", false, "", ""},
               {"FTPS://host/", false, "", ""}};
  for (const Case& c : cases) {
    std::string parent, name;
    EXPECT_EQ(ParentOfPanelPath(c.path, parent, name), c.ok) << c.path;
    if (c.ok) {
      EXPECT_EQ(parent, c.parent);
      EXPECT_EQ(name, c.name);
    }
  }
  EXPECT_TRUE(IsFtpPath("Ftp://x/"));
  EXPECT_FALSE(IsFtpPath("/ftp://x"));
}

TEST(FmPanelTest, SelectedPathsTypeAheadDrivesAndInfo) {
  FmPanelView v;
  InitFilePanelView(v, 71, 70);
  v.CanvasHeight = 500;
  FmEntry parent = MakeParentEntry();
  std::vector<FmEntry> rows = {parent, Row("alpha", true), Row("Abc.txt"), Row("b.log")};
  FilePanelSetEntries(v, rows, u"");
  FmPanel p;
  p.Path = "/data/";
  p.View = &v;
  std::vector<std::string> paths;
  std::string name;
  EXPECT_EQ(GetSelectedPaths(p, paths, &name), 0);  // cursor on ".."
  EXPECT_EQ(name, "..");
  FilePanelSetCursor(v, 2);
  EXPECT_EQ(GetSelectedPaths(p, paths, &name), 1);
  EXPECT_EQ(paths[0], "/data/Abc.txt");
  ToggleMark(v.Marks, 0);
  ToggleMark(v.Marks, 1);
  ToggleMark(v.Marks, 3);
  v.Entries.Mutable()[3].FullPath = "/found/b.log";
  EXPECT_EQ(GetSelectedPaths(p, paths, &name), 2);
  EXPECT_EQ(paths, (std::vector<std::string>{"/data/alpha", "/found/b.log"}));
  EXPECT_EQ(name, "");
  p.View = nullptr;
  EXPECT_EQ(GetSelectedPaths(p, paths, &name), 0);

  EXPECT_EQ(TypeAheadRow(rows, u"a"), 1);
  EXPECT_EQ(TypeAheadRow(rows, u"AB"), 2);
  EXPECT_EQ(TypeAheadRow(rows, u"z"), -1);

  const std::vector<std::string> drives = {"/ [Fixed]", "/home/u [Home]", "/media/usb [Removable]", "FTP\u2026"};
  EXPECT_EQ(DriveEntryRoot("/media/my [disk] [Removable]"), "/media/my [disk]");
  EXPECT_EQ(SelectedDriveEntry(drives, "/home/u/docs/", false, ""), 1);
  EXPECT_EQ(SelectedDriveEntry(drives, "/home/user2/", false, ""), 0);
  EXPECT_EQ(SelectedDriveEntry(drives, "ftp://h/", true, ""), 4);

  p.Visible = rows;
  bool accent = true;
  EXPECT_EQ(PanelInfoText(p, &accent), u"3 items");  // ".." is no item of the folder
  EXPECT_FALSE(accent);
  p.Visible.resize(2);
  EXPECT_EQ(PanelInfoText(p, &accent), u"1 item");
  p.Visible.resize(1);
  EXPECT_EQ(PanelInfoText(p, &accent), u"0 items");  // an empty folder
  p.Visible = std::vector<FmEntry>{Row("root-file")};
  EXPECT_EQ(PanelInfoText(p, &accent), u"1 item");  // at a root, without ".."
  p.Visible = rows;
  p.Mask = "*.log";
  EXPECT_EQ(PanelInfoText(p, &accent), u"Mask: *.log");
  p.Visible = std::vector<FmEntry>(rows.begin() + 1, rows.end());
  p.SearchMode = true;
  EXPECT_EQ(PanelInfoText(p, &accent), u"Search Results: 3 items (Esc/Backspace to return)");
  p.QuickSearch = u"ab";
  EXPECT_EQ(PanelInfoText(p, &accent), u"Search: ab");
  EXPECT_TRUE(accent);
  p.FilterEditing = true;
  EXPECT_EQ(PanelInfoText(p, &accent), u"");
}

// Type-ahead compares ASCII bytes on its quick road and upper-cases whole names only where it
// must: generated names and prefixes (ASCII in both cases, letters whose capitals are ASCII, such
// as "ſ" and "ı", other accented and Cyrillic letters) find the same row as the plain case-blind
// comparison of every name, with and without the rows' keys.
TEST(FmPanelTest, TypeAheadFindsTheRowThePlainComparisonFinds) {
  const std::vector<std::string> pieces = {"a", "B", "r", "E", "-", "9", ".", " ", "\xc5\xbf" /* ſ */,
                                           "\xc4\xb1" /* ı */, "\xc3\xa9" /* é */, "\xc3\x89" /* É */,
                                           "\xd0\xb4" /* д */, "\xd0\x94" /* Д */, "s", "S", "i", "I"};
  std::mt19937 random(158);
  auto text = [&](size_t most) {
    std::string out;
    for (size_t n = random() % (most + 1); n > 0; --n) out += pieces[random() % pieces.size()];
    return out;
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<FmEntry> rows;
    for (int i = 0; i < 40; ++i) rows.push_back(Row(text(12)));
    const FmTypeAheadKeys keys = MakeTypeAheadKeys(rows);
    for (int k = 0; k < 20; ++k) {
      const std::string prefix = text(k < 10 ? 3 : 11);  // within a key's 8 bytes, and beyond
      int64_t want = -1;
      for (size_t i = 0; i < rows.size() && want < 0; ++i)
        if (StartsWithNoCase(rows[i].Name, prefix)) want = int64_t(i);
      ASSERT_EQ(TypeAheadRow(rows, Utf8ToUtf16(prefix)), want) << "prefix '" << prefix << "' round " << round;
      ASSERT_EQ(TypeAheadRow(rows, Utf8ToUtf16(prefix), keys.get()), want) << "with keys, prefix '" << prefix << "'";
    }
  }
}

// A name that begins or ends with a blank shows quoted, so that it does not look like the name
// without it.
TEST(FmPanelTest, NamesWithOuterBlanksShowQuoted) {
  const struct {
    const char* name;
    std::u16string shown;
  } cases[] = {{"report", u"report"}, {"report ", u"\"report \""}, {" report", u"\" report\""},
               {"a b", u"a b"},       {"tab\t", u"\"tab\t\""},   {"", u""}};
  for (const auto& c : cases) EXPECT_EQ(FmShownName(c.name), c.shown) << c.name;
}

}  // namespace
