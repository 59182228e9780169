// The report definition's JSON: failures, normalisations, round trips and storage in a database.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/text/text_utf.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/reports/json/report_json_reader.h"
#include "dbbuilder/reports/json/report_json_writer.h"
#include "dbbuilder/reports/json/report_validate.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "tests/dbbuilder/data/dbb_test_files.h"

namespace {

using namespace Dbb;
using DbbTest::U16;
using DbbTest::U8;

// Passes report JSON through the reader and the writer and checks what comes out at each end.
// Small fragments are wrapped into a valid report and parsed into a result that keeps the status,
// the error text and the definition together, so a test can look at the model even after a refused
// read. The writing tests go the other way, turning a definition into text and then searching that
// text or parsing it again. The round trips start from one fully populated definition, compare it
// with what is read back, and repeat this through a layout row in a database.
struct Read {
  int64_t ok = 0;
  std::u16string error;
  ReportDefinition d;
};

// The definition is returned whatever the status, because several tests inspect what a refused
// read has left in it.
Read ReadText(const std::string& text) {
  Read r;
  r.ok = ParseReportJson(U16(text), &r.d, &r.error);
  return r;
}

// A valid root around the given members.
std::string Root(const std::string& members) {
  // The comma is added only when there are members, since a trailing comma would make the JSON
  // invalid. Root("") gives a report with only its kind and a detail band 20 high. Callers pass
  // members without outer braces or a leading comma.
  return R"({"kind":"report","detail_band":{"height":20})" + (members.empty() ? "" : "," + members) + "}";
}

// One refused input with the exact message expected for it, both in UTF-8.
struct FailCase {
  std::string text;
  std::string error;
};

// Some inputs carry several faults to pin the order of the checks. {"kind":1} also lacks a detail
// band, yet the kind is reported; a grid with 0 columns and 0 rows is reported for its columns.
TEST(ReportJsonRead, RefusesWithTheFirstFault) {
  // Expected both when detail_band is absent and when it is an array: a value that is not an
  // object counts as missing.
  const std::string missing = "Report layout requires a valid detail_band: detail_band is missing";
  // An absent height, zero, a negative number and the string "20" all end in this message, because
  // a height that cannot be read as a number counts as 0.
  const std::string height = "Report layout detail_band height must be greater than zero (height <= 0)";
  const FailCase cases[] = {
      {"{", "Invalid JSON syntax"},
      {"", "Invalid JSON syntax"},
      {"[]", "Root must be a JSON object"},
      {"\"report\"", "Root must be a JSON object"},
      {R"({"kind":"Report","detail_band":{"height":20}})", "Layout kind must be 'report'"},
      {R"({"detail_band":{"height":20}})", "Layout kind must be 'report'"},
      {R"({"kind":1})", "Layout kind must be 'report'"},
      {R"({"kind":"report"})", missing},
      {R"({"kind":"report","detail_band":[]})", missing},
      {R"({"kind":"report","detail_band":{}})", height},
      {R"({"kind":"report","detail_band":{"height":0}})", height},
      {R"({"kind":"report","detail_band":{"height":-5}})", height},
      {R"({"kind":"report","detail_band":{"height":"20"}})", height},
      {Root(R"("group_header_bands":[{"group_level":0},{"group_level":1}],)"
            R"("group_footer_bands":[{"group_level":2}])"),
       "Orphaned group footer: level 2 has no matching group header"},
      {Root(R"("label_grid":{"columns":0,"rows":0,"cell_width":10,"cell_height":10})"),
       "Label grid requires at least 1 column (columns < 1)"},
      {Root(R"("label_grid":{"columns":2,"rows":0,"cell_width":10,"cell_height":10})"),
       "Label grid requires at least 1 row (rows < 1)"},
      {Root(R"("label_grid":{"columns":2,"rows":2,"cell_width":10})"),
       "Label grid cell_height must be greater than zero"},
      {Root(R"("group_header_bands":[{},{},{},{},{},{},{},{},{}])"),
       "Report layout allows at most 8 group levels (found 9)"},
      // A stored sheet is held to Page Setup's limits: 10^7 points would make a canvas of gigabytes.
      {Root(R"("page_setup":{"width":10000000,"height":842})"), "Page dimensions cannot exceed 2880.0 pt (40.0 inches)."},
      {Root(R"("page_setup":{"width":595,"height":1e300})"), "Page dimensions cannot exceed 2880.0 pt (40.0 inches)."},
      {Root(R"("page_setup":{"width":2880.5,"height":842})"), "Page dimensions cannot exceed 2880.0 pt (40.0 inches)."},
  };
  // Each check prints the input, as the cases share these lines and a failure would not otherwise
  // show which one broke.
  for (const FailCase& c : cases) {
    const Read r = ReadText(c.text);
    EXPECT_EQ(r.ok, 0) << c.text;
    EXPECT_EQ(U8(r.error), c.error) << c.text;
    // What a failed read leaves: the defaults, with an empty table and name.
    EXPECT_EQ(r.d.table, u"") << c.text;
  }
  // The largest sheet reads, and so do small or missing sides (the preview draws those as A4).
  EXPECT_EQ(ReadText(Root(R"("page_setup":{"width":2880,"height":2880})")).ok, 1);
  // Only the upper limit of 2880 is enforced on reading, so zero and negative sides must not be
  // turned into errors here.
  EXPECT_EQ(ReadText(Root(R"("page_setup":{"width":0,"height":-5})")).ok, 1);
  EXPECT_EQ(ReadText(Root(R"("page_setup":{"width":71.9,"height":1})")).ok, 1);
  // Eight levels are what the designer writes: they read.
  EXPECT_EQ(ReadText(Root(R"("group_header_bands":[{},{},{},{},{},{},{},{}])")).ok, 1);
  // An orphan is reported before too many levels.
  EXPECT_EQ(U8(ReadText(Root(R"("group_header_bands":[{},{},{},{},{},{},{},{},{}],)"
                             R"("group_footer_bands":[{"group_level":9}])"))
                   .error),
            "Orphaned group footer: level 9 has no matching group header");
}

// The error text is filled beforehand to show that a null definition makes the parser return
// before it touches the error.
TEST(ReportJsonRead, NoDefinitionChangesNothing) {
  std::u16string error = u"kept";
  EXPECT_EQ(ParseReportJson(u"{}", nullptr, &error), 0);
  EXPECT_EQ(error, u"kept");
  Read r = ReadText(Root(""));
  EXPECT_EQ(r.ok, 1);
  EXPECT_EQ(r.error, u"");
  // Unlike the parser, the validator does report a null definition, overwriting the text kept
  // above.
  EXPECT_EQ(ValidateReport(nullptr, &error), 0);
  EXPECT_EQ(error, u"Report definition is null");
}

// A member of the wrong type does not fail the read; it falls back on its own while its neighbours
// are still read. Numbers accept booleans as 0 or 1 but not strings, and flags accept only real
// booleans.
TEST(ReportJsonRead, MembersOfTheWrongTypeFallBack) {
  const Read r = ReadText(Root(
      R"("version":"2","table":7,"name":"N","page_setup":{"width":"12","height":true,"orientation":3},)"
      R"("summary_band":[],"page_footer_band":{"height":5,"widgets":{"a":1}},)"
      R"("title_band":{"height":9,"widgets":[{"id":"w","type":"field","width":"12","font_bold":1,"font_italic":true,)"
      R"("x":false,"y":true,"color":2.9,"agg_level":-3.7,"column_name":"","column":"c","image_src":5,"src":"p.png"},)"
      R"(7]})"));
  ASSERT_EQ(r.ok, 1) << U8(r.error);
  EXPECT_EQ(r.d.version, 0);  // present but a string
  EXPECT_EQ(r.d.table, u"");
  // The string "12" is not converted to 12. It gives 0, whereas the value true for the height
  // gives 1.
  EXPECT_EQ(r.d.page_setup.width, 0);
  EXPECT_EQ(r.d.page_setup.height, 1);
  EXPECT_EQ(r.d.page_setup.orientation, u"");
  EXPECT_EQ(r.d.page_setup.margin_top, 36);  // missing keeps the default
  // An array is not a band, so the summary counts as absent. The page footer is an object and
  // stays present, losing only its widgets, which are not an array.
  EXPECT_EQ(r.d.has_summary, 0);
  EXPECT_EQ(r.d.has_page_footer, 1);
  EXPECT_TRUE(r.d.page_footer_band.widgets.empty());
  // Fatal on purpose: the lines below index both elements.
  ASSERT_EQ(r.d.title_band.widgets.size(), 2u);
  const ReportWidget& w = r.d.title_band.widgets[0];
  EXPECT_EQ(w.type, 2);
  EXPECT_EQ(w.width, 0);
  // The number 1 is not a boolean, so bold stays off, while italic was given as true and is on.
  EXPECT_EQ(w.font_bold, 0);
  EXPECT_EQ(w.font_italic, 1);
  EXPECT_EQ(w.x, 0);
  EXPECT_EQ(w.y, 1);
  // Fractions are cut towards zero: 2.9 gives 2, and the level -3.7 below gives -3 rather than -4.
  EXPECT_EQ(w.color, 2);
  EXPECT_EQ(w.agg_level, -3);
  // An empty column_name falls back to the member column. In the same way image_src, here a
  // number, falls back to src.
  EXPECT_EQ(w.column_name, u"c");
  EXPECT_EQ(w.image_src, u"p.png");
  // An element that is not an object is a widget with every default.
  EXPECT_EQ(r.d.title_band.widgets[1].type, 0);
  // The default is -1 because 0 is a real group level, so a missing level can be told from the
  // outermost one.
  EXPECT_EQ(r.d.title_band.widgets[1].agg_level, -1);
  EXPECT_EQ(r.d.title_band.widgets[1].font_name, u"Arial");
}

// Converting a double beyond the int64_t range is undefined in C++, so the reader has to clamp
// first. The inputs cover values far outside the range, 9.3e18 just above the maximum of about
// 9.22e18, and 18446744073709551615, which fits only an unsigned 64-bit integer.
TEST(ReportJsonRead, IntegersOutsideTheRangeSaturate) {
  const Read r = ReadText(Root(
      R"("label_grid":{"columns":1e300,"rows":-1e300,"cell_width":1,"cell_height":1,"start_cell_index":1e19},)"
      R"("group_header_bands":[{"group_level":18446744073709551615}],)"
      R"("title_band":{"height":1,"widgets":[{"color":-1e19,"agg_level":9.3e18}]})"));
  // rows saturate to the lowest value, so the grid is refused; everything else is read first.
  EXPECT_EQ(U8(r.error), "Label grid requires at least 1 row (rows < 1)");
  EXPECT_EQ(r.d.label_grid.columns, INT64_MAX);
  EXPECT_EQ(r.d.label_grid.rows, INT64_MIN);
  EXPECT_EQ(r.d.label_grid.start_cell_index, INT64_MAX);
  // The sizes are asserted before indexing because the read was refused, and the vectors must have
  // been filled all the same.
  ASSERT_EQ(r.d.group_header_bands.size(), 1u);
  EXPECT_EQ(r.d.group_header_bands[0].group_level, INT64_MAX);
  ASSERT_EQ(r.d.title_band.widgets.size(), 1u);
  EXPECT_EQ(r.d.title_band.widgets[0].color, INT64_MIN);
  EXPECT_EQ(r.d.title_band.widgets[0].agg_level, INT64_MAX);
}

// Some values are settled while reading and others only while writing, so the model is checked
// first and the written text after it.
TEST(ReportJsonNormalise, WhatReadingAndWritingAgain) {
  // A label grid forces actual size whatever the page setup says.
  Read r = ReadText(Root(R"("page_setup":{"scale_mode":"fit"},)"
                         R"("label_grid":{"columns":1,"rows":1,"cell_width":5,"cell_height":5,"fill_order":""})"));
  ASSERT_EQ(r.ok, 1);
  EXPECT_EQ(r.d.page_setup.scale_mode, 2);
  EXPECT_EQ(r.d.page_setup.scale_mode_name, u"actual_size");
  // The input has no enabled member: the presence of the label_grid object is what switches the
  // grid on.
  EXPECT_EQ(r.d.label_grid.enabled, 1);
  // Reading keeps the empty fill order as it is. The writer replaces it with left_to_right, as the
  // next check on the text shows.
  EXPECT_EQ(r.d.label_grid.fill_order, u"");
  std::string text = U8(WriteReportJson(&r.d));
  EXPECT_NE(text.find("\"fill_order\": \"left_to_right\""), std::string::npos) << text;
  // The start cell was not given, and a start cell left at its default is not written.
  EXPECT_EQ(text.find("start_cell_index"), std::string::npos);

  // The leading space, the capitals and the missing underscore are all tolerated, and the stored
  // name becomes the standard spelling.
  r = ReadText(Root(R"("page_setup":{"scale_mode":" ACTUALSIZE"})"));
  EXPECT_EQ(r.d.page_setup.scale_mode, 2);
  EXPECT_EQ(r.d.page_setup.scale_mode_name, u"actual_size");
  EXPECT_NE(U8(WriteReportJson(&r.d)).find("\"scale_mode\": \"actual_size\""), std::string::npos);

  // Without a scale mode the default is 1, named fit, and the writer leaves that default out of
  // the text.
  r = ReadText(Root(R"("page_setup":{"preset":"letter"})"));
  EXPECT_EQ(r.d.page_setup.scale_mode, 1);
  EXPECT_EQ(r.d.page_setup.scale_mode_name, u"fit");
  EXPECT_EQ(U8(WriteReportJson(&r.d)).find("scale_mode"), std::string::npos);
}

// One text is read and written back. The first half checks the model, which keeps nearly
// everything it was given; the second half checks the output, where aliases, defaults and members
// that do not belong to a band are dropped.
TEST(ReportJsonNormalise, WidgetsAndBands) {
  const Read r = ReadText(
      R"({"kind":"report","detail_band":{"height":20,"group_level":3,"sort_direction":"desc","widgets":[)"
      R"({"id":"a","column":"city"},)"
      R"({"id":"b","font_size":10,"font_name":"Arial","align":"left","stroke_width":1},)"
      R"({"id":"c","font_size":12},)"
      R"({"id":"d","agg_func":"SUM","agg_level":0}]},)"
      R"("group_header_bands":[{"group_field":"region","group_level":0}],)"
      R"("group_footer_bands":[{"group_field":"region","group_level":0,"sort_direction":"DESC",)"
      R"("repeat_on_every_page":true,"keep_with_next":true}]})");
  ASSERT_EQ(r.ok, 1) << U8(r.error);
  const std::vector<ReportWidget>& w = r.d.detail_band.widgets;
  EXPECT_EQ(w[0].column_name, u"city");
  // A missing type reads as 0 with an empty name, and the writer turns it into static_text further
  // down.
  EXPECT_EQ(w[0].type, 0);
  EXPECT_EQ(w[0].type_name, u"");
  EXPECT_EQ(w[0].agg_level, -1);
  // The _set flags record that a member stood in the text. They let the writer tell an explicit
  // value from an equal default.
  EXPECT_EQ(w[0].font_size_set, 0);
  // The sum is 4 only when each of the four flags is 1.
  EXPECT_EQ(w[1].font_size_set + w[1].font_name_set + w[1].align_set + w[1].stroke_width_set, 4);
  // The function name is matched without regard to case. The spelling SUM stays in agg_func_name,
  // but the written text uses sum.
  EXPECT_EQ(w[3].agg_func, 1);
  EXPECT_EQ(w[3].agg_func_name, u"SUM");
  // The reader keeps a sort direction on the detail band and a repeat flag on a footer, so it is
  // the writer that removes them.
  EXPECT_EQ(r.d.detail_band.sort_direction, u"desc");
  EXPECT_EQ(r.d.group_footer_bands[0].repeat_on_every_page, 1);

  // The output is parsed again so that the checks do not depend on its spacing.
  const ReportJson doc = ReportJson::parse(U8(WriteReportJson(&r.d)));
  const ReportJson& widgets = doc["detail_band"]["widgets"];
  // The older member name column is accepted on reading but written back only as column_name.
  EXPECT_EQ(widgets[0]["column_name"], "city");
  EXPECT_FALSE(widgets[0].contains("column"));
  EXPECT_EQ(widgets[0]["type"], "static_text");
  EXPECT_FALSE(widgets[0].contains("font_size"));
  EXPECT_FALSE(widgets[0].contains("agg_column"));
  // This widget has no aggregate function, so neither aggregate member is written. The widget d
  // has one, so its empty column and its level 0 both appear below.
  EXPECT_FALSE(widgets[0].contains("agg_level"));
  EXPECT_EQ(widgets[1]["font_size"], 10.0);  // stored explicitly, kept
  // Arial is also the default font name. It is written here because the text gave it, while the
  // widget c, which did not, has no font_name.
  EXPECT_EQ(widgets[1]["font_name"], "Arial");
  EXPECT_EQ(widgets[1]["align"], "left");
  EXPECT_EQ(widgets[1]["stroke_width"], 1.0);
  EXPECT_EQ(widgets[2]["font_size"], 12.0);
  EXPECT_FALSE(widgets[2].contains("font_name"));
  EXPECT_EQ(widgets[3]["agg_func"], "sum");
  EXPECT_EQ(widgets[3]["agg_column"], "");
  EXPECT_EQ(widgets[3]["agg_level"], 0);
  // A fixed band loses a level that has no field, and its sort direction.
  EXPECT_FALSE(doc["detail_band"].contains("group_level"));
  EXPECT_FALSE(doc["detail_band"].contains("sort_direction"));
  // A footer loses the header-only members.
  const ReportJson& footer = doc["group_footer_bands"][0];
  EXPECT_FALSE(footer.contains("sort_direction"));
  EXPECT_FALSE(footer.contains("repeat_on_every_page"));
  EXPECT_FALSE(footer.contains("keep_with_next"));
  // A header always carries its flags, as booleans.
  EXPECT_EQ(doc["group_header_bands"][0]["repeat_on_every_page"], false);
  EXPECT_EQ(doc["group_header_bands"][0]["keep_with_next"], false);
  // The header in the input had no sort direction, and the writer does not invent one.
  EXPECT_FALSE(doc["group_header_bands"][0].contains("sort_direction"));
}

TEST(ReportJsonWrite, MissingDefinitionAndLocaleFreeNumbers) {
  // A null definition gives an empty object. That is still valid JSON, but the reader would refuse
  // it because it has no kind.
  EXPECT_EQ(WriteReportJson(nullptr), u"{}");
  ReportDefinition d;
  NewReportDefinition(&d, u"t", u"");
  d.page_setup.margin_left = 13.5;
  const std::string text = U8(WriteReportJson(&d));
  EXPECT_NE(text.find("\"margin_left\": 13.5"), std::string::npos) << text;
  // The line break after the comma pins the layout of the text, and the next check requires plain
  // line feeds without carriage returns.
  EXPECT_NE(text.find("\"version\": 1,\n"), std::string::npos) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.find("\"name\""), std::string::npos);  // empty name not written
}

