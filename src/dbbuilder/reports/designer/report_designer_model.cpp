// The designer's model without a window: band rows, their layout, widget moves, flags, groups,
// band properties, the stored report and the JSON text; see report_designer_context.h.
#include <algorithm>
#include <cmath>
#include <new>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/reports/designer/report_designer_context.h"
#include "dbbuilder/reports/json/report_json_reader.h"
#include "dbbuilder/reports/json/report_json_writer.h"
#include "dbbuilder/reports/json/report_validate.h"

namespace Dbb {

namespace {

void Redraw(ReportDesignerContext* c) {
  if (c->redraw) c->redraw(c);
}

// Copies a band's values into a row that also points back at the band. The copy doesn't follow
// later edits, so code that changes a row or its band must write both or rebuild the rows. A group
// footer gets its level and break column but no sort direction.
DesignerBandRow RowOf(ReportBand* band, int64_t kind) {
  DesignerBandRow row;
  row.kind = kind;
  row.name = std::u16string(ReportBandKindName(kind));
  row.height = band->height;
  row.band = band;
  if (kind == kBandGroupHeader || kind == kBandGroupFooter) {
    row.group_level = band->group_level;
    row.group_field = band->group_field;
  }
  if (kind == kBandGroupHeader) {
    // An empty direction is shown as ASC in the row only; the band keeps its empty text.
    row.sort_direction = band->sort_direction.empty() ? u"ASC" : band->sort_direction;
    row.repeat_on_every_page = band->repeat_on_every_page;
    row.keep_with_next = band->keep_with_next;
  }
  return row;
}

// Widgets of every band in the order FindReportWidget searches them.
template <typename Visit>
void ForEachBand(ReportDefinition& d, Visit visit) {
  if (d.has_title) visit(d.title_band);
  if (d.has_page_header) visit(d.page_header_band);
  for (ReportBand& band : d.group_header_bands) visit(band);
  if (d.has_detail) visit(d.detail_band);
  for (ReportBand& band : d.group_footer_bands) visit(band);
  if (d.has_page_footer) visit(d.page_footer_band);
  if (d.has_summary) visit(d.summary_band);
}

// Can be zero or negative when the margins use up the page. The callers differ here: MoveWidget
// falls back to 500, DrawnPrintableWidth raises the result to 200, and FlagOutside takes it as it
// is.
double PrintableWidth(const ReportDefinition& d) {
  return d.page_setup.width - d.page_setup.margin_left - d.page_setup.margin_right;
}

// Makes the levels run 0, 1, 2 and so on without gaps or duplicates: 0, 2, 2 becomes 0, 1, 2.
// Bands that share a level keep their order in the vector, so that order matters to the callers.
void SortAndRenumber(std::vector<ReportBand>* bands) {
  std::stable_sort(bands->begin(), bands->end(),
                   [](const ReportBand& a, const ReportBand& b) { return a.group_level < b.group_level; });
  for (size_t i = 0; i < bands->size(); ++i) (*bands)[i].group_level = int64_t(i);
}

// Ends an edit that adds or removes bands. The rows are rebuilt before the redraw because
// inserting into or erasing from a band vector leaves the old rows' band pointers invalid.
void Changed(ReportDesignerContext* c) {
  c->modified = true;
  DBB_ReportDesigner_BuildBandRows(c);
  Redraw(c);
}

}  // namespace

ReportDesignerContext* DBB_ReportDesigner_New(int host, int window, sqlite3* database, std::u16string_view table,
                                              std::u16string_view name) {
  // A failed allocation returns null rather than throwing, so the caller has to check the result.
  auto* c = new (std::nothrow) ReportDesignerContext;
  if (!c) return nullptr;
  c->window = window;
  c->host = host;
  c->database = database;
  c->table = std::u16string(table);
  c->name = name.empty() ? c->table + u" Report" : std::u16string(name);
  NewReportDefinition(&c->definition, c->table, c->name);
  DBB_ReportDesigner_BuildBandRows(c);
  return c;
}

void DBB_ReportDesigner_Free(ReportDesignerContext* c) {
  if (!c) return;
  // The hook runs first, while the rows and the definition it may still read are intact.
  if (c->release) c->release(c);
  ResetReportDefinition(&c->definition);
  c->band_rows.clear();
  delete c;
}

int64_t DBB_ReportDesigner_OpenStored(ReportDesignerContext* c, std::u16string* error) {
  if (error) error->clear();
  if (!c) return 0;
  c->stored_row = kDesignerStoredNone;
  const std::u16string text = GetLayoutJson(c->database, c->table, u"report");
  if (text.empty()) return 0;
  // Parsed into a local, so unreadable text or a label sheet leaves the definition in use, and the
  // rows pointing into it, untouched.
  ReportDefinition stored;
  std::u16string failure;
  if (!ParseReportJson(text, &stored, &failure)) {
    c->stored_row = kDesignerStoredUnreadable;
    if (error) *error = failure;
    return 0;
  }
  if (stored.label_grid.enabled) {
    c->stored_row = kDesignerStoredLabelSheet;
    return 0;
  }
  if (stored.table.empty()) stored.table = c->table;
  // A stored report without a name leaves the context's present name in place.
  if (!stored.name.empty()) c->name = stored.name;
  // The rows still point at bands of the replaced definition until BuildBandRows runs below.
  // Selection and flags go too, since their ids and index refer to the old widgets and bands.
  c->definition = std::move(stored);
  c->selected_row = -1;
  c->selected_widget_id.clear();
  c->flagged_widget_ids.clear();
  DBB_ReportDesigner_BuildBandRows(c);
  Redraw(c);
  return 1;
}

// Needed after each change that can move bands in memory or alter their number, because the rows
// hold raw pointers into the definition. Ends with a layout, so the rows' top and bottom are set
// when it returns.
void DBB_ReportDesigner_BuildBandRows(ReportDesignerContext* c) {
  if (!c) return;
  ReportDefinition& d = c->definition;
  c->band_rows.clear();
  if (d.has_title) c->band_rows.push_back(RowOf(&d.title_band, kBandTitle));
  if (d.has_page_header) c->band_rows.push_back(RowOf(&d.page_header_band, kBandPageHeader));
  for (ReportBand& band : d.group_header_bands) c->band_rows.push_back(RowOf(&band, kBandGroupHeader));
  // Added without testing has_detail, so there is at least one row.
  c->band_rows.push_back(RowOf(&d.detail_band, kBandDetail));
  for (ReportBand& band : d.group_footer_bands) c->band_rows.push_back(RowOf(&band, kBandGroupFooter));
  if (d.has_page_footer) c->band_rows.push_back(RowOf(&d.page_footer_band, kBandPageFooter));
  if (d.has_summary) c->band_rows.push_back(RowOf(&d.summary_band, kBandSummary));
  for (size_t i = 0; i < c->band_rows.size(); ++i) c->band_rows[i].index = int64_t(i);
  // A selection or hover index past the new end is dropped, so that it can't be used to read
  // beyond the rows.
  if (c->selected_row >= int64_t(c->band_rows.size())) c->selected_row = -1;
  if (c->hover_row >= int64_t(c->band_rows.size())) c->hover_row = -1;
  DBB_ReportDesigner_LayoutBands(c);
}

// Stacks the rows downwards: 16 for the label strip, then the body, then a gap of 4. A first band
// of height 22 has its top at 10 + 16 = 26 and its bottom at 48; the next strip starts at 52 and
// the next body at 68.
void DBB_ReportDesigner_LayoutBands(ReportDesignerContext* c) {
  if (!c) return;
  double y = 10;
  for (DesignerBandRow& row : c->band_rows) {
    row.top = y + kDesignerLabelStrip;
    // A height that is not a number cannot be laid out: it reads as the smallest band.
    if (!(row.height >= kDesignerMinBandHeight)) row.height = kDesignerMinBandHeight;
    row.bottom = row.top + row.height;
    // The corrected height goes back to the band, so the definition agrees with what is drawn.
    if (row.band) row.band->height = row.height;
    y = row.bottom + 4;
  }
  // A stored height can be huge; the canvas stays within what an image can hold.
  c->canvas_height = int(std::clamp(std::floor(y + 40), 400.0, 10000.0));
  // Called last, when the rows and canvas_height already hold their new values.
  if (c->relayout) c->relayout(c);
}

void DBB_ReportDesigner_SetCanvasWidth(ReportDesignerContext* c, int width) {
  if (!c) return;
  // Set before the layout, whose relayout hook reads the width. That hook runs inside this call,
  // so calling back here without a condition would never end.
  c->canvas_width = std::max(width, 200);
  DBB_ReportDesigner_LayoutBands(c);
  Redraw(c);
}

// Matches up to 4 above or below a band's bottom: a bottom at 48 answers for 44 to 52.
// Neighbouring bottoms are at least 24 apart (gap 4, strip 16, smallest height 4), so these zones
// don't overlap.
int64_t DBB_ReportDesigner_BandEdgeAt(const ReportDesignerContext* c, double y) {
  if (!c) return -1;
  for (const DesignerBandRow& row : c->band_rows)
    if (std::fabs(y - row.bottom) <= kDesignerEdgeReach) return row.index;
  return -1;
}

// The gap under a band belongs to no row. With a body from 26 to 48 the row answers for 10 to 48,
// y = 50 gives -1, and the next row starts at 52.
int64_t DBB_ReportDesigner_RowAt(const ReportDesignerContext* c, double y) {
  if (!c) return -1;
  for (const DesignerBandRow& row : c->band_rows)
    if (row.top - kDesignerLabelStrip <= y && y <= row.bottom) return row.index;
  return -1;
}

std::u16string DBB_ReportDesigner_WidgetAt(const ReportDesignerContext* c, int64_t rowIndex, double x, double y) {
  if (!c || rowIndex < 0 || rowIndex >= int64_t(c->band_rows.size())) return u"";
  const DesignerBandRow& row = c->band_rows[size_t(rowIndex)];
  if (!row.band) return u"";
  for (const ReportWidget& w : row.band->widgets) {
    // Widget positions are relative to the band body, and x 0 is drawn at 30 + 10 = 40, so a
    // widget at x 100 starts at canvas x 140.
    const double left = kDesignerPageLeft + kDesignerWidgetInset + w.x, top = row.top + w.y;
    if (left <= x && x <= left + w.width && top <= y && y <= top + w.height) return w.id;
  }
  return u"";
}

// Keeps the box inside the printable width and the band's height. With a printable width of 500
// and a widget 120 wide, x = 450 becomes 380. The position is in band coordinates, not canvas
// ones.
int64_t DBB_ReportDesigner_MoveWidget(ReportDesignerContext* c, std::u16string_view id, double x, double y) {
  if (!c || id.empty()) return 0;
  ReportBand* band = nullptr;
  ReportWidget* w = FindReportWidget(&c->definition, id, &band);
  if (!w || !band) return 0;
  double printable = PrintableWidth(c->definition);
  if (!(printable > 0)) printable = 500;
  // Written as a negated comparison so that a NaN also becomes 0.
  if (!(x >= 0)) x = 0;
  if (x + w->width > printable) x = printable - w->width;
  // Checked again because a widget wider than the page was just pushed negative: width 600 on 500
  // gives -100, which returns to 0. The same holds below for a widget taller than its band.
  if (!(x >= 0)) x = 0;
  if (!(y >= 0)) y = 0;
  if (y + w->height > band->height) y = band->height - w->height;
  if (!(y >= 0)) y = 0;
  // Compared before the assignment, so a move that ends where it began doesn't count as an edit.
  // It still redraws and returns 1.
  if (w->x != x || w->y != y) c->modified = true;
  w->x = x;
  w->y = y;
  Redraw(c);
  return 1;
}

// Rebuilds the list from nothing and returns how many widgets it holds. It measures against the
// real printable width, not the drawn one: at 150 printable, a widget ending at 180 is flagged
// although the canvas draws 200. Bands that are switched off are skipped.
int64_t DBB_ReportDesigner_FlagOutside(ReportDesignerContext* c) {
  if (!c) return 0;
  c->flagged_widget_ids.clear();
  const double printable = PrintableWidth(c->definition);
  int64_t added = 0;
  ForEachBand(c->definition, [&](ReportBand& band) {
    for (const ReportWidget& w : band.widgets)
      if (w.x < 0 || w.x + w.width > printable) {
        c->flagged_widget_ids.push_back(w.id);
        ++added;
      }
  });
  return added;
}

int64_t DBB_ReportDesigner_IsFlagged(const ReportDesignerContext* c, std::u16string_view id) {
  if (!c || id.empty()) return 0;
  return std::find(c->flagged_widget_ids.begin(), c->flagged_widget_ids.end(), id) != c->flagged_widget_ids.end();
}

double DBB_ReportDesigner_DrawnPrintableWidth(const ReportDesignerContext* c) {
  if (!c) return 200;
  const double printable = PrintableWidth(c->definition);
  // A NaN fails the comparison too and gives 200.
  return printable >= 200 ? printable : 200;
}

bool DBB_ReportDesigner_IsWidgetFlagged(const ReportDesignerContext* c, const ReportWidget& w) {
  if (!c) return false;
  if (DBB_ReportDesigner_IsFlagged(c, w.id)) return true;
  return w.x < 0 || w.x + w.width > DBB_ReportDesigner_DrawnPrintableWidth(c);
}

// Adds a header and footer pair and returns its level, or -1 when there is no context or the
// maximum number of groups is reached. With groups 0 and 1, adding at level 1 moves the old 1 to 2
// and puts the new one between them.
int64_t DBB_ReportDesigner_AddGroup(ReportDesignerContext* c, std::u16string_view breakColumn,
                                    std::u16string_view sortDirection, int64_t repeatOnEveryPage,
                                    int64_t keepWithNext, int64_t level) {
  if (!c) return -1;
  ReportDefinition& d = c->definition;
  const int64_t count = int64_t(d.group_header_bands.size());
  if (count >= kReportMaxGroupLevels) return -1;
  // A level outside the existing ones, negative included, means innermost: the group goes after
  // the last. With no groups yet, level 0 also takes this branch and stays 0.
  if (level < 0 || level > count - 1) {
    level = count;
  } else {
    for (ReportBand& band : d.group_header_bands)
      if (band.group_level >= level) ++band.group_level;
    for (ReportBand& band : d.group_footer_bands)
      if (band.group_level >= level) ++band.group_level;
  }
  ReportBand header;
  header.kind = kBandGroupHeader;
  header.name = u"group_header";
  header.group_field = std::u16string(breakColumn);
  header.group_level = level;
  // Only trimmed and upper-cased; text other than ASC or DESC is kept.
  header.sort_direction = AsciiUpperCopy(TrimBlanks(sortDirection));
  if (header.sort_direction.empty()) header.sort_direction = u"ASC";
  header.repeat_on_every_page = repeatOnEveryPage != 0;
  header.keep_with_next = keepWithNext != 0;
  header.height = 22;
  ReportBand footer;
  footer.kind = kBandGroupFooter;
  footer.name = u"group_footer";
  // Copied while the header still owns its text; the header is moved from further down.
  footer.group_field = header.group_field;
  footer.group_level = level;
  footer.height = 20;
  // Inserted before the band now at that level, so the stable sort keeps the new one first.
  const auto before = [level](std::vector<ReportBand>& bands) {
    return std::find_if(bands.begin(), bands.end(), [level](const ReportBand& b) { return b.group_level > level; });
  };
  d.group_header_bands.insert(before(d.group_header_bands), std::move(header));
  d.group_footer_bands.insert(before(d.group_footer_bands), std::move(footer));
  SortAndRenumber(&d.group_header_bands);
  SortAndRenumber(&d.group_footer_bands);
  Changed(c);
  return level;
}

// The header decides whether the group exists: without one at this level nothing changes and the
// result is 0, while a missing footer is accepted. Removing level 1 of 0, 1, 2 turns the old 2
// into 1.
int64_t DBB_ReportDesigner_RemoveGroup(ReportDesignerContext* c, int64_t level) {
  if (!c) return 0;
  ReportDefinition& d = c->definition;
  const auto atLevel = [level](const ReportBand& b) { return b.group_level == level; };
  const auto header = std::find_if(d.group_header_bands.begin(), d.group_header_bands.end(), atLevel);
  if (header == d.group_header_bands.end()) return 0;
  d.group_header_bands.erase(header);
  const auto footer = std::find_if(d.group_footer_bands.begin(), d.group_footer_bands.end(), atLevel);
  if (footer != d.group_footer_bands.end()) d.group_footer_bands.erase(footer);
  for (std::vector<ReportBand>* bands : {&d.group_header_bands, &d.group_footer_bands}) {
    for (ReportBand& band : *bands)
      if (band.group_level > level) --band.group_level;
    std::stable_sort(bands->begin(), bands->end(),
                     [](const ReportBand& a, const ReportBand& b) { return a.group_level < b.group_level; });
  }
  // The row indexes shift when bands go, so the selection is cleared before Changed rebuilds and
  // redraws.
  c->selected_row = -1;
  Changed(c);
  return 1;
}

// Writes each value to the row and to its band, since the rows aren't rebuilt here. No band is
// added or removed, so the band pointers stay valid and a new layout is enough.
int64_t DBB_ReportDesigner_SetBandProperties(ReportDesignerContext* c, int64_t rowIndex, std::u16string_view height,
                                             std::u16string_view breakColumn, bool descending, bool repeat,
                                             bool keep) {
  if (!c || rowIndex < 0 || rowIndex >= int64_t(c->band_rows.size())) return 0;
  DesignerBandRow& row = c->band_rows[size_t(rowIndex)];
  double value = LeadingDouble(height);
  // Text such as "abc" reads as 0 and ends up as 4, like a height that is too small.
  if (!(value >= kDesignerMinBandHeight)) value = kDesignerMinBandHeight;
  row.height = value;
  if (row.band) row.band->height = value;
  if (row.kind == kBandGroupHeader) {
    row.group_field = std::u16string(TrimBlanks(breakColumn));
    row.sort_direction = descending ? u"DESC" : u"ASC";
    row.repeat_on_every_page = repeat;
    row.keep_with_next = keep;
    if (row.band) {
      row.band->group_field = row.group_field;
      row.band->sort_direction = row.sort_direction;
      row.band->repeat_on_every_page = row.repeat_on_every_page;
      row.band->keep_with_next = row.keep_with_next;
    }
  }
  c->modified = true;
  DBB_ReportDesigner_LayoutBands(c);
  Redraw(c);
  return 1;
}

std::u16string DBB_ReportDesigner_ToJson(ReportDesignerContext* c) {
  if (!c) return u"{}";
  // Row heights win over band heights, so a height changed only in a row still reaches the text.
  for (DesignerBandRow& row : c->band_rows)
    if (row.band) row.band->height = row.height;
  return WriteReportJson(&c->definition);
}

int64_t DBB_ReportDesigner_Validate(ReportDesignerContext* c, std::u16string* error) {
  if (!c) {
    if (error) *error = u"Designer context is null";
    return 0;
  }
  return ValidateReport(&c->definition, error);
}

std::u16string DBB_ReportDesigner_BandListLine(const DesignerBandRow& row) {
  return row.group_field.empty() ? row.name : row.name + u" (" + row.group_field + u")";
}

// The first text that isn't empty wins: label, column name, expression, then the id.
std::u16string DBB_ReportDesigner_WidgetCaption(const ReportWidget& w) {
  if (!w.label.empty()) return w.label;
  if (!w.column_name.empty()) return w.column_name;
  if (!w.expr.empty()) return w.expr;
  return w.id;
}

// For a group header on City, ascending and 22 high, the upper-cased name is followed by " (City
// ASC)  [22.0 pt]".
std::u16string DBB_ReportDesigner_RowLabel(const DesignerBandRow& row) {
  std::u16string text = AsciiUpperCopy(row.name);
  // Footers carry no direction: their label shows the break column alone.
  if (!row.group_field.empty())
    text += u" (" + row.group_field + (row.sort_direction.empty() ? u"" : u" " + row.sort_direction) + u")";
  return text + u"  [" + FormatDoubleU16(row.height, 1) + u" pt]";
}

}  // namespace Dbb
