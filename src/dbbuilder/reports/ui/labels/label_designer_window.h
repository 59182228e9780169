// The Label Designer window: the label sheet of a table (sheet preset or custom grid, the widgets
// of one label cell on a zoomable canvas, the Widget Inspector), saved as the table's stored
// "report" layout. It runs its own loop over its parent (disabled meanwhile) and returns when the
// user closes it. The sheet's state and its operations are in dbbuilder/reports/labels. GUI
// thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "dbbuilder/reports/labels/label_designer_context.h"

struct sqlite3;

namespace Dbb {

// The window's gadgets and what the window keeps beside the sheet's state.
struct LabelDesignerWindow {
  LabelDesignerContext* c = nullptr;
  int window = -1;
  int table_box = -1, name_field = -1, preview_button = -1, save_button = -1, close_button = -1;
  int settings = -1, preset_list = -1, columns_spin = -1, rows_spin = -1;
  int cell_width_field = -1, cell_height_field = -1, gutter_x_field = -1, gutter_y_field = -1;
  int sheet_width_field = -1, sheet_height_field = -1, status_line = -1, apply_grid_button = -1;
  int add_text = -1, add_field = -1, add_rect = -1, add_line = -1, add_image = -1;
  int zoom_caption = -1, zoom_slider = -1, zoom_text = -1;
  int inspector = -1, id_field = -1, type_list = -1, x_field = -1, y_field = -1, w_field = -1, h_field = -1;
  int text_field = -1, column_field = -1, font_field = -1, align_list = -1, delete_button = -1;
  int font = -1;  // the canvas font
  std::u16string name_text;  // the Name field at the last open or save
  // The table's stored "report" row reads as a report without a label grid: Save asks before it
  // replaces it.
  bool replaces_report = false;
  // What the window itself last wrote into a field or list: the change events that writing
  // queues are no user's edits (UserChanged).
  std::map<int, std::u16string> written_text;
  std::map<int, int64_t> written_state;
};

// 1 after the window was shown and closed; 0 when it could not be opened. startNew 0 opens the
// table's stored label layout (when there is one); 1 starts a new sheet.
int64_t DBB_LabelDesigner(int64_t parent, sqlite3* database, const std::u16string& table, const std::u16string& name,
                          int64_t startNew);
// The New Label Layout command: when the table has a stored label layout, asks whether to open
// it (Yes), start a new sheet (No) or do nothing (Cancel); without one a new sheet. 1 when the
// designer was shown.
int64_t DBB_LabelDesigner_NewLabelLayout(int64_t parent, sqlite3* database, const std::u16string& table);
// The designer that runs now (null when none): for tests and self-checks that drive it.
LabelDesignerWindow* DBB_LabelDesigner_Running();

// The first window size for a work area (window units): 1000 x 700 within the area less 20 x 40,
// never below 640 x 400.
void DBB_LabelDesigner_WindowSize(int workWidth, int workHeight, int* width, int* height);
// The canvas area's width and the inspector's x for a window width.
int DBB_LabelDesigner_CanvasAreaWidth(int windowWidth);
int DBB_LabelDesigner_InspectorX(int windowWidth);

void DBB_LabelDesigner_LayoutGadgets(LabelDesignerWindow* designer, int width, int height);
void DBB_LabelDesigner_RefreshInspector(LabelDesignerWindow* designer);
// The settings fields refilled from the sheet (after a preset choice or a load).
void DBB_LabelDesigner_FillSettings(LabelDesignerWindow* designer);
void DBB_LabelDesigner_ChoosePreset(LabelDesignerWindow* designer, int entry);
void DBB_LabelDesigner_ApplyCustomGrid(LabelDesignerWindow* designer);
// The seven inspector fields written to the selected widget.
void DBB_LabelDesigner_InspectorEdit(LabelDesignerWindow* designer);
// True when the sheet is stored now.
bool DBB_LabelDesigner_Save(LabelDesignerWindow* designer);
void DBB_LabelDesigner_Preview(LabelDesignerWindow* designer);
// The definition Preview shows: the sheet as Save would store it.
ReportDefinition DBB_LabelDesigner_PreviewSheet(const LabelDesignerContext* context);

// The canvas (label_designer_canvas.cpp): the whole canvas drawn, and one canvas event.
void DBB_LabelDesigner_Draw(LabelDesignerWindow* designer);
void DBB_LabelDesigner_CanvasEvent(LabelDesignerWindow* designer, int eventType, int mouseX, int mouseY);

}  // namespace Dbb
