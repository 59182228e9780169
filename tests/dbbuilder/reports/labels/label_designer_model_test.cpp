// The Label Designer's state without a window: a new sheet, presets, adding, clamping and
// deleting widgets, the checks before saving, the geometry status, the stored text, and the
// canvas arithmetic (mapping, centring, zoom, fit, handles, drags).
#include <gtest/gtest.h>

#include <regex>

#include "core/text/text_utf.h"
#include "dbbuilder/reports/json/report_json_reader.h"
#include "dbbuilder/reports/json/report_json_writer.h"
#include "dbbuilder/reports/labels/label_designer_context.h"
#include "dbbuilder/reports/paper/label_templates.h"
#include "dbbuilder/reports/paper/paper_sizes.h"

namespace {

using namespace Dbb;

// Drives the label designer's functions directly on a context, without a window, and checks the
// definition, selection, zoom and messages they leave behind. Each test starts from a new sheet
// for the orders table: paper sizes and label templates are registered first because the sheet
// takes its preset from them, and the context is freed before those shared tables are emptied.
// Edits name a widget by its id, while the pointer tests press, move and release in pixels
// measured from the cell's origin. Callbacks set by a test take the place of the window's fields,
// status line and zoom display.
class LabelDesignerModel : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPaperSizes();
    RegisterLabelTemplates();
    c = DBB_LabelDesigner_New(-1, -1, nullptr, u"orders", u"");
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a null context.
    ASSERT_NE(c, nullptr);
  }
  void TearDown() override {
    DBB_LabelDesigner_Free(c);
    LabelTemplates.clear();
    PaperSizes.clear();
  }
  // Looks the widget up again on each call, because adding or deleting widgets can move the others
  // in memory. An index out of range throws and fails the test.
  ReportWidget& W(size_t i) { return c->definition.detail_band.widgets.at(i); }
  LabelDesignerContext* c = nullptr;
};

TEST_F(LabelDesignerModel, NewSheetIsAvery5160AndCustomKeepsTheGrid) {
  EXPECT_EQ(c->definition.name, u"orders Labels");
  // A reference to the live grid, so the later checks see what each preset has changed.
  const ReportLabelGrid& g = c->definition.label_grid;
  EXPECT_EQ(g.enabled, 1);
  EXPECT_EQ(g.preset, u"avery_5160");
  EXPECT_EQ(g.columns, 3);
  EXPECT_EQ(g.rows, 10);
  EXPECT_EQ(g.cell_width, 189);
  EXPECT_EQ(g.cell_height, 72);
  EXPECT_EQ(g.gutter_x, 9);
  EXPECT_EQ(g.gutter_y, 0);
  EXPECT_EQ(c->definition.page_setup.width, 612);
  EXPECT_EQ(c->definition.page_setup.height, 792);
  // Across, 3 cells of 189 and 2 gutters of 9 make 585, and the side margins supply the remaining
  // 27 of 612. Down, 10 cells of 72 make 720, leaving 72 of 792 for the margins.
  EXPECT_EQ(DBB_LabelDesigner_CheckGeometry(c), u"Geometry closes to sheet.");

  c->definition.label_grid.columns = 4;
  c->definition.page_setup.width = 700;
  // The name is matched without regard to case or surrounding spaces. Choosing custom changes only
  // the preset name, so the edited 4 columns and the width of 700 stay.
  EXPECT_EQ(DBB_LabelDesigner_ApplyPreset(c, u"  CUSTOM "), 1);
  EXPECT_EQ(g.preset, u"custom");
  EXPECT_EQ(g.columns, 4);
  EXPECT_EQ(g.cell_width, 189);
  EXPECT_EQ(c->definition.page_setup.width, 700);
  // An unknown preset returns 0 and leaves the grid and its preset name alone.
  EXPECT_EQ(DBB_LabelDesigner_ApplyPreset(c, u"no_such_sheet"), 0);
  EXPECT_EQ(g.preset, u"custom");
  EXPECT_EQ(DBB_LabelDesigner_ApplyPreset(c, u"avery_l7163"), 1);
  EXPECT_EQ(g.columns, 2);
  EXPECT_EQ(DBB_LabelDesigner_CheckGeometry(c), u"Geometry closes to sheet.");  // within half a point
}

