// The report definition: one DB Builder report or label sheet in memory.
//
// Every piece of the report engine works on this record: the JSON reader and writer (json/),
// the paper and label tables (paper/), pagination, rendering and the designers. A label sheet is
// a definition whose label grid is enabled; its detail band is the content of one label cell.
//
// All lengths are points (1/72 inch) as doubles, origin at the sheet's top left, y downwards.
// "integer" fields are signed 64-bit. A definition owns its texts, band lists and widget lists and
// holds no pointers to other objects. Built and used on the GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Dbb {

// Band kinds, numbered alike throughout the report engine.
enum ReportBandKind : int64_t {
  kBandTitle = 1,
  kBandPageHeader = 2,
  kBandGroupHeader = 3,
  kBandDetail = 4,
  kBandGroupFooter = 5,
  kBandPageFooter = 6,
  kBandSummary = 7,
};

// Widget type codes (WidgetTypeFromName / WidgetTypeName).
enum ReportWidgetType : int64_t {
  kWidgetStaticText = 1,
  kWidgetField = 2,
  kWidgetExpr = 3,
  kWidgetAggregate = 4,
  kWidgetLine = 5,
  kWidgetRect = 6,
  kWidgetImage = 7,
};

// Aggregate function codes (AggregateFuncFromName / AggregateFuncName); 0 is none.
enum ReportAggFunc : int64_t {
  kAggNone = 0,
  kAggSum = 1,
  kAggCount = 2,
  kAggMin = 3,
  kAggMax = 4,
  kAggAvg = 5,
};

// Scale modes (ParseScaleMode / ScaleModeName).
enum ReportScaleMode : int64_t {
  kScaleFit = 1,
  kScaleActualSize = 2,
};

// The designer's limit on group levels; pagination tracks no more, the validator refuses more.
constexpr int64_t kReportMaxGroupLevels = 8;

struct ReportPageSetup {
  std::u16string preset = u"a4";  // paper key of paper_sizes.h
  double width = 595;              // the sheet as printed: landscape holds the larger value here
  double height = 842;
  double margin_top = 36;
  double margin_bottom = 36;
  double margin_left = 36;
  double margin_right = 36;
  std::u16string orientation = u"portrait";  // "portrait" or "landscape"
  int64_t scale_mode = kScaleFit;
  std::u16string scale_mode_name = u"fit";  // always ScaleModeName(scale_mode)
};

// All zero and empty means: not a label sheet.
struct ReportLabelGrid {
  int64_t enabled = 0;
  std::u16string preset;  // label template key, or empty
  int64_t columns = 0;
  int64_t rows = 0;
  double cell_width = 0;
  double cell_height = 0;
  double gutter_x = 0;
  double gutter_y = 0;
  std::u16string fill_order;     // "top_to_bottom" fills column by column; anything else row by row
  int64_t start_cell_index = 0;  // first cell filled on the first sheet; 0 = top left
};

struct ReportWidget {
  std::u16string id;  // the designers find a widget by it; the first match wins
  int64_t type = 0;   // ReportWidgetType; 0 = none given
  std::u16string type_name;  // the type text as read
  double x = 0;       // from the band's left edge (left margin on a page, cell edge on a label)
  double y = 0;       // from the band's top
  double width = 0;
  double height = 0;
  std::u16string field_id;
  std::u16string column_name;  // field column; value column of an aggregate; image column
  std::u16string image_src;    // image file path
  std::u16string label;        // static text, may hold placeholders
  std::u16string expr;
  int64_t agg_func = 0;  // ReportAggFunc
  std::u16string agg_func_name;  // the function text as read
  std::u16string agg_column;
  int64_t agg_level = -1;
  std::u16string format;
  double font_size = 10;
  std::u16string font_name = u"Arial";
  int64_t font_bold = 0;
  int64_t font_italic = 0;
  std::u16string align = u"left";
  int64_t color = 0;  // 0 = none given
  double stroke_width = 1;
  // 1 when the value came from the stored text, so the writer keeps it even when it is the default.
  int64_t font_size_set = 0;
  int64_t font_name_set = 0;
  int64_t align_set = 0;
  int64_t stroke_width_set = 0;
};

struct ReportBand {
  int64_t kind = 0;      // ReportBandKind
  std::u16string name;   // the kind's name ("title", "detail", ...)
  double height = 0;
  std::u16string group_field;     // group bands: the break column
  int64_t group_level = 0;        // group bands: 0 = outermost
  std::u16string sort_direction;  // group headers: "DESC" (any case) sorts descending
  int64_t repeat_on_every_page = 0;
  int64_t keep_with_next = 0;
  std::vector<ReportWidget> widgets;  // in drawing order
};

struct ReportDefinition {
  int64_t version = 1;
  std::u16string kind = u"report";
  std::u16string table;
  std::u16string name;
  ReportPageSetup page_setup;
  ReportLabelGrid label_grid;
  int64_t has_title = 0;
  ReportBand title_band;
  int64_t has_page_header = 0;
  ReportBand page_header_band;
  std::vector<ReportBand> group_header_bands;  // outermost first; position = level
  int64_t has_detail = 1;
  ReportBand detail_band;
  std::vector<ReportBand> group_footer_bands;  // outermost first
  int64_t has_page_footer = 0;
  ReportBand page_footer_band;
  int64_t has_summary = 0;
  ReportBand summary_band;
};

// Resets, then sets version 1, kind "report", table and name, the default A4 page setup, no
// optional bands and a 20-point detail band. The other fields of the fixed bands stay.
void NewReportDefinition(ReportDefinition* definition, std::u16string_view table, std::u16string_view name);

// Empties every widget list and both group lists and disables the label grid; page setup, texts,
// flags and band heights stay.
void ResetReportDefinition(ReportDefinition* definition);

// The first widget with exactly this id, searching title (when present), page header (when
// present), group headers, detail, group footers, page footer (when present), summary (when
// present); the band holding it goes to *band when given. Null for no definition or an empty id.
ReportWidget* FindReportWidget(ReportDefinition* definition, std::u16string_view id, ReportBand** band);

// Cells per sheet of a label grid, columns x rows, saturating at INT64_MAX: a grid read from a
// file from elsewhere may claim more than 64 bits hold. 0 when either count is below 1.
int64_t LabelGridCapacity(const ReportLabelGrid& grid);

// The kind name of a band kind code ("title" ... "summary"); empty for any other code.
std::u16string_view ReportBandKindName(int64_t kind);

}  // namespace Dbb
