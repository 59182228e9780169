// A CSV tab for the in-place filter's tests: the grid fixture with the slots start-up fills for
// the filter (row-map clearing, grid reset) and the view's reading of the row map, all put back.
#pragma once

#include "sql/filter/inplace_sql_filter.h"
#include "tests/tabular/editor/grid/editor_grid_fixture.h"
#include "tabular/state/table_state.h"

namespace SqlFilterTest {

class SqlFilterFixture : public GridTest::EditorGridFixture {
 protected:
  void SetUp() override {
    EditorGridFixture::SetUp();
    G_InPlaceSqlViewSlots.clearRowMap = DropCsvRowMap;
    G_InPlaceSqlViewSlots.rowsChanged = [](EditorSession* s) { ResetCsvGridState(s, 1); };
    G_ViewDataToolsSlots.sqlRowMapActive = InPlaceSqlRowMapActive;
    G_ViewDataToolsSlots.sqlLineToRow = InPlaceSqlLineToRow;
  }
  void TearDown() override {
    G_InPlaceSqlViewSlots = InPlaceSqlViewSlots{};
    EditorGridFixture::TearDown();
  }
  // The document rows the grid shows after the query, or the error text.
  static std::vector<int32_t> Shown(EditorSession* s) {
    const TableState& t = TableModeOf(s);
    return std::vector<int32_t>(t.CsvRowMapViewToDoc.begin(), t.CsvRowMapViewToDoc.begin() + t.CsvRowMapRowCount);
  }
};

}  // namespace SqlFilterTest
