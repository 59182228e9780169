// The layout designer's in-memory model: the designer record of one DB Builder window and the
// widget records of the layout it edits. The window (canvases, drawing, cursors) and the undo
// history sit above this module; the model reaches them only through the callbacks the record
// holds, and an empty callback draws, creates or records nothing.
//
// Invariants:
//   1. selection_count equals the number of widgets whose selected is 1.
//   2. primary_id is empty whenever the selection is empty; when the selection is not empty it
//      names a selected widget, except while a marquee is being drawn (it then names the last
//      widget the marquee selected, or is empty).
//   3. widgets is the stacking order: the first is drawn first (bottom), the last on top.
//   4. Widget ids are unique after a load (a missing or repeated id gets a free "w_" + n); a
//      lookup by id takes the first widget in list order that has it.
//   5. Only drag_mouse_x/_y and the four marquee points are device pixels; every other position
//      and size is in layout units (pixels at 96 dots per inch).
//
// GUI thread only; nothing is locked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace Dbb {

// One conditional format of a widget; colours are red + 256 green + 65536 blue, -1 for none.
struct DesignerFormatRule {
  std::u16string condition_expr;
  int64_t fill_color = -1;
  int64_t text_color = -1;
  int64_t bold = 0;
  int64_t italic = 0;
};

// The widget object as the reader read it, kept parsed (layouts/layout_json.h).
struct DesignerRawObject;

// One widget of the model (layout units; flags are 0/1).
struct DbbDesignerWidget {
  std::u16string id;
  std::u16string type;  // "field", "portal", or the name of a type the designer does not know
  std::u16string field_id;
  std::u16string column;
  std::u16string caption;  // what the designer draws in the widget
  std::u16string style_id;
  int64_t x = 0, y = 0, width = 0, height = 0;
  int64_t label_x = 0, label_y = 0, label_width = 0, label_height = 0;
  int64_t other_kind = 0;  // 1: neither "field" nor "portal"
  std::u16string other_type;
  int64_t selected = 0;
  int64_t drag_x = 0, drag_y = 0;              // x, y at the start of the current drag
  int64_t drag_label_x = 0, drag_label_y = 0;  // label_x, label_y at the start of the current move
  int64_t drag_width = 0, drag_height = 0;     // width, height at the start of the current resize
  int64_t anchor_left = 0, anchor_top = 0, anchor_right = 0, anchor_bottom = 0;
  std::u16string group_id;
  std::u16string raw_template;
  std::u16string hide_when;
  std::u16string tooltip;
  std::vector<DesignerFormatRule> conditional_format_rules;
  std::u16string on_validate, on_validate_msg;
  std::u16string action_tree, on_enter, on_exit, on_modify;  // JSON text of an array, empty for none
  std::u16string band;  // "header", "body" or "footer" (empty reads as "body"); "form" in a form layout
  // Portal settings.
  std::u16string rel_id;
  std::u16string visible_columns;  // comma-separated
  int64_t row_height = 0;
  std::u16string sort_column, sort_direction;
  int64_t show_header = 0, allow_add = 0, allow_edit = 0, allow_delete = 0;
  // The widget object as read, so that unmodelled members survive a save. A widget read from a
  // layout keeps it parsed in raw_object (a save then need not parse it again) and raw_json is
  // empty; DesignerWidgetRawJson gives the text either way. raw_object, when set, wins.
  std::u16string raw_json;
  std::u16string binding_key;  // "column", "column_name", "binding" or "field": the key that gave column
  std::shared_ptr<const DesignerRawObject> raw_object;
};

// The part of a widget the designer's commands change.
struct DesignerWidgetSnapshot {
  std::u16string id;
  int64_t x = 0, y = 0, width = 0, height = 0;
  int64_t label_x = 0, label_y = 0, label_width = 0, label_height = 0;
  int64_t anchor_left = 0, anchor_top = 0, anchor_right = 0, anchor_bottom = 0;
  std::u16string group_id;
  std::u16string band;
};

// One undoable command: the affected widgets before and after, and the whole widget order before
// and after when the command changed it (both empty otherwise).
struct DesignerUndoStep {
  std::u16string label;  // "Move", "Resize", "Bring to Front", ..., "Group", "Ungroup"
  std::vector<DesignerWidgetSnapshot> before, after;
  std::vector<std::u16string> order_before, order_after;
  std::u16string step_primary_id;
  std::vector<std::u16string> selection_ids;  // selected when recorded, list order
};

// The cursor roles the model asks the window for; the window maps them to its own shapes.
enum class DesignerCursor {
  kArrow,
  kDiagonalDown,  // top-left to bottom-right (handles 1 and 5)
  kDiagonalUp,    // top-right to bottom-left (handles 3 and 7)
  kVertical,      // up-down (handles 2 and 6)
  kHorizontal,    // left-right (handles 4 and 8)
  kMove,          // four-way arrows
  kCross,         // marquee
};

struct DbbLayoutDesigner;
struct LayoutStoreJob;

