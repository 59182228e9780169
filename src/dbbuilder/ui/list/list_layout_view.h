// The list-layout view of a DB Builder window: a table's list layout (an optional header band, a
// body band repeated once per record, an optional footer band, each with positioned widgets)
// painted on the window's canvas, the canvas the grid paints on too. The window decides which
// of the two paints and routes the canvas events here while the list is shown.
//
// The view is drawn, never edited in place: a click selects a record and may run the action
// (JavaScript compiled from an action tree) of the clicked widget or of the body band through
// the layout script runner of the script host (a slot; empty, clicks only select). Every paint
// evaluates the Hide-When, the conditional formats and the templates of the visible widgets for
// every visible record; no row data is kept here (the table source keeps one page).
//
// Invariants:
//   1. Loaded is set by a successful parse and cleared only by DBB_ListClearLayout; a refused
//      parse leaves it as it was (its widget lists may already be empty).
//   2. Widget coordinates and band heights are layout units (96 DPI), kept unscaled.
//   3. Each widget writes a distinct log message at most once per parse of the layout.
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dbbuilder/data/expr/expr_tree.h"
#include "dbbuilder/forms/formats/conditional_format.h"

struct sqlite3;

namespace Dbb {

struct DbbTableSource;
struct ExprContext;

struct DbbListColors {
  int BandBack, Background, OddRowBack, SelectedRowBack, BandLine, TextColor;
};

struct DbbListWidget {
  std::u16string Id;
  std::u16string Type;     // lower case
  std::u16string Binding;  // the bound column's name; "" for none
  std::u16string Band;     // "header", "body" or "footer"
  int64_t X = 0, Y = 0, Width = 120, Height = 24;  // relative to the band's top-left corner
  std::u16string Label;
  int64_t LabelX = 0, LabelY = 0, LabelWidth = 120, LabelHeight = 24;  // kept, not drawn
  std::u16string HideWhen;
  ExprPtr HideWhenExpr;  // null when none or when it did not compile
  std::u16string Template;
  std::u16string ActionScript;  // compiled JavaScript; "" when none
  DbbFormatRuleList Rules;      // no bold or italic from this reader
  DbbLogOnce Logged;            // the messages this widget wrote since the parse
};

struct DbbListLayoutView {
  int64_t Canvas = -1;
  int64_t Window = -1;
  DbbTableSource* Source = nullptr;  // the window's; null when no table is selected
  int64_t HeaderHeight = 40, BodyHeight = 32, FooterHeight = 40;
  int64_t HasHeader = 0, HasFooter = 0;
  int64_t Loaded = 0;
  std::vector<DbbListWidget> HeaderWidgets, BodyWidgets, FooterWidgets;  // layout (= drawing) order
  int64_t TopRow = 0;       // the record of the first body band
  int64_t SelectedRow = 0;  // set by the window, the script host and the keys
  int64_t Font = -1;
  DbbListColors Colors{};
  std::u16string BodyAction;  // the body band's JavaScript; "" when none
  // Set by the window: 1 while the canvas shows this view rather than the grid, so that a change
  // of a global variable repaints the list only where it is what the user sees.
  int64_t Shown = 0;
  // The database's scripts were refused and the user was told once since the layout was read.
  int64_t ScriptsRefusedShown = 0;
};

// ---- lifecycle (list_layout_view.cpp)
// A view on the canvas with the creation values, the global-variable listener registered.
DbbListLayoutView* CreateListLayoutView(int64_t canvas, int64_t window, DbbTableSource* source);
// Removes the listener, frees the widgets, the font and the view. Null: nothing.
void FreeListLayoutView(DbbListLayoutView* view);
// Source = source, TopRow = SelectedRow = 0. No repaint.
void DBB_ListSetSource(DbbListLayoutView* view, DbbTableSource* source);
// Empties the three lists and clears BodyAction and Loaded (a table without a list layout).
void DBB_ListClearLayout(DbbListLayoutView* view);
// Stores the runner that clicks call (view, JavaScript, row); one for all views. Empty: none.
void DBB_Layout_SetScriptRunner(
    std::function<void(DbbListLayoutView* view, const std::u16string& script, int64_t row)> runner);
// Whether the view was created and not yet freed (a script run from a click may close windows).
bool DBB_ListViewAlive(const DbbListLayoutView* view);
// The listener of the global variables: repaints the view (data) while its canvas shows it.
void DBB_ListGlobalsChanged(const std::u16string& name, void* view);

// ---- reading a layout (list_layout_parse.cpp)
// Replaces the view's layout with the text's; 1 done, 0 refused (empty, not JSON, a null root,
// or no "body_band" object, the last after the lists were emptied). The database is not used.
int DBB_ParseLayout(DbbListLayoutView* view, DbbTableSource* source, sqlite3* db, const std::u16string& text);

// ---- painting (list_layout_draw.cpp)
// Repaints the whole canvas; 1 when the view or its canvas is missing, else 0.
int DBB_DrawLayout(DbbListLayoutView* view);
// The body bands that fit (at least 1).
int64_t DBB_ListVisibleRowCount(DbbListLayoutView* view);
// The text cut to the width m in the selected font ("..." at its end; "." when not even that fits).
std::u16string DBB_ListCutText(const std::u16string& text, int m);

// ---- input (list_layout_input.cpp)
// The zone under a canvas point: 0 header, 1 body, 2 footer, -1 none; every out may be null.
int DBB_ListHitTest(DbbListLayoutView* view, int x, int y, int64_t* row, std::u16string* widgetId, int* outX,
                    int* outY, std::u16string* band);
// One canvas event of the runtime's types; a negative x or y reads the current event's mouse.
int HandleListLayoutEvent(DbbListLayoutView* view, int eventType, int x, int y);
// Moves TopRow so that the row shows; 1 without a view or source, else 0.
int DBB_ListScrollToRow(DbbListLayoutView* view, int64_t row);
// A script's record navigation: SelectedRow = the row clamped to the records, scrolled into view.
// No repaint. Nothing without a view, a source or records.
void DBB_ListSelectRow(DbbListLayoutView* view, int64_t row);

}  // namespace Dbb