TEST_F(LabelDesignerModel, TheAddButtonsDefaultsAndIds) {
  const std::u16string line = DBB_LabelDesigner_AddWidget(c, u"line", 10, 20, 100, 2, u"");
  EXPECT_EQ(W(0).type, kWidgetLine);
  EXPECT_EQ(W(0).width, 100);
  // The requested height of 2 is raised to 16 when a widget is added, although a later resize may
  // go down to 6.
  EXPECT_EQ(W(0).height, 16);
  EXPECT_EQ(W(0).x, 10);
  EXPECT_EQ(W(0).y, 20);
  // Adding a widget also selects it.
  EXPECT_EQ(c->selected_id, line);
  DBB_LabelDesigner_AddWidget(c, u"static_text", 10, 10, 80, 16, u"Label");
  EXPECT_EQ(W(1).type_name, u"static_text");
  EXPECT_EQ(W(1).label, u"Label");
  EXPECT_EQ(W(1).font_size, 9);
  // Marks the alignment as explicitly set, not merely equal to a default.
  EXPECT_EQ(W(1).align_set, 1);
  const std::u16string third = DBB_LabelDesigner_AddWidget(c, u" Field", 10, 10, 100, 16, u"Column1");
  EXPECT_EQ(W(2).column_name, u"Column1");
  // For a field the text becomes the column name, and the label shows it in brackets.
  EXPECT_EQ(W(2).label, u"[Column1]");
  // The number in the id is the widget count after adding, followed by one to four hexadecimal
  // digits. After a deletion the number can come up again: the image added below is also number 3.
  const std::regex id("^lbl_widget_3_[0-9A-F]{1,4}$");
  EXPECT_TRUE(std::regex_match(Utf16ToUtf8(third), id)) << Utf16ToUtf8(third);
  DBB_LabelDesigner_DeleteWidget(c, line);
  EXPECT_EQ(c->definition.detail_band.widgets.size(), 2u);
  EXPECT_EQ(c->selected_id, third);  // another widget's deletion keeps the selection
  DBB_LabelDesigner_DeleteWidget(c, third);
  // Deleting the selected widget clears the selection instead of passing it to a neighbour.
  EXPECT_TRUE(c->selected_id.empty());
  DBB_LabelDesigner_AddWidget(c, u"field", 0, 0, 0, 0, u"");
  DBB_LabelDesigner_AddWidget(c, u"image", 10, 10, 40, 40, u"photo");
  // With no text, the column name is built from the widget's number: one widget is left, so this
  // is field_2. The zero width becomes 60.
  EXPECT_EQ(W(1).column_name, u"field_2");
  EXPECT_EQ(W(1).width, 60);
  EXPECT_EQ(W(2).image_src, u"photo");
  EXPECT_TRUE(std::regex_match(Utf16ToUtf8(W(2).id), id)) << Utf16ToUtf8(W(2).id);
  // An unrecognised type name still adds a widget, and empty text gives it the label Label Text.
  const std::u16string other = DBB_LabelDesigner_AddWidget(c, u"whatever", 0, 0, 10, 10, u"");
  EXPECT_EQ(other, W(3).id);
  EXPECT_EQ(W(3).label, u"Label Text");
}

TEST_F(LabelDesignerModel, ClampingKeepsWidgetsInTheCell) {
  const std::u16string wide = DBB_LabelDesigner_AddWidget(c, u"rect", 30, 5, 250, 30, u"");
  // The width is cut from 250 to the cell's 189 first. That leaves 189 - 189 = 0 points of room,
  // so x moves from 30 to 0.
  EXPECT_EQ(W(0).width, 189);
  EXPECT_EQ(W(0).x, 0);
  DBB_LabelDesigner_ResizeWidget(c, wide, 40, 16);
  // The lowest position is the cell height less the widget height, 72 - 16 = 56, so y stops there
  // instead of at 100.
  DBB_LabelDesigner_MoveWidget(c, wide, -5, 100);
  EXPECT_EQ(W(0).x, 0);
  EXPECT_EQ(W(0).y, 56);
  // Sizes below 6 are raised to 6. NaN has to end there too, although it compares false with every
  // number and can slip through a plain range check.
  DBB_LabelDesigner_ResizeWidget(c, wide, 1, std::nan(""));
  EXPECT_EQ(W(0).width, 6);
  EXPECT_EQ(W(0).height, 6);
  // A cell narrower than 6 points: the widget stays 6 wide at x 0.
  c->definition.label_grid.cell_width = 4;
  // The room is 4 - 6 = -2 points here, so the lower limit of 0 has to win over the upper one.
  DBB_LabelDesigner_MoveWidget(c, wide, 50, 0);
  EXPECT_EQ(W(0).width, 6);
  EXPECT_EQ(W(0).x, 0);
  DBB_LabelDesigner_MoveWidget(c, u"nobody", 1, 1);  // unknown ids do nothing
  DBB_LabelDesigner_DeleteWidget(c, u"");
  EXPECT_EQ(c->definition.detail_band.widgets.size(), 1u);
}

