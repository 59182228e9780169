// The profile of a file in a few passes over all columns gives the figures of a statement per
// column, and the figures Python's csv module computes for a generated file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "sql/engine/duckdb_memory.h"
#include "sql/profile/data_profile.h"
#include "sql/profile/data_profile_run.h"
#include "tests/sql/engine_test_support.h"

namespace {

using EngineTest::WriteBytes;

class ColumnPasses : public testing::Test {
 protected:
  void SetUp() override {
    UnloadDuckDbLibrary();
    G_DuckDbLibrarySetting = nullptr;
    EngineTest::UseBuiltLibrary();
    dir_ = EngineTest::TestFolder();
  }

  DataProfileResult Profile(const std::string& path, DataProfileRoad road) {
    DataProfileResult result;
    EXPECT_EQ(DataProfileRunHere(DataProfileDefaultOptions(path), result, nullptr, nullptr, nullptr, nullptr, nullptr, road), 1)
        << result.errorMessage;
    return result;
  }

  std::string dir_;
};

// Every figure the engine gives the same whatever order its threads work in (its sums and
// quantile sketches may differ in the last digits); with all = true every figure.
std::vector<std::string> Figures(const DataProfileResult& r, bool all) {
  std::vector<std::string> figures{std::to_string(r.totalRows), std::to_string(r.columnCount)};
  for (const ColumnProfile& c : r.columns) {
    std::string line = c.name + "|" + c.type + "|" + std::to_string(c.totalRows) + "|" + std::to_string(c.nullCount) +
                       "|" + std::to_string(c.nullPct) + "|" + std::to_string(c.distinctHll) + "|" + c.min + "|" + c.max +
                       "|" + std::to_string(c.typeConflictCount) + "|" + std::to_string(c.typeConflictPct) + "|" +
                       c.sparkline + "|" + c.topValues + "|" + (c.q95 == "-" ? "-" : "q95") + "|" +
                       (c.mean == "-" ? "-" : "mean") + "|" + (c.std == "-" ? "-" : "std");
    if (all) line += "|" + c.mean + "|" + c.std + "|" + c.q25 + "|" + c.median + "|" + c.q75 + "|" + c.q95;
    figures.push_back(line);
  }
  return figures;
}

// rows labels, label(k) for k = K, K-1, ... taken k times each, the last one cut short (so no two
// labels come equally often), in an order of the generator's.
std::vector<std::string> TieFree(int rows, std::mt19937& random, const std::function<std::string(int)>& label) {
  std::vector<std::string> cells;
  int k = 1;
  while (k * (k + 1) / 2 < rows) ++k;
  for (; static_cast<int>(cells.size()) < rows; --k)
    for (int copy = 0; copy < k && static_cast<int>(cells.size()) < rows; ++copy) cells.push_back(label(k));
  std::shuffle(cells.begin(), cells.end(), random);
  return cells;
}

// A file of every column type the reader detects, with empty cells, blanks, numbers among words
// and text values whose counts all differ (so the top three are one answer), but for the column
// of unique values.
std::string MixedCsv(int rows, unsigned seed, bool manyValues) {
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> words = TieFree(rows, random, [](int k) { return k % 10 == 3 ? std::string() : "w" + std::to_string(k); });
  const std::vector<std::string> mostly =
      TieFree(rows, random, [](int k) { return k % 4 == 1 ? "n/a" : std::to_string(k * 7); });
  std::string csv = "num,real,day,clock,moment,flag,word,mostly_numbers,blank_or_space,empty,unique,repeated\n";
  for (int i = 0; i < rows; ++i) {
    csv += (pick(10) == 0 ? "" : std::to_string(pick(2000) - 1000)) + ",";
    csv += (pick(12) == 0 ? "" : std::to_string(pick(100000) / 100.0).substr(0, 6)) + ",";
    csv += "2026-0" + std::to_string(1 + pick(9)) + "-1" + std::to_string(pick(10)) + ",";
    csv += std::to_string(10 + pick(14)) + ":0" + std::to_string(pick(10)) + ":00,";
    csv += "2026-02-0" + std::to_string(1 + pick(9)) + " 1" + std::to_string(pick(10)) + ":00:00,";
    csv += std::string(pick(3) == 0 ? "true" : "false") + ",";
    csv += words[static_cast<size_t>(i)] + ",";
    csv += mostly[static_cast<size_t>(i)] + ",";
    csv += std::string(i % 4 == 0 ? "\" \"" : i % 3 == 0 ? "x" : "") + ",";
    csv += ",";
    csv += (manyValues ? "u" + std::to_string(i * 7919 % 1000003) : "u" + std::to_string(i)) + ",";
    // Five, four and three copies of three values, every other value once.
    csv += (i < 5 ? "five" : i < 9 ? "four" : i < 12 ? "three" : "r" + std::to_string(i)) + "\n";
  }
  return csv;
}

// Every value of the unique column comes once: any three are its top values.
void ForgetTheUniqueColumnsChoice(DataProfileResult& r) {
  std::string& top = r.columns[10].topValues;
  EXPECT_EQ(std::count(top.begin(), top.end(), '%'), 3) << top;
  top = "three of one row each";
}

TEST_F(ColumnPasses, ASmallFileGivesEveryFigureOfAStatementPerColumn) {
  // Small enough for one thread of the engine: the sketches see the rows in one order.
  const std::string path = dir_ + "/small.csv";
  WriteBytes(path, MixedCsv(600, 11, false));
  DataProfileResult perColumn = Profile(path, DataProfileRoad::PerColumn);
  DataProfileResult passes = Profile(path, DataProfileRoad::Fastest);
  ASSERT_EQ(perColumn.columnCount, 12);
  ASSERT_EQ(passes.columnCount, 12);
  ForgetTheUniqueColumnsChoice(perColumn);
  ForgetTheUniqueColumnsChoice(passes);
  EXPECT_EQ(Figures(passes, true), Figures(perColumn, true));
}

TEST_F(ColumnPasses, GeneratedFilesGiveTheFiguresOfAStatementPerColumn) {
  struct Case {
    int rows;
    unsigned seed;
    bool manyValues;  // the unique and repeated columns over the few-values bound
  };
  for (const Case& c : {Case{3000, 1, false}, Case{150000, 2, true}}) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows");
    const std::string path = dir_ + "/mixed.csv";
    WriteBytes(path, MixedCsv(c.rows, c.seed, c.manyValues));
    DataProfileResult passes = Profile(path, DataProfileRoad::Fastest);
    DataProfileResult perColumn = Profile(path, DataProfileRoad::PerColumn);
    ASSERT_EQ(passes.columnCount, 12);
    ASSERT_EQ(perColumn.columnCount, 12);
    ForgetTheUniqueColumnsChoice(passes);
    ForgetTheUniqueColumnsChoice(perColumn);
    EXPECT_EQ(Figures(passes, false), Figures(perColumn, false));
    EXPECT_EQ(passes.columns[11].topValues.rfind("five (", 0), 0u) << passes.columns[11].topValues;
    // A timestamp's span does not divide into buckets, and a flag or a time of day is no text.
    EXPECT_EQ(passes.columns[4].sparkline, "-");
    EXPECT_EQ(passes.columns[5].topValues, "-");
    EXPECT_EQ(passes.columns[3].topValues, "-");
  }
}