// The id is worked into the field id and the image path, so a widget that lands in the wrong band
// shows up as a difference.
ReportWidget StyledWidget(const std::u16string& id, int64_t type) {
  ReportWidget w;
  w.id = id;
  w.type = type;
  w.x = 1.25;
  w.y = 2;
  w.width = 100;
  w.height = 14;
  w.field_id = u"fld_" + id;
  w.column_name = u"amount";
  w.image_src = u"/pics/" + id + u".png";
  // Covers braces and characters that take two and three bytes in UTF-8, which must survive both
  // conversions between UTF-16 and UTF-8.
  w.label = u"Total: {sum(amount)} \u00e9\u20ac";
  w.expr = u"amount * 2";
  w.agg_func = 1;
  w.agg_column = u"amount";
  // Level 0 differs from the default of -1, so losing it on the way would be noticed.
  w.agg_level = 0;
  w.format = u"0.00";
  w.font_size = 11.5;
  w.font_name = u"Courier New";
  w.font_bold = 1;
  w.font_italic = 1;
  w.align = u"right";
  w.color = 16711680;
  w.stroke_width = 0.5;
  return w;
}

// Every band, two groups, one widget of each type with every style member, and a label grid.
ReportDefinition Full() {
  ReportDefinition d;
  // The quotes in the name force the writer to escape them.
  NewReportDefinition(&d, u"orders", u"Sales \"2026\"");
  d.page_setup.preset = u"letter";
  d.page_setup.width = 612;
  d.page_setup.height = 792;
  d.page_setup.margin_left = 18.75;
  // Sets only the height and the widgets; group settings keep their defaults until the caller
  // fills them in.
  auto band = [](double height, std::vector<ReportWidget> widgets) {
    ReportBand b;
    b.height = height;
    b.widgets = std::move(widgets);
    return b;
  };
  // Optional bands each need their flag. The detail band has none because a report without one is
  // refused.
  d.has_title = d.has_page_header = d.has_page_footer = d.has_summary = 1;
  d.title_band = band(30, {StyledWidget(u"title", 1)});
  d.page_header_band = band(15, {StyledWidget(u"ph", 1)});
  ReportBand g0 = band(18, {StyledWidget(u"g0", 2)});
  g0.group_field = u"region";
  g0.sort_direction = u"DESC";
  g0.repeat_on_every_page = 1;
  g0.keep_with_next = 1;
  // A band without widgets, to check that an empty list comes back empty.
  ReportBand g1 = band(16, {});
  g1.group_field = u"city";
  g1.group_level = 1;
  d.group_header_bands = {g0, g1};
  std::vector<ReportWidget> detail;
  // The ids run from d1 to d7, one for each widget type.
  for (int64_t type = 1; type <= 7; ++type) detail.push_back(StyledWidget(u"d" + Utf8ToUtf16(std::to_string(type)), type));
  d.detail_band = band(12, detail);
  // Footers get no sort direction, repeat or keep flags: the writer drops them, so setting them
  // would make the comparison after reading fail.
  ReportBand f0 = band(14, {StyledWidget(u"f0", 4)});
  f0.group_field = u"region";
  ReportBand f1 = band(13, {});
  f1.group_field = u"city";
  // Must match the level of a group header, otherwise reading the text back fails with an orphaned
  // footer.
  f1.group_level = 1;
  d.group_footer_bands = {f0, f1};
  d.page_footer_band = band(11, {StyledWidget(u"pf", 3)});
  d.summary_band = band(25, {StyledWidget(u"s", 4)});
  d.label_grid.enabled = 1;
  d.label_grid.preset = u"custom";
  d.label_grid.columns = 2;
  d.label_grid.rows = 5;
  d.label_grid.cell_width = 200.5;
  d.label_grid.cell_height = 70;
  // 7.1 has no exact binary form, so this passes the exact comparison only if the writer emits
  // enough digits to restore the same double.
  d.label_grid.gutter_x = 7.1;
  d.label_grid.fill_order = u"top_to_bottom";
  d.label_grid.start_cell_index = 3;
  d.page_setup.scale_mode = 2;  // a label sheet reads as actual size
  d.page_setup.scale_mode_name = u"actual_size";
  return d;
}

