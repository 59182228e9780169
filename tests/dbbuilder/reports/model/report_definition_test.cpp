// The report definition: creating, emptying and searching it, and the texts of its codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/model/report_names.h"

namespace {

using namespace Dbb;

// Sets the id alone, which is enough here because the searches in these tests go by id.
ReportWidget Widget(const std::u16string& id) {
  ReportWidget w;
  w.id = id;
  return w;
}

// Takes the widgets by value and moves them in, so a braced list at the call is not copied a
// second time. The band's name is left at its default.
ReportBand Band(int64_t kind, double height, std::vector<ReportWidget> widgets) {
  ReportBand b;
  b.kind = kind;
  b.height = height;
  b.widgets = std::move(widgets);
  return b;
}

// Two groups, widgets in every band and an enabled label grid, on a Letter landscape sheet.
ReportDefinition Populated() {
  // Nearly every value differs from what a new definition holds, so a test can tell a field that
  // was reset from one that was left alone.
  ReportDefinition d;
  d.table = u"orders";
  d.name = u"Sales";
  d.page_setup.preset = u"letter";
  d.page_setup.width = 792;
  d.page_setup.height = 612;
  d.page_setup.margin_left = 10;
  d.page_setup.orientation = u"landscape";
  // The number and the name describe the same setting and are kept as a pair; 2 goes with
  // actual_size, 1 with fit.
  d.page_setup.scale_mode = 2;
  d.page_setup.scale_mode_name = u"actual_size";
  d.has_title = d.has_page_header = d.has_page_footer = d.has_summary = 1;
  d.title_band = Band(kBandTitle, 30, {Widget(u"t")});
  d.page_header_band = Band(kBandPageHeader, 15, {Widget(u"ph")});
  d.group_header_bands = {Band(kBandGroupHeader, 18, {Widget(u"g0")}), Band(kBandGroupHeader, 16, {Widget(u"g1")})};
  d.detail_band = Band(kBandDetail, 12, {Widget(u"d")});
  d.group_footer_bands = {Band(kBandGroupFooter, 14, {Widget(u"f0")}), Band(kBandGroupFooter, 13, {Widget(u"f1")})};
  d.page_footer_band = Band(kBandPageFooter, 11, {Widget(u"pf")});
  d.summary_band = Band(kBandSummary, 25, {Widget(u"s")});
  d.label_grid.enabled = 1;
  d.label_grid.columns = 3;
  d.label_grid.rows = 10;
  d.label_grid.cell_width = 189;
  d.label_grid.preset = u"avery_5160";
  return d;
}

// The fixed bands are members, so they remain and lose just their widgets, while the group bands
// live in lists that must be emptied whole.
void ExpectNoWidgets(const ReportDefinition& d) {
  EXPECT_TRUE(d.title_band.widgets.empty());
  EXPECT_TRUE(d.page_header_band.widgets.empty());
  EXPECT_TRUE(d.detail_band.widgets.empty());
  EXPECT_TRUE(d.page_footer_band.widgets.empty());
  EXPECT_TRUE(d.summary_band.widgets.empty());
  EXPECT_TRUE(d.group_header_bands.empty());
  EXPECT_TRUE(d.group_footer_bands.empty());
}

void ExpectGridDisabled(const ReportLabelGrid& g) {
  EXPECT_EQ(g.enabled, 0);
  EXPECT_EQ(g.columns, 0);
  EXPECT_EQ(g.rows, 0);
  EXPECT_EQ(g.cell_width, 0);
  EXPECT_TRUE(g.preset.empty());
}

// Starts from a filled definition rather than a fresh one, so each expected default has to be
// written by the call and cannot be left over from construction.
TEST(ReportDefinition, NewEmptiesEverythingAndRestoresTheDefaultPage) {
  ReportDefinition d = Populated();
  NewReportDefinition(&d, u"people", u"Report Preview");
  ExpectNoWidgets(d);
  ExpectGridDisabled(d.label_grid);
  EXPECT_EQ(d.version, 1);
  EXPECT_EQ(d.kind, u"report");
  EXPECT_EQ(d.table, u"people");
  EXPECT_EQ(d.name, u"Report Preview");
  // Each flag is 0 or 1, so a sum of 0 means that all four are off.
  EXPECT_EQ(d.has_title + d.has_page_header + d.has_page_footer + d.has_summary, 0);
  // The detail band is the one band a new report has. Its height goes from 12 back to 20.
  EXPECT_EQ(d.has_detail, 1);
  EXPECT_EQ(d.detail_band.kind, 4);
  EXPECT_EQ(d.detail_band.name, u"detail");
  EXPECT_EQ(d.detail_band.height, 20);
  const ReportPageSetup& p = d.page_setup;
  EXPECT_EQ(p.preset, u"a4");
  EXPECT_EQ(p.width, 595);
  EXPECT_EQ(p.height, 842);
  EXPECT_EQ(p.margin_top, 36);
  EXPECT_EQ(p.margin_bottom, 36);
  EXPECT_EQ(p.margin_left, 36);
  EXPECT_EQ(p.margin_right, 36);
  EXPECT_EQ(p.orientation, u"portrait");
  EXPECT_EQ(p.scale_mode, 1);
  EXPECT_EQ(p.scale_mode_name, u"fit");
  // The fixed bands' other fields are left as they were.
  EXPECT_EQ(d.title_band.height, 30);
  NewReportDefinition(nullptr, u"x", u"y");  // nothing to do, no crash
}

// Unlike NewReportDefinition, the reset takes away widgets, groups and the label grid but keeps
// the report's identity, its page and the shape of its fixed bands.
TEST(ReportDefinition, ResetKeepsPageSetupNamesAndBandHeights) {
  ReportDefinition d = Populated();
  ResetReportDefinition(&d);
  ExpectNoWidgets(d);
  ExpectGridDisabled(d.label_grid);
  EXPECT_EQ(d.table, u"orders");
  EXPECT_EQ(d.name, u"Sales");
  EXPECT_EQ(d.page_setup.preset, u"letter");
  EXPECT_EQ(d.page_setup.width, 792);
  EXPECT_EQ(d.page_setup.margin_left, 10);
  EXPECT_EQ(d.page_setup.orientation, u"landscape");
  EXPECT_EQ(d.page_setup.scale_mode, 2);
  // The title stays switched on even though its widgets are gone.
  EXPECT_EQ(d.has_title, 1);
  EXPECT_EQ(d.title_band.height, 30);
  EXPECT_EQ(d.detail_band.height, 12);
  EXPECT_EQ(d.summary_band.height, 25);
  ResetReportDefinition(nullptr);
}

TEST(ReportDefinition, FindWidgetFollowsTheSearchOrder) {
  ReportDefinition d = Populated();
  ReportBand* band = nullptr;
  ReportWidget* w = FindReportWidget(&d, u"g1", &band);
  ASSERT_NE(w, nullptr);
  // The result points into the definition's own lists rather than at a copy. Adding widgets to a
  // band may move its elements, so the test searches again after each push_back instead of keeping
  // the pointer.
  EXPECT_EQ(w, &d.group_header_bands[1].widgets[0]);
  EXPECT_EQ(band, &d.group_header_bands[1]);

  // A title band whose flag is off is skipped; the detail band is searched without its flag.
  d.has_title = 0;
  d.has_detail = 0;
  d.title_band.widgets.push_back(Widget(u"shared"));
  d.detail_band.widgets.push_back(Widget(u"shared"));
  d.summary_band.widgets.push_back(Widget(u"shared"));
  // Cleared first, so the check below proves that this call wrote the band.
  band = nullptr;
  w = FindReportWidget(&d, u"shared", &band);
  // Index 1, because the band already held "d". The title comes earlier in the search but its flag
  // is off, and the summary comes later.
  EXPECT_EQ(w, &d.detail_band.widgets[1]);
  EXPECT_EQ(band, &d.detail_band);
  // The widget is still in the title band; the flag alone hides it. A caller that does not need
  // the band may pass null for it.
  EXPECT_EQ(FindReportWidget(&d, u"t", nullptr), nullptr);

  // Of two equal ids the earlier band wins: the page footer before the summary.
  d.page_footer_band.widgets.push_back(Widget(u"late"));
  d.summary_band.widgets.push_back(Widget(u"late"));
  EXPECT_EQ(FindReportWidget(&d, u"late", nullptr), &d.page_footer_band.widgets[1]);
  d.has_page_footer = 0;
  // With the page footer off, the search goes on to the summary, which by now holds "s", "shared"
  // and "late".
  EXPECT_EQ(FindReportWidget(&d, u"late", nullptr), &d.summary_band.widgets[2]);

  EXPECT_EQ(FindReportWidget(&d, u"S", nullptr), nullptr);  // case counts
  EXPECT_EQ(FindReportWidget(&d, u"", nullptr), nullptr);
  EXPECT_EQ(FindReportWidget(nullptr, u"d", nullptr), nullptr);
}

struct NameCase {
  const char16_t* text;
  int64_t code;
};

TEST(ReportNames, TextsMapToCodesTrimmedAndWithoutCase) {
  // The first element names its type so that the compiler can deduce the list; the bare braces
  // after it follow that type. Unknown and empty texts give 1, the same code as static_text.
  for (const NameCase& c : {NameCase{u" IMAGE ", 7}, {u"image", 7}, {u"Static_Text", 1}, {u"field", 2}, {u"expr", 3},
                            {u"\taggregate", 4}, {u"line", 5}, {u"RECT", 6}, {u"bogus", 1}, {u"", 1}})
    EXPECT_EQ(WidgetTypeFromName(c.text), c.code) << "widget type text";
  // Here the fallback is 0, meaning no aggregate, so an unknown text cannot be taken for a real
  // function.
  for (const NameCase& c : {NameCase{u" Avg", 5}, {u"AVG ", 5}, {u"sum", 1}, {u"Count", 2}, {u"min", 3}, {u"max", 4},
                            {u"x", 0}, {u"", 0}, {u"none", 0}})
    EXPECT_EQ(AggregateFuncFromName(c.text), c.code) << "aggregate text";
  // Both spellings, with and without the underscore, give 2. A space inside the text is not
  // trimmed, so "actual size" falls back to 1.
  for (const NameCase& c : {NameCase{u" ACTUALSIZE", 2}, {u"Actual_Size ", 2}, {u"actualsize", 2}, {u"fit", 1},
                            {u"", 1}, {u"actual size", 1}})
    EXPECT_EQ(ParseScaleMode(c.text), c.code) << "scale text";
}

TEST(ReportNames, CodesMapToTexts) {
  // Codes outside 1 to 7, tested with 0 and 8 on either side, fall back to static_text.
  EXPECT_EQ(WidgetTypeName(0), u"static_text");
  EXPECT_EQ(WidgetTypeName(7), u"image");
  EXPECT_EQ(WidgetTypeName(4), u"aggregate");
  EXPECT_EQ(WidgetTypeName(8), u"static_text");
  EXPECT_EQ(AggregateFuncName(0), u"none");
  // An unknown text goes to code 0 and comes back as "none", not as the text that was read.
  EXPECT_EQ(AggregateFuncName(AggregateFuncFromName(u"x")), u"none");
  EXPECT_EQ(AggregateFuncName(5), u"avg");
  EXPECT_EQ(AggregateFuncName(6), u"none");
  EXPECT_EQ(ScaleModeName(2), u"actual_size");
  EXPECT_EQ(ScaleModeName(1), u"fit");
  EXPECT_EQ(ScaleModeName(0), u"fit");
}

}  // namespace
