// The CSV painters read back by their pixels: cell text, the selected and the hovered cell, the
// column borders, the cell under the editor without text, the frozen header over a scrolled
// grid, and the plain table's cut of long fields. Fields come through the data tools' slots,
// which a simple comma splitter stands in for here.
#include <gtest/gtest.h>

#include "core/document/document_hooks.h"
#include "tests/view/ui/canvas_paint_fixture.h"
#include "view/grid/csv_row_layout.h"
#include "view/paint/draw_list.h"
#include "tabular/state/table_state.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

class CsvRowPaint : public CanvasPaint {
 protected:
  void SetUp() override {
    CanvasPaint::SetUp();
    ViewTabularSlots& v = G_ViewTabularSlots;
    v.csvRowFields = [](EditorSession*, int64_t, const std::u16string& text) {
      std::vector<CsvFieldSpan> fields;
      int64_t start = 1;
      for (int64_t p = 1; p <= int64_t(text.size()) + 1; ++p) {
        if (p == int64_t(text.size()) + 1 || text[size_t(p - 1)] == u',') {
          fields.push_back({start, p - start, 0});
          start = p + 1;
        }
      }
      return fields;
    };
    v.csvCellText = [](EditorSession*, const std::u16string& text, const CsvFieldSpan& f, int64_t maxChars) {
      return text.substr(size_t(f.start - 1), size_t(std::min(f.length, maxChars)));
    };
    v.csvSplitLine = [](EditorSession*, const std::u16string&) {
      return std::vector<std::u16string>{u"abcdefghijklmnopqrst", u"x"};
    };
    v.visibleCsvColumnCount = [](EditorSession*) { return int64_t(3); };
    v.csvGridColumnCount = [](EditorSession*) { return int64_t(3); };
    Document_Core::G_DocumentHooks.isCsvGridView = [](EditorSession* s) {
      return TableModeOf(s).CsvTableMode && TableModeOf(s).CsvGridView ? 1 : 0;
    };
  }
  void TearDown() override {
    G_ViewTabularSlots = ViewTabularSlots{};
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    CanvasPaint::TearDown();
  }
  EditorSession* Grid() {
    EditorSession* s = Open(u"id,name,city\n1,Ann,Oslo\n2,Bob,Rome\n3,Cid,Lima\n4,Dee,Bern");
    TableModeOf(s).CsvTableMode = 1;
    TableModeOf(s).CsvGridView = 1;
    TableModeOf(s).CsvVisibleColumns = {0, 1, 2};
    TableModeOf(s).CsvColumnOrder = {0, 1, 2};
    CaretOf(s).blinkPhase = 0;  // no caret bar in the way
    return s;
  }
  // Pixels in a box that differ from the colour.
  int Differing(int x0, int y0, int x1, int y1, int color) {
    Pixel(0, 0);
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += (Ui::GetImagePixel(image_, x, y) & 0xFFFFFF) != color;
    return n;
  }
};

TEST_F(CsvRowPaint, CellsSelectionHoverAndBorders) {
  EditorSession* s = Grid();
  const ThemeConfig& t = AppConfig.Theme;
  TableModeOf(s).CsvAnchorRow = TableModeOf(s).CsvCursorRow = 1;
  TableModeOf(s).CsvAnchorColumn = TableModeOf(s).CsvCursorColumn = 0;
  TableModeOf(s).CsvHoverRow = 3;
  TableModeOf(s).CsvHoverColumn = 1;
  CaretOf(s).caretLine = 4;
  PaintAll();
  EXPECT_EQ(Pixel(190, 16 + 3), C(t.CsvCellHighlightColor));  // cell (1, 0), right of its text
  EXPECT_EQ(Pixel(330, 48 + 3), C(t.CsvHoverCellColor));      // the hovered cell (3, 1)
  EXPECT_EQ(Pixel(330, 32 + 3), C(t.CsvRowBgColor));          // its neighbour above
  EXPECT_EQ(Pixel(190, 3), C(t.CsvHeaderBgColor));
  for (const int border : {203, 347, 491}) EXPECT_EQ(Pixel(border, 32 + 8), C(t.CsvGridColor)) << border;
  EXPECT_GT(Differing(64, 32, 100, 48, C(t.CsvRowBgColor)), 0);  // "2" is drawn in cell (2, 0)
}

TEST_F(CsvRowPaint, TheEditedCellShowsNoText) {
  EditorSession* s = Grid();
  const ThemeConfig& t = AppConfig.Theme;
  TableModeOf(s).CsvCursorRow = TableModeOf(s).CsvAnchorRow = 0;
  TableModeOf(s).CsvEditModeActive = 1;
  TableModeOf(s).CsvEditRow = 2;
  TableModeOf(s).CsvEditColumn = 1;
  PaintAll();
  EXPECT_EQ(Differing(206, 33, 300, 47, C(t.CsvRowBgColor)), 0);  // "Bob" is under the editor
  EXPECT_GT(Differing(350, 33, 420, 47, C(t.CsvRowBgColor)), 0);  // "Rome" beside it is drawn
  TableModeOf(s).CsvEditModeActive = 0;
}

TEST_F(CsvRowPaint, TheFrozenHeaderStaysOnTop) {
  EditorSession* s = Grid();
  const ThemeConfig& t = AppConfig.Theme;
  TableModeOf(s).CsvCursorRow = TableModeOf(s).CsvAnchorRow = 4;
  CaretOf(s).caretLine = 4;
  PaneStateOf(s).TopLineValue = 2;
  PaintAll();
  EXPECT_EQ(Pixel(190, 3), C(t.CsvHeaderBgColor));  // row 2 lies under the header
  EXPECT_EQ(Pixel(190, 16 + 3), C(t.CsvRowBgColor));
  TableModeOf(s).CsvFreezeHeader = 0;
  PaintAll();
  EXPECT_EQ(Pixel(190, 3), C(t.CsvRowBgColor));
}

TEST_F(CsvRowPaint, ThePlainTableCutsLongFields) {
  EditorSession* s = Grid();
  TableModeOf(s).CsvGridView = 0;
  DrawList list;
  LayoutCsvTableRow(s, u"ignored", 16, 800, 1, list);
  std::vector<std::u16string> texts;
  for (const DrawItem& item : list.items)
    if (item.kind == DrawItem::kText) texts.push_back(item.text);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"2", u"abcdefghijklmn...", u"x"}));  // the row number first
}

}  // namespace
