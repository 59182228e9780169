// The Report Designer's state: the definition being designed, its band rows in display order and
// their vertical layout, the selection and the drag and resize states of the canvas, the flagged
// widgets and the window's gadgets.
//
// The band and widget operations here need no window: they change the definition and call the
// window's redraw and relayout hooks when it set them (src/dbbuilder/reports/ui/designer attaches
// the canvas), so they are tested headless. Lengths are points; on the canvas one DIP stands for
// one point. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbbuilder/reports/model/report_definition.h"

struct sqlite3;

namespace Dbb {

struct DesignerBandRow {
  int64_t index = 0;
  int64_t kind = 0;
  std::u16string name;
  int64_t group_level = -1;
  std::u16string group_field;
  std::u16string sort_direction;
  int64_t repeat_on_every_page = 0;
  int64_t keep_with_next = 0;
  double height = 0;
  double top = 0;
  double bottom = 0;
  ReportBand* band = nullptr;  // into the context's definition; rebuilt with the rows
};

enum DesignerStoredRow : int64_t {
  kDesignerStoredNone = 0,        // no row, or the report the designer opened
  kDesignerStoredLabelSheet = 1,  // a label sheet: Save asks before it replaces it
  kDesignerStoredUnreadable = 2,  // text that does not read as a definition: Save asks too
};

struct ReportDesignerContext {
  int window = -1;
  int host = -1;    // the scroll area holding the canvas
  int canvas = -1;
  int canvas_width = 720;
  int canvas_height = 500;
  sqlite3* database = nullptr;
  std::u16string table;
  std::u16string name;
  ReportDefinition definition;
  std::vector<DesignerBandRow> band_rows;
  std::u16string selected_widget_id;
  int64_t selected_row = -1;
  int64_t dragging = 0;
  std::u16string drag_widget_id;
  int drag_start_mouse_x = 0, drag_start_mouse_y = 0;
  double drag_start_x = 0, drag_start_y = 0;
  int64_t resizing = 0;
  int64_t resize_row = 0;
  double resize_start_height = 0;
  int resize_start_mouse_y = 0;
  int64_t hover_row = -1;
  int table_box = -1, name_field = -1, band_list = -1, save_button = -1, close_button = -1;
  int page_setup_button = -1, add_group_button = -1, remove_group_button = -1;
  std::vector<std::u16string> flagged_widget_ids;
  int font = -1;
  // Edits since the last open or save: Close asks before they go.
  bool modified = false;
  std::u16string name_text;  // the name field's text at the last open or save
  // The table's stored "report" row when the designer opened: what Save must ask before it
  // replaces it.
  int64_t stored_row = kDesignerStoredNone;
  // The window's hooks, none without a window: draw the canvas again; follow a new canvas size
  // (canvas_width x canvas_height); free the canvas and its font before the context goes.
  void (*redraw)(ReportDesignerContext* context) = nullptr;
  void (*relayout)(ReportDesignerContext* context) = nullptr;
  void (*release)(ReportDesignerContext* context) = nullptr;
};

// Geometry of the canvas, in DIPs.
constexpr double kDesignerPageLeft = 30;    // the page column's left edge
constexpr double kDesignerWidgetInset = 10; // widget x 0 lies this far inside the column
constexpr double kDesignerLabelStrip = 16;  // above each band body
constexpr double kDesignerMinBandHeight = 4;
constexpr double kDesignerEdgeReach = 4;    // the band edge hit test's distance

// A new context over a new definition (host and window: the gadgets the window gives, -1 for
// none; the window attaches its canvas afterwards). The name is the table followed by " Report"
// when empty.
ReportDesignerContext* DBB_ReportDesigner_New(int host, int window, sqlite3* database, std::u16string_view table,
                                              std::u16string_view name);
void DBB_ReportDesigner_Free(ReportDesignerContext* context);

// Opens the table's stored "report" row: a report replaces the definition (its name becomes the
// context's) and its rows are rebuilt; a label sheet or unreadable text leaves the new definition
// and sets stored_row (the read's failure text in *error). 1 when a stored report was opened.
int64_t DBB_ReportDesigner_OpenStored(ReportDesignerContext* context, std::u16string* error);

void DBB_ReportDesigner_BuildBandRows(ReportDesignerContext* context);
void DBB_ReportDesigner_LayoutBands(ReportDesignerContext* context);
void DBB_ReportDesigner_SetCanvasWidth(ReportDesignerContext* context, int width);
int64_t DBB_ReportDesigner_BandEdgeAt(const ReportDesignerContext* context, double y);
// The first row whose label strip or body holds y, -1 for none.
int64_t DBB_ReportDesigner_RowAt(const ReportDesignerContext* context, double y);
// The id of the first widget of the row's band whose box holds the point, "" for none.
std::u16string DBB_ReportDesigner_WidgetAt(const ReportDesignerContext* context, int64_t row, double x, double y);

int64_t DBB_ReportDesigner_MoveWidget(ReportDesignerContext* context, std::u16string_view id, double x, double y);
int64_t DBB_ReportDesigner_FlagOutside(ReportDesignerContext* context);
int64_t DBB_ReportDesigner_IsFlagged(const ReportDesignerContext* context, std::u16string_view id);
// Flagged when listed, or lying outside the printable width as drawn (the canvas's badge).
bool DBB_ReportDesigner_IsWidgetFlagged(const ReportDesignerContext* context, const ReportWidget& widget);
// The printable width the canvas draws: page width less the side margins, at least 200.
double DBB_ReportDesigner_DrawnPrintableWidth(const ReportDesignerContext* context);

int64_t DBB_ReportDesigner_AddGroup(ReportDesignerContext* context, std::u16string_view breakColumn,
                                    std::u16string_view sortDirection, int64_t repeatOnEveryPage,
                                    int64_t keepWithNext, int64_t level);
int64_t DBB_ReportDesigner_RemoveGroup(ReportDesignerContext* context, int64_t level);
// A band's height set from the Band Properties dialog's text (not a number reads 0; at least 4),
// and for a group header its break column, direction and flags. 0 for no such row.
int64_t DBB_ReportDesigner_SetBandProperties(ReportDesignerContext* context, int64_t row, std::u16string_view height,
                                             std::u16string_view breakColumn, bool descending, bool repeat,
                                             bool keep);

std::u16string DBB_ReportDesigner_ToJson(ReportDesignerContext* context);
int64_t DBB_ReportDesigner_Validate(ReportDesignerContext* context, std::u16string* error);

// The band list's line of a row: its name, then " (" + group field + ")" when there is one.
std::u16string DBB_ReportDesigner_BandListLine(const DesignerBandRow& row);
// The caption a widget's box shows on the canvas (without the flag's badge).
std::u16string DBB_ReportDesigner_WidgetCaption(const ReportWidget& widget);
// The label strip's text of a row ("DETAIL  [20.0 pt]").
std::u16string DBB_ReportDesigner_RowLabel(const DesignerBandRow& row);

}  // namespace Dbb
