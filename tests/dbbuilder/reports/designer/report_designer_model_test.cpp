// The Report Designer's model without a window: band rows and their layout, the edge and widget
// hit tests, widget moves and flags, groups, band properties and the JSON text.
#include <gtest/gtest.h>

#include <memory>

#include "core/text/text_utf.h"
#include "dbbuilder/reports/json/report_json_reader.h"
#include "dbbuilder/reports/json/report_json_writer.h"
#include "dbbuilder/reports/designer/report_designer_context.h"
#include "tests/dbbuilder/reports/designer/designer_test_context.h"

using namespace Dbb;

namespace {

using DesignerTest::Context;
using DesignerTest::NewContext;
using DesignerTest::Widget;

// Drives the designer's model through its context functions and checks the band rows, widget
// positions, flags and JSON that result. The definition holds the report, while band_rows is the
// laid-out list derived from it, so a test that edits the definition directly calls
// DBB_ReportDesigner_BuildBandRows before it looks at the rows. The group and band property
// functions bring the rows up to date themselves. U8 turns UTF-16 into UTF-8 so that values
// compare with plain literals and failures print readably.
std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

// Takes the rows in their stored order, so one comparison checks both which bands are present and
// how they are arranged.
std::vector<std::string> Names(const ReportDesignerContext* c) {
  std::vector<std::string> names;
  for (const DesignerBandRow& row : c->band_rows) names.push_back(U8(DBB_ReportDesigner_BandListLine(row)));
  return names;
}

TEST(ReportDesignerBandsTest, NewContextHasTheDetailRowOnly) {
  Context c = NewContext();
  ASSERT_TRUE(c);
  EXPECT_EQ(U8(c->name), "orders Report");
  EXPECT_EQ(U8(c->definition.name), "orders Report");
  ASSERT_EQ(c->band_rows.size(), 1u);
  EXPECT_EQ(c->band_rows[0].kind, kBandDetail);
  // The first band starts at 10 + 16 = 26, and its height of 20 puts the bottom at 46.
  EXPECT_EQ(c->band_rows[0].top, 26);
  EXPECT_EQ(c->band_rows[0].bottom, 46);
  EXPECT_EQ(c->canvas_height, 400);
  EXPECT_EQ(c->selected_row, -1);
  EXPECT_EQ(c->hover_row, -1);
  EXPECT_EQ(U8(DBB_ReportDesigner_RowLabel(c->band_rows[0])), "DETAIL  [20.0 pt]");
}

TEST(ReportDesignerBandsTest, RowsFollowTheBandsInDisplayOrderAndKeepTheLeastHeight) {
  Context c = NewContext();
  ReportDefinition& d = c->definition;
  d.has_title = d.has_page_header = d.has_page_footer = d.has_summary = 1;
  d.title_band.height = 1;  // laid out as 4, and the band follows
  d.page_header_band.height = 30;
  d.page_footer_band.height = 18;
  d.summary_band.height = 25;
  DBB_ReportDesigner_BuildBandRows(c.get());
  // The direction is accepted with spaces around it and in lower case, and is kept as DESC. The
  // result is the new group's level, here 0.
  ASSERT_EQ(DBB_ReportDesigner_AddGroup(c.get(), u"region", u" desc ", 1, 0, -1), 0);
  EXPECT_EQ(Names(c.get()), (std::vector<std::string>{"title", "page_header", "group_header (region)", "detail",
                                                      "group_footer (region)", "page_footer", "summary"}));
  // Each row's index is its position in the list, also after the group was put between existing
  // bands.
  for (size_t i = 0; i < c->band_rows.size(); ++i) EXPECT_EQ(c->band_rows[i].index, int64_t(i));
  EXPECT_EQ(c->band_rows[0].height, 4);
  EXPECT_EQ(d.title_band.height, 4);
  EXPECT_EQ(c->band_rows[0].bottom, 30);  // 10 + 16 + 4
  EXPECT_EQ(c->band_rows[1].top, 50);     // 30 + 4 + 16
  EXPECT_EQ(U8(c->band_rows[2].sort_direction), "DESC");
  EXPECT_EQ(U8(DBB_ReportDesigner_RowLabel(c->band_rows[2])), "GROUP_HEADER (region DESC)  [22.0 pt]");
  EXPECT_EQ(c->band_rows[4].sort_direction, u"");  // footers carry no direction
  EXPECT_EQ(U8(DBB_ReportDesigner_RowLabel(c->band_rows[4])), "GROUP_FOOTER (region)  [20.0 pt]");
  EXPECT_EQ(c->band_rows[5].group_level, -1);
}

TEST(ReportDesignerBandsTest, MovesClampAgainstFiveHundredWithoutAPrintableWidth) {
  Context c = NewContext();
  c->definition.detail_band.widgets = {Widget(u"w", 0, 0, 100, 10)};
  // Margins of 300 on both sides leave no printable width, so moves fall back to a width of 500.
  c->definition.page_setup.margin_left = 300;
  c->definition.page_setup.margin_right = 300;
  EXPECT_EQ(DBB_ReportDesigner_MoveWidget(c.get(), u"w", 1000, -3), 1);
  // Asked for 1000, the widget stops at 500 - 100 = 400, where its right edge meets the limit; the
  // -3 is raised to 0.
  EXPECT_EQ(c->definition.detail_band.widgets[0].x, 400);
  EXPECT_EQ(c->definition.detail_band.widgets[0].y, 0);
  // Drawing has a fallback of its own, 200, which differs from the 500 that limits moves.
  EXPECT_EQ(DBB_ReportDesigner_DrawnPrintableWidth(c.get()), 200);
  // A widget wider than the page goes to 0.
  c->definition.detail_band.widgets[0].width = 900;
  // The limit would be 500 - 900 = -400, and the lower bound of 0 wins. The move still counts as
  // done and answers 1.
  EXPECT_EQ(DBB_ReportDesigner_MoveWidget(c.get(), u"w", 50, 0), 1);
  EXPECT_EQ(c->definition.detail_band.widgets[0].x, 0);
  // An empty id, an unknown id and a null context all answer 0.
  EXPECT_EQ(DBB_ReportDesigner_MoveWidget(c.get(), u"", 1, 1), 0);
  EXPECT_EQ(DBB_ReportDesigner_MoveWidget(c.get(), u"missing", 1, 1), 0);
  EXPECT_EQ(DBB_ReportDesigner_MoveWidget(nullptr, u"w", 1, 1), 0);
}

TEST(ReportDesignerBandsTest, FlagsWidgetsOutsideThePrintableWidth) {
  Context c = NewContext();
  ReportDefinition& d = c->definition;
  d.has_summary = 1;
  // One widget begins left of the page, one lies well inside, and the wide one in the summary ends
  // at 520.
  d.detail_band.widgets = {Widget(u"left", -5, 0, 50, 10), Widget(u"in", 10, 0, 100, 10)};
  d.summary_band.widgets = {Widget(u"wide", 400, 0, 120, 10)};
  DBB_ReportDesigner_BuildBandRows(c.get());
  // Drawn flagged before any Page Setup, though not listed.
  EXPECT_TRUE(DBB_ReportDesigner_IsWidgetFlagged(c.get(), d.detail_band.widgets[0]));
  EXPECT_FALSE(DBB_ReportDesigner_IsWidgetFlagged(c.get(), d.detail_band.widgets[1]));
  // This asks the stored list, which is empty until DBB_ReportDesigner_FlagOutside fills it,
  // whereas the check above looks at the widget's position.
  EXPECT_EQ(DBB_ReportDesigner_IsFlagged(c.get(), u"left"), 0);
  EXPECT_EQ(DBB_ReportDesigner_FlagOutside(c.get()), 1);  // 400 + 120 fits 523
  d.page_setup.margin_right = 100;                        // 459 printable
  // The wide widget's right edge at 520 now exceeds 459, so it joins the one that begins at -5.
  EXPECT_EQ(DBB_ReportDesigner_FlagOutside(c.get()), 2);
  EXPECT_EQ(DBB_ReportDesigner_IsFlagged(c.get(), u"wide"), 1);
  EXPECT_EQ(DBB_ReportDesigner_IsFlagged(c.get(), u""), 0);
  EXPECT_EQ(DBB_ReportDesigner_IsFlagged(nullptr, u"wide"), 0);
  // With nothing else set the caption is the id. Each field filled in below takes precedence over
  // the one before: expression, then column name, then label.
  EXPECT_EQ(U8(DBB_ReportDesigner_WidgetCaption(d.detail_band.widgets[0])), "left");
  d.detail_band.widgets[0].expr = u"1+1";
  EXPECT_EQ(U8(DBB_ReportDesigner_WidgetCaption(d.detail_band.widgets[0])), "1+1");
  d.detail_band.widgets[0].column_name = u"qty";
  EXPECT_EQ(U8(DBB_ReportDesigner_WidgetCaption(d.detail_band.widgets[0])), "qty");
  d.detail_band.widgets[0].label = u"Qty";
  EXPECT_EQ(U8(DBB_ReportDesigner_WidgetCaption(d.detail_band.widgets[0])), "Qty");
}

TEST(ReportDesignerBandsTest, GroupsAddInsertAndRemoveByLevel) {
  Context c = NewContext();
  // The last three arguments are repeat on every page, keep with next, and the level to insert at,
  // where -1 appends. The result is the level given.
  EXPECT_EQ(DBB_ReportDesigner_AddGroup(c.get(), u"NewGroup", u"ASC", 0, 1, -1), 0);
  // This refers to an element of the header list, so it is read only before the next group is
  // added, which may move the elements.
  const ReportBand& h0 = c->definition.group_header_bands[0];
  EXPECT_EQ(h0.height, 22);
  EXPECT_EQ(U8(h0.sort_direction), "ASC");
  EXPECT_EQ(h0.keep_with_next, 1);
  EXPECT_EQ(h0.repeat_on_every_page, 0);
  EXPECT_EQ(c->definition.group_footer_bands[0].height, 20);
  EXPECT_EQ(Names(c.get()),
            (std::vector<std::string>{"group_header (NewGroup)", "detail", "group_footer (NewGroup)"}));
  EXPECT_EQ(DBB_ReportDesigner_AddGroup(c.get(), u"city", u"", 0, 0, -1), 1);
  // An empty direction becomes ASC.
  EXPECT_EQ(U8(c->definition.group_header_bands[1].sort_direction), "ASC");
  // Inserted at level 0: the others move one level up, the lists stay in level order.
  EXPECT_EQ(DBB_ReportDesigner_AddGroup(c.get(), u"country", u"desc", 5, 0, 0), 0);
  EXPECT_EQ(Names(c.get()),
            (std::vector<std::string>{"group_header (country)", "group_header (NewGroup)", "group_header (city)",
                                      "detail", "group_footer (country)", "group_footer (NewGroup)",
                                      "group_footer (city)"}));
  // The flag was passed as 5 and is stored as 1.
  EXPECT_EQ(c->definition.group_header_bands[0].repeat_on_every_page, 1);
  // Headers and footers are numbered alike, so the two lists must shift together or a footer would
  // belong to another group.
  for (int64_t i = 0; i < 3; ++i) {
    EXPECT_EQ(c->definition.group_header_bands[size_t(i)].group_level, i);
    EXPECT_EQ(c->definition.group_footer_bands[size_t(i)].group_level, i);
  }
  // Level 0 removed with its footer: the former level 1 is level 0.
  EXPECT_EQ(DBB_ReportDesigner_RemoveGroup(c.get(), 0), 1);
  EXPECT_EQ(U8(c->definition.group_header_bands[0].group_field), "NewGroup");
  EXPECT_EQ(c->definition.group_header_bands[0].group_level, 0);
  EXPECT_EQ(U8(c->definition.group_footer_bands[1].group_field), "city");
  EXPECT_EQ(c->definition.group_footer_bands[1].group_level, 1);
  // No group has level 7, so the answer is 0 and both remaining groups stay.
  EXPECT_EQ(DBB_ReportDesigner_RemoveGroup(c.get(), 7), 0);
  EXPECT_EQ(c->definition.group_header_bands.size(), 2u);
  // Eight at most: the ninth changes nothing.
  while (c->definition.group_header_bands.size() < 8) DBB_ReportDesigner_AddGroup(c.get(), u"g", u"ASC", 0, 1, -1);
  EXPECT_EQ(DBB_ReportDesigner_AddGroup(c.get(), u"g", u"ASC", 0, 1, -1), -1);
  // Eight headers, the detail band and eight footers make 17 rows; the refused ninth group added
  // none.
  EXPECT_EQ(c->band_rows.size(), 17u);
  EXPECT_EQ(DBB_ReportDesigner_AddGroup(nullptr, u"g", u"", 0, 0, -1), -1);
  EXPECT_EQ(DBB_ReportDesigner_RemoveGroup(nullptr, 0), 0);
  std::u16string error;
  EXPECT_EQ(DBB_ReportDesigner_Validate(c.get(), &error), 1) << U8(error);
}

TEST(ReportDesignerBandsTest, BandPropertiesReadTheTypedHeight) {
  Context c = NewContext();
  // With this group, row 0 is its header and row 1 the detail band, which the row numbers below
  // rely on.
  DBB_ReportDesigner_AddGroup(c.get(), u"region", u"ASC", 0, 1, -1);
  const struct {
    const char16_t* typed;
    double height;
  } heights[] = {{u"2.5", 4}, {u"abc", 4}, {u"33.5", 33.5}, {u"-8", 4}};
  // Text that is no number, a negative one and a value under the least height all end as 4, while
  // 33.5 keeps its fraction.
  for (const auto& h : heights) {
    // The height must arrive both in the row and in the definition, so the two are compared
    // separately.
    ASSERT_EQ(DBB_ReportDesigner_SetBandProperties(c.get(), 1, h.typed, u"", false, false, false), 1);
    EXPECT_EQ(c->band_rows[1].height, h.height) << U8(h.typed);
    EXPECT_EQ(c->definition.detail_band.height, h.height);
  }
  // The header's break column alone changes: its footer keeps the one it had.
  ASSERT_EQ(DBB_ReportDesigner_SetBandProperties(c.get(), 0, u"30", u"  city ", true, true, false), 1);
  const ReportBand& header = c->definition.group_header_bands[0];
  EXPECT_EQ(U8(header.group_field), "city");
  // The three flags are descending, repeat on every page and keep with next, in that order. The
  // last is false, so it clears the 1 the group was created with.
  EXPECT_EQ(U8(header.sort_direction), "DESC");
  EXPECT_EQ(header.repeat_on_every_page, 1);
  EXPECT_EQ(header.keep_with_next, 0);
  EXPECT_EQ(U8(c->definition.group_footer_bands[0].group_field), "region");
  // The context has three rows, so row 9 does not exist and the call answers 0.
  EXPECT_EQ(DBB_ReportDesigner_SetBandProperties(c.get(), 9, u"30", u"", false, false, false), 0);
}

TEST(ReportDesignerBandsTest, JsonTextRoundTripsAStoredReport) {
  EXPECT_EQ(U8(DBB_ReportDesigner_ToJson(nullptr)), "{}");
  std::u16string error;
  EXPECT_EQ(DBB_ReportDesigner_Validate(nullptr, &error), 0);
  EXPECT_EQ(U8(error), "Designer context is null");

  Context c = NewContext();
  DBB_ReportDesigner_AddGroup(c.get(), u"region", u"DESC", 1, 0, -1);
  c->definition.has_page_footer = 1;
  c->definition.page_footer_band.height = 18;
  c->definition.detail_band.widgets = {Widget(u"a", 5, 2, 80, 14)};
  // The page footer was switched on directly in the definition and gets its row only here. The
  // rows are then group header, detail, group footer and page footer, so row 1 is the detail band.
  DBB_ReportDesigner_BuildBandRows(c.get());
  c->band_rows[1].height = 31;  // a height changed in the row goes into the text
  const std::u16string text = DBB_ReportDesigner_ToJson(c.get());
  ReportDefinition read;
  ASSERT_EQ(ParseReportJson(text, &read, &error), 1) << U8(error);
  // Only the row was set to 31, so reading it back here shows that writing the text carried row
  // heights into the definition.
  EXPECT_EQ(read.detail_band.height, 31);
  ASSERT_EQ(read.group_header_bands.size(), 1u);
  EXPECT_EQ(U8(read.group_header_bands[0].sort_direction), "DESC");
  EXPECT_EQ(read.detail_band.widgets.size(), 1u);
  // Writing the report just read must give the same text again, which catches a field that is lost
  // or changed on the way, even one not checked above.
  EXPECT_EQ(U8(WriteReportJson(&read)), U8(text));
}

}  // namespace
