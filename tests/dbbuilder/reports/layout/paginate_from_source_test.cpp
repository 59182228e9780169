// Paginating the rows of a real table: report order, the copy the pages keep, found-set
// conditions, and footer totals checked against SQLite's own GROUP BY through Python.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/reports/layout/report_pagination.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/text/report_aggregate_text.h"
#include "tests/dbbuilder/data/dbb_test_files.h"
#include "tests/dbbuilder/reports/report_test_rows.h"

namespace {

using namespace Dbb;
using DbbTest::U8;
using ReportTest::Group;

// Lets unique_ptr release the source through the library's own free function; unique_ptr skips the
// deleter when the pointer is null. In these tests the Source is declared after the TestDb it
// reads, so it is destroyed first, while the database object still exists.
struct SourceFree {
  void operator()(DbbTableSource* s) const { DbbTableSource_Free(s); }
};
using Source = std::unique_ptr<DbbTableSource, SourceFree>;

// Groups region and city with sum(amount) footers, a summary and a page of room for 40 details.
ReportDefinition RegionCityReport() {
  ReportDefinition d;
  NewReportDefinition(&d, u"orders", u"");
  d.detail_band.height = 20;
  // The third argument is the group level and matches the index in the vector, for headers and
  // footers alike: region is level 0, city is level 1 inside it.
  d.group_header_bands = {Group(kBandGroupHeader, u"region", 0, 10), Group(kBandGroupHeader, u"city", 1, 10)};
  d.group_header_bands[1].repeat_on_every_page = 1;
  d.group_footer_bands = {Group(kBandGroupFooter, u"region", 0, 10), Group(kBandGroupFooter, u"city", 1, 10)};
  // Both footers name amount in a sum widget. The test later reads count, min, max and avg for the
  // same field, so one widget is enough to have all five figures kept.
  for (ReportBand& footer : d.group_footer_bands) footer.widgets = {ReportTest::AggWidget(u"sum", u"amount")};
  d.has_summary = 1;
  d.summary_band = ReportTest::Band(kBandSummary, 10);
  d.summary_band.widgets = {ReportTest::AggWidget(u"avg", u"amount")};
  return d;
}

// Builds the SQL text for a table whose content depends on the arguments alone. The standard fixes
// the output of mt19937 for a given seed, and plain % is used instead of a distribution, whose
// results may differ between standard libraries.
std::string OrdersTable(int rows, unsigned seed) {
  std::mt19937 rng(seed);
  std::ostringstream sql;
  sql << "CREATE TABLE orders (id INTEGER PRIMARY KEY, region TEXT, city TEXT, customer TEXT, amount REAL);"
      << "BEGIN;";
  for (int i = 0; i < rows; ++i) {
    // Up to 5 regions with 8 cities each, so at most 40 city groups. The city name carries its
    // region, as in 'R3' with 'C3_5', so two regions do not share a city name.
    const int region = int(rng() % 5), city = int(rng() % 8);
    sql << "INSERT INTO orders (region, city, customer, amount) VALUES ('R" << region << "', 'C" << region << "_"
        << city << "', 'cust" << i << "', ";
    // About one amount in ten is NULL, which makes count(amount) differ from the number of rows in
    // a group.
    if (rng() % 10 == 0) {
      sql << "NULL";
    } else {
      // The draw lies in 0..2000000, so the amount runs from -10000.00 to 10000.00; a draw of 5
      // gives -9999.95. The cast comes before the subtraction because the generator's type is
      // unsigned and would wrap below zero. No amount needs more than six significant digits,
      // which is the stream's default precision, so the text loses nothing.
      sql << (int64_t(rng() % 2000001) - 1000000) / 100.0;
    }
    sql << ");";
  }
  sql << "COMMIT;";
  return sql.str();
}

// Returns what the command writes to standard output. If the pipe cannot be opened the result is
// empty, and the exit status is dropped, so a caller has to judge success by the text it gets.
std::string Run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

// One group's totals, used both for what Python reports and for what the footers hold, so the two
// lists can be compared index by index. A group without any amount has zeros here, as the script
// prints 0 for None.
struct GroupRow {
  std::string key;
  double sum = 0, min = 0, max = 0, avg = 0;
  int64_t count = 0;
};

// What Python's sqlite3 gives for the groups of `by`, and the rowids in report order.
std::vector<GroupRow> PythonGroups(const std::string& path, const std::string& by, std::vector<int64_t>* rowids) {
  const std::string script = DbbTest::NewFolder() + "/groups.py";
  DbbTest::WriteAll(script,
                    "import sqlite3, sys\n"
                    "c = sqlite3.connect(sys.argv[1])\n"
                    "z = lambda v: 0 if v is None else v\n"
                    "for r in c.execute('SELECT ' + sys.argv[2] + ', sum(amount), count(amount), min(amount), "
                    "max(amount), avg(amount) FROM orders GROUP BY ' + sys.argv[2] + ' ORDER BY ' + sys.argv[2]):\n"
                    "  n = len(r) - 5\n"
                    "  print('G', '/'.join(r[:n]), repr(float(z(r[n]))), r[n+1], repr(float(z(r[n+2]))), "
                    "repr(float(z(r[n+3]))), repr(float(z(r[n+4]))))\n"
                    "for (i,) in c.execute('SELECT rowid FROM orders ORDER BY region, city, rowid'):\n"
                    "  print('R', i)\n");
  // The column list is quoted because "region, city" holds a space and must reach the script as
  // one argument. The script prints floats with repr, which reads back as the same double.
  std::istringstream out(Run("python3 " + script + " " + path + " '" + by + "'"));
  std::vector<GroupRow> groups;
  std::string tag;
  // Reading is by whitespace, so keys must not contain any; "R3/C3_5" does not. The G lines come
  // first, one for each group, then an R line for each row.
  while (out >> tag) {
    if (tag == "R") {
      int64_t id = 0;
      out >> id;
      rowids->push_back(id);
      continue;
    }
    GroupRow g;
    out >> g.key >> g.sum >> g.count >> g.min >> g.max >> g.avg;
    groups.push_back(g);
  }
  return groups;
}

// Runs the same grouping twice, once through pagination and once through SQLite, and compares
// rows, keys and totals. The footers are collected by walking the pages in order, so the order in
// which groups close is checked too.
TEST(PaginateReportFromSource, FooterTotalsAndRowOrderMatchSqlite) {
  DbbTest::TestDb file(OrdersTable(2000, 7));
  Source source(DbbTableSource_New(file.db, u"orders"));
  const ReportDefinition d = RegionCityReport();
  ReportAggState state;
  ReportPageSet pages;
  ASSERT_EQ(PaginateReportFromSource(&d, source.get(), &pages, &state, u"", 0, 1), 1);
  EXPECT_EQ(pages.total_rows, 2000);
  // The default page leaves 842 - 72 = 770 points, room for 38 details of 20, so 2000 rows need at
  // least 53 pages before any group band is counted.
  EXPECT_GT(pages.page_count, 50);

  std::vector<int64_t> expectedRows, unused;
  const std::vector<GroupRow> cities = PythonGroups(file.path, "region, city", &expectedRows);
  // Every run of the script also prints the rowids. The first call already supplied them, so this
  // list is thrown away.
  const std::vector<GroupRow> regions = PythonGroups(file.path, "region", &unused);
  // Stops here if the script gave no or partial output; otherwise the comparisons below would
  // report misleading differences.
  ASSERT_EQ(expectedRows.size(), 2000u);

  std::vector<int64_t> detailRows;
  std::vector<GroupRow> footers[2];
  std::string region;
  for (const ReportPage& page : pages.pages) {
    for (const ReportPageItem& item : page.items) {
      if (item.kind == kBandDetail) detailRows.push_back(item.row_id);
      // A city footer carries just its own value, so the region is remembered from the last level
      // 0 header, which comes before the footers of its cities.
      if (item.kind == kBandGroupHeader && item.group_level == 0) region = U8(item.group_value);
      if (item.kind != kBandGroupFooter) continue;
      // The footer's text reads the totals it carries, as the renderer hands them down.
      state.footer_totals = item.closed.get();
      // Pointer and level belong together: both must be set before the reads below, which ask for
      // the totals of this very level.
      state.footer_level = item.group_level;
      GroupRow g;
      // Spelled like the script's key: "R1" for a region, "R1/C1_3" for a city.
      g.key = item.group_level == 0 ? U8(item.group_value) : region + "/" + U8(item.group_value);
      g.sum = GroupAggregateValue(&state, item.group_level, u"amount", kAggSum);
      g.count = GroupAggregateCount(&state, item.group_level, u"amount");
      g.min = GroupAggregateValue(&state, item.group_level, u"amount", kAggMin);
      g.max = GroupAggregateValue(&state, item.group_level, u"amount", kAggMax);
      g.avg = GroupAggregateValue(&state, item.group_level, u"amount", kAggAvg);
      footers[item.group_level].push_back(g);
    }
  }
  // The pointer was borrowed from a page item and must not outlive the pages, which are cleared at
  // the end of the test.
  state.footer_totals = nullptr;
  EXPECT_EQ(detailRows, expectedRows);
  EXPECT_EQ(pages.row_ids, expectedRows);
  for (int level = 0; level < 2; ++level) {
    const std::vector<GroupRow>& expected = level == 0 ? regions : cities;
    ASSERT_EQ(footers[level].size(), expected.size()) << "level " << level;
    for (size_t i = 0; i < expected.size(); ++i) {
      const GroupRow &got = footers[level][i], &want = expected[i];
      EXPECT_EQ(got.key, want.key);
      // Sums and averages get a tolerance because rounding depends on how the additions are
      // carried out. Min and max are stored values picked unchanged, so they must be equal.
      EXPECT_NEAR(got.sum, want.sum, 1e-6) << want.key;
      EXPECT_EQ(got.count, want.count) << want.key;
      EXPECT_EQ(got.min, want.min) << want.key;
      EXPECT_EQ(got.max, want.max) << want.key;
      EXPECT_NEAR(got.avg, want.avg, 1e-9) << want.key;
    }
  }
  EXPECT_EQ(GrandRowCount(&state), 2000);
  // The source keeps its order; the pages keep the rowids, by which a page reads its records.
  EXPECT_EQ(U8(DbbTableSource_OrderText(source.get())), "rowid ASC");
  std::u16string lastCity;
  int64_t isNull = 1;
  ASSERT_EQ(DbbTableSource_ReadStoredCell(source.get(), pages.row_ids.back(), 2, &lastCity, &isNull), 1);
  // The last row in report order belongs to the last city group. Column 2 is city, counting from
  // id as 0, and substr(3) turns a key such as "R4/C4_7" into "C4_7".
  EXPECT_EQ(U8(lastCity), cities.back().key.substr(3));
  ClearReportPages(&pages);
  EXPECT_TRUE(pages.row_ids.empty());
  EXPECT_TRUE(pages.pages.empty());
}

TEST(PaginateReportFromSource, FollowsTheFoundSetAndTheExtraColumn) {
  DbbTest::TestDb file(
      "CREATE TABLE orders (id INTEGER PRIMARY KEY, region TEXT, city TEXT, amount REAL);"
      "INSERT INTO orders (region, city, amount) VALUES ('N', 'a', 5), ('S', 'b', 50), ('N', 'c', 7), ('N', 'd', 1),"
      "('S', 'e', 60), ('E', 'f', 3);");
  Source source(DbbTableSource_New(file.db, u"orders"));
  SqlParam min;
  min.kind = 1;
  min.intValue = 2;
  // Keeps the rows with an amount above 2: row 4, with amount 1, drops out and rows 1, 2, 3, 5 and
  // 6 remain.
  DbbTableSource_Find(source.get(), u"amount > ?", {min});
  ReportDefinition d;
  NewReportDefinition(&d, u"orders", u"");
  d.group_header_bands = {Group(kBandGroupHeader, u"REGION", 0, 10)};  // names match without case
  d.group_header_bands[0].sort_direction = u"desc";
  d.group_footer_bands = {Group(kBandGroupFooter, u"REGION", 0, 10)};
  d.group_footer_bands[0].widgets = {ReportTest::AggWidget(u"sum", u"amount")};
  ReportPageSet pages;
  // The extra column sorts inside the groups, here with the largest amount first.
  ASSERT_EQ(PaginateReportFromSource(&d, source.get(), &pages, nullptr, u"amount", 2, 1), 1);
  std::vector<int64_t> rows;
  std::vector<std::pair<std::string, double>> totals;
  for (const ReportPageItem& item : pages.pages[0].items) {
    if (item.kind == kBandDetail) rows.push_back(item.row_id);
    if (item.kind == kBandGroupFooter)
      totals.emplace_back(U8(item.group_value), item.closed->aggregates.at(u"amount").sum);
  }
  // Regions descend as S, N, E. Within S the amounts 60 and 50 give rows 5, 2; within N the
  // amounts 7 and 5 give rows 3, 1.
  EXPECT_EQ(rows, (std::vector<int64_t>{5, 2, 3, 1, 6}));
  // 60 + 50 = 110 and 7 + 5 = 12; the dropped row would have made N 13.
  EXPECT_EQ(totals, (std::vector<std::pair<std::string, double>>{{"S", 110}, {"N", 12}, {"E", 3}}));
  EXPECT_EQ(pages.total_rows, 5);

  // Without the order flag the rows come in the source's order.
  ASSERT_EQ(PaginateReportFromSource(&d, source.get(), &pages, nullptr, u"", 0, 0), 1);
  // The page set is refilled by the call, but this local list would keep the rows of the first
  // run.
  rows.clear();
  for (const ReportPageItem& item : pages.pages[0].items)
    if (item.kind == kBandDetail) rows.push_back(item.row_id);
  EXPECT_EQ(rows, (std::vector<int64_t>{1, 2, 3, 5, 6}));
}

TEST(PaginateReportFromSource, MissingInputsAndLabelSheets) {
  DbbTest::RemoveLogAfterwards log;  // the refused order is logged
  DbbTest::TestDb file("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO t (name) VALUES ('a'), ('b');");
  Source source(DbbTableSource_New(file.db, u"t"));
  ReportDefinition d;
  NewReportDefinition(&d, u"t", u"");
  ReportPageSet pages;
  EXPECT_EQ(PaginateReportFromSource(nullptr, source.get(), &pages, nullptr, u"", 0, 1), 0);
  EXPECT_EQ(PaginateReportFromSource(&d, nullptr, &pages, nullptr, u"", 0, 1), 0);
  EXPECT_EQ(PaginateReportFromSource(&d, source.get(), nullptr, nullptr, u"", 0, 1), 0);
  // A group field the table lacks reads as null: one group, and the copy keeps rowid order.
  d.group_header_bands = {Group(kBandGroupHeader, u"missing", 0, 10)};
  ASSERT_EQ(PaginateReportFromSource(&d, source.get(), &pages, nullptr, u"", 0, 1), 1);
  EXPECT_EQ(pages.row_ids, (std::vector<int64_t>{1, 2}));
  // A label sheet reads no cells but still knows every row's rowid.
  d.label_grid.enabled = 1;
  // One cell to a sheet, so the two rows must land on two sheets. The group header set above is
  // still in the definition, yet the enabled grid decides the layout.
  d.label_grid.columns = d.label_grid.rows = 1;
  d.label_grid.cell_width = d.label_grid.cell_height = 50;
  ASSERT_EQ(PaginateReportFromSource(&d, source.get(), &pages, nullptr, u"", 0, 1), 1);
  EXPECT_EQ(pages.page_count, 2);
  EXPECT_EQ(pages.pages[1].items[0].row_id, 2);
}

}  // namespace