TEST_F(LabelDesignerModel, ValidationOrderAndGeometryStatus) {
  std::u16string error;
  EXPECT_EQ(DBB_LabelDesigner_Validate(c, &error), 1);
  // The later cases break several rules at once to pin the order: an inactive grid is reported
  // before the cell size, and the cell size before the column and row counts.
  const struct {
    int64_t enabled, columns, rows;
    double cellHeight;
    const char16_t* message;
  } cases[] = {
      {1, 3, 0, 72, u"Label sheet must specify at least 1 column and 1 row."},
      {1, 0, 10, 0, u"Cell width and height must be strictly greater than zero."},
      {0, 0, 0, 0, u"Label grid configuration is inactive."},
  };
  for (const auto& k : cases) {
    c->definition.label_grid.enabled = k.enabled;
    c->definition.label_grid.columns = k.columns;
    c->definition.label_grid.rows = k.rows;
    c->definition.label_grid.cell_height = k.cellHeight;
    EXPECT_EQ(DBB_LabelDesigner_Validate(c, &error), 0);
    EXPECT_EQ(error, k.message);
  }
  // Puts back the 3 by 10 grid that the cases above have overwritten.
  DBB_LabelDesigner_ApplyPreset(c, u"avery_5160");
  std::u16string shown;
  c->show_status = [&](const std::u16string& s) { shown = s; };
  // Fields left unset here fall back to the sheet's values. The width is 3 * 190 + 2 * 9 + 27 of
  // margins = 615, which is 3 points over the sheet.
  c->read_fields = [] {
    LabelGridFields f;
    f.cell_width = 190;
    f.sheet_width = 0;  // not greater than 0: the sheet's own width
    return f;
  };
  EXPECT_EQ(DBB_LabelDesigner_CheckGeometry(c), u"Grid geometry (615.0 x 792.0 pt) does not sum to sheet (612.0 x 792.0 pt).");
  // The message is both returned and passed to the status callback, and the two must agree.
  EXPECT_EQ(shown, DBB_LabelDesigner_CheckGeometry(c));
  // Replaces the earlier callback. The width is 612 again, which shows that the 190 read before
  // was used for the check but not stored in the definition.
  c->read_fields = [] {
    LabelGridFields f;
    f.cell_height = 72.8;  // 10 rows: 800 points with the margins
    return f;
  };
  EXPECT_EQ(DBB_LabelDesigner_CheckGeometry(c), u"Grid geometry (612.0 x 800.0 pt) does not sum to sheet (612.0 x 792.0 pt).");
}

TEST_F(LabelDesignerModel, StoredTextRoundTripsAndStandardReportsAreRefused) {
  DBB_LabelDesigner_AddWidget(c, u"field", 10, 10, 100, 16, u"city");
  // Switched off to show that ToJson turns the grid on again. It changes the context itself, and
  // also sets the detail band's height to the cell height of 72.
  c->definition.label_grid.enabled = 0;
  const std::u16string text = DBB_LabelDesigner_ToJson(c);
  EXPECT_NE(text.find(u"\"label_grid\""), std::u16string::npos);
  EXPECT_EQ(c->definition.label_grid.enabled, 1);
  EXPECT_EQ(c->definition.detail_band.height, 72);

  // Starts with another table and name, so the checks below prove that loading replaces both.
  LabelDesignerContext* other = DBB_LabelDesigner_New(-1, -1, nullptr, u"", u"x");
  std::u16string error;
  ASSERT_EQ(DBB_LabelDesigner_LoadJson(other, text, &error), 1) << Utf16ToUtf8(error);
  EXPECT_EQ(other->table, u"orders");
  EXPECT_EQ(other->definition.name, u"orders Labels");
  EXPECT_EQ(DBB_LabelDesigner_ToJson(other), text);

  // A valid report without a label grid: the reader accepts such a text, but the label designer
  // must refuse it.
  ReportDefinition plain;
  NewReportDefinition(&plain, u"orders", u"Plain");
  EXPECT_EQ(DBB_LabelDesigner_LoadJson(other, WriteReportJson(&plain), &error), 0);
  EXPECT_EQ(error, u"Cannot open standard report layout in label designer. Layout does not have an active label grid.");
  EXPECT_EQ(DBB_LabelDesigner_LoadJson(other, u"{not json", &error), 0);
  EXPECT_FALSE(error.empty());
  // The fixture frees only its own context, so this second one has to be freed here.
  DBB_LabelDesigner_Free(other);
  EXPECT_EQ(DBB_LabelDesigner_ToJson(nullptr), u"{}");
}

