// The Label Designer's operations on the sheet; see label_designer_context.h.
#include <algorithm>
#include <cmath>
#include <random>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "dbbuilder/reports/json/report_json_reader.h"
#include "dbbuilder/reports/json/report_json_writer.h"
#include "dbbuilder/reports/labels/label_designer_context.h"
#include "dbbuilder/reports/paper/label_templates.h"

namespace Dbb {

namespace {

// Holds the editing side of the label designer: creating the context, adding, changing and
// deleting widgets, and checking, saving and loading the sheet. The widgets live in the vector of
// the definition's detail band and are found by id, so a pointer to one lasts only until that
// vector changes. Edits to a widget pass through ClampWidget, which keeps it inside the cell, and
// then set the modified flag and redraw. Selection is just an id in the context; it may be empty
// or match no widget.
std::u16string HexSuffix() {
  static std::mt19937 engine{std::random_device{}()};
  const unsigned value = std::uniform_int_distribution<unsigned>(0, 65535)(engine);
  static const char16_t digits[] = u"0123456789ABCDEF";
  std::u16string text;
  // Digits are put in front, lowest first, and the test comes after the digit, so 0 still gives
  // "0" and 255 gives "FF", without padding.
  for (unsigned v = value;; v /= 16) {
    text.insert(text.begin(), digits[v % 16]);
    if (v < 16) break;
  }
  return text;
}

std::vector<ReportWidget>& CellWidgets(LabelDesignerContext* c) { return c->definition.detail_band.widgets; }

// For changes to the sheet itself; selecting a widget redraws without setting the modified flag.
void Changed(LabelDesignerContext* c) {
  c->modified = true;
  DBB_LabelDesigner_Redraw(c);
}

}  // namespace

// Returns null when the context cannot be allocated; otherwise the caller releases it with
// DBB_LabelDesigner_Free. The steps depend on each other: the template is applied to the new
// definition, and centring reads the cell size from that definition's label grid.
LabelDesignerContext* DBB_LabelDesigner_New(int canvasHost, int window, sqlite3* database, std::u16string_view table,
                                            std::u16string_view name) {
  auto* c = new (std::nothrow) LabelDesignerContext;
  if (!c) return nullptr;
  c->window = window;
  c->canvas_host = canvasHost;
  c->database = database;
  c->table = std::u16string(table);
  const std::u16string sheetName = name.empty() ? c->table + u" Labels" : std::u16string(name);
  NewReportDefinition(&c->definition, c->table, sheetName);
  ApplyLabelTemplate(&c->definition, u"avery_5160");
  DBB_LabelDesigner_CenterCell(c);
  return c;
}

void DBB_LabelDesigner_Free(LabelDesignerContext* c) {
  if (!c) return;
  ResetReportDefinition(&c->definition);
  delete c;
}

double DBB_LabelDesigner_CellWidth(const LabelDesignerContext* c) {
  const double w = c ? c->definition.label_grid.cell_width : 0;
  // The test is also false for NaN, so a null context, a size of zero or less and NaN all give the
  // fallback, and FitZoom does not divide by a stored zero.
  return w > 0 ? w : kLabelFallbackCellWidth;
}

double DBB_LabelDesigner_CellHeight(const LabelDesignerContext* c) {
  const double h = c ? c->definition.label_grid.cell_height : 0;
  return h > 0 ? h : kLabelFallbackCellHeight;
}

int64_t DBB_LabelDesigner_ApplyPreset(LabelDesignerContext* c, std::u16string_view key) {
  if (!c) return 0;
  const std::u16string k = AsciiLowerCopy(TrimBlanks(key));
  // The custom preset keeps the present grid dimensions and only switches the grid on and renames
  // it. Other keys must be known to ApplyLabelTemplate; if it refuses, the function leaves before
  // the modified flag is set.
  if (k == u"custom") {
    c->definition.label_grid.enabled = 1;
    c->definition.label_grid.preset = u"custom";
  } else if (!ApplyLabelTemplate(&c->definition, k)) {
    return 0;
  }
  c->modified = true;
  // The cell may have shrunk, so the widgets are fitted to the new size before the canvas is
  // centred and redrawn.
  DBB_LabelDesigner_ClampAll(c);
  DBB_LabelDesigner_CenterCell(c);
  DBB_LabelDesigner_Redraw(c);
  return 1;
}

std::u16string DBB_LabelDesigner_AddWidget(LabelDesignerContext* c, std::u16string_view type, double x, double y,
                                           double width, double height, std::u16string_view text) {
  if (!c) return u"";
  std::vector<ReportWidget>& widgets = CellWidgets(c);
  widgets.emplace_back();
  ReportWidget& w = widgets.back();
  const std::u16string n = FormatIntU16(int64_t(widgets.size()));
  // The count alone would repeat: after deleting one of three widgets, the next one added is
  // number 3 again. The random suffix makes a clash with an existing id unlikely, though nothing
  // checks for one.
  w.id = u"lbl_widget_" + n + u"_" + HexSuffix();
  const std::u16string kind = AsciiLowerCopy(TrimBlanks(type));
  if (kind == u"field") {
    w.type = kWidgetField;
    w.type_name = u"field";
    w.column_name = text.empty() ? u"field_" + n : std::u16string(text);
    w.label = u"[" + w.column_name + u"]";
  } else if (kind == u"line") {
    w.type = kWidgetLine;
    w.type_name = u"line";
  } else if (kind == u"rect") {
    w.type = kWidgetRect;
    w.type_name = u"rect";
  } else if (kind == u"image") {
    w.type = kWidgetImage;
    w.type_name = u"image";
    w.image_src = std::u16string(text);
  } else {
    w.type = kWidgetStaticText;
    w.type_name = u"static_text";
    w.label = text.empty() ? u"Label Text" : std::u16string(text);
  }
  w.font_size = 9;
  w.font_size_set = 1;
  w.align = u"left";
  w.align_set = 1;
  w.color = 0;
  w.stroke_width = 1;
  w.x = x;
  w.y = y;
  // A size below 6 counts as not given and becomes 60 x 16, rather than being raised to the
  // minimum of 6 that ClampWidget applies.
  w.width = width < 6 ? 60 : width;
  w.height = height < 6 ? 16 : height;
  DBB_LabelDesigner_ClampWidget(c, &w);
  // Copied before Select, whose callbacks could change the widget list and leave the reference w
  // dangling.
  const std::u16string id = w.id;
  c->modified = true;
  DBB_LabelDesigner_Select(c, id);
  return id;
}

// The result points into the widget vector, so adding or deleting a widget can invalidate it. An
// empty id finds nothing, which is how an empty selection reads as no widget.
ReportWidget* DBB_LabelDesigner_FindWidget(LabelDesignerContext* c, std::u16string_view id) {
  if (!c || id.empty()) return nullptr;
  for (ReportWidget& w : CellWidgets(c))
    if (w.id == id) return &w;
  return nullptr;
}

void DBB_LabelDesigner_MoveWidget(LabelDesignerContext* c, std::u16string_view id, double x, double y) {
  ReportWidget* w = DBB_LabelDesigner_FindWidget(c, id);
  if (!w) return;
  w->x = x;
  w->y = y;
  DBB_LabelDesigner_ClampWidget(c, w);
  Changed(c);
}

void DBB_LabelDesigner_ResizeWidget(LabelDesignerContext* c, std::u16string_view id, double width, double height) {
  ReportWidget* w = DBB_LabelDesigner_FindWidget(c, id);
  if (!w) return;
  w->width = width;
  w->height = height;
  DBB_LabelDesigner_ClampWidget(c, w);
  Changed(c);
}

void DBB_LabelDesigner_DeleteWidget(LabelDesignerContext* c, std::u16string_view id) {
  if (!c || id.empty()) return;
  std::vector<ReportWidget>& widgets = CellWidgets(c);
  const auto it = std::find_if(widgets.begin(), widgets.end(), [id](const ReportWidget& w) { return w.id == id; });
  if (it == widgets.end()) return;
  // Read before the erase, which invalidates the iterator. The id passed in may itself be a view
  // of selected_id, so it is not used again once that is cleared.
  const bool wasSelected = it->id == c->selected_id;
  widgets.erase(it);
  if (wasSelected) c->selected_id.clear();
  Changed(c);
}

void DBB_LabelDesigner_ClampWidget(const LabelDesignerContext* c, ReportWidget* w) {
  if (!c || !w) return;
  const double cw = DBB_LabelDesigner_CellWidth(c), ch = DBB_LabelDesigner_CellHeight(c);
  // NaN from a typed value must not survive: it would slip past every comparison below.
  for (double* v : {&w->x, &w->y, &w->width, &w->height})
    if (!std::isfinite(*v)) *v = 0;
  // Size comes first because the position limit depends on it. The minimum of 6 is applied last
  // and wins even over a narrower cell.
  w->width = std::max(std::min(w->width, cw), 6.0);
  w->height = std::max(std::min(w->height, ch), 6.0);
  // In a cell 200 wide, a widget of width 40 at x 190 is moved back to 160. When the widget is
  // wider than the cell, the inner max holds the limit at 0 instead of letting it go negative.
  w->x = std::min(std::max(w->x, 0.0), std::max(cw - w->width, 0.0));
  w->y = std::min(std::max(w->y, 0.0), std::max(ch - w->height, 0.0));
}

void DBB_LabelDesigner_ClampAll(LabelDesignerContext* c) {
  if (!c) return;
  for (ReportWidget& w : CellWidgets(c)) DBB_LabelDesigner_ClampWidget(c, &w);
}

void DBB_LabelDesigner_Select(LabelDesignerContext* c, std::u16string_view id) {
  if (!c) return;
  // Stored before the callback runs, so an inspector that reads the context sees the new
  // selection.
  c->selected_id = std::u16string(id);
  if (c->refresh_inspector) c->refresh_inspector();
  DBB_LabelDesigner_Redraw(c);
}

int64_t DBB_LabelDesigner_SetSelectedType(LabelDesignerContext* c, std::u16string_view typeName) {
  ReportWidget* w = c ? DBB_LabelDesigner_FindWidget(c, c->selected_id) : nullptr;
  // Expression and aggregate widgets keep their type; SetSelectedAlign refuses them in the same
  // way.
  if (!w || w->type == kWidgetExpr || w->type == kWidgetAggregate) return 0;
  static const std::pair<std::u16string_view, int64_t> kTypes[] = {
      {u"static_text", kWidgetStaticText}, {u"field", kWidgetField}, {u"rect", kWidgetRect},
      {u"line", kWidgetLine},              {u"image", kWidgetImage}};
  for (const auto& [name, code] : kTypes) {
    if (name != typeName) continue;
    // Both the code and the name must match to count as unchanged, so a widget whose two values
    // disagree is brought into step. The return value 1 means that something was written.
    if (w->type == code && w->type_name == name) return 0;
    w->type = code;
    w->type_name = std::u16string(name);
    DBB_LabelDesigner_ClampWidget(c, w);
    Changed(c);
    return 1;
  }
  return 0;
}

int64_t DBB_LabelDesigner_SetSelectedAlign(LabelDesignerContext* c, std::u16string_view align) {
  ReportWidget* w = c ? DBB_LabelDesigner_FindWidget(c, c->selected_id) : nullptr;
  if (!w || w->type == kWidgetExpr || w->type == kWidgetAggregate) return 0;
  if (align != u"left" && align != u"center" && align != u"right") return 0;
  // A widget that merely has this alignment without align_set still goes on, so that the choice is
  // recorded as explicit.
  if (w->align == align && w->align_set) return 0;
  w->align = std::u16string(align);
  w->align_set = 1;
  DBB_LabelDesigner_ClampWidget(c, w);
  Changed(c);
  return 1;
}

int64_t DBB_LabelDesigner_Validate(const LabelDesignerContext* c, std::u16string* error) {
  if (!c) return 0;
  const ReportLabelGrid& g = c->definition.label_grid;
  const char16_t* message = nullptr;
  if (!g.enabled)
    message = u"Label grid configuration is inactive.";
  else if (!(g.cell_width > 0) || !(g.cell_height > 0))
    message = u"Cell width and height must be strictly greater than zero.";
  else if (g.columns < 1 || g.rows < 1)
    message = u"Label sheet must specify at least 1 column and 1 row.";
  // Only the first failed test is reported, and error is left untouched on success. The size tests
  // are written as negated comparisons so that NaN fails them too.
  if (!message) return 1;
  if (error) *error = message;
  return 0;
}

std::u16string DBB_LabelDesigner_CheckGeometry(LabelDesignerContext* c) {
  if (!c) return u"";
  const ReportDefinition& d = c->definition;
  // Values from the window override the stored ones for this check only; a field without a value
  // falls back to the definition, which is not changed.
  const LabelGridFields f = c->read_fields ? c->read_fields() : LabelGridFields{};
  double sheetW = d.page_setup.width, sheetH = d.page_setup.height;
  if (f.sheet_width && *f.sheet_width > 0) sheetW = *f.sheet_width;
  if (f.sheet_height && *f.sheet_height > 0) sheetH = *f.sheet_height;
  const double columns = double(f.columns.value_or(d.label_grid.columns));
  const double rows = double(f.rows.value_or(d.label_grid.rows));
  const double cw = f.cell_width.value_or(d.label_grid.cell_width);
  const double ch = f.cell_height.value_or(d.label_grid.cell_height);
  const double gx = f.gutter_x.value_or(d.label_grid.gutter_x);
  const double gy = f.gutter_y.value_or(d.label_grid.gutter_y);
  const ReportPageSetup& p = d.page_setup;
  // There is one gutter fewer than there are columns: margins of 10 and 10, three cells of 180 and
  // two gutters of 20 give 20 + 540 + 40 = 600.
  const double totalW = p.margin_left + columns * cw + (columns - 1) * gx + p.margin_right;
  const double totalH = p.margin_top + rows * ch + (rows - 1) * gy + p.margin_bottom;
  std::u16string status;
  // Half a point of slack absorbs rounded dimensions: a total of 600 closes to a sheet of 600.4
  // but not to one of 601. Both directions have to agree.
  if (std::fabs(totalW - sheetW) <= 0.5 && std::fabs(totalH - sheetH) <= 0.5)
    status = u"Geometry closes to sheet.";
  else
    status = u"Grid geometry (" + FormatDoubleU16(totalW, 1) + u" x " + FormatDoubleU16(totalH, 1) +
             u" pt) does not sum to sheet (" + FormatDoubleU16(sheetW, 1) + u" x " + FormatDoubleU16(sheetH, 1) +
             u" pt).";
  if (c->show_status) c->show_status(status);
  return status;
}

std::u16string DBB_LabelDesigner_ToJson(LabelDesignerContext* c) {
  if (!c) return u"{}";
  // The grid is switched on in the definition itself before writing, because LoadJson refuses a
  // layout whose grid is not enabled.
  c->definition.label_grid.enabled = 1;
  c->definition.detail_band.height = c->definition.label_grid.cell_height;
  c->definition.has_detail = 1;
  return WriteReportJson(&c->definition);
}

int64_t DBB_LabelDesigner_LoadJson(LabelDesignerContext* c, std::u16string_view text, std::u16string* error) {
  if (!c) return 0;
  std::u16string failure;
  if (!ParseReportJson(text, &c->definition, &failure)) {
    if (error) *error = failure;
    return 0;
  }
  if (!c->definition.label_grid.enabled) {
    if (error)
      *error =
          u"Cannot open standard report layout in label designer. Layout does not have an active label grid.";
    return 0;
  }
  // A sheet stored without its table stays bound to the table it was opened for.
  if (c->definition.table.empty()) c->definition.table = c->table;
  c->table = c->definition.table;
  // The selected id belonged to the widgets that were just replaced, so it is dropped before
  // anything is redrawn.
  c->selected_id.clear();
  DBB_LabelDesigner_ClampAll(c);
  DBB_LabelDesigner_CenterCell(c);
  DBB_LabelDesigner_Redraw(c);
  return 1;
}

}  // namespace Dbb
