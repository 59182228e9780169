// The record grid of a DB Builder window, driven through the runtime offscreen: what it paints
// (pixels of a grab against its colours), the keys, the mouse and the wheel on its canvas, the
// in-place cell editor and the row commits it leads to.
#include <cstring>
#include <filesystem>

#include <sqlite3.h>

#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/launch/dbb_launch.h"
#include "dbbuilder/ui/list/list_layout_view.h"
#include "dbbuilder/ui/window/dbb_commands.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/ui/grid/dbb_grid_fixture.h"

namespace {

using namespace Dbb;
using DbbGridTest::DbbGridFixture;
using DbbGridTest::kPeople;

class DbbGrid : public DbbGridFixture {};

TEST_F(DbbGrid, WithoutATableTheCanvasSaysSoOnTheBackground) {
  ASSERT_TRUE(OpenWindow(u""));
  ASSERT_NE(grid(), nullptr);
  EXPECT_EQ(grid()->Source, nullptr);
  const int shot = Grab();
  EXPECT_EQ(Pixel(shot, 5, 5), Ui::Rgb(30, 30, 30));
  EXPECT_TRUE(HasPixelBrighterThan(shot, 20, 20, 180, 20, 200)) << "the text No table selected.";
  Ui::FreeImage(shot);
}

TEST_F(DbbGrid, PaintsHeaderGutterStripesCurrentCellAndTheStagedMarker) {
  ASSERT_TRUE(OpenWindow(kPeople));
  DbbGridContext* g = grid();
  ASSERT_NE(g->Source, nullptr);
  EXPECT_EQ(GridRowCount(g), 10);
  ASSERT_EQ(DbbTableSource_SetCell(g->Source, 2, 1, u"Zed", nullptr), 1);
  RefreshGrid(g);
  const int shot = Grab();
  const int rh = int(g->RowHeight), gutter = int(g->GutterWidth);
  int cx = 0, cy = 0, cw = 0, ch = 0;
  ASSERT_TRUE(GridCellRect(g, 0, 0, &cx, &cy, &cw, &ch));
  EXPECT_EQ(cx, gutter);
  EXPECT_EQ(cy, rh);
  EXPECT_EQ(Pixel(shot, 2, 2), g->Colors.HeaderBack);
  EXPECT_EQ(Pixel(shot, gutter - 1, 5), g->Colors.GridLine);
  EXPECT_EQ(Pixel(shot, cx + cw - 3, cy + ch - 3), g->Colors.CurrentCellBack) << "row 0 column 0 is current";
  ASSERT_TRUE(GridCellRect(g, 0, 1, &cx, &cy, &cw, &ch));
  EXPECT_EQ(Pixel(shot, cx + cw - 3, cy + ch - 3), g->Colors.CurrentRowBack);
  ASSERT_TRUE(GridCellRect(g, 1, 1, &cx, &cy, &cw, &ch));
  EXPECT_EQ(Pixel(shot, cx + cw - 3, cy + ch - 3), g->Colors.OddRowBack);
  ASSERT_TRUE(GridCellRect(g, 4, 1, &cx, &cy, &cw, &ch));
  EXPECT_EQ(Pixel(shot, cx + cw - 3, cy + ch - 3), g->Colors.Background);
  // Row 3 (index 2) has a staged edit: the bar at the gutter's right edge.
  EXPECT_EQ(Pixel(shot, gutter - 2, rh * 3 + 10), kDbbGridDirtyColor);
  EXPECT_EQ(Pixel(shot, gutter - 2, rh * 2 + 10), g->Colors.HeaderBack);
  // Nothing is painted below the last row but the background.
  EXPECT_EQ(Pixel(shot, gutter + 5, rh * 11 + 5), g->Colors.Background);
  Ui::FreeImage(shot);
}

TEST_F(DbbGrid, HeaderClicksCycleTheSortAndEdgesResizeToAtLeastThirtyPixels) {
  ASSERT_TRUE(OpenWindow(kPeople));
  DbbGridContext* g = grid();
  int cx = 0, cy = 0, cw = 0, ch = 0;
  ASSERT_TRUE(GridCellRect(g, 0, 1, &cx, &cy, &cw, &ch));
  const int headerX = cx + cw / 2;
  const int64_t expected[][2] = {{1, 1}, {1, 2}, {-1, 0}};
  for (const auto& e : expected) {
    Mouse(Ui::Mouse_Press, headerX, 5);
    Mouse(Ui::Mouse_Release, headerX, 5);
    EXPECT_EQ(DbbTableSource_SortColumn(g->Source), e[0]);
    EXPECT_EQ(DbbTableSource_SortDirection(g->Source), e[1]);
  }
  EXPECT_EQ(g->CurRow, 0) << "a header click keeps the cursor";
  // A press within 3 pixels of the right edge drags the width, not the sort.
  const int edge = cx + cw;
  Mouse(Ui::Mouse_Press, edge - 2, 5);
  EXPECT_EQ(g->Resizing, 1);
  Mouse(Ui::Mouse_Move, edge + 40, 5);
  EXPECT_EQ(GridColumnWidth(g, 1), cw + 42);
  Mouse(Ui::Mouse_Move, cx + 2, 5);
  EXPECT_EQ(GridColumnWidth(g, 1), kDbbGridMinDragWidth);
  Mouse(Ui::Mouse_Release, cx + 2, 5);
  EXPECT_EQ(g->Resizing, 0);
  EXPECT_EQ(DbbTableSource_SortDirection(g->Source), 0);
}

TEST_F(DbbGrid, AHiddenColumnTakesNoSpaceAndCannotBeHit) {
  ASSERT_TRUE(OpenWindow(kPeople));
  DbbGridContext* g = grid();
  int x1 = 0;
  ASSERT_TRUE(GridCellRect(g, 0, 1, &x1, nullptr, nullptr, nullptr));
  DbbTableSource_SetColumnHidden(g->Source, 0, 1);
  int x = 0;
  ASSERT_TRUE(GridCellRect(g, 0, 1, &x, nullptr, nullptr, nullptr));
  EXPECT_EQ(x, int(g->GutterWidth)) << "name moves into id's place";
  EXPECT_FALSE(GridCellRect(g, 0, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(GridColumnAt(g, x + 2), 1);
  EXPECT_GT(x1, x);
}

TEST_F(DbbGrid, TheCutRuleKeepsAnExactFitAndCutsOnePixelLess) {
  ASSERT_TRUE(OpenWindow(kPeople));
  DbbGridContext* g = grid();
  const int image = Ui::CreateImage(Ui::Any, 50, 50);
  ASSERT_TRUE(Ui::StartDrawingImage(image));
  Ui::DrawingFont(int(g->Font));
  const std::u16string text = u"Customer name";
  const int width = Ui::TextWidth(text);
  EXPECT_EQ(GridCutText(text, width), text);
  const std::u16string cut = GridCutText(text, width - 1);
  EXPECT_EQ(cut.substr(cut.size() - 3), u"...");
  EXPECT_LE(Ui::TextWidth(cut), width - 1);
  EXPECT_EQ(GridCutText(text, 1), u"...");
  Ui::StopDrawing();
  Ui::FreeImage(image);
}

// Cells of a few hundred thousand characters (a pasted log, a JSON document) are drawn cut to their
// column like any other; the window paints them at once rather than measuring the text once for
// every character it drops.
TEST_F(DbbGrid, HugeCellsAreDrawnCutToTheirColumn) {
  struct HugeCell {
    const char* name;
    const char16_t* sql;  // the value of t.v, built by SQLite
  };
  const HugeCell cells[] = {
      {"ascii", u"printf('%.300000c', 'Z')"},
      {"accented", u"replace(printf('%.200000c', 'x'), 'x', 'ñ')"},
      {"pairs", u"replace(printf('%.100000c', 'x'), 'x', '😀')"},
      {"lines and tabs", u"replace(printf('%.100000c', 'x'), 'x', 'a' || char(9) || 'b' || char(10))"},
      {"short after long", u"'short'"},
  };
  std::u16string sql = u"CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);";
  for (const HugeCell& c : cells) sql += u"INSERT INTO t (v) VALUES (" + std::u16string(c.sql) + u");";
  ASSERT_TRUE(OpenWindow(sql));
  DbbGridContext* g = grid();
  ASSERT_EQ(GridRowCount(g), int64_t(std::size(cells)));
  G_GridFramesPainted = 0;
  RefreshGrid(g);
  EXPECT_EQ(G_GridFramesPainted, 1);

  const int image = Ui::CreateImage(Ui::Any, 50, 50);
  ASSERT_TRUE(Ui::StartDrawingImage(image));
  Ui::DrawingFont(int(g->Font));
  for (size_t row = 0; row < std::size(cells); ++row) {
    SCOPED_TRACE(cells[row].name);
    const std::u16string text = DbbTableSource_CellText(g->Source, int64_t(row), 1);
    for (const int width : {128, 400}) {
      const std::u16string cut = GridCutText(text, width);
      if (text.size() < 10) {
        EXPECT_EQ(cut, text);
        continue;
      }
      ASSERT_GE(cut.size(), 3u);
      ASSERT_EQ(cut.substr(cut.size() - 3), u"...");
      const std::u16string kept = cut.substr(0, cut.size() - 3);
      EXPECT_EQ(text.compare(0, kept.size(), kept), 0) << "a prefix of the text";
      EXPECT_LE(Ui::TextWidth(cut), width);
      EXPECT_NE(kept.empty() ? 0 : kept.back() & 0xFC00, 0xD800) << "no half of a pair";
      size_t next = kept.size() + ((text[kept.size()] & 0xFC00) == 0xD800 ? 2 : 1);
      EXPECT_GT(Ui::TextWidth(text.substr(0, next) + u"..."), width) << "the longest prefix that fits";
      // The list layout's fields cut the same texts by the same search.
      const std::u16string listed = DBB_ListCutText(text, width);
      EXPECT_EQ(listed.substr(listed.size() - 3), u"...");
      EXPECT_EQ(text.compare(0, listed.size() - 3, listed.substr(0, listed.size() - 3)), 0);
      EXPECT_LE(Ui::TextWidth(listed.substr(0, listed.size() - 3)) + Ui::TextWidth(u"..."), width);
    }
  }
  Ui::StopDrawing();
  Ui::FreeImage(image);
}

TEST_F(DbbGrid, KeysMoveTheCursorAndTheWheelScrollsThreeRowsWithinTheLastPage) {
  ASSERT_TRUE(OpenWindow(kPeople, 400, 200));  // a few visible rows
  DbbGridContext* g = grid();
  const int64_t vis = GridVisibleRowCount(g);
  ASSERT_LT(vis, 10);
  Key(Ui::VK_Down);
  Key(Ui::VK_Down);
  EXPECT_EQ(g->CurRow, 2);
  Key(Ui::VK_Right);
  EXPECT_EQ(g->CurCol, 1);
  Key(Ui::VK_Next);
  EXPECT_EQ(g->CurRow, std::min<int64_t>(2 + vis, 9));
  Key(Ui::VK_Next);
  Key(Ui::VK_Next);
  EXPECT_EQ(g->CurRow, 9);
  EXPECT_EQ(g->TopRow, 10 - vis);
  Key(Ui::VK_Prior);
  EXPECT_EQ(g->CurRow, 9 - vis);
  EXPECT_EQ(Counter(), u"" + ToText(10 - vis) + u" of 10");

  g->TopRow = 0;
  Wheel(-120);
  EXPECT_EQ(g->TopRow, std::min<int64_t>(3, 10 - vis));
  for (int i = 0; i < 5; ++i) Wheel(-120);
  EXPECT_EQ(g->TopRow, 10 - vis) << "never past the last page";
  Wheel(120 * 10);
  EXPECT_EQ(g->TopRow, 0);
  EXPECT_EQ(g->CurRow, 9 - vis) << "the wheel leaves the cursor";
}

TEST_F(DbbGrid, TheEditorStagesChangedTextAndTabWalksIntoTheNextRow) {
  ASSERT_TRUE(OpenWindow(kPeople));
  DbbGridContext* g = grid();
  // Row 2, its last column (qty).
  ClickCell(2, 2);
  EXPECT_EQ(g->CurRow, 2);
  EXPECT_EQ(g->CurCol, 2);
  Key(Ui::VK_F1 + 1);
  ASSERT_EQ(g->Editing, 1);
  ASSERT_TRUE(Ui::IsGadget(int(g->EditGadget)));
  EXPECT_EQ(Ui::GetGadgetText(int(g->EditGadget)), u"3");
  // The whole text is selected: typing replaces it.
  for (char16_t c : std::u16string(u"33")) Ui::SimulateKey(int(window()), int(g->EditGadget), int(c), std::u16string(1, c));
  Pump();
  EXPECT_EQ(Ui::GetGadgetText(int(g->EditGadget)), u"33");
  Ui::SimulateKey(int(window()), int(g->EditGadget), Ui::VK_Tab);
  Pump();
  // The row was committed when Tab left it; the editor is on row 3's first visible column.
  EXPECT_EQ(Stored(u"SELECT qty FROM people WHERE id = 3"), u"33");
  EXPECT_EQ(g->CurRow, 3);
  EXPECT_EQ(g->CurCol, 0);
  EXPECT_EQ(g->Editing, 1);
  // An unchanged text stages nothing.
  Ui::SimulateKey(int(window()), int(g->EditGadget), Ui::VK_Return);
  Pump();
  EXPECT_FALSE(DbbTableSource_IsRowDirty(g->Source, 3));
  // Esc in the editor drops what was typed.
  Ui::SetGadgetText(int(g->EditGadget), u"changed");
  Ui::SimulateKey(int(window()), int(g->EditGadget), Ui::VK_Escape);
  Pump();
  EXPECT_EQ(g->Editing, 0);
  EXPECT_FALSE(DbbTableSource_IsRowDirty(g->Source, -1));
}

TEST_F(DbbGrid, TabOnTheLastCellOfTheLastRowCommitsAndCloses) {
  ASSERT_TRUE(OpenWindow(kPeople));
  DbbGridContext* g = grid();
  ClickCell(9, 2);
  Key(Ui::VK_Return);
  ASSERT_EQ(g->Editing, 1);
  Ui::SetGadgetText(int(g->EditGadget), u"99");
  Ui::SimulateKey(int(window()), int(g->EditGadget), Ui::VK_Tab);
  Pump();
  EXPECT_EQ(g->Editing, 0);
  EXPECT_EQ(g->CurRow, 9);
  EXPECT_EQ(Stored(u"SELECT qty FROM people WHERE id = 10"), u"99");
}

// Enter in the editor stores the row and opens the editor on the same column of the next row,
// for the first, a middle and the last column alike; on the last row it closes the editor.
TEST_F(DbbGrid, EnterInTheEditorMovesDownInTheSameColumn) {
  ASSERT_TRUE(OpenWindow(kPeople));
  DbbGridContext* g = grid();
  const struct {
    int64_t row, column;
    const char16_t* text;
    const char16_t* stored;
  } cases[] = {{0, 1, u"Ada", u"SELECT name FROM people WHERE id = 1"},
               {3, 2, u"44", u"SELECT qty FROM people WHERE id = 4"},
               {5, 0, u"60", u"SELECT count(*) FROM people WHERE id = 60"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    ClickCell(c.row, c.column);
    Key(Ui::VK_Return);
    ASSERT_EQ(g->Editing, 1);
    Ui::SetGadgetText(int(g->EditGadget), c.text);
    Ui::SimulateKey(int(window()), int(g->EditGadget), Ui::VK_Return);
    Pump();
    EXPECT_EQ(Stored(c.stored), c.column == 0 ? u"1" : c.text);
    EXPECT_EQ(g->CurRow, c.row + 1);
    EXPECT_EQ(g->CurCol, c.column);
    EXPECT_EQ(g->Editing, 1);
    EXPECT_EQ(g->EditCol, c.column);
    Ui::SimulateKey(int(window()), int(g->EditGadget), Ui::VK_Escape);
    Pump();
  }
  ClickCell(9, 1);
  Key(Ui::VK_Return);
  Ui::SetGadgetText(int(g->EditGadget), u"Joy");
  Ui::SimulateKey(int(window()), int(g->EditGadget), Ui::VK_Return);
  Pump();
  EXPECT_EQ(Stored(u"SELECT name FROM people WHERE id = 10"), u"Joy");
  EXPECT_EQ(g->CurRow, 9);
  EXPECT_EQ(g->Editing, 0);
}

TEST_F(DbbGrid, ShiftTabOnTheFirstCellCallsLeaveBackwardOnlyOnRowZero) {
  ASSERT_TRUE(OpenWindow(kPeople));
  DbbGridContext* g = grid();
  static int left = 0;
  left = 0;
  g->LeaveBackward = [](DbbGridContext*) { ++left; };
  Key(Ui::KeyShift | Ui::VK_Tab);
  EXPECT_EQ(left, 1);
  Key(Ui::VK_Down);
  Key(Ui::KeyShift | Ui::VK_Tab);
  EXPECT_EQ(left, 1);
  // In the editor too.
  Key(Ui::VK_Up);
  Key(Ui::VK_Return);
  ASSERT_EQ(g->Editing, 1);
  Ui::SimulateKey(int(window()), int(g->EditGadget), Ui::KeyShift | Ui::VK_Tab);
  Pump();
  EXPECT_EQ(left, 2);
}

TEST_F(DbbGrid, AClickToAnotherRowWhoseCommitFailsKeepsTheEditorOnTheFailingColumn) {
  ASSERT_TRUE(OpenWindow(kPeople));
  DbbGridContext* g = grid();
  ClickCell(1, 2);
  Key(Ui::VK_Return);
  ASSERT_EQ(g->Editing, 1);
  Ui::SetGadgetText(int(g->EditGadget), u"-5");  // CHECK (qty >= 0)
  ClickCell(5, 1);
  EXPECT_EQ(g->CurRow, 1) << "the cursor stays on the row that did not commit";
  EXPECT_EQ(g->Editing, 1);
  EXPECT_EQ(g->EditCol, DbbTableSource_FirstErrorColumn(g->Source, 1));
  EXPECT_FALSE(Messages().empty()) << "the source reports the failed commit";
}

TEST_F(DbbGrid, EscDropsAPendingNewRecordAndTheCursorMovesUp) {
  ASSERT_TRUE(OpenWindow(kPeople));
  DbbGridContext* g = grid();
  HandleDbbWindowEvent(1001, session());
  EXPECT_EQ(GridRowCount(g), 11);
  EXPECT_EQ(g->CurRow, 10);
  const int shot = Grab();
  EXPECT_EQ(Pixel(shot, int(g->GutterWidth) - 2, int(g->RowHeight) * 11 + 10), kDbbGridDirtyColor)
      << "a pending record counts as staged";
  Ui::FreeImage(shot);
  Key(Ui::VK_Escape);
  EXPECT_EQ(GridRowCount(g), 10);
  EXPECT_EQ(g->CurRow, 9);
  EXPECT_EQ(g->AnchorRow, 9);
}

TEST_F(DbbGrid, CtrlCCopiesTheCurrentCellQuotedWhenItHoldsATab) {
  ASSERT_TRUE(OpenWindow(kPeople));
  DbbGridContext* g = grid();
  ClickCell(0, 1);
  Key(Ui::KeyCtrl | 'C');
  EXPECT_EQ(Ui::GetClipboardText(), u"Ann");
  ClickCell(4, 1);
  Key(Ui::KeyCtrl | 'C');
  EXPECT_EQ(Ui::GetClipboardText(), u"\"Tab\there\"");
  int64_t rows = 0;
  GridSelectionText(g, &rows);
  EXPECT_EQ(rows, 1);
}

}  // namespace

// Page Down and Page Up through a sorted table with gaps in its rowids: every painted row shows
// the stored row at its place in the order (the oracle is the file's own ORDER BY), and a page
// down reads only the rows its window did not hold yet (about one page of them).
TEST_F(DbbGrid, PagingThroughASortedTableShowsEachRowAtItsPlaceAndReadsOnlyTheNewRows) {
  ASSERT_TRUE(OpenWindow(u"CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT, n INTEGER);"
                         u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000)"
                         u" INSERT INTO t SELECT x, 'v' || ((x * 7919) % 3001), x * 3 FROM c;"
                         u"DELETE FROM t WHERE id % 7 = 0;",
                         400, 300));
  DbbGridContext* g = grid();
  ASSERT_NE(g->Source, nullptr);
  DbbTableSource_SortByColumn(g->Source, 1, 2);  // v, descending
  Pump();
  RefreshGrid(g);
  const int64_t rows = GridRowCount(g), vis = GridVisibleRowCount(g);
  ASSERT_EQ(rows, 3000 - 3000 / 7);
  ASSERT_GT(vis, 3);
  const auto expectPainted = [&](const char* step) {
    for (int64_t r = g->TopRow; r < std::min(rows, g->TopRow + vis); ++r)
      for (const char16_t* column : {u"id", u"v", u"n"}) {
        const int64_t c = column[0] == u'i' ? 0 : column[0] == u'v' ? 1 : 2;
        EXPECT_EQ(DbbTableSource_CellText(g->Source, r, c),
                  Stored(u"SELECT " + std::u16string(column) + u" FROM t ORDER BY v DESC, rowid LIMIT 1 OFFSET " + ToText(r)))
            << step << ", row " << r << ", " << Utf16ToUtf8(column);
      }
  };
  // The rows the page query steps through (the query that names the window's rowids).
  int64_t readRows = 0;
  sqlite3_trace_v2(
      G_DbbDatabase, SQLITE_TRACE_ROW,
      [](unsigned, void* count, void* statement, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && std::strstr(sql, "WHERE rowid IN (")) ++*static_cast<int64_t*>(count);
        return 0;
      },
      &readRows);
  for (int press = 0; press < 12; ++press) {
    readRows = 0;
    Key(Ui::VK_Next);
    expectPainted("page down");
    if (press > 4) {
      EXPECT_LE(readRows, vis + 1) << "press " << press << ": the rows of one page";
    }
  }
  for (int press = 0; press < 14; ++press) {
    Key(Ui::VK_Prior);
    expectPainted("page up");
  }
  sqlite3_trace_v2(G_DbbDatabase, 0, nullptr, nullptr);
  EXPECT_EQ(g->TopRow, 0);
}