TEST_F(LabelDesignerModel, InspectorTypeAndAlignChoicesApply) {
  DBB_LabelDesigner_AddWidget(c, u"static_text", 10, 10, 80, 16, u"Label");
  // Acts on the current selection, which is the widget just added.
  EXPECT_EQ(DBB_LabelDesigner_SetSelectedType(c, u"image"), 1);
  EXPECT_EQ(W(0).type, kWidgetImage);
  EXPECT_EQ(W(0).type_name, u"image");
  EXPECT_EQ(DBB_LabelDesigner_SetSelectedAlign(c, u"right"), 1);
  EXPECT_EQ(W(0).align, u"right");
  EXPECT_EQ(DBB_LabelDesigner_SetSelectedType(c, u"bogus"), 0);
  // The inspector refuses both a new type and a new alignment for such a widget, returning 0 each
  // time.
  W(0).type = kWidgetExpr;  // a stored expr widget keeps its type
  EXPECT_EQ(DBB_LabelDesigner_SetSelectedType(c, u"field"), 0);
  EXPECT_EQ(DBB_LabelDesigner_SetSelectedAlign(c, u"left"), 0);
  EXPECT_EQ(W(0).type, kWidgetExpr);
}

TEST_F(LabelDesignerModel, CanvasMappingZoomAndFit) {
  DBB_LabelDesigner_CenterCell(c);
  EXPECT_EQ(c->cell_origin_x, 265);
  EXPECT_EQ(c->cell_origin_y, 224);
  int percent = 0;
  c->show_zoom = [&](int p) { percent = p; };
  DBB_LabelDesigner_SetCanvasSize(c, 478, 589);
  // Fitting keeps 24 pixels free on each side: (478 - 48) / 189 is about 2.28, and (589 - 48) / 72
  // is about 7.51. The smaller factor wins, so the whole cell stays visible.
  EXPECT_DOUBLE_EQ(c->zoom, 430.0 / 189.0);
  EXPECT_EQ(percent, 228);
  // The zoom is held between 0.25 and 5, and the callback receives the limited value, not the 6
  // asked for.
  DBB_LabelDesigner_SetZoom(c, 6);
  EXPECT_EQ(c->zoom, 5.0);
  EXPECT_EQ(percent, 500);
  DBB_LabelDesigner_SetZoom(c, 0.1);
  EXPECT_EQ(c->zoom, 0.25);
  // With fitting switched off, a change of canvas size moves the cell but must leave the zoom
  // alone.
  c->fit_to_window = 0;
  DBB_LabelDesigner_SetZoom(c, 5);
  DBB_LabelDesigner_SetCanvasSize(c, 300, 200);  // 945 pixels of cell in a 300-pixel canvas
  EXPECT_EQ(c->zoom, 5.0);
  // Centring would give a negative origin, (300 - 945) / 2, so the 24-pixel margin is used instead
  // and the cell's top left corner stays reachable.
  EXPECT_EQ(c->cell_origin_x, 24);
  EXPECT_EQ(c->cell_origin_y, 24);
  c->scale = 2;
  DBB_LabelDesigner_SetZoom(c, 1);
  // 10.4 points at scale 2 and zoom 1 are 20.8 pixels, cut to 20.
  EXPECT_EQ(DBB_LabelDesigner_PtToPxW(c, 10.4), 20);
  EXPECT_EQ(DBB_LabelDesigner_PtToPxX(c, 10), 20 + c->cell_origin_x);
  // Converts a distance and does not subtract the cell's origin, so it is not the inverse of
  // PtToPxX, which adds it.
  EXPECT_EQ(DBB_LabelDesigner_PxToPtX(c, 20), 10);
  // A zoom of 0 must give 0 instead of a division by zero.
  c->zoom = 0;
  EXPECT_EQ(DBB_LabelDesigner_PxToPtY(c, 20), 0);
}