// Numbers are compared exactly, without a tolerance. The _set flags and the stored type and
// function names are left out, because StyledWidget does not fill them while reading a text does.
void ExpectSameWidget(const ReportWidget& a, const ReportWidget& b) {
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.field_id, b.field_id);
  EXPECT_EQ(a.column_name, b.column_name);
  EXPECT_EQ(a.image_src, b.image_src);
  EXPECT_EQ(a.label, b.label);
  EXPECT_EQ(a.expr, b.expr);
  EXPECT_EQ(a.agg_func, b.agg_func);
  EXPECT_EQ(a.agg_column, b.agg_column);
  EXPECT_EQ(a.agg_level, b.agg_level);
  EXPECT_EQ(a.format, b.format);
  EXPECT_EQ(a.font_size, b.font_size);
  EXPECT_EQ(a.font_name, b.font_name);
  EXPECT_EQ(a.font_bold, b.font_bold);
  EXPECT_EQ(a.font_italic, b.font_italic);
  EXPECT_EQ(a.align, b.align);
  EXPECT_EQ(a.color, b.color);
  EXPECT_EQ(a.stroke_width, b.stroke_width);
}

// The sort direction is not compared here, since it is written only for group headers;
// ExpectSameDefinition checks it there.
void ExpectSameBand(const ReportBand& a, const ReportBand& b) {
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.group_field, b.group_field);
  EXPECT_EQ(a.group_level, b.group_level);
  EXPECT_EQ(a.repeat_on_every_page, b.repeat_on_every_page);
  EXPECT_EQ(a.keep_with_next, b.keep_with_next);
  // Stops this function before the loop can index past the shorter list. The caller carries on
  // with its next band.
  ASSERT_EQ(a.widgets.size(), b.widgets.size());
  for (size_t i = 0; i < a.widgets.size(); ++i) ExpectSameWidget(a.widgets[i], b.widgets[i]);
}

