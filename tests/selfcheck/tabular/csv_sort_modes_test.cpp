// The CSV sort self-check passes its six cases; the sort benchmark mode's report, its sampling
// threshold and its errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "selfcheck/tabular/csv_sort_bench.h"
#include "selfcheck/tabular/csv_sort_check.h"
#include "selfcheck/tabular/csv_sort_probes.h"
#include "tabular/sort/csv_sort.h"
#include "tabular/sort/csv_sort_positions.h"
#include "tests/tabular/editor/grid/editor_grid_fixture.h"

namespace {

// The grid's row mapping as start-up wires it (the word-wrap case reads rows through it).
using CsvSortModes = GridTest::EditorGridFixture;

TEST_F(CsvSortModes, TheSelfCheckPassesItsSixCases) {
  std::string report;
  const int64_t passedAll = RunCsvSortTests(&report);
  EXPECT_EQ(passedAll, 1) << report;
  size_t passed = 0;
  for (size_t at = 0; (at = report.find(" status=PASS\r\n", at)) != std::string::npos; ++at) ++passed;
  EXPECT_EQ(passed, 6u) << report;
  EXPECT_EQ(report.rfind("mode=test-csv-sort\r\n", 0), 0u);
  EXPECT_NE(report.find("\r\nstatus=PASS\r\n"), std::string::npos);
}

// Reading and writing a sorted order by position: the bounds the check relies on.
TEST(CsvSortProbes, PositionsOutsideTheCountAreLeftAloneAndReadAsNothing) {
  std::vector<CsvSortItem> items(3);
  const double keys[] = {2.5, -1.0, 7.0};
  for (size_t i = 0; i < 3; ++i) {
    items[i].numKey = keys[i];
    items[i].textKey = std::u16string(1, char16_t(u'a' + i));
  }
  std::vector<int64_t> order = {0, 0, 0};
  struct Write {
    int64_t position, count, value;
  };
  for (const Write& w : {Write{0, 3, 2}, Write{1, 3, 0}, Write{2, 3, 1}, Write{3, 3, 9}, Write{-1, 3, 9}, Write{0, 0, 9}})
    CsvOrderArraySet(order.data(), w.position, w.count, w.value);
  CsvOrderArraySet(nullptr, 0, 3, 9);
  EXPECT_EQ(order, (std::vector<int64_t>{2, 0, 1}));
  struct Read {
    const CsvSortItem* items;
    const int64_t* order;
    int64_t position, count;
    int64_t item;
    double key;
    std::u16string text;
  };
  const int64_t outside[] = {5};
  const Read reads[] = {
      {items.data(), order.data(), 0, 3, 2, 7.0, u"c"},
      {items.data(), order.data(), 2, 3, 1, -1.0, u"b"},
      {items.data(), order.data(), 3, 3, -1, 0.0, u""},    // position equal to the count
      {items.data(), order.data(), -1, 3, -1, 0.0, u""},
      {nullptr, order.data(), 0, 3, 2, 0.0, u""},          // no items: nothing, though the index is valid
      {items.data(), nullptr, 0, 3, -1, 0.0, u""},
      {items.data(), outside, 0, 1, 5, 0.0, u""},          // an item number outside the count
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(testing::Message() << "position " << r.position << " count " << r.count);
    EXPECT_EQ(CsvOrderArrayGet(r.order, r.position, r.count), r.item);
    EXPECT_EQ(SortItemNumericKeyAt(r.items, r.order, r.position, r.count), r.key);
    EXPECT_EQ(CsvSortItemTextAtPos(r.items, r.order, r.position, r.count), r.text);
  }
}

class CsvSortBenchMode : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("csv_sort_bench_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // id,score,pad rows up to exactly `bytes` bytes (the last row's pad fills the rest).
  std::string File(int64_t bytes) {
    const std::string path = (dir_ / "data.csv").string();
    std::string text = "id,score,pad\n";
    for (int64_t i = 0; int64_t(text.size()) + 40 < bytes; ++i)
      text += std::to_string(i) + "," + std::to_string((i * 7919) % 1000) + ",xxxxxxxxxx\n";
    text += "9," + std::string(size_t(bytes - int64_t(text.size()) - 3), '1') + "\n";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string Value(const std::string& report, const std::string& key) {
    const size_t at = report.find("\r\n" + key + "=");
    if (at == std::string::npos) return "(none)";
    const size_t from = at + key.size() + 3;
    return report.substr(from, report.find("\r\n", from) - from);
  }
  std::filesystem::path dir_;
};

TEST_F(CsvSortBenchMode, SamplesOnlyFilesAboveThreeMiB) {
  struct Case {
    int64_t bytes;
    const char* sampled;
  } cases[] = {{3145728, "0"}, {3145729, "1"}};
  for (const Case& c : cases) {
    const std::string path = File(c.bytes);
    ASSERT_EQ(std::filesystem::file_size(path), uint64_t(c.bytes));
    std::string report;
    ASSERT_EQ(RunBenchCsvSort("  " + path + " ", 0, 1, &report), 1) << report;
    EXPECT_EQ(Value(report, "sampled"), c.sampled) << c.bytes;
    EXPECT_EQ(Value(report, "file_size_bytes"), std::to_string(c.bytes));
    EXPECT_EQ(Value(report, "column"), "1");  // column 0 counts as 1
    EXPECT_NE(Value(report, "fast_avg_ms"), "(none)");
    EXPECT_NE(Value(report, "baseline_p95_ms"), "(none)");
    if (std::string(c.sampled) == "1") {
      EXPECT_FALSE(std::filesystem::exists(Value(report, "sample_path")));  // removed after the run
      // The sample's lines and the empty one after its last line break, at most 100,000.
      EXPECT_EQ(Value(report, "rows"), std::to_string(std::min(std::stoll(Value(report, "sample_rows")) + 1, 100000LL)));
    }
  }
}

TEST_F(CsvSortBenchMode, AMissingFileFailsWithItsError) {
  std::string report;
  EXPECT_EQ(RunBenchCsvSort((dir_ / "absent.csv").string(), 2, 1, &report), 0);
  EXPECT_EQ(report, "mode=bench-csv-sort\r\nstatus=FAIL\r\nerror=csv_path_missing_or_invalid");
  EXPECT_EQ(RunBenchCsvSort("   ", 2, 1, &report), 0);
}

}  // namespace