TEST_F(LabelDesignerModel, HandlesHitsAndDrags) {
  // At zoom 1 the offsets below are the same in points and in pixels. The zoom is set before
  // centring because the origin depends on it.
  c->zoom = 1;
  DBB_LabelDesigner_CenterCell(c);
  const std::u16string first = DBB_LabelDesigner_AddWidget(c, u"rect", 20, 20, 100, 16, u"");
  const std::u16string later = DBB_LabelDesigner_AddWidget(c, u"rect", 30, 25, 100, 16, u"");
  // Neither the zoom nor the canvas changes from here on, so the origin can be read once.
  const int ox = c->cell_origin_x, oy = c->cell_origin_y;
  // A press in the overlap selects the later widget.
  DBB_LabelDesigner_PointerPressed(c, ox + 40, oy + 30);
  DBB_LabelDesigner_PointerReleased(c);
  EXPECT_EQ(c->selected_id, later);
  DBB_LabelDesigner_Select(c, first);
  // The pointer stays valid because no widget is added or deleted in the rest of the test.
  const ReportWidget* w = DBB_LabelDesigner_FindWidget(c, first);
  // The bottom right corner is at 120, 36. A press 3 pixels away still catches handle 5, and one 4
  // pixels away misses.
  EXPECT_EQ(DBB_LabelDesigner_HandleAt(c, w, ox + 123, oy + 39), 5);
  EXPECT_EQ(DBB_LabelDesigner_HandleAt(c, w, ox + 124, oy + 40), 0);
  // Handle 2 sits in the middle of the top edge: 20 + 100 / 2 = 70.
  EXPECT_EQ(DBB_LabelDesigner_HandleAt(c, w, ox + 70, oy + 20), 2);
  EXPECT_EQ(DBB_LabelDesigner_PointerMoved(c, ox + 120, oy + 36), kLabelCursorDiagonalDown);
  // The middle of the left edge: 20 + 16 / 2 = 28.
  EXPECT_EQ(DBB_LabelDesigner_PointerMoved(c, ox + 20, oy + 28), kLabelCursorHorizontal);
  EXPECT_EQ(DBB_LabelDesigner_PointerMoved(c, ox + 50, oy + 50), kLabelCursorArrow);

  // Handle 5 dragged +20, +10 points.
  DBB_LabelDesigner_PointerPressed(c, ox + 122, oy + 38);
  EXPECT_EQ(c->resizing, 1);
  EXPECT_EQ(c->drag_handle, 5);
  DBB_LabelDesigner_PointerMoved(c, ox + 142, oy + 48);
  DBB_LabelDesigner_PointerReleased(c);
  // Only the distance from the press counts, so starting 2 pixels off the corner does not shift
  // the result: 100 + 20 = 120 and 16 + 10 = 26.
  EXPECT_EQ(w->width, 120);
  EXPECT_EQ(w->height, 26);
  EXPECT_EQ(c->resizing, 0);

  // Handle 1 dragged -10, -5: the bottom right corner stays.
  DBB_LabelDesigner_PointerPressed(c, ox + 20, oy + 20);
  EXPECT_EQ(c->drag_handle, 1);
  DBB_LabelDesigner_PointerMoved(c, ox + 10, oy + 15);
  DBB_LabelDesigner_PointerReleased(c);
  // The right edge stays at 140 and the bottom at 46, so x 10 gives a width of 130 and y 15 a
  // height of 31.
  EXPECT_EQ(w->width, 130);
  EXPECT_EQ(w->height, 31);
  EXPECT_EQ(w->x, 10);
  EXPECT_EQ(w->y, 15);
  // Handle 2 dragged past the cell's top: stops at y 0, the bottom edge unmoved.
  DBB_LabelDesigner_PointerPressed(c, ox + 10 + 65, oy + 15);
  EXPECT_EQ(c->drag_handle, 2);
  DBB_LabelDesigner_PointerMoved(c, ox + 75, oy - 30);
  DBB_LabelDesigner_PointerReleased(c);
  EXPECT_EQ(w->y, 0);
  // The height is worked out from the limited y: the bottom at 46 less 0. Using the pointer's own
  // travel of 45 would have pushed the bottom edge down.
  EXPECT_EQ(w->height, 46);
  EXPECT_EQ(w->width, 130);

  // A move dragged past the right edge stops at it; a press on nothing clears the selection.
  DBB_LabelDesigner_PointerPressed(c, ox + 50, oy + 10);
  EXPECT_EQ(c->moving, 1);
  DBB_LabelDesigner_PointerMoved(c, ox + 400, oy + 10);
  DBB_LabelDesigner_PointerReleased(c);
  // The size stays the same during a move, and x stops at the cell width less the widget width,
  // 59.
  EXPECT_EQ(w->x, 189 - 130);
  DBB_LabelDesigner_PointerPressed(c, ox + 180, oy + 70);
  EXPECT_TRUE(c->selected_id.empty());
  EXPECT_EQ(c->moving, 0);
  DBB_LabelDesigner_PointerReleased(c);  // a release without a press only redraws
}

}  // namespace