TEST_F(ColumnPasses, FilesThePassesDoNotTakeGoTheStatementPerColumnRoad) {
  // A DECIMAL column (not a type the passes know) and a value whose bucket overflows.
  const std::string parquet = dir_ + "/d.parquet";
  std::u16string error;
  ASSERT_EQ(DuckDbExecuteInMemory(u"COPY (SELECT 1.25::DECIMAL(9,2) AS d, 'a' AS t UNION ALL SELECT 2.5, 'b' UNION ALL SELECT 2.5, 'b') TO '" +
                                      EngineTest::Lit(parquet) + u"' (FORMAT PARQUET);",
                                  &error, nullptr, 0),
            1)
      << Utf16ToUtf8(error);
  const std::string overflow = dir_ + "/overflow.csv";
  WriteBytes(overflow, "big,word\n-9223372036854775807,a\n9223372036854775807,b\n0,a\n");
  for (const std::string& path : {parquet, overflow}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Figures(Profile(path, DataProfileRoad::Fastest), true), Figures(Profile(path, DataProfileRoad::PerColumn), true));
  }
}

TEST_F(ColumnPasses, FilesOfOtherDialectsGiveTheFiguresOfAStatementPerColumn) {
  // The passes detect the file once and read it with what was found: every dialect the detection
  // finds reads the same.
  struct Case {
    const char* name;
    std::string delimiter;
    int header;
    std::string bytes;
  };
  std::string semicolons = "id;day;word;\"quoted; name\"\r\n", tabs, dayFirst = "when,v\n", bom = "\xEF\xBB\xBFk,v\n";
  std::mt19937 random(5);
  const auto words = TieFree(400, random, [](int k) { return "w" + std::to_string(k); });
  const auto quoted = TieFree(400, random, [](int k) { return "\"a;" + std::to_string(k) + "\""; });
  for (int i = 0; i < 400; ++i) {
    const std::string n = std::to_string(i), w = words[static_cast<size_t>(i)];
    semicolons += n + ";2026-03-" + std::to_string(10 + i % 19) + ";" + w + ";" + quoted[static_cast<size_t>(i)] + "\r\n";
    tabs += n + "\t" + std::to_string(i % 13 * 1.5) + "\tt" + w + "\n";
    dayFirst += std::to_string(10 + i % 18) + "/0" + std::to_string(1 + i % 9) + "/2026," + std::to_string(i % 9) + "\n";
    bom += std::to_string(i % 50) + ",x" + w + "\n";
  }
  for (const Case& c : {Case{"semicolons.csv", ";", 1, semicolons}, Case{"tabs.tsv", "\t", 0, tabs},
                        Case{"day_first.csv", ",", 1, dayFirst}, Case{"bom.csv", ",", 1, bom}}) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ + "/" + c.name;
    WriteBytes(path, c.bytes);
    DataProfileOptions options = DataProfileDefaultOptions(path);
    options.delimiter = c.delimiter;
    options.hasHeader = c.header;
    DataProfileResult passes, perColumn;
    ASSERT_EQ(DataProfileRunHere(options, passes, nullptr, nullptr, nullptr, nullptr, nullptr, DataProfileRoad::Fastest), 1);
    ASSERT_EQ(DataProfileRunHere(options, perColumn, nullptr, nullptr, nullptr, nullptr, nullptr, DataProfileRoad::PerColumn), 1);
    EXPECT_GE(passes.columnCount, 2);
    EXPECT_EQ(Figures(passes, false), Figures(perColumn, false));
  }
}

