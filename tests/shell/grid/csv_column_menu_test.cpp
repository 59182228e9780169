// The grid header's column menu: what it offers on a column and on a boundary with hidden
// columns, and what a choice does to the layout and the sidecar.
#include "shell/grid/csv_column_menu.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/background_op.h"
#include "tabular/grid/csv_column_layout.h"
#include "view/wiring/view_slots.h"

namespace {

// The fixture holds a session in table view with four columns, the second of which has a blank
// header. Tests build a menu for an x position, compare its items, apply a choice, and read the
// list of visible columns.
class CsvColumnMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_ = CreateEditorSession(&tab_);
    Document_Core::InsertText(s_->text, 0, u"id, ,city,score\n1,x,y,2");
    // The text goes straight into the buffer, so the revision is raised by hand.
    ++s_->serials.textRevision;
    TableModeOf(s_).CsvTableMode = TableModeOf(s_).CsvGridView = 1;
    // This comes after the text and the mode flags, because the visible columns are worked out
    // from the session as it stands.
    RebuildCsvVisibleColumns(s_);
    Document_Core::G_DocumentHooks.setStatusText = [this](const std::u16string& t) { status_ = t; };
  }
  void TearDown() override {
    DestroyEditorSession(s_);
    // The status hook holds a pointer to this fixture and must not outlive it.
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    G_ViewTabularSlots = ViewTabularSlots{};
  }
  // Reduces a menu to pairs of id and text that can be compared in one go; a separator shows up as
  // id 0 with empty text.
  static std::vector<std::pair<int, std::u16string>> Items(const CsvColumnMenu& menu) {
    std::vector<std::pair<int, std::u16string>> items;
    for (const CsvColumnMenuItem& item : menu.items) items.emplace_back(item.id, item.text);
    return items;
  }
  TabContext tab_;
  EditorSession* s_ = nullptr;
  std::u16string status_;
};

TEST_F(CsvColumnMenuTest, OnAColumnWithNothingHiddenOnlyTheHideItem) {
  const CsvColumnMenu menu = BuildCsvColumnMenu(s_, 250);  // the second column
  EXPECT_EQ(menu.column, 1);
  // The blank header is replaced by the column's position counted from 1, so index 1 reads "Column
  // 2".
  EXPECT_EQ(Items(menu), (std::vector<std::pair<int, std::u16string>>{{3001, u"Hide column \"Column 2\""}}));
  ApplyCsvColumnMenuChoice(s_, menu, 3001);
  // The list holds the original column indices, so hiding 1 leaves a gap in the numbers and does
  // not renumber the rest.
  EXPECT_EQ(TableModeOf(s_).CsvVisibleColumns, (std::vector<int64_t>{0, 2, 3}));
}

TEST_F(CsvColumnMenuTest, HiddenColumnsAreOfferedBackOnAColumnAndAtTheirGap) {
  // After both calls columns 1 and 3 remain visible.
  HideCsvColumn(s_, 0, 1);
  HideCsvColumn(s_, 2, 1);
  // Column 1 is now first: its left boundary (gap 0) holds column 0.
  EXPECT_EQ(Items(BuildCsvColumnMenu(s_, 61)), (std::vector<std::pair<int, std::u16string>>{
                                                  {3010, u"Show: \"id\""}, {0, u""}, {3002, u"Show all columns"}}));
  const CsvColumnMenu onColumn = BuildCsvColumnMenu(s_, 100);
  EXPECT_EQ(onColumn.column, 1);
  // A show item's id is 3010 plus the column index: "id" is column 0 and gets 3010, "city" is
  // column 2 and gets 3012.
  EXPECT_EQ(Items(onColumn), (std::vector<std::pair<int, std::u16string>>{{3001, u"Hide column \"Column 2\""},
                                                                          {0, u""},
                                                                          {3010, u"Show: \"id\""},
                                                                          {3012, u"Show: \"city\""},
                                                                          {0, u""},
                                                                          {3002, u"Show all columns"}}));
  // Column 1 starts at x 60 and is 144 wide, so its right edge is at 204, where hidden column 2
  // belongs.
  const CsvColumnMenu between = BuildCsvColumnMenu(s_, 60 + 144);  // the boundary between 1 and 3
  EXPECT_EQ(between.boundary, 1);
  EXPECT_EQ(Items(between)[0], (std::pair<int, std::u16string>{3012, u"Show: \"city\""}));
  ApplyCsvColumnMenuChoice(s_, between, 3012);
  // The column returns to its own place between 1 and 3, not to the end.
  EXPECT_EQ(TableModeOf(s_).CsvVisibleColumns, (std::vector<int64_t>{1, 2, 3}));
  // The menu built earlier is used again; showing all also brings back column 0, which lies
  // outside this boundary.
  ApplyCsvColumnMenuChoice(s_, between, 3002);
  EXPECT_EQ(TableModeOf(s_).CsvVisibleColumns, (std::vector<int64_t>{0, 1, 2, 3}));
}

TEST_F(CsvColumnMenuTest, TheLastVisibleColumnStays) {
  for (int64_t c : {0, 1, 2}) HideCsvColumn(s_, c, 1);
  // Only column 3 is left, so x 100 now falls on it.
  const CsvColumnMenu menu = BuildCsvColumnMenu(s_, 100);
  ApplyCsvColumnMenuChoice(s_, menu, 3001);
  // The refused choice is reported in the status bar and the layout keeps its one column.
  EXPECT_EQ(status_, u"Cannot hide all columns.");
  EXPECT_EQ(TableModeOf(s_).CsvVisibleColumns, (std::vector<int64_t>{3}));
}

}  // namespace