void ExpectSameDefinition(const ReportDefinition& a, const ReportDefinition& b) {
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.table, b.table);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.page_setup.preset, b.page_setup.preset);
  EXPECT_EQ(a.page_setup.width, b.page_setup.width);
  EXPECT_EQ(a.page_setup.height, b.page_setup.height);
  EXPECT_EQ(a.page_setup.margin_left, b.page_setup.margin_left);
  EXPECT_EQ(a.page_setup.margin_bottom, b.page_setup.margin_bottom);
  EXPECT_EQ(a.page_setup.orientation, b.page_setup.orientation);
  EXPECT_EQ(a.page_setup.scale_mode, b.page_setup.scale_mode);
  EXPECT_EQ(a.page_setup.scale_mode_name, b.page_setup.scale_mode_name);
  EXPECT_EQ(a.label_grid.enabled, b.label_grid.enabled);
  EXPECT_EQ(a.label_grid.preset, b.label_grid.preset);
  EXPECT_EQ(a.label_grid.columns, b.label_grid.columns);
  EXPECT_EQ(a.label_grid.rows, b.label_grid.rows);
  EXPECT_EQ(a.label_grid.cell_width, b.label_grid.cell_width);
  EXPECT_EQ(a.label_grid.cell_height, b.label_grid.cell_height);
  EXPECT_EQ(a.label_grid.gutter_x, b.label_grid.gutter_x);
  EXPECT_EQ(a.label_grid.fill_order, b.label_grid.fill_order);
  EXPECT_EQ(a.label_grid.start_cell_index, b.label_grid.start_cell_index);
  EXPECT_EQ(a.has_title, b.has_title);
  EXPECT_EQ(a.has_page_header, b.has_page_header);
  EXPECT_EQ(a.has_page_footer, b.has_page_footer);
  EXPECT_EQ(a.has_summary, b.has_summary);
  ExpectSameBand(a.title_band, b.title_band);
  ExpectSameBand(a.page_header_band, b.page_header_band);
  ExpectSameBand(a.detail_band, b.detail_band);
  ExpectSameBand(a.page_footer_band, b.page_footer_band);
  ExpectSameBand(a.summary_band, b.summary_band);
  ASSERT_EQ(a.group_header_bands.size(), b.group_header_bands.size());
  for (size_t i = 0; i < a.group_header_bands.size(); ++i) {
    ExpectSameBand(a.group_header_bands[i], b.group_header_bands[i]);
    EXPECT_EQ(a.group_header_bands[i].sort_direction, b.group_header_bands[i].sort_direction);
  }
  ASSERT_EQ(a.group_footer_bands.size(), b.group_footer_bands.size());
  for (size_t i = 0; i < a.group_footer_bands.size(); ++i)
    ExpectSameBand(a.group_footer_bands[i], b.group_footer_bands[i]);
}