// Python's csv module over the generated file: per column the row count, the empty cells, the
// smallest and largest number, the ten buckets' sparkline, the numbers among words and the top
// three values with their shares.
constexpr char kOracle[] = R"PY(
import csv, math, sys
rows = list(csv.reader(open(sys.argv[1], newline='')))
head, body = rows[0], rows[1:]
def number(v):
    try:
        return float(v)
    except ValueError:
        return None
for k, name in enumerate(head):
    cells = [r[k] for r in body]
    values = [c for c in cells if c != '']
    nums = [number(c) for c in values]
    line = [name, str(len(body)), str(len(cells) - len(values))]
    if name.startswith('n_'):
        lo, hi = min(nums), max(nums)
        bins = [0] * 10
        for v in nums:
            bins[0 if hi == lo else min(9, math.floor(10.0 * (v - lo) / (hi - lo)))] += 1
        most = max(bins)
        spark = ''.join(chr(0x2581 + min(7, max(0, int(b / most * 7.99)))) for b in bins)
        line += ['%g' % lo, '%g' % hi, spark]
    else:
        valid = sum(1 for v in nums if v is not None)
        conflicts = sum(1 for c in values if number(c) is None and c.strip(' ') != '')
        line.append(str(conflicts if valid * 2 >= len(body) and valid > 0 else 0))
        counts = {}
        for c in values:
            if c.strip(' ') != '':
                counts[c] = counts.get(c, 0) + 1
        top = sorted(counts.items(), key=lambda kv: (-kv[1], kv[0]))[:3]
        line.append(', '.join('%s (%.1f%%)' % (v, n * 100.0 / len(body)) for v, n in top) or '-')
    print('|'.join(line))
)PY";

std::string RunPython(const std::string& script, const std::string& csv) {
  const std::string scriptPath = csv + ".py";
  WriteBytes(scriptPath, script);
  const std::string command = "python3 '" + scriptPath + "' '" + csv + "'";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0);
  }
  return out;
}

TEST_F(ColumnPasses, AGeneratedFileGivesTheFiguresPythonComputes) {
  std::mt19937 random(20260101);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // 5000 rows: a share of a whole count has two decimals, never one to round half-way.
  std::string csv = "n_int,n_real,t_word,t_mostly,t_many\n";
  for (int i = 0; i < 5000; ++i) {
    const int w = static_cast<int>(std::sqrt(static_cast<double>(pick(900))));
    csv += (i % 40 == 7 ? "" : std::to_string(pick(5000) - 2500)) + ",";
    csv += (i % 25 == 3 ? "" : std::to_string(pick(9000)) + "." + std::to_string(pick(10)) + "5") + ",";
    csv += (i % 20 == 1 ? "" : i % 20 == 2 ? "\"  \"" : "w" + std::to_string(w)) + ",";
    csv += (i % 10 == 4 ? "x" + std::to_string(pick(3)) : std::to_string(pick(100))) + ",";
    csv += "v" + std::to_string(i < 12 ? 1 : i < 20 ? 2 : i < 24 ? 3 : 1000 + pick(1000000)) + "\n";
  }
  const std::string path = dir_ + "/oracle.csv";
  WriteBytes(path, csv);
  const DataProfileResult r = Profile(path, DataProfileRoad::Fastest);
  std::string ours;
  for (const ColumnProfile& c : r.columns) {
    ours += c.name + "|" + std::to_string(c.totalRows) + "|" + std::to_string(c.nullCount);
    if (c.name.rfind("n_", 0) == 0)
      ours += "|" + c.min + "|" + c.max + "|" + c.sparkline;
    else
      ours += "|" + std::to_string(c.typeConflictCount) + "|" + c.topValues;
    ours += "\n";
  }
  EXPECT_EQ(ours, RunPython(kOracle, path));
}

}  // namespace
