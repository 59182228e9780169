// Pagination over rows in memory: placement, page breaks, repeated headers, group totals and
// label sheets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/text_utf.h"
#include "dbbuilder/reports/layout/report_pagination.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "tests/dbbuilder/reports/report_test_rows.h"

namespace {

using namespace Dbb;
using ReportTest::Band;
using ReportTest::Group;
using ReportTest::Rows;
using ReportTest::SmallPage;

// One page as short words: "title", "ph", "pf", "sum", "d<row>", "gh<level>:<value>" (a trailing
// "*" when continued), "gf<level>:<value>".
std::vector<std::string> Words(const ReportPage& page) {
  // Turns a page into words in the order its items were placed, so a test can compare whole pages
  // at once. Positions are left out and are checked separately where they matter.
  std::vector<std::string> out;
  for (const ReportPageItem& item : page.items) {
    const std::string value = Utf16ToUtf8(item.group_value);
    switch (item.kind) {
      case kBandTitle: out.push_back("title"); break;
      case kBandPageHeader: out.push_back("ph"); break;
      case kBandPageFooter: out.push_back("pf"); break;
      case kBandSummary: out.push_back("sum"); break;
      // The number is the row's zero-based index in the input, not a position on the page.
      case kBandDetail: out.push_back("d" + std::to_string(item.row)); break;
      case kBandGroupHeader:
        out.push_back("gh" + std::to_string(item.group_level) + ":" + value + (item.continued ? "*" : ""));
        break;
      case kBandGroupFooter: out.push_back("gf" + std::to_string(item.group_level) + ":" + value); break;
      // A kind without a word of its own shows up as "?" and makes the comparison fail instead of
      // passing unseen.
      default: out.push_back("?");
    }
  }
  return out;
}

// The outer list has one entry for each page, so the nesting itself shows where the breaks fall,
// and an empty page appears as an empty list.
std::vector<std::vector<std::string>> AllWords(const ReportPageSet& set) {
  std::vector<std::vector<std::string>> out;
  for (const ReportPage& page : set.pages) out.push_back(Words(page));
  return out;
}

using Pages = std::vector<std::vector<std::string>>;

// An empty value list gives a table with a known column and no rows.
Rows OneColumn(const std::u16string& name, const std::vector<std::u16string>& values) {
  Rows rows;
  rows.names = {name};
  for (const std::u16string& v : values) rows.cells.push_back({v});
  return rows;
}

TEST(ReportPagination, ZeroRowsKeepTheFixedBandsOnly) {
  ReportDefinition d = SmallPage(10);
  d.has_title = d.has_page_header = d.has_summary = d.has_page_footer = 1;
  d.title_band = Band(kBandTitle, 20);
  d.page_header_band = Band(kBandPageHeader, 10);
  d.summary_band = Band(kBandSummary, 15);
  d.page_footer_band = Band(kBandPageFooter, 12);
  // Group bands are defined although there are no rows: without a row no group opens, so neither
  // band may appear.
  d.group_header_bands = {Group(kBandGroupHeader, u"g", 0, 10)};
  d.group_footer_bands = {Group(kBandGroupFooter, u"g", 0, 10)};
  Rows rows = OneColumn(u"g", {});
  ReportPageSet set;
  ASSERT_EQ(PaginateReport(&d, 0, Rows::Value, &rows, &set, nullptr), 1);
  // The summary follows the page header directly. The page footer is listed last although its
  // place on the page is fixed.
  EXPECT_EQ(AllWords(set), (Pages{{"title", "ph", "sum", "pf"}}));
  EXPECT_EQ(set.page_count, 1);
  EXPECT_EQ(set.total_rows, 0);
  const ReportPage& page = set.pages[0];
  EXPECT_EQ(page.items[3].y, 200 - 10 - 12);  // the footer sits at the bottom limit
  // The top margin is 10, the title takes 20 and the page header 10, so the summary starts at 40.
  EXPECT_EQ(page.items[2].y, 40);
  // 20 + 10 + 15: the flowing bands count, the page footer does not.
  EXPECT_EQ(page.used_height, 45);
  EXPECT_EQ(page.items[0].x, 10);
  EXPECT_EQ(page.items[0].width, 80);
  // An item points at the band inside the definition rather than holding a copy, so the definition
  // has to outlive the pages and stay where it is.
  EXPECT_EQ(page.items[0].band, &d.title_band);
}

TEST(ReportPagination, ExactFitAndOnePointOver) {
  // 180 points between the top margin and the bottom limit, no page footer.
  for (const auto& [height, expected] : std::vector<std::pair<double, Pages>>{
           {18, {{"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9"}, {"d10"}}},
           {180, {{"d0"}, {"d1"}}},
           // Taller than the page: each row on a page of its own, the first page left empty.
           {181, {{}, {"d0"}, {"d1"}}}}) {
    ReportDefinition d = SmallPage(height);
    Rows rows;
    ReportPageSet set;
    // Ten details of 18 fill the 180 points exactly and must stay together; the eleventh shows the
    // break. Rows stays empty in this test, as the count argument alone says how many rows there
    // are.
    const int64_t count = height == 18 ? 11 : 2;
    ASSERT_EQ(PaginateReport(&d, count, Rows::Value, &rows, &set, nullptr), 1);
    EXPECT_EQ(AllWords(set), expected) << "detail height " << height;
    EXPECT_EQ(set.page_count, int64_t(expected.size()));
  }
}

TEST(ReportPagination, OversizedDetailAfterTitleAndHeader) {
  ReportDefinition d = SmallPage(500);
  d.has_title = d.has_page_header = 1;
  d.title_band = Band(kBandTitle, 20);
  d.page_header_band = Band(kBandPageHeader, 10);
  Rows rows;
  ReportPageSet set;
  ASSERT_EQ(PaginateReport(&d, 2, Rows::Value, &rows, &set, nullptr), 1);
  // A row of 500 fits nowhere. Each one gets a fresh page with its page header and is then placed
  // regardless, so the layout moves on instead of starting pages for the same row for ever.
  EXPECT_EQ(AllWords(set), (Pages{{"title", "ph"}, {"ph", "d0"}, {"ph", "d1"}}));
  // Page header 10 plus detail 500; the height is reported as it is, not cut to the page.
  EXPECT_EQ(set.pages[1].used_height, 510);  // ran past the bottom limit
}

TEST(ReportPagination, RefusesAPageWithoutRoom) {
  ReportDefinition d = SmallPage(10);
  Rows rows;
  ReportPageSet set;
  // With a left margin of 10 the content is 80 wide, so moving the margin to 90 leaves exactly 0.
  d.page_setup.margin_left = 90;  // no content width
  EXPECT_EQ(PaginateReport(&d, 1, Rows::Value, &rows, &set, nullptr), 0);
  EXPECT_TRUE(set.pages.empty());
  // Starts from a fresh definition, so the next refusal comes from the footer's height and not
  // from the margin above.
  d = SmallPage(10);
  d.has_page_footer = 1;
  d.page_footer_band = Band(kBandPageFooter, 180);  // bottom limit = top margin
  EXPECT_EQ(PaginateReport(&d, 1, Rows::Value, &rows, &set, nullptr), 0);
  EXPECT_EQ(PaginateReport(nullptr, 1, Rows::Value, &rows, &set, nullptr), 0);
  EXPECT_EQ(PaginateReport(&d, 1, Rows::Value, &rows, nullptr, nullptr), 0);
}

// Runs the same rows with the inner header's flag off and on; the flag decides on which page the
// second inner group opens.
TEST(ReportPagination, KeepWithNextMovesAHeaderThatWouldStandAlone) {
  // Details of 25: after five rows y = 155; a header of 20 fits (175), header + detail does not.
  for (int keep : {0, 1}) {
    ReportDefinition d = SmallPage(25);
    // The outer header has no height, so it adds a word to the page without moving y: 10 + 20 + 5
    // * 25 = 155.
    d.group_header_bands = {Group(kBandGroupHeader, u"g", 0, 0)};
    d.group_header_bands[0].keep_with_next = 0;
    ReportBand inner = Group(kBandGroupHeader, u"h", 1, 20);
    inner.keep_with_next = keep;
    d.group_header_bands.push_back(inner);
    Rows rows;
    rows.names = {u"g", u"h"};
    // The outer value stays "x" throughout, so only level 1 breaks, before the last row.
    for (const char16_t* h : {u"a", u"a", u"a", u"a", u"a", u"b"}) rows.cells.push_back({u"x", h});
    ReportPageSet set;
    ASSERT_EQ(PaginateReport(&d, 6, Rows::Value, &rows, &set, nullptr), 1);
    if (keep) {
      // The header would end at 175 and the detail after it at 200, past the limit of 190, so both
      // move. The header has no star because its group opens on this page.
      EXPECT_EQ(AllWords(set), (Pages{{"gh0:x", "gh1:a", "d0", "d1", "d2", "d3", "d4"}, {"gh1:b", "d5"}}));
    } else {
      // Without the flag only the header's own 20 points are tested, so it stays at the foot of
      // the page and its detail follows overleaf.
      EXPECT_EQ(AllWords(set), (Pages{{"gh0:x", "gh1:a", "d0", "d1", "d2", "d3", "d4", "gh1:b"}, {"d5"}}));
    }
  }
}

// Repeated headers take space like any other band: page header and two group headers use 30 of the
// 180 points, which leaves room for three details of 40.
TEST(ReportPagination, RepeatedHeadersOuterFirstBelowThePageHeader) {
  ReportDefinition d = SmallPage(40);
  d.has_page_header = 1;
  d.page_header_band = Band(kBandPageHeader, 10);
  d.group_header_bands = {Group(kBandGroupHeader, u"g", 0, 10), Group(kBandGroupHeader, u"h", 1, 10)};
  d.group_header_bands[0].repeat_on_every_page = 1;
  d.group_header_bands[1].repeat_on_every_page = 1;
  Rows rows;
  rows.names = {u"g", u"h"};
  for (int i = 0; i < 7; ++i) rows.cells.push_back({u"A", u"x"});
  // The header of the empty value is still placed once where its group opens, as "gh0:" on page
  // three; it is missing only among the repeated headers of page four.
  rows.cells.push_back({u"", u"y"});  // an empty outer value is never repeated
  rows.cells.push_back({u"", u"y"});
  rows.cells.push_back({u"", u"y"});
  rows.cells.push_back({u"", u"y"});
  ReportPageSet set;
  ASSERT_EQ(PaginateReport(&d, 11, Rows::Value, &rows, &set, nullptr), 1);
  // Page three reaches y = 80 after d6, 100 after the two new headers and 180 after d8. The next
  // detail would end at 220, so it starts page four.
  EXPECT_EQ(AllWords(set), (Pages{{"ph", "gh0:A", "gh1:x", "d0", "d1", "d2"},
                                  {"ph", "gh0:A*", "gh1:x*", "d3", "d4", "d5"},
                                  {"ph", "gh0:A*", "gh1:x*", "d6", "gh0:", "gh1:y", "d7", "d8"},
                                  {"ph", "gh1:y*", "d9", "d10"}}));
}

TEST(ReportPagination, ABreakWhileTheInnermostHeaderIsPlacedRepeatsTheOuterLevels) {
  // Headers of 10 at three levels; five details of 30 leave 20 points: headers 0 and 1 of the
  // new group fit, header 2 does not.
  ReportDefinition d = SmallPage(30);
  d.group_header_bands = {Group(kBandGroupHeader, u"a", 0, 0), Group(kBandGroupHeader, u"b", 1, 10),
                          Group(kBandGroupHeader, u"c", 2, 10)};
  for (ReportBand& b : d.group_header_bands) b.repeat_on_every_page = 1;
  Rows rows;
  rows.names = {u"a", u"b", u"c"};
  for (int i = 0; i < 5; ++i) rows.cells.push_back({u"1", u"1", u"1"});
  // The old group ends at y = 10 + 20 + 5 * 30 = 180. Header 0 has no height, header 1 ends
  // exactly at the limit of 190, and header 2 would end at 200, so the page breaks between two
  // headers of one group.
  rows.cells.push_back({u"2", u"2", u"2"});
  ReportPageSet set;
  ASSERT_EQ(PaginateReport(&d, 6, Rows::Value, &rows, &set, nullptr), 1);
  // The page of a break at level 2 repeats levels 0 and 1 (here the new values), then level 2.
  EXPECT_EQ(AllWords(set), (Pages{{"gh0:1", "gh1:1", "gh2:1", "d0", "d1", "d2", "d3", "d4", "gh0:2", "gh1:2"},
                                  {"gh0:2*", "gh1:2*", "gh2:2", "d5"}}));
}

TEST(ReportPagination, ALevelZeroBreakClosesInnerFirstAndOpensOuterFirst) {
  ReportDefinition d = SmallPage(5);
  d.group_header_bands = {Group(kBandGroupHeader, u"r", 0, 5), Group(kBandGroupHeader, u"c", 1, 5)};
  d.group_footer_bands = {Group(kBandGroupFooter, u"r", 0, 5), Group(kBandGroupFooter, u"c", 1, 5)};
  Rows rows;
  rows.names = {u"r", u"c"};
  // The column c holds "y" in both the second and the third row, but a change of r closes the
  // level below as well, so "y" is closed and opened again.
  rows.cells = {{u"N", u"x"}, {u"N", u"y"}, {u"S", u"y"}};
  ReportPageSet set;
  ASSERT_EQ(PaginateReport(&d, 3, Rows::Value, &rows, &set, nullptr), 1);
  EXPECT_EQ(AllWords(set), (Pages{{"gh0:N", "gh1:x", "d0", "gf1:x", "gh1:y", "d1", "gf1:y", "gf0:N", "gh0:S",
                                   "gh1:y", "d2", "gf1:y", "gf0:S"}}));
}

// Checks that a footer item owns the figures of its group as they stood when it closed. If the
// items shared one running total, all three would show the last group.
TEST(ReportPagination, EachFooterKeepsTheTotalsOfTheGroupItCloses) {
  ReportDefinition d = SmallPage(5);
  d.group_header_bands = {Group(kBandGroupHeader, u"r", 0, 5)};
  d.group_footer_bands = {Group(kBandGroupFooter, u"r", 0, 5)};
  d.group_footer_bands[0].widgets = {ReportTest::AggWidget(u"sum", u"amount")};
  Rows rows;
  rows.names = {u"r", u"amount"};
  // Group C has a NULL between 100 and 300, so its sum is 400 with a count of 2 over 3 rows.
  rows.cells = {{u"A", u"1"}, {u"A", u"2"}, {u"B", u"10"}, {u"C", u"100"}, {u"C", Rows::kNull}, {u"C", u"300"}};
  ReportAggState state;
  ReportPageSet set;
  ASSERT_EQ(PaginateReport(&d, 6, Rows::Value, &rows, &set, &state), 1);
  std::vector<std::pair<std::string, double>> totals;
  std::vector<int64_t> counts, groupRows;
  for (const ReportPageItem& item : set.pages[0].items) {
    if (item.kind != kBandGroupFooter) continue;
    totals.emplace_back(Utf16ToUtf8(item.group_value), item.closed->aggregates.at(u"amount").sum);
    counts.push_back(item.closed->aggregates.at(u"amount").count);
    groupRows.push_back(item.closed->rows);
  }
  EXPECT_EQ(totals, (std::vector<std::pair<std::string, double>>{{"A", 3}, {"B", 10}, {"C", 400}}));
  EXPECT_EQ(counts, (std::vector<int64_t>{2, 1, 2}));  // the NULL adds nothing...
  EXPECT_EQ(groupRows, (std::vector<int64_t>{2, 1, 3}));  // ...but its row counts
  // The grand totals run across all groups: 3 + 10 + 400.
  EXPECT_EQ(state.grand.aggregates.at(u"amount").sum, 413);
  EXPECT_EQ(state.rows_accumulated, 6);
}

TEST(ReportPagination, APageStartedForFootersRepeatsOnlyTheGroupsThatRunOn) {
  // Footers of 31 after details of 30: the break from (A, x) to (A, y) places footer 1 at
  // y = 160, where it does not fit. The new page repeats level 0 (still A), not level 1, whose
  // current slot already holds the next group y.
  ReportDefinition d = SmallPage(30);
  d.group_header_bands = {Group(kBandGroupHeader, u"g", 0, 0), Group(kBandGroupHeader, u"h", 1, 0)};
  d.group_footer_bands = {Group(kBandGroupFooter, u"g", 0, 31), Group(kBandGroupFooter, u"h", 1, 31)};
  // Both levels ask to be repeated, so a header missing on page two is missing because its group
  // has ended and not because of its flag.
  for (ReportBand& b : d.group_header_bands) {
    b.height = 0;
    b.repeat_on_every_page = 1;
  }
  d.has_summary = 1;
  // After the last level 0 footer y is 10 + 31 = 41, and 150 more would end at 191, one point past
  // the limit.
  d.summary_band = Band(kBandSummary, 150);
  Rows rows;
  rows.names = {u"g", u"h"};
  for (int i = 0; i < 5; ++i) rows.cells.push_back({u"A", u"x"});
  // On page two the footer of x, three details and the footer of y bring y to 10 + 31 + 90 + 31 =
  // 162. The level 0 footer would end at 193, so it opens page three.
  rows.cells.push_back({u"A", u"y"});
  rows.cells.push_back({u"A", u"y"});
  rows.cells.push_back({u"A", u"y"});
  ReportPageSet set;
  ASSERT_EQ(PaginateReport(&d, 8, Rows::Value, &rows, &set, nullptr), 1);
  EXPECT_EQ(AllWords(set), (Pages{{"gh0:A", "gh1:x", "d0", "d1", "d2", "d3", "d4"},
                                  {"gh0:A*", "gf1:x", "gh1:y", "d5", "d6", "d7", "gf1:y"},
                                  // The last footer and the summary need pages that repeat nothing.
                                  {"gf0:A"},
                                  {"sum"}}));
}

// Builds a sheet whose columns start 189 + 9 = 198 points apart and whose rows start 72 apart. The
// start index counts cells from 0 in the chosen fill order; an empty fill text goes along the
// rows.
ReportDefinition LabelSheet(int64_t columns, int64_t rows, int64_t start, const std::u16string& fill) {
  ReportDefinition d;
  NewReportDefinition(&d, u"t", u"");
  d.page_setup.margin_left = 13.5;
  d.page_setup.margin_top = 36;
  d.label_grid.enabled = 1;
  d.label_grid.columns = columns;
  d.label_grid.rows = rows;
  d.label_grid.cell_width = 189;
  d.label_grid.cell_height = 72;
  d.label_grid.gutter_x = 9;
  d.label_grid.start_cell_index = start;
  d.label_grid.fill_order = fill;
  return d;
}

TEST(ReportPagination, LabelSheetsContinueFromTheStartCell) {
  ReportDefinition d = LabelSheet(3, 10, 28, u"");
  Rows rows;
  ReportPageSet set;
  // The enabled grid alone makes PaginateReport lay out labels. Cells 28 and 29 are the last two
  // of the 30, so two labels go on the first sheet and three on the second.
  ASSERT_EQ(PaginateReport(&d, 5, Rows::Value, &rows, &set, nullptr), 1);
  ASSERT_EQ(set.page_count, 2);
  ASSERT_EQ(set.pages[0].items.size(), 2u);
  ASSERT_EQ(set.pages[1].items.size(), 3u);
  // Cell 28 is column 1 of grid row 9; cell 0 of sheet 2 is the top left.
  EXPECT_EQ(set.pages[0].items[0].x, 13.5 + 198);
  // Index 28 is 9 * 3 + 1, so nine full grid rows lie above it: 36 + 648 = 684.
  EXPECT_EQ(set.pages[0].items[0].y, 36 + 9 * 72);
  EXPECT_EQ(set.pages[0].items[1].x, 13.5 + 2 * 198);
  EXPECT_EQ(set.pages[1].items[0].x, 13.5);
  EXPECT_EQ(set.pages[1].items[0].y, 36);
  EXPECT_EQ(set.pages[1].items[2].x, 13.5 + 2 * 198);
  EXPECT_EQ(set.pages[1].items[2].row, 4);
  EXPECT_EQ(set.pages[1].items[2].width, 189);
  // The used height is that of the sheet, 806, although the three labels take up one grid row of
  // 72.
  EXPECT_EQ(set.pages[1].used_height, 842 - 36);
  EXPECT_TRUE(rows.reads.empty());  // a label sheet reads no row while it is laid out
  // An override replaces the stored start.
  ASSERT_EQ(PaginateLabelSheet(&d, 5, Rows::Value, &rows, &set, 0), 1);
  // From cell 0 all five labels fit on one sheet; the stored start of 28 would have needed two.
  EXPECT_EQ(set.page_count, 1);
}

TEST(ReportPagination, LabelSheetsFillTopToBottom) {
  // The capitals and the spaces around the fill text must not matter.
  ReportDefinition d = LabelSheet(2, 7, 0, u" Top_To_Bottom ");
  Rows rows;
  ReportPageSet set;
  ASSERT_EQ(PaginateReport(&d, 8, Rows::Value, &rows, &set, nullptr), 1);
  // With seven rows to a column, label 7 is the first of column 1. Filling along the rows would
  // have put it in column 1 of grid row 3.
  const ReportPageItem& item = set.pages[0].items[7];
  EXPECT_EQ(item.row, 7);
  EXPECT_EQ(item.x, 13.5 + 198);  // column 1
  EXPECT_EQ(item.y, 36);          // grid row 0
}

TEST(ReportPagination, LabelSheetsRefuseAStartPastTheSheet) {
  // Thirty cells are numbered 0 to 29, so 30 is the first start that lies off the sheet.
  ReportDefinition d = LabelSheet(3, 10, 30, u"");
  Rows rows;
  ReportPageSet set;
  // A start past the end is refused outright, neither wrapped round nor moved to the next sheet,
  // and the set is left empty.
  EXPECT_EQ(PaginateReport(&d, 5, Rows::Value, &rows, &set, nullptr), 0);
  EXPECT_EQ(set.page_count, 0);
  EXPECT_TRUE(set.pages.empty());
  // A grid claiming more cells than 64 bits hold still lays out.
  d = LabelSheet(INT64_MAX, INT64_MAX, 0, u"");
  EXPECT_EQ(PaginateReport(&d, 3, Rows::Value, &rows, &set, nullptr), 1);
  // The number of cells on this sheet cannot be had by a plain int64_t product, which would
  // overflow; the three labels simply share the first sheet.
  EXPECT_EQ(set.pages[0].items.size(), 3u);
}

}  // namespace
