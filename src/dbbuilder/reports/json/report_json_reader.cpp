// Reading a report definition from JSON; see report_json_reader.h.
#include "dbbuilder/reports/json/report_json_reader.h"

#include "core/text/text_utf.h"
#include "dbbuilder/reports/json/report_validate.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/model/report_names.h"

namespace Dbb {

namespace {

// Turns JSON text into a ReportDefinition, from the whole document down to bands and then widgets.
// ParseReportJson resets the definition, checks the root and its kind, reads page setup, the
// detail band, the other bands and the label grid, and lets ValidateReport decide last. The
// ReadReport helpers leave a target alone when its member is missing, so each target must hold its
// default before it is read.
constexpr char16_t kDetailMissing[] = u"Report layout requires a valid detail_band: detail_band is missing";
constexpr char16_t kDetailHeight[] =
    u"Report layout detail_band height must be greater than zero (height <= 0)";

void ReadPageSetup(const ReportJson& object, ReportPageSetup* page) {
  ReadReportText(object, "preset", &page->preset);
  ReadReportNumber(object, "width", &page->width);
  ReadReportNumber(object, "height", &page->height);
  ReadReportNumber(object, "margin_top", &page->margin_top);
  ReadReportNumber(object, "margin_bottom", &page->margin_bottom);
  ReadReportNumber(object, "margin_left", &page->margin_left);
  ReadReportNumber(object, "margin_right", &page->margin_right);
  ReadReportText(object, "orientation", &page->orientation);
  // Starts empty, so a missing scale_mode still goes through ParseScaleMode and the mode is
  // assigned either way.
  std::u16string scale;
  ReadReportText(object, "scale_mode", &scale);
  page->scale_mode = ParseScaleMode(scale);
  // Taken from the parsed mode and not from the stored text, so the number and the name agree.
  page->scale_mode_name = ScaleModeName(page->scale_mode);
}

void ForceActualSize(ReportPageSetup* page) {
  page->scale_mode = kScaleActualSize;
  page->scale_mode_name = ScaleModeName(kScaleActualSize);
}

void ReadLabelGrid(const ReportJson& object, ReportDefinition* definition) {
  ReportLabelGrid& grid = definition->label_grid;
  // The presence of the object is what enables the grid; no "enabled" member is read. Even an
  // empty object turns it on, and ValidateReport then judges its columns, rows and cell size.
  grid.enabled = 1;
  ReadReportText(object, "preset", &grid.preset);
  ReadReportInteger(object, "columns", &grid.columns);
  ReadReportInteger(object, "rows", &grid.rows);
  ReadReportNumber(object, "cell_width", &grid.cell_width);
  ReadReportNumber(object, "cell_height", &grid.cell_height);
  ReadReportNumber(object, "gutter_x", &grid.gutter_x);
  ReadReportNumber(object, "gutter_y", &grid.gutter_y);
  ReadReportText(object, "fill_order", &grid.fill_order);
  grid.start_cell_index = 0;
  ReadReportInteger(object, "start_cell_index", &grid.start_cell_index);
  // Overrides the scale mode ReadPageSetup may have stored, which is why the grid is read after
  // the page setup.
  ForceActualSize(&definition->page_setup);
}

// A fixed band member: read when it is an object, and then present.
void ReadFixedBand(const ReportJson& root, const char* member, ReportBand* band, int64_t* present, int64_t kind) {
  const ReportJson* object = ReportJsonMember(root, member);
  // A null or wrong-typed member counts as absent: the band and its present flag stay as they
  // were, and the read goes on.
  if (!object || !object->is_object()) return;
  ParseReportBandJson(*object, band, kind, ReportBandKindName(kind));
  *present = 1;
}

// Each element adds a band; one that is not an object keeps all defaults.
void ReadBandList(const ReportJson& root, const char* member, std::vector<ReportBand>* bands, int64_t kind) {
  const ReportJson* array = ReportJsonMember(root, member);
  if (!array || !array->is_array()) return;
  for (const ReportJson& element : *array) {
    bands->emplace_back();
    // The pointer to the last element is used only during this call; the next emplace_back may
    // move the bands.
    ParseReportBandJson(element, &bands->back(), kind, ReportBandKindName(kind));
  }
}

}  // namespace

void ParseReportWidgetJson(const ReportJson& object, ReportWidget* widget) {
  ReportWidget& w = *widget;
  // Clears the _set flags too, so a reused widget does not carry over styles from an earlier read.
  w = ReportWidget{};
  ReadReportText(object, "id", &w.id);
  w.type = 0;
  if (ReportJsonMember(object, "type")) {
    ReadReportText(object, "type", &w.type_name);
    w.type = WidgetTypeFromName(w.type_name);
  }
  ReadReportNumber(object, "x", &w.x);
  ReadReportNumber(object, "y", &w.y);
  ReadReportNumber(object, "width", &w.width);
  ReadReportNumber(object, "height", &w.height);
  ReadReportText(object, "field_id", &w.field_id);
  ReadReportText(object, "column_name", &w.column_name);
  // The second name is tried whenever the first gave no text, also when it was present but empty
  // or not a string. With column_name 5 and column "Price" the result is "Price".
  if (w.column_name.empty()) ReadReportText(object, "column", &w.column_name);
  ReadReportText(object, "image_src", &w.image_src);
  if (w.image_src.empty()) ReadReportText(object, "src", &w.image_src);
  ReadReportText(object, "label", &w.label);
  ReadReportText(object, "expr", &w.expr);
  ReadReportText(object, "agg_func", &w.agg_func_name);
  w.agg_func = AggregateFuncFromName(w.agg_func_name);
  ReadReportText(object, "agg_column", &w.agg_column);
  ReadReportInteger(object, "agg_level", &w.agg_level);
  ReadReportText(object, "format", &w.format);
  // The flag records that the member was present, not that its value differs from the default. A
  // stored size of 10 sets it, and the writer then keeps a 10 it would otherwise leave out.
  if (ReportJsonMember(object, "font_size")) {
    ReadReportNumber(object, "font_size", &w.font_size);
    w.font_size_set = 1;
  }
  if (ReportJsonMember(object, "font_name")) {
    ReadReportText(object, "font_name", &w.font_name);
    w.font_name_set = 1;
  }
  ReadReportFlag(object, "font_bold", &w.font_bold);
  ReadReportFlag(object, "font_italic", &w.font_italic);
  if (ReportJsonMember(object, "align")) {
    ReadReportText(object, "align", &w.align);
    w.align_set = 1;
  }
  ReadReportInteger(object, "color", &w.color);
  if (ReportJsonMember(object, "stroke_width")) {
    ReadReportNumber(object, "stroke_width", &w.stroke_width);
    w.stroke_width_set = 1;
  }
}

void ParseReportBandJson(const ReportJson& object, ReportBand* band, int64_t kind, std::u16string_view name) {
  band->widgets.clear();
  band->kind = kind;
  band->name = name;
  // Zeroed before reading, so a detail band without a height ends at 0 and fails the height check
  // in ParseReportJson.
  band->height = 0;
  band->group_field.clear();
  band->group_level = 0;
  band->sort_direction.clear();
  band->repeat_on_every_page = 0;
  band->keep_with_next = 0;
  ReadReportNumber(object, "height", &band->height);
  ReadReportText(object, "group_field", &band->group_field);
  ReadReportInteger(object, "group_level", &band->group_level);
  ReadReportText(object, "sort_direction", &band->sort_direction);
  ReadReportFlag(object, "repeat_on_every_page", &band->repeat_on_every_page);
  ReadReportFlag(object, "keep_with_next", &band->keep_with_next);
  const ReportJson* widgets = ReportJsonMember(object, "widgets");
  if (!widgets || !widgets->is_array()) return;
  band->widgets.reserve(widgets->size());
  // Every element yields a widget, so positions match the array. In a list of one object and the
  // number 7, the second widget stays all zero and empty.
  for (const ReportJson& element : *widgets) {
    band->widgets.emplace_back();
    ParseReportWidgetJson(element, &band->widgets.back());
  }
}

int64_t ParseReportJson(std::u16string_view text, ReportDefinition* definition, std::u16string* error) {
  if (!definition) return 0;
  if (error) error->clear();
  // Every failure after the reset leaves through here, so the text is stored only when the caller
  // gave a place for it and the result is 0.
  auto fail = [error](std::u16string_view message) {
    if (error) *error = message;
    return int64_t(0);
  };
  // Done before parsing, so even a syntax error leaves no data from an earlier report in the
  // definition.
  NewReportDefinition(definition, u"", u"");
  // The last argument turns off parse exceptions; bad syntax comes back as a discarded value,
  // tested next.
  const ReportJson root = ReportJson::parse(Utf16ToUtf8(text), nullptr, false);
  if (root.is_discarded()) return fail(u"Invalid JSON syntax");
  if (!root.is_object()) return fail(u"Root must be a JSON object");
  const ReportJson* kind = ReportJsonMember(root, "kind");
  // The string test must come before get_ref, which throws on another type. The comparison is
  // exact, so "Report" is refused.
  if (!kind || !kind->is_string() || kind->get_ref<const std::string&>() != "report")
    return fail(u"Layout kind must be 'report'");

  ReadReportInteger(root, "version", &definition->version);
  ReadReportText(root, "table", &definition->table);
  ReadReportText(root, "name", &definition->name);
  if (const ReportJson* page = ReportJsonMember(root, "page_setup"); page && page->is_object())
    ReadPageSetup(*page, &definition->page_setup);

  const ReportJson* detail = ReportJsonMember(root, "detail_band");
  if (!detail || !detail->is_object()) return fail(kDetailMissing);
  ParseReportBandJson(*detail, &definition->detail_band, kBandDetail, ReportBandKindName(kBandDetail));
  if (!(definition->detail_band.height > 0)) return fail(kDetailHeight);
  // Set only once the band has passed both checks; ValidateReport refuses a definition without it.
  definition->has_detail = 1;

  ReadFixedBand(root, "title_band", &definition->title_band, &definition->has_title, kBandTitle);
  ReadFixedBand(root, "page_header_band", &definition->page_header_band, &definition->has_page_header,
                kBandPageHeader);
  ReadBandList(root, "group_header_bands", &definition->group_header_bands, kBandGroupHeader);
  ReadBandList(root, "group_footer_bands", &definition->group_footer_bands, kBandGroupFooter);
  ReadFixedBand(root, "page_footer_band", &definition->page_footer_band, &definition->has_page_footer,
                kBandPageFooter);
  ReadFixedBand(root, "summary_band", &definition->summary_band, &definition->has_summary, kBandSummary);
  if (const ReportJson* grid = ReportJsonMember(root, "label_grid"); grid && grid->is_object())
    ReadLabelGrid(*grid, definition);

  std::u16string invalid;
  // Needs everything read first, since it matches group footers against the headers and looks at
  // the grid and the sheet size.
  if (!ValidateReport(definition, &invalid)) return fail(invalid);
  return 1;
}

}  // namespace Dbb
