// The data profiler engine over real files, its SQL, and its JSON and Markdown texts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "sql/engine/duckdb_api.h"
#include "sql/engine/duckdb_memory.h"
#include "sql/profile/data_profile.h"
#include "platform/os/folders.h"
#include "tests/sql/engine_test_support.h"

namespace {

using EngineTest::ReadBytes;
using EngineTest::WriteBytes;

// Runs the data profiler on small and large files written by each test and compares its figures,
// progress reports and texts with values worked out by hand. The fixture points the engine at the
// built library and gives a folder for input files; most tests then go through Profile and Column,
// while those about failure or cancel call DataProfile_Run directly. A canceled run may leave a
// closer thread behind that still holds the engine, so DuckDbJoinClosers has to come before a look
// at spill folders or late writes. The text tests at the end need no engine, only a filled result.
const std::string kFull = "\u2588", kLow = "\u2581";
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class DataProfile : public testing::Test {
 protected:
  // The library and its setting are global to the process, so whatever an earlier test loaded is
  // dropped before the built library is chosen. Unloading after that choice would leave the old
  // one mapped for the first query.
  void SetUp() override {
    UnloadDuckDbLibrary();
    G_DuckDbLibrarySetting = nullptr;
    EngineTest::UseBuiltLibrary();
    dir_ = EngineTest::TestFolder();
  }
  // Puts the variable back in case a test pointed it elsewhere, so that later fixtures in this
  // process find the built library.
  void TearDown() override { setenv("QUORVEX_DUCKDB_LIB", EngineTest::kBuiltLibrary.c_str(), 1); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    WriteBytes(path, bytes);
    return path;
  }
  // The check is not fatal: a failed run is reported with its message and the result still comes
  // back, so the caller's own checks go on with whatever it holds.
  DataProfileResult Profile(const DataProfileOptions& options) {
    DataProfileResult result;
    EXPECT_EQ(DataProfile_Run(&options, &result, nullptr, nullptr, nullptr), 1) << result.errorMessage;
    return result;
  }
  // Returns a reference into r.columns, so the result must be a named object that outlives the
  // use. The first column of that name wins.
  static const ColumnProfile& Column(const DataProfileResult& r, const std::string& name) {
    for (const ColumnProfile& c : r.columns)
      if (c.name == name) return c;
    // Static, so the reference stays valid after the return. A missing column then counts as one
    // failure, and the checks after it read default values instead of a dangling object.
    static const ColumnProfile none;
    ADD_FAILURE() << "no column " << name;
    return none;
  }

  std::string dir_;
};

TEST_F(DataProfile, SequenceAndConstantColumnsGiveTheirHistograms) {
  std::string csv = "seq_id,const_val\n";
  for (int i = 1; i <= 1000; ++i) csv += std::to_string(i) + ",50\n";
  // Once small enough to load into memory, once read from the file for every statement.
  for (int64_t memoryMb : {int64_t{1024}, int64_t{0}}) {
    DataProfileOptions options = DataProfileDefaultOptions(Write("seq.csv", csv));
    options.maxMemoryMb = memoryMb;
    const DataProfileResult r = Profile(options);
    EXPECT_EQ(r.success, 1);
    EXPECT_EQ(r.totalRows, 1000);
    EXPECT_EQ(r.columnCount, 2);
    // 1 to 1000 spread over ten equal bins puts 100 rows in each, so every bin is the fullest one.
    EXPECT_EQ(Column(r, "seq_id").sparkline, Repeat(kFull, 10));
    // With min and max both 50 the range has no width. All 1000 rows land in the first bin and the
    // nine empty ones get the lowest block, not a space.
    EXPECT_EQ(Column(r, "const_val").sparkline, kFull + Repeat(kLow, 9));
    EXPECT_EQ(Column(r, "seq_id").min, "1");
    EXPECT_EQ(Column(r, "seq_id").max, "1000");
    // Only its presence is checked, because a quantile may be an estimate whose digits vary. Top
    // values belong to text columns, so a numeric one keeps the dash.
    EXPECT_NE(Column(r, "seq_id").q95, "-");
    EXPECT_EQ(Column(r, "seq_id").topValues, "-");
  }
}

TEST_F(DataProfile, TextColumnsGiveConflictsAndTopValues) {
  // Every column mixes in some text, so none is read as a number. Over five rows each cell is
  // worth 20%, which makes the expected shares easy to follow.
  const std::string path = Write("mixed.csv",
                                 "code,name,half,few,long_text\n"
                                 "100,Alpha,1,1,abcdefghijklmnopqrstuvwxyz\n"
                                 "200,Beta,x,x,abcdefghijklmnopqrstuvwxyz\n"
                                 "N/A,Alpha,2,x,short\n"
                                 "400,Gamma,y,x,short\n"
                                 "-,Alpha,,x,short\n");
  const DataProfileResult r = Profile(DataProfileDefaultOptions(path));
  const ColumnProfile& code = Column(r, "code");
  // 100, 200 and 400 are numbers, N/A and the lone dash are not: 2 conflicts of 5 rows, 40%. The
  // dash counts as text here, not as a blank.
  EXPECT_EQ(code.typeConflictCount, 2);
  EXPECT_DOUBLE_EQ(code.typeConflictPct, 40.0);
  // Alpha has 3 of 5 rows. Beta and Gamma tie at one row each, so their order is open: only the
  // start is compared, and Beta is searched for anywhere after it.
  EXPECT_EQ(Column(r, "name").topValues.rfind("Alpha (60.0%), ", 0), 0u) << Column(r, "name").topValues;
  EXPECT_NE(Column(r, "name").topValues.find("Beta (20.0%)"), std::string::npos);
  EXPECT_EQ(Column(r, "name").typeConflictCount, 0);
  // Two numbers, two words and a blank of five rows: not half. Of four non-blank cells with a
  // blank row the numbers are 2 of 5, so a column needs numbers in half of all its rows.
  EXPECT_EQ(Column(r, "half").typeConflictCount, 0);
  EXPECT_EQ(Column(r, "few").typeConflictCount, 0);
  // The 26 letters are cut to the first 18, a to r, and two dots. The value stands in 2 of 5 rows
  // and so follows "short", which has 3; the leading comma in the search proves that it is not
  // first.
  EXPECT_NE(Column(r, "long_text").topValues.find(", abcdefghijklmnopqr.. (40.0%)"), std::string::npos)
      << Column(r, "long_text").topValues;
}

TEST_F(DataProfile, ExactlyHalfNumbersIsAConflict) {
  // Two numbers in four rows meet the limit of one half exactly, so the limit itself counts: x and
  // y become the 2 conflicts, 50%. The column "half" of the test before, with 2 of 5, falls just
  // under it.
  const std::string path = Write("half.csv", "v\n1\nx\n2\ny\n");
  const DataProfileResult r = Profile(DataProfileDefaultOptions(path));
  const ColumnProfile& v = Column(r, "v");
  EXPECT_EQ(v.typeConflictCount, 2);
  EXPECT_DOUBLE_EQ(v.typeConflictPct, 50.0);
}

TEST_F(DataProfile, QuotesInPathDelimiterAndNamesStayInsideTheirLiterals) {
  const std::string folder = dir_ + "/it's here";
  std::filesystem::create_directories(folder);
  // The path holds both kinds of quote and a semicolon, and the header has a quote of each kind.
  // Each would end a literal or a statement early if it went into the SQL unescaped.
  const std::string path = folder + "/o'neil;\"x\".csv";
  WriteBytes(path, "a'b;c\"d;plain\n1;2;3\n4;5;6\n");
  DataProfileOptions options = DataProfileDefaultOptions(path);
  options.delimiter = ";";
  const DataProfileResult r = Profile(options);
  ASSERT_EQ(r.columnCount, 3);
  EXPECT_EQ(r.columns[0].name, "a'b");
  EXPECT_EQ(r.columns[1].name, "c\"d");
  EXPECT_EQ(r.columns[1].sparkline, kFull + Repeat(kLow, 8) + kFull);  // 2 and 5

  // A delimiter made of a quote reads the file, not the text after it as SQL.
  options.path = Write("quote.csv", "x'y\n1'2\n");
  options.delimiter = "'";
  // The quote splits both the header x'y and the row 1'2 in two. One column would mean that the
  // delimiter never reached the reader.
  EXPECT_EQ(Profile(options).columnCount, 2);
}

// The answer of one statement, one text per cell ("NULL" for none), its rows sorted; "failed"
// alone when the engine refused it.
std::vector<std::string> AnswerRows(DuckDbInstance& instance, const std::string& sql) {
  // Zeroed first and destroyed on both paths, since the engine wants a result released even when
  // its query failed; the error text lives in it.
  duckdb_result result{};
  std::vector<std::string> rows;
  if (G_DuckDbApi.duckdb_query(instance.connection, sql.c_str(), &result) != DuckDBSuccess) {
    rows.push_back("failed");
  } else {
    for (idx_t row = 0; row < G_DuckDbApi.duckdb_row_count(&result); ++row) {
      std::string line;
      for (idx_t column = 0; column < G_DuckDbApi.duckdb_column_count(&result); ++column) {
        // The engine allocates this text and gives a null pointer for a SQL NULL. The caller has
        // to hand it back through the engine's own duckdb_free, not the C library's free.
        char* text = G_DuckDbApi.duckdb_value_varchar(&result, column, row);
        line += (text ? text : "NULL") + std::string("|");
        if (text) G_DuckDbApi.duckdb_free(text);
      }
      rows.push_back(line);
    }
  }
  G_DuckDbApi.duckdb_destroy_result(&result);
  // SQL promises no row order for the join, so both answers are sorted before they are compared.
  // Which rows come back and how often still matters.
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST_F(DataProfile, GroupedTextQueryAnswersAsTheRowByRowOne) {
  // The straightforward form: every row cast and trimmed, the top values grouped apart.
  auto rowByRow = [](const std::string& q, const std::string& source) {
    return "WITH src AS (SELECT " + q + " AS raw_val FROM " + source +
           "), top_vals AS (SELECT raw_val, count(*) as cnt FROM src WHERE raw_val IS NOT NULL AND trim(raw_val) <> "
           "'' GROUP BY raw_val ORDER BY cnt DESC LIMIT 3), conflicts AS (SELECT count(TRY_CAST(raw_val AS DOUBLE)) "
           "as valid_num_cnt, count(*) - count(TRY_CAST(raw_val AS DOUBLE)) - count(CASE WHEN raw_val IS NULL OR "
           "trim(raw_val) = '' THEN 1 END) as conflict_cnt, count(*) as total_cnt FROM src) SELECT c.valid_num_cnt, "
           "c.conflict_cnt, c.total_cnt, t.raw_val, t.cnt FROM conflicts c LEFT JOIN top_vals t ON 1=1;";
  };
  const std::string path = Write("text.csv",
                                 "mixed,words,flag,blank,spaced\n"
                                 "1,a,true,,x\n"
                                 "1,a,false,,x\n"
                                 "1,a,true,,\" 7 \"\n"
                                 "x,b,true,,x\n"
                                 "x,b,,,\" 7 \"\n"
                                 "2.5,c,false,,\" \"\n"
                                 ",a,true,,\"\"\n");  // counts apart, so the top three are one answer
  DuckDbInstance instance;
  ASSERT_EQ(DuckDbOpenInstance(instance, nullptr, 256), 1);
  const DataProfileOptions options = DataProfileDefaultOptions(path);
  const std::vector<std::string> failed{"failed"};
  // Both kinds of source are tried, the reader call on the file and a table already loaded,
  // because the query text must give the same answer over either.
  for (const std::string& source : {DataProfileSql::Source(options), std::string("t")}) {
    if (source == "t") {
      // The table is made on the second pass only. If this failed unnoticed, both queries would be
      // refused for want of t and would compare as equal.
      ASSERT_NE(AnswerRows(instance, "CREATE TABLE t AS SELECT * FROM " + DataProfileSql::Source(options)), failed);
    }
    // A BOOLEAN column is refused by both (trim takes text), so the profile leaves it "-".
    for (const char* column : {"mixed", "words", "flag", "blank", "spaced"}) {
      const std::string q = "\"" + std::string(column) + "\"";
      const std::vector<std::string> grouped = AnswerRows(instance, DataProfileSql::TextQuery(column, source));
      EXPECT_EQ(grouped, AnswerRows(instance, rowByRow(q, source))) << column << " from " << source;
      // Two refusals are equal as well, so equality alone would pass if neither query ran. Every
      // column but the BOOLEAN one must really give an answer.
      if (std::string(column) != "flag") {
        EXPECT_NE(grouped, failed) << column;
      }
    }
  }
  DuckDbCloseInstance(instance);
}

TEST_F(DataProfile, SourceExpressionFollowsTheOptions) {
  // These paths need not exist: the options come from the extension, matched without regard to
  // letter case, and Source only builds text.
  DataProfileOptions o = DataProfileDefaultOptions("/d/x.PARQUET");
  EXPECT_EQ(o.forceParquet, 1);
  EXPECT_EQ(DataProfileSql::Source(o), "read_parquet('/d/x.PARQUET')");
  o = DataProfileDefaultOptions("/d/it's.csv");
  EXPECT_EQ(DataProfileSql::Source(o), "read_csv('/d/it''s.csv', auto_detect=true, null_padding=true, buffer_size=4194304, header=1)");
  // An empty delimiter adds no delim argument and leaves the separator to auto_detect. The default
  // options give the same text, apart from the header.
  o.delimiter = "";
  o.hasHeader = 0;
  EXPECT_EQ(DataProfileSql::Source(o), "read_csv('/d/it''s.csv', auto_detect=true, null_padding=true, buffer_size=4194304, header=0)");
  o.delimiter = ";";
  EXPECT_NE(DataProfileSql::Source(o).find(", delim=';')"), std::string::npos);
  // The flag outranks the .csv extension, and the delimiter and header set above drop out, since
  // read_parquet gets the path alone.
  o.forceParquet = 1;
  EXPECT_EQ(DataProfileSql::Source(o), "read_parquet('/d/it''s.csv')");
  // A double quote in a column name is doubled inside the quoted identifier, so a"b becomes
  // "a""b", just as a single quote is doubled in a path literal.
  EXPECT_NE(DataProfileSql::NumericQuery("a\"b", "S").find("SELECT \"a\"\"b\" AS val FROM S WHERE \"a\"\"b\" IS"),
            std::string::npos);
  // Letter case and a precision such as (9,2) do not matter, and dates, times and intervals take
  // the numeric road too. BOOLEAN and an unknown empty type go to the text query.
  for (const char* numeric : {"BIGINT", "hugeint", "DOUBLE", "DECIMAL(9,2)", "DATE", "TIMESTAMP", "INTERVAL"})
    EXPECT_TRUE(DataProfileSql::IsNumericType(numeric)) << numeric;
  for (const char* text : {"VARCHAR", "BOOLEAN", ""}) EXPECT_FALSE(DataProfileSql::IsNumericType(text)) << text;
}

TEST_F(DataProfile, ParquetFilesAreReadAsParquet) {
  const std::string csv = Write("p.csv", "k,v\n1,a\n2,b\n3,a\n");
  // The upper-case extension alone must select the Parquet reader. The engine writes the file
  // itself, so no binary fixture is needed.
  const std::string parquet = dir_ + "/p.PARQUET";
  std::u16string error;
  ASSERT_EQ(DuckDbExecuteInMemory(u"COPY (SELECT * FROM read_csv('" + EngineTest::Lit(csv) + u"')) TO '" +
                                      EngineTest::Lit(parquet) + u"' (FORMAT PARQUET);",
                                  &error, nullptr, 0),
            1)
      << Utf16ToUtf8(error);
  const DataProfileResult r = Profile(DataProfileDefaultOptions(parquet));
  EXPECT_EQ(r.totalRows, 3);
  // "a" stands in 2 of 3 rows, which rounds to 66.7%.
  EXPECT_EQ(Column(r, "v").topValues.rfind("a (66.7%)", 0), 0u);
}

TEST_F(DataProfile, FailuresSayWhy) {
  struct Case {
    std::string path;
    std::string message;
  };
  const std::vector<Case> cases = {{"", "Target file not found: "},
                                   {dir_, "Target file not found: " + dir_},
                                   {dir_ + "/none.csv", "Target file not found: " + dir_ + "/none.csv"}};
  for (const Case& c : cases) {
    DataProfileOptions options = DataProfileDefaultOptions(c.path);
    DataProfileResult result;
    // Stale columns from an earlier use of the same result. A failed run has to clear them, or a
    // caller would show old columns under the new path.
    result.columns.resize(3);
    EXPECT_EQ(DataProfile_Run(&options, &result, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(result.errorMessage, c.message);
    EXPECT_TRUE(result.columns.empty());
    EXPECT_EQ(result.filePath, c.path);
  }
  // The file exists and its name asks for Parquet, so this failure comes from the engine. Its
  // wording belongs to the engine, hence only a check that there is some.
  DataProfileOptions broken = DataProfileDefaultOptions(Write("bad.parquet", "not a parquet file"));
  DataProfileResult result;
  EXPECT_EQ(DataProfile_Run(&broken, &result, nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(result.errorMessage.empty());
  EXPECT_EQ(result.success, 0);
  EXPECT_EQ(DataProfile_Run(nullptr, &result, nullptr, nullptr, nullptr), 0);

}

TEST_F(DataProfile, WithoutTheEngineSaysSo) {
  // In a fresh process: a library once loaded stays mapped, where the system's search finds it.
  const std::string csv = Write("ok.csv", "a\n1\n");
  const std::string missing = dir_ + "/missing.so";
  // The threadsafe style starts the test program again for the child instead of only forking,
  // which gives it a process where no library has been loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        UnloadDuckDbLibrary();
        setenv("QUORVEX_DUCKDB_LIB", missing.c_str(), 1);
        DataProfileOptions options = DataProfileDefaultOptions(csv);
        DataProfileResult none;
        const int ran = DataProfile_Run(&options, &none, nullptr, nullptr, nullptr);
        std::_Exit(ran == 0 && none.errorMessage == "DuckDB analytics engine is not available" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

struct Reports {
  std::vector<int> percents;
  std::vector<std::string> texts;
  std::atomic<int64_t>* cancelAt = nullptr;
  // Reported percentages are not negative, so -1 matches none and Record never raises the flag by
  // itself.
  int cancelPercent = -1;
};
// Runs inside DataProfile_Run and raises the flag from within the report, so a cancel lands at a
// known step whatever the speed of the machine. The report is stored first, which makes the
// canceling percentage the last one in the list.
void Record(int percent, const std::string& text, void* data) {
  auto* r = static_cast<Reports*>(data);
  r->percents.push_back(percent);
  r->texts.push_back(text);
  if (r->cancelAt && percent == r->cancelPercent) r->cancelAt->store(1);
}

TEST_F(DataProfile, ProgressAndCancel) {
  const std::string path = Write("three.csv", "a,b,price\n1,x,2.5\n2,y,3.5\n");
  DataProfileOptions options = DataProfileDefaultOptions(path);
  Reports reports;
  DataProfileResult result;
  ASSERT_EQ(DataProfile_Run(&options, &result, Record, nullptr, &reports), 1);
  // After 50 the remaining 45 points are shared among the columns: three columns give steps of 15,
  // so 65, 80 and 95.
  EXPECT_EQ(reports.percents, (std::vector<int>{5, 20, 50, 65, 80, 95}));
  EXPECT_EQ(reports.texts[5], "Analyzing column 3/3 (price)...");
  EXPECT_GE(result.elapsedMs, 0);

  // Cancel before the scan: nothing listed; between columns: the listed columns stay.
  for (int at : {5, 65}) {
    std::atomic<int64_t> cancel{0};
    Reports canceling;
    canceling.cancelAt = &cancel;
    canceling.cancelPercent = at;
    EXPECT_EQ(DataProfile_Run(&options, &result, Record, &cancel, &canceling), 0);
    EXPECT_EQ(result.canceled, 1);
    EXPECT_EQ(result.success, 0);
    EXPECT_TRUE(result.errorMessage.empty());
    EXPECT_EQ(result.columns.size(), at == 5 ? 0u : 3u);
  }
}

// A file big enough that loading it outlasts a cancel: 1.5 M rows, about 40 MB.
std::string BigCsv() {
  std::string csv = "a,b,c\n";
  // A row takes at most 20 bytes, so the rows need no more than about 30 million of the 41,943,040
  // reserved and the string does not move while it grows.
  csv.reserve(40 << 20);
  for (int i = 0; i < 1500000; ++i) csv += std::to_string(i) + ",text" + std::to_string(i % 977) + ",1.5\n";
  return csv;
}

// The engine's spill folders of this process that still exist.
std::vector<std::string> SpillFolders() {
  std::vector<std::string> found;
  // The process id keeps the folders of other test processes, running at the same time in the same
  // place, out of the list.
  const std::string prefix = "duckdb-" + std::to_string(getpid()) + "-";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Platform_Folders::EnsurePrivateTempDir(), ec))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
  return found;
}

TEST_F(DataProfile, CancelFromAnotherThreadStopsARunningStatement) {
  DataProfileOptions options = DataProfileDefaultOptions(Write("big.csv", BigCsv()));
  std::atomic<int64_t> cancel{0};
  DataProfileResult result;
  // With no progress callback the flag is the only way in, so the run has to notice it while a
  // statement is at work, not just between reports.
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    cancel.store(1);
  });
  EXPECT_EQ(DataProfile_Run(&options, &result, nullptr, &cancel, nullptr), 0);
  stopper.join();
  EXPECT_EQ(result.canceled, 1);
  // Stopping a statement makes the engine return an error of its own. A cancel must not pass that
  // on as a failure.
  EXPECT_TRUE(result.errorMessage.empty()) << result.errorMessage;
  // The run may return before its engine is closed. Only after this join are the spill folders
  // sure to have had their chance to go.
  DuckDbJoinClosers();
  EXPECT_TRUE(SpillFolders().empty());
}

// The figures that do not depend on the engine's order of work (its quantiles and sums may).
std::vector<std::string> StableFigures(const DataProfileResult& r) {
  // The file's two figures come first, then one text per column, so a mismatch shows at once which
  // column differs.
  std::vector<std::string> figures{std::to_string(r.totalRows), std::to_string(r.columnCount)};
  for (const ColumnProfile& c : r.columns)
    figures.push_back(c.name + "|" + c.type + "|" + std::to_string(c.totalRows) + "|" + std::to_string(c.nullCount) +
                      "|" + std::to_string(c.distinctHll) + "|" + c.min + "|" + c.max + "|" +
                      std::to_string(c.typeConflictCount) + "|" + c.sparkline + "|" + c.topValues);
  return figures;
}

struct CancelPoint {
  int percent;  // canceled by the progress callback at this report; -1: from another thread
  int afterMs;  // ... or this long after the run started
};

TEST_F(DataProfile, ACanceledRunTouchesNothingAfterItsReturnAndTheNextRunGivesTheSameFigures) {
  std::string csv = "id,word,price,mixed\n";
  // Value k = floor(sqrt(i mod 1000)) comes 2k + 1 times in 1000 rows: no two top values tie.
  for (int i = 0; i < 200000; ++i) {
    // k = 30 covers 900 to 960, 61 times, then 29 comes 59 and 28 comes 57 times. 31 is cut off at
    // 999 and comes only 39 times, so it stays out of the top three.
    const std::string k = std::to_string(static_cast<int>(std::sqrt(i % 1000)));
    // Every fourth block of 1000 rows has n/a for its number, 50,000 of the 200,000 rows. That
    // keeps "mixed" well above half numbers, so its conflicts are counted as well.
    csv += std::to_string(i) + ",w" + k + "," + std::to_string(i % 1000) + ".25," + ((i / 1000) % 4 ? k : "n/a") + "\n";
  }
  DataProfileOptions options = DataProfileDefaultOptions(Write("mid.csv", csv));
  DataProfileResult reference;
  ASSERT_EQ(DataProfile_Run(&options, &reference, nullptr, nullptr, nullptr), 1) << reference.errorMessage;
  ASSERT_EQ(reference.columnCount, 4);

  // 61 is the report of the first of four columns, 50 + 45 / 4 rounded down. At 95 the last column
  // is still to be analyzed, so even that late a cancel counts.
  const CancelPoint points[] = {{5, 0}, {20, 0}, {50, 0}, {61, 0}, {95, 0}, {-1, 0}, {-1, 15}, {-1, 40}, {-1, 90}};
  for (const CancelPoint& point : points) {
    SCOPED_TRACE(testing::Message() << "cancel at " << point.percent << "% / " << point.afterMs << " ms");
    std::atomic<int64_t> cancel{0};
    Reports canceling;
    canceling.cancelAt = &cancel;
    canceling.cancelPercent = point.percent;
    std::thread stopper;
    if (point.percent < 0)
      stopper = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(point.afterMs));
        cancel.store(1);
      });
    DataProfileResult result;
    const int returned = DataProfile_Run(&options, &result, Record, &cancel, &canceling);
    // The thread exists only for the timed points, and joining an empty one would throw. It holds
    // a reference to cancel, so it must end before this pass of the loop does.
    if (stopper.joinable()) stopper.join();
    EXPECT_EQ(returned, 0);
    EXPECT_EQ(result.canceled, 1);
    EXPECT_EQ(result.success, 0);
    EXPECT_TRUE(result.errorMessage.empty()) << result.errorMessage;
    // The listed columns stay from the report of 50 on, and only the names and types.
    const bool listed = !canceling.percents.empty() && canceling.percents.back() >= 50;
    EXPECT_EQ(result.columns.size(), listed ? 4u : 0u);
    if (point.percent >= 0) {
      EXPECT_EQ(canceling.percents.back(), point.percent);
    }

    // The count and the JSON are taken before the closer is joined and compared after it. A late
    // report or a write into the result by the closer would show as a difference.
    const size_t reported = canceling.percents.size();
    const std::string returnedJson = DataProfileToJson(&result);
    EXPECT_LE(DuckDbJoinClosers(), 1u);  // the closer finishes the statement and closes the engine
    EXPECT_EQ(canceling.percents.size(), reported);
    EXPECT_EQ(DataProfileToJson(&result), returnedJson);
    EXPECT_TRUE(SpillFolders().empty());

    DataProfileResult again;
    // A full run straight after the cancel, compared with the one made before any cancel, shows
    // that the stopped engine left nothing behind that changes the figures.
    ASSERT_EQ(DataProfile_Run(&options, &again, nullptr, nullptr, nullptr), 1) << again.errorMessage;
    EXPECT_EQ(StableFigures(again), StableFigures(reference));
  }
}

TEST_F(DataProfile, ARunWaitsForTheCloserBeforeItsEngineAndUnloadingWaitsToo) {
  DataProfileOptions options = DataProfileDefaultOptions(Write("big.csv", BigCsv()));
  // Canceled while the load runs: the closer is left to stop it and close the engine.
  std::atomic<int64_t> cancel{0};
  Reports canceling;
  canceling.cancelAt = &cancel;
  canceling.cancelPercent = 20;
  DataProfileResult result;
  EXPECT_EQ(DataProfile_Run(&options, &result, Record, &cancel, &canceling), 0);
  EXPECT_EQ(result.canceled, 1);

  // The next run first waits for it, so it takes the closer over and none is left.
  DataProfileOptions small = DataProfileDefaultOptions(Write("small.csv", "a,b\n1,x\n2,y\n"));
  // This run has no cancel flag of its own, so it must finish even though it starts right after a
  // canceled one.
  DataProfileResult next = Profile(small);
  EXPECT_EQ(next.totalRows, 2);
  EXPECT_EQ(DuckDbJoinClosers(), 0u);

  // Shutdown while a closer runs: the library goes only once it has closed the engine.
  cancel.store(0);
  EXPECT_EQ(DataProfile_Run(&options, &result, Record, &cancel, &canceling), 0);
  // No join comes before this call on purpose: the 0 that follows shows that unloading did the
  // waiting itself.
  UnloadDuckDbLibrary();
  EXPECT_EQ(DuckDbJoinClosers(), 0u);
  EXPECT_TRUE(SpillFolders().empty());
  EXPECT_EQ(Profile(small).totalRows, 2);  // the library loads again
}

TEST(DataProfileText, SparklineScalesToTheFullestBin) {
  const int64_t empty[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // With no fullest bin to divide by, the line is ten spaces, which sets "no data" apart from a
  // bin that is merely empty.
  EXPECT_EQ(DataProfileSparkline(empty), std::string(10, ' '));
  const int64_t ramp[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8};
  // The fullest bin holds 8, so a count of v gets the v-th of the eight block heights. 0 has no
  // height of its own and shares the lowest block with 1.
  EXPECT_EQ(DataProfileSparkline(ramp), "\u2581\u2581\u2582\u2583\u2584\u2585\u2586\u2587\u2588\u2588");
}

DataProfileResult Fixture() {
  DataProfileResult r;
  r.filePath = "/data/o'neil.csv";
  r.totalRows = 5;
  r.columnCount = 2;
  r.elapsedMs = 1234;
  r.success = 1;
  ColumnProfile id;
  id.name = "id";
  id.type = "BIGINT";
  id.totalRows = 5;
  id.nullCount = 1;
  id.nullPct = 20.0;
  id.distinctHll = 4;
  id.min = "1";
  id.max = "9";
  id.mean = "4.5";
  id.std = "2.1";
  id.median = "4";
  id.q95 = "8.7";
  id.sparkline = "\u2588\u2581\u2581\u2581\u2581\u2581\u2581\u2581\u2581\u2588";
  // Only some fields are set, so the texts must also cope with defaults, as a text column has no
  // mean or quantiles.
  ColumnProfile code;
  code.name = "code";
  code.type = "VARCHAR";
  code.totalRows = 5;
  code.distinctHll = 5;
  code.max = "200";
  code.typeConflictCount = 2;
  code.typeConflictPct = 40.0;
  // The second value has commas and parentheses of its own, so a reader that split this text at
  // each comma would find too many values.
  code.topValues = "Alpha (60.0%), , Beta, Gamma (x) (20.0%)";
  r.columns = {id, code};
  return r;
}

TEST(DataProfileText, MarkdownMatchesTheGoldenReport) {
  const DataProfileResult r = Fixture();
  // The comparison is byte for byte and the fixture's elapsed time is fixed, so any change to the
  // report's wording or spacing needs the golden file changed with it.
  EXPECT_EQ(DataProfileToMarkdown(&r), ReadBytes(std::string(QUORVEX_SOURCE_DIR) + "/tests/fixtures/sql/data_profile.md"));
  EXPECT_EQ(DataProfileToMarkdown(nullptr), "");
}

TEST(DataProfileText, JsonHoldsEveryKeyAndReadsBack) {
  DataProfileResult r = Fixture();
  nlohmann::json doc = nlohmann::json::parse(DataProfileToJson(&r));
  for (const char* key : {"success", "canceled", "filePath", "totalRows", "columnCount", "elapsedMs", "columns"})
    EXPECT_TRUE(doc.contains(key)) << key;
  // The key is written only when there is a message, so its presence alone tells a reader that
  // something failed.
  EXPECT_FALSE(doc.contains("errorMessage"));
  ASSERT_EQ(doc["columns"].size(), 2u);
  EXPECT_EQ(doc["columns"][0].size(), 18u);
  EXPECT_EQ(doc["columns"][1]["typeConflictPct"], 40.0);
  EXPECT_EQ(DataProfileToJson(nullptr), "{}");

  DataProfileResult back;
  ASSERT_TRUE(DataProfileFromJson(DataProfileToJson(&r), back));
  // Comparing the two reports checks the fields that Markdown shows in one go, without listing
  // them here.
  EXPECT_EQ(DataProfileToMarkdown(&back), DataProfileToMarkdown(&r));
  // Valid JSON that is no object and text that is no JSON at all are both refused by the return
  // value, with no exception reaching the caller.
  EXPECT_FALSE(DataProfileFromJson("[1]", back));
  EXPECT_FALSE(DataProfileFromJson("{broken", back));

  r.errorMessage = "why";
  r.canceled = 1;
  doc = nlohmann::json::parse(DataProfileToJson(&r));
  EXPECT_EQ(doc["errorMessage"], "why");
  // The field is an int in the struct but must be a JSON boolean: the library does not treat the
  // number 1 as equal to true.
  EXPECT_EQ(doc["canceled"], true);
}

}  // namespace
