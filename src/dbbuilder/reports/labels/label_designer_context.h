// The Label Designer's state and its operations on the label sheet, without a window: the sheet
// (a report definition whose label grid is enabled; the detail band is one label cell), the
// widgets of the cell, the checks before saving, the zoom and the mapping between cell points and
// canvas pixels, the handle hit test and the drag arithmetic of the canvas.
//
// The window (src/dbbuilder/reports/ui/labels) fills the callbacks: redrawing the canvas,
// refreshing the Widget Inspector, showing the zoom and the geometry status, reading the grid
// fields of the settings panel. Without them the operations change the state only, so they are
// tested headless. Lengths are points; canvas pixels are device pixels (window units times
// `scale`). GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dbbuilder/reports/model/report_definition.h"

struct sqlite3;

namespace Dbb {

// The values the settings panel shows (what the user typed, maybe not yet applied). A field that
// is not there is nullopt; text that is no number reads 0.
struct LabelGridFields {
  std::optional<int64_t> columns, rows;
  std::optional<double> cell_width, cell_height, gutter_x, gutter_y;
  std::optional<double> sheet_width, sheet_height;
};

// The pointer shape over the canvas.
enum LabelCanvasCursor : int {
  kLabelCursorArrow = 0,
  kLabelCursorDiagonalDown = 1,  // top left to bottom right
  kLabelCursorDiagonalUp = 2,    // top right to bottom left
  kLabelCursorVertical = 3,
  kLabelCursorHorizontal = 4,
};

struct LabelDesignerContext {
  int window = -1;
  int canvas_host = -1;
  int canvas = -1;
  int canvas_width = 720;   // window units
  int canvas_height = 520;
  sqlite3* database = nullptr;
  std::u16string table;
  ReportDefinition definition;
  double zoom = 1.0;
  int64_t fit_to_window = 1;
  int cell_origin_x = 0, cell_origin_y = 0;  // canvas pixels
  std::u16string selected_id;
  int64_t moving = 0, resizing = 0;
  int64_t drag_handle = 0;
  std::u16string drag_id;
  int drag_start_x = 0, drag_start_y = 0;
  double drag_x0 = 0, drag_y0 = 0, drag_w0 = 0, drag_h0 = 0;
  // Device pixels per window unit; the canvas's pixel size when the canvas exists (0: from
  // canvas_width/height).
  double scale = 1.0;
  int canvas_pixel_width = 0, canvas_pixel_height = 0;
  // Edits since the last open or save.
  bool modified = false;

