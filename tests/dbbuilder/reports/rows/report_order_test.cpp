// The report order, and a copy of a table source paging in it below and above the rowid limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/rows/report_order.h"
#include "tests/dbbuilder/data/dbb_test_files.h"
#include "tests/dbbuilder/reports/report_test_rows.h"

namespace {

using namespace Dbb;
using DbbTest::U8;

// Each band's group index is the number of bands already added, so list order is nesting order,
// starting at 0. Field and direction go in unchecked, which lets the cases below pass empty names
// and odd spellings on to BuildReportOrderBy.
ReportDefinition Grouped(std::vector<std::pair<std::u16string, std::u16string>> fields) {
  ReportDefinition d;
  NewReportDefinition(&d, u"t", u"");
  for (auto& [field, direction] : fields) {
    ReportBand b = ReportTest::Group(kBandGroupHeader, field, int64_t(d.group_header_bands.size()), 10);
    b.sort_direction = direction;
    d.group_header_bands.push_back(b);
  }
  return d;
}

TEST(ReportOrder, GroupFieldsThenTheExtraColumnThenTheRowId) {
  // No definition gives no order at all, while a definition without groups still gives the rowid.
  EXPECT_EQ(U8(BuildReportOrderBy(nullptr, u"", 0)), "");
  const ReportDefinition none = Grouped({});
  EXPECT_EQ(U8(BuildReportOrderBy(&none, u"", 0)), "rowid ASC");
  const ReportDefinition region = Grouped({{u"region", u"desc"}});
  EXPECT_EQ(U8(BuildReportOrderBy(&region, u"", 0)), "\"region\" DESC, rowid ASC");
  // A quote inside a field name is doubled, so a"b stays one quoted SQL identifier.
  const ReportDefinition quoted = Grouped({{u"a\"b", u"ASC"}});
  EXPECT_EQ(U8(BuildReportOrderBy(&quoted, u"", 0)), "\"a\"\"b\" ASC, rowid ASC");
  // The band with the empty field is left out and its neighbours stay. Desc is taken as DESC, but
  // descending is not recognized and falls back to ASC. For the extra column 2 means DESC, while 0
  // and 1 give ASC.
  const ReportDefinition two = Grouped({{u"region", u"Desc"}, {u"", u"DESC"}, {u"city", u"descending"}});
  EXPECT_EQ(U8(BuildReportOrderBy(&two, u"amount", 2)), "\"region\" DESC, \"city\" ASC, \"amount\" DESC, rowid ASC");
  EXPECT_EQ(U8(BuildReportOrderBy(&two, u"amount", 1)), "\"region\" DESC, \"city\" ASC, \"amount\" ASC, rowid ASC");
  EXPECT_EQ(U8(BuildReportOrderBy(&none, u"x", 0)), "\"x\" ASC, rowid ASC");
}

struct SourceFree {
  void operator()(DbbTableSource* s) const { DbbTableSource_Free(s); }
};
using Source = std::unique_ptr<DbbTableSource, SourceFree>;

// The rowid limit and anchor spacing lowered so that a few hundred rows page as a big table does.
struct SmallLimits {
  explicit SmallLimits(bool on) {
    if (!on) return;
    G_FoundSetRowIdLimit = 100;
    G_FoundSetSortedRowIdLimit = 100;
    G_FoundSetAnchorSpacing = 10;
  }
  // Runs when an ASSERT leaves the test early too, so later tests get the default limits back. It
  // writes the constants, whatever the globals held before.
  ~SmallLimits() {
    G_FoundSetRowIdLimit = kFoundSetRowIdLimit;
    G_FoundSetSortedRowIdLimit = kFoundSetSortedRowIdLimit;
    G_FoundSetAnchorSpacing = kFoundSetAnchorSpacing;
  }
};

TEST(ReportOrder, ACopyTakesTheReportOrderBelowAndAboveTheRowIdLimit) {
  const char* regions[] = {"North", "South", "North", "South", "East"};
  for (bool big : {false, true}) {
    SmallLimits limits(big);
    std::string sql = "CREATE TABLE t (id INTEGER PRIMARY KEY, region TEXT);";
    // No two neighbouring rows share a region, so reading the 300 rows by rowid would count 300
    // groups instead of 3.
    for (int i = 0; i < 300; ++i) sql += "INSERT INTO t (region) VALUES ('" + std::string(regions[i % 5]) + "');";
    DbbTest::TestDb file(sql);
    // Locals are destroyed in reverse order, so the copy and then the source are freed while file
    // still exists.
    Source source(DbbTableSource_New(file.db, u"t"));
    Source copy(DbbTableSource_Clone(source.get()));
    ASSERT_TRUE(copy);
    const ReportDefinition d = Grouped({{u"region", u""}});
    DbbTableSource_SetOrderText(copy.get(), BuildReportOrderBy(&d, u"", 0));
    EXPECT_EQ(U8(DbbTableSource_OrderText(copy.get())), "\"region\" ASC, rowid ASC") << "big " << big;
    EXPECT_EQ(U8(DbbTableSource_OrderText(source.get())), "rowid ASC");
    // 300 rows exceed the lowered limit of 100, which gives mode 2; under the default limits the
    // mode is 1.
    EXPECT_EQ(FoundSetCountMode(DbbTableSource_FoundSet(copy.get())), big ? 2 : 1);
    // SQLite's own ordering is the reference: the 60 East rows come first, with rowids 5, 10, 15
    // and so on.
    std::vector<int64_t> expected;
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(file.db, "SELECT rowid FROM t ORDER BY region, rowid", -1, &st, nullptr), SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW) expected.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    std::vector<int64_t> got;
    int64_t groups = 0;
    std::u16string last;
    for (int64_t r = 0; r < DbbTableSource_RowCount(copy.get()); ++r) {
      got.push_back(DbbTableSource_RowIdAt(copy.get(), r));
      const std::u16string region = DbbTableSource_CellValue(copy.get(), r, 1);
      if (r == 0 || region != last) ++groups;
      last = region;
    }
    EXPECT_EQ(got, expected) << "big " << big;
    EXPECT_EQ(groups, 3);
  }
}

}  // namespace
