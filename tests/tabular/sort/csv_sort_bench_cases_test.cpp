// The sort benchmark's two ways see the same rows, whatever line breaks the file uses.
#include "tabular/sort/csv_sort_bench_cases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Writes the same header and four data rows with a different line break style per case, then runs
// both benchmark entry points on that one file. With no break after the last row, each must count
// five rows, the header included.
TEST(CsvSortBenchCases, BothWaysCountTheRowsOfAnyLineBreaks) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "csv_sort_bench_cases";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "rows.csv").string();
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"LF", "id,score\n1,5\n2,-3\n3,9\n4,0"},
      {"CR LF", "id,score\r\n1,5\r\n2,-3\r\n3,9\r\n4,0"},
      {"lone CR", "id,score\r1,5\r2,-3\r3,9\r4,0"},
      {"mixed", "id,score\r1,5\r\n2,-3\n3,9\r4,0"},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the runs open the file. Binary mode stops Windows from turning a lone LF into CR LF.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    CsvSortBenchFigures fast, baseline;
    EXPECT_GE(RunCsvSortBenchCase(path, 1, 1, &fast), 0) << c.what;
    EXPECT_GE(BenchCsvSortFromPieceTable(path, 1, 1, &baseline), 0) << c.what;
    EXPECT_EQ(fast.rows, 5) << c.what;
    EXPECT_EQ(baseline.rows, 5) << c.what;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