  std::function<void()> redraw;
  std::function<void()> refresh_inspector;
  std::function<void(int percent)> show_zoom;
  std::function<void(const std::u16string& status)> show_status;
  std::function<LabelGridFields()> read_fields;
};

// The cell size when the grid gives none: the cell of avery_5160.
constexpr double kLabelFallbackCellWidth = 189;
constexpr double kLabelFallbackCellHeight = 72;

// A new state: name empty becomes the table followed by " Labels"; the sheet starts as
// avery_5160. Null when it cannot be allocated.
LabelDesignerContext* DBB_LabelDesigner_New(int canvasHost, int window, sqlite3* database, std::u16string_view table,
                                            std::u16string_view name);
void DBB_LabelDesigner_Free(LabelDesignerContext* context);

// "custom" (trimmed, any case) enables the grid and sets the preset only; another key applies
// that template; an unknown key changes nothing (0).
int64_t DBB_LabelDesigner_ApplyPreset(LabelDesignerContext* context, std::u16string_view key);
// Appends a widget to the cell and selects it; its id, "" without a context.
std::u16string DBB_LabelDesigner_AddWidget(LabelDesignerContext* context, std::u16string_view type, double x,
                                           double y, double width, double height, std::u16string_view text);
ReportWidget* DBB_LabelDesigner_FindWidget(LabelDesignerContext* context, std::u16string_view id);
void DBB_LabelDesigner_MoveWidget(LabelDesignerContext* context, std::u16string_view id, double x, double y);
void DBB_LabelDesigner_ResizeWidget(LabelDesignerContext* context, std::u16string_view id, double width,
                                    double height);
void DBB_LabelDesigner_DeleteWidget(LabelDesignerContext* context, std::u16string_view id);
void DBB_LabelDesigner_ClampWidget(const LabelDesignerContext* context, ReportWidget* widget);
void DBB_LabelDesigner_ClampAll(LabelDesignerContext* context);
void DBB_LabelDesigner_Select(LabelDesignerContext* context, std::u16string_view id);
// The inspector's type choice ("static_text", "field", "rect", "line", "image") and align choice
// ("left", "center", "right") on the selected widget; 0 when nothing changed.
int64_t DBB_LabelDesigner_SetSelectedType(LabelDesignerContext* context, std::u16string_view typeName);
int64_t DBB_LabelDesigner_SetSelectedAlign(LabelDesignerContext* context, std::u16string_view align);

// The cell size with the fallback.
double DBB_LabelDesigner_CellWidth(const LabelDesignerContext* context);
double DBB_LabelDesigner_CellHeight(const LabelDesignerContext* context);

int64_t DBB_LabelDesigner_Validate(const LabelDesignerContext* context, std::u16string* error);
// The geometry status of the shown values; also shown through show_status.
std::u16string DBB_LabelDesigner_CheckGeometry(LabelDesignerContext* context);
std::u16string DBB_LabelDesigner_ToJson(LabelDesignerContext* context);
int64_t DBB_LabelDesigner_LoadJson(LabelDesignerContext* context, std::u16string_view text, std::u16string* error);

// Canvas mapping (label_designer_geometry.cpp).
int DBB_LabelDesigner_PtToPxW(const LabelDesignerContext* context, double width);
int DBB_LabelDesigner_PtToPxH(const LabelDesignerContext* context, double height);
int DBB_LabelDesigner_PtToPxX(const LabelDesignerContext* context, double x);
int DBB_LabelDesigner_PtToPxY(const LabelDesignerContext* context, double y);
double DBB_LabelDesigner_PxToPtX(const LabelDesignerContext* context, int pixels);
double DBB_LabelDesigner_PxToPtY(const LabelDesignerContext* context, int pixels);
void DBB_LabelDesigner_CenterCell(LabelDesignerContext* context);
void DBB_LabelDesigner_SetZoom(LabelDesignerContext* context, double zoom);
void DBB_LabelDesigner_FitZoom(LabelDesignerContext* context);
// Window units, at least 200 x 150; refits when fit_to_window, else recentres, and redraws.
void DBB_LabelDesigner_SetCanvasSize(LabelDesignerContext* context, int width, int height);
void DBB_LabelDesigner_Redraw(LabelDesignerContext* context);
// The widget's box in canvas pixels.
void DBB_LabelDesigner_PixelBox(const LabelDesignerContext* context, const ReportWidget& widget, int* x, int* y,
                                int* width, int* height);
// Handle 1..8 (clockwise from the top left) within 3 pixels each way of the point, or 0.
int64_t DBB_LabelDesigner_HandleAt(const LabelDesignerContext* context, const ReportWidget* widget, int px, int py);
LabelCanvasCursor DBB_LabelDesigner_HandleCursor(int64_t handle);
// The canvas pixel of handle 1..8 on the widget's box.
void DBB_LabelDesigner_HandlePoint(const LabelDesignerContext* context, const ReportWidget& widget, int64_t handle,
                                   int* px, int* py);

// The mouse on the canvas, in canvas pixels. Moved answers the pointer shape to show.
LabelCanvasCursor DBB_LabelDesigner_PointerMoved(LabelDesignerContext* context, int px, int py);
void DBB_LabelDesigner_PointerPressed(LabelDesignerContext* context, int px, int py);
void DBB_LabelDesigner_PointerReleased(LabelDesignerContext* context);

}  // namespace Dbb
