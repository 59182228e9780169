// Writing a report definition as JSON; see report_json_writer.h.
#include "dbbuilder/reports/json/report_json_writer.h"

#include "core/text/text_utf.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/model/report_names.h"

namespace Dbb {

namespace {

// Builds a JSON tree from a ReportDefinition and dumps it as text. Document sets the member order
// and calls one helper per part; group headers and footers have their own shapes, while the fixed
// bands share WriteReportBandJson. Each band's widgets go through WriteReportWidgetJson. What is
// left out must match what the reader restores, so a change to a default belongs on both sides.
ReportJson Text(std::u16string_view text) { return ReportJson(Utf16ToUtf8(text)); }

// Keeps a length a JSON real even when it is whole: 72 is written as 72.0.
ReportJson Real(double value) { return ReportJson(value); }

ReportJson Widgets(const ReportBand& band) {
  ReportJson array = ReportJson::array();
  for (const ReportWidget& widget : band.widgets) WriteReportWidgetJson(&array, widget);
  return array;
}

ReportJson PageSetup(const ReportPageSetup& page) {
  ReportJson o = ReportJson::object();
  if (!page.preset.empty()) o["preset"] = Text(page.preset);
  o["width"] = Real(page.width);
  o["height"] = Real(page.height);
  o["margin_top"] = Real(page.margin_top);
  o["margin_bottom"] = Real(page.margin_bottom);
  o["margin_left"] = Real(page.margin_left);
  o["margin_right"] = Real(page.margin_right);
  o["orientation"] = Text(page.orientation);
  // Only actual size is written; for another mode the member is absent and the reader parses an
  // empty text instead.
  if (page.scale_mode == kScaleActualSize) o["scale_mode"] = Text(ScaleModeName(kScaleActualSize));
  return o;
}

// Unlike WriteReportBandJson, this writes the group field, level and both flags even when they are
// empty or zero.
ReportJson GroupHeader(const ReportBand& band) {
  ReportJson o = ReportJson::object();
  o["height"] = Real(band.height);
  o["group_field"] = Text(band.group_field);
  o["group_level"] = band.group_level;
  if (!band.sort_direction.empty()) o["sort_direction"] = Text(band.sort_direction);
  // The comparison makes a JSON boolean. The reader's flag accepts only true, so a plain 1 would
  // read back as 0.
  o["repeat_on_every_page"] = band.repeat_on_every_page != 0;
  o["keep_with_next"] = band.keep_with_next != 0;
  o["widgets"] = Widgets(band);
  return o;
}

ReportJson GroupFooter(const ReportBand& band) {
  ReportJson o = ReportJson::object();
  o["height"] = Real(band.height);
  o["group_field"] = Text(band.group_field);
  o["group_level"] = band.group_level;
  o["widgets"] = Widgets(band);
  return o;
}

ReportJson LabelGrid(const ReportLabelGrid& grid) {
  ReportJson o = ReportJson::object();
  if (!grid.preset.empty()) o["preset"] = Text(grid.preset);
  o["columns"] = grid.columns;
  o["rows"] = grid.rows;
  o["cell_width"] = Real(grid.cell_width);
  o["cell_height"] = Real(grid.cell_height);
  o["gutter_x"] = Real(grid.gutter_x);
  o["gutter_y"] = Real(grid.gutter_y);
  // Both branches are views, so the stored text is not copied; an empty order is written out as
  // left_to_right.
  o["fill_order"] = Text(grid.fill_order.empty() ? std::u16string_view(u"left_to_right") : grid.fill_order);
  // Zero can be left out because the reader sets the index to 0 before looking for the member.
  if (grid.start_cell_index > 0) o["start_cell_index"] = grid.start_cell_index;
  return o;
}

// The function passed in picks the object shape, so headers and footers share this loop and keep
// their order.
ReportJson BandList(const std::vector<ReportBand>& bands, ReportJson (*write)(const ReportBand&)) {
  ReportJson array = ReportJson::array();
  for (const ReportBand& band : bands) array.push_back(write(band));
  return array;
}

ReportJson Document(const ReportDefinition& d) {
  ReportJson root = ReportJson::object();
  // A constant: the version held by the definition is not written.
  root["version"] = int64_t(1);
  root["kind"] = "report";
  if (!d.table.empty()) root["table"] = Text(d.table);
  if (!d.name.empty()) root["name"] = Text(d.name);
  root["page_setup"] = PageSetup(d.page_setup);
  if (d.has_title) WriteReportBandJson(&root, "title_band", d.title_band);
  if (d.has_page_header) WriteReportBandJson(&root, "page_header_band", d.page_header_band);
  if (!d.group_header_bands.empty()) root["group_header_bands"] = BandList(d.group_header_bands, GroupHeader);
  // Written without looking at has_detail, since the reader refuses a text that lacks this band.
  WriteReportBandJson(&root, "detail_band", d.detail_band);
  if (!d.group_footer_bands.empty()) root["group_footer_bands"] = BandList(d.group_footer_bands, GroupFooter);
  if (d.has_page_footer) WriteReportBandJson(&root, "page_footer_band", d.page_footer_band);
  if (d.has_summary) WriteReportBandJson(&root, "summary_band", d.summary_band);
  // The object's presence stands for the enabled flag, so a disabled grid must not be written at
  // all.
  if (d.label_grid.enabled) root["label_grid"] = LabelGrid(d.label_grid);
  return root;
}

}  // namespace

void WriteReportWidgetJson(ReportJson* array, const ReportWidget& w) {
  ReportJson o = ReportJson::object();
  o["id"] = Text(w.id);
  // The name comes from the numeric type, so changing only type_name has no effect on the text.
  o["type"] = Text(WidgetTypeName(w.type));
  o["x"] = Real(w.x);
  o["y"] = Real(w.y);
  o["width"] = Real(w.width);
  o["height"] = Real(w.height);
  if (!w.field_id.empty()) o["field_id"] = Text(w.field_id);
  if (!w.column_name.empty()) o["column_name"] = Text(w.column_name);
  if (!w.image_src.empty()) o["image_src"] = Text(w.image_src);
  if (!w.label.empty()) o["label"] = Text(w.label);
  if (!w.expr.empty()) o["expr"] = Text(w.expr);
  // The three aggregate members go together; without a function, a column or level left in the
  // widget is dropped.
  if (w.agg_func != kAggNone) {
    o["agg_func"] = Text(AggregateFuncName(w.agg_func));
    o["agg_column"] = Text(w.agg_column);
    o["agg_level"] = w.agg_level;
  }
  if (!w.format.empty()) o["format"] = Text(w.format);
  // An explicit size is written whatever its value. Otherwise 12 is written, while 10 and 0 are
  // left out. The font name, align and stroke width below follow the same pattern.
  if (w.font_size_set || (w.font_size > 0 && w.font_size != 10)) o["font_size"] = Real(w.font_size);
  if (w.font_name_set || (!w.font_name.empty() && w.font_name != u"Arial")) o["font_name"] = Text(w.font_name);
  if (w.font_bold) o["font_bold"] = true;
  if (w.font_italic) o["font_italic"] = true;
  if (w.align_set || (!w.align.empty() && w.align != u"left")) o["align"] = Text(w.align);
  if (w.color != 0) o["color"] = w.color;
  if (w.stroke_width_set || (w.stroke_width > 0 && w.stroke_width != 1)) o["stroke_width"] = Real(w.stroke_width);
  array->push_back(std::move(o));
}

void WriteReportBandJson(ReportJson* parent, const char* member, const ReportBand& band) {
  ReportJson o = ReportJson::object();
  o["height"] = Real(band.height);
  // The level is tied to the field: with an empty group_field a nonzero group_level is not
  // written.
  if (!band.group_field.empty()) {
    o["group_field"] = Text(band.group_field);
    o["group_level"] = band.group_level;
  }
  if (band.repeat_on_every_page) o["repeat_on_every_page"] = true;
  if (band.keep_with_next) o["keep_with_next"] = true;
  o["widgets"] = Widgets(band);
  (*parent)[member] = std::move(o);
}

std::u16string WriteReportJson(const ReportDefinition* definition) {
  if (!definition) return u"{}";
  try {
    // Texts come from UTF-16 and are valid UTF-8; replacing keeps a stray byte from failing the
    // whole write.
    return Utf8ToUtf16(Document(*definition).dump(2, ' ', false, ReportJson::error_handler_t::replace));
  } catch (const std::exception&) {
    // ParseReportJson refuses this text, as it has no kind, so a failed write cannot be read back
    // as an empty report.
    return u"{}";
  }
}

}  // namespace Dbb