// What the model asks of the window and of the undo history. Each is empty until the window
// fills it when it creates the designer; an empty one does nothing (and records nothing).
struct DesignerWindowCallbacks {
  std::function<void(DbbLayoutDesigner*)> redraw;
  std::function<void(DbbLayoutDesigner*)> create_band_canvases;
  std::function<bool(int64_t gadget)> gadget_exists;  // empty: every number of 0 or more exists
  std::function<void(int64_t canvas, DesignerCursor cursor)> set_cursor;
  std::function<void(const DbbDesignerWidget& widget, DesignerWidgetSnapshot* snapshot)> take_widget_snapshot;
  // Label ("Move", "Resize"), snapshots before and after, the primary id; 1 when a step was recorded.
  std::function<int64_t(DbbLayoutDesigner*, const std::u16string& label, const std::vector<DesignerWidgetSnapshot>& before,
                        const std::vector<DesignerWidgetSnapshot>& after, const std::u16string& primary_id)>
      record_geometry_step;
  // Stores the layout soon after the event that changed it (its frame is drawn first); empty:
  // the layout is stored at once.
  std::function<void(DbbLayoutDesigner*)> schedule_save;
};

// One per DB Builder window that has a designer. Gadget numbers are -1 when absent.
struct DbbLayoutDesigner {
  int64_t container = -1;
  int64_t canvas = -1;  // canvas of a form layout
  int64_t owner = 0;
  sqlite3* db = nullptr;
  std::u16string table_name;
  std::u16string layout_name;  // the table name followed by " Form" or " List"
  std::u16string kind = u"form";  // "form" or "list"
  int64_t canvas_width = 0, canvas_height = 0;
  std::vector<DbbDesignerWidget> widgets;
  std::u16string primary_id;
  int64_t selection_count = 0;
  int64_t moving = 0;
  int64_t resizing = 0;
  int64_t resize_handle = 0;  // 1 to 8 while resizing
  int64_t hover_handle = 0;
  int64_t drag_mouse_x = 0, drag_mouse_y = 0;  // device pixels
  int64_t marquee = 0;
  int64_t marquee_x0 = 0, marquee_y0 = 0, marquee_x1 = 0, marquee_y1 = 0;  // device pixels
  int64_t grid_spacing = 8;
  int64_t grid_visible = 1;
  int64_t snap_enabled = 1;
  int64_t guide_x = -1, guide_y = -1;
  int64_t guide_x_kind = 0, guide_y_kind = 0;  // 0 nothing, 1 grid, 2 centre line, 3 widget edge
  std::vector<DesignerWidgetSnapshot> drag_snapshots;
  int64_t drag_recorded = 0;
  int64_t header_height = 40, body_height = 32, footer_height = 40;
  int64_t has_header = 1, has_footer = 0;
  int64_t header_canvas = -1, body_canvas = -1, footer_canvas = -1;
  std::u16string active_band = u"body";
  int64_t layout_exists = 0;
  std::u16string warning_text, error_text;
  int64_t dirty = 0;
  int64_t font = 0;
  int64_t text_height = 0;
  // Device pixels per layout unit (DPI / 96); the window passes 1 (logical pixels).
  double display_scale = 1.0;
  // The root object and the band objects as they were read: members the model does not own
  // (form triggers, "canvas_w"/"canvas_h", a band's action tree) survive a save. Empty for a
  // layout that was not read from the database.
  std::u16string raw_root_json;
  std::u16string raw_header_json, raw_body_json, raw_footer_json;
  // Undo history (oldest first, at most 50) and the steps Undo moved out of it.
  std::vector<DesignerUndoStep> undo_steps, redo_steps;
  DesignerWindowCallbacks calls;
  // The store running off the GUI thread (layout_store_job.h), until it is settled.
  std::shared_ptr<LayoutStoreJob> pending_store;
};

// Layout units to device pixels and back: floor(v * s + 0.5) and floor(v / s + 0.5).
int64_t DesignerToDevice(int64_t value, double scale);
int64_t DesignerToLayout(int64_t value, double scale);

// The band a widget counts in: its band, an empty band read as "body".
const std::u16string& DesignerWidgetBand(const DbbDesignerWidget& widget);
// 1 when the widget takes part in hit tests, hover, marquee and snapping: every widget of a form
// layout; in a list layout those of the active band.
bool DesignerWidgetInActiveBand(const DbbLayoutDesigner& designer, const DbbDesignerWidget& widget);
bool DesignerIsList(const DbbLayoutDesigner& designer);

// The first widget with the id, or null.
DbbDesignerWidget* FindDesignerWidget(DbbLayoutDesigner* designer, const std::u16string& id);

// The window calls: each does nothing while its callback is empty.
void RedrawDesigner(DbbLayoutDesigner* designer);
void SetDesignerCursor(DbbLayoutDesigner* designer, int64_t canvas, DesignerCursor cursor);
bool DesignerGadgetExists(const DbbLayoutDesigner* designer, int64_t gadget);

}  // namespace Dbb