// The root member names in order, as Python's json module reads the text.
std::string PythonRootKeys(const std::string& text) {
  // A new folder for each call keeps the file apart from those of other tests.
  const std::string path = DbbTest::NewFolder() + "/report.json";
  DbbTest::WriteAll(path, text);
  // Iterating a Python dictionary yields its keys in the order they were read, so the joined line
  // shows the order of the root members in the text.
  const std::string command =
      "python3 -c 'import json,sys; print(\",\".join(json.loads(open(sys.argv[1], encoding=\"utf-8\").read())))' " +
      path;
  std::string out;
  // If the command cannot run, the result stays empty and the caller's comparison fails, so Python
  // 3 must be installed for this test.
  if (FILE* p = popen(command.c_str(), "r")) {
    // A line longer than the buffer arrives in several pieces, which the loop joins.
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  // The line break added by print is kept, which is why the expected text ends with one.
  return out;
}

// Both comparisons are needed. Equal bytes alone would not reveal a member that the writer never
// writes, and equal members alone would not reveal an unstable order or number format.
TEST(ReportJsonRoundTrip, WriteReadWriteIsByteIdentical) {
  const ReportDefinition original = Full();
  const std::u16string first = WriteReportJson(&original);
  ReportDefinition back;
  std::u16string error;
  ASSERT_EQ(ParseReportJson(first, &back, &error), 1) << U8(error);
  ExpectSameDefinition(original, back);
  EXPECT_EQ(WriteReportJson(&back), first);
  // A second, independent JSON parser confirms that the text is valid and that its root members
  // are in the expected order.
  EXPECT_EQ(PythonRootKeys(U8(first)),
            "version,kind,table,name,page_setup,title_band,page_header_band,group_header_bands,detail_band,"
            "group_footer_bands,page_footer_band,summary_band,label_grid\n");
}

TEST(ReportJsonRoundTrip, StoredInALayoutRow) {
  DbbTest::TestDb file("CREATE TABLE orders(id INTEGER PRIMARY KEY, region TEXT, amount REAL);");
  const ReportDefinition original = Full();
  const std::u16string text = WriteReportJson(&original);
  // Checked before saving, so that the positive check afterwards proves the save created the row.
  ASSERT_FALSE(DbbLayoutExists(file.db, u"orders", u"report"));
  ASSERT_TRUE(SaveDbbLayout(file.db, u"orders", original.name, u"report", text));
  EXPECT_TRUE(DbbLayoutExists(file.db, u"orders", u"report"));
  const std::u16string stored = GetLayoutJson(file.db, u"orders", u"report");
  // The database must return the text unchanged, including its escaped quotes and non-ASCII
  // characters.
  EXPECT_EQ(stored, text);
  ReportDefinition back;
  std::u16string error;
  ASSERT_EQ(ParseReportJson(stored, &back, &error), 1) << U8(error);
  ExpectSameDefinition(original, back);
  // The layout name is stored in its own column as plain text, so its quotes are not escaped as
  // they are inside the JSON.
  EXPECT_EQ(DbbTest::QueryText(file.db, "SELECT layout_name FROM _dbb_layouts WHERE kind = 'report'"),
            "Sales \"2026\"");
}

}  // namespace
