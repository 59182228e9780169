// A session in CSV table mode for the tests of the grid's editor tools: the engine's fixture plus
// the view's settings and the slots the program fills at start-up (the view's row mappings reach
// the projections through them, a changed delimiter reaches the resets), all put back afterwards.
#pragma once

#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/editor/rows/csv_view_resets.h"
#include "tests/tabular/grid/grid_fixture.h"
#include "view/rows/display_rows.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "tabular/state/table_state.h"

namespace GridTest {

class EditorGridFixture : public GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    ResetView();
    G_VisibleRows = 20;
    ViewTabularSlots& v = G_ViewTabularSlots;
    v.csvViewRowToDocRow = Tabular::CsvViewRowToDocRow;
    v.gridVisibleRowCount = GetCsvVisibleRowCount;
    v.sortProjectionActive = Tabular::IsCsvSortProjectionActive;
    v.sortLineToRow = CsvSortDocRowToViewRow;
    v.sortRowToLine = CsvSortViewRowToDocRow;
    v.filterProjectionActive = IsCsvFilterProjectionActive;
    v.filterProjectionLineToRow = CsvFilterDocRowToViewRow;
    v.visibleCsvColumnCount = Tabular::GetVisibleCsvColumnCount;
    G_CsvDelimiterChangedSlot = ResetCsvViewsAfterDelimiterChange;
    G_ViewShellSlots.requestStatusRefresh = [this] { ++statusRefreshes_; };
    G_ViewShellSlots.updateStatusBar = [this] { ++statusRefreshes_; };
    G_ViewWindowSlots.redrawEditorCanvas = [this] { ++redraws_; };
  }
  void TearDown() override {
    ResetView();
    GridFixture::TearDown();
  }
  static void ResetView() {
    G_ViewWindowSlots = ViewWindowSlots{};
    G_ViewShellSlots = ViewShellSlots{};
    G_ViewTabularSlots = ViewTabularSlots{};
    G_ViewDataToolsSlots = ViewDataToolsSlots{};
    G_WordWrapMode = 0;
    G_CharWidth = 8;
    G_LineHeight = 16;
    G_VisibleRows = 1;
    InvalidateViewWrapCaches();
  }
  // A canvas whose text area is `textArea` pixels wide (the default gutter of 60 and 2 more).
  void TextArea(int64_t textArea) {
    const int64_t canvas = textArea + 62;
    G_ViewWindowSlots.editorCanvasWidth = [canvas] { return canvas; };
    G_ViewWindowSlots.editorCanvasHeight = [] { return int64_t(600); };
  }

  int statusRefreshes_ = 0;
  int redraws_ = 0;
};

}  // namespace GridTest
