// The open-time, memory and suite benchmark modes: their reports on every road, the JSON files
// they write read back by a JSON parser, the memory gate's arithmetic, and the suite's generated
// stand-ins for a missing corpus.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "core/text/text_utf.h"
#include "sql/engine/duckdb_memory.h"
#include "search/inspect/json_document.h"
#include "selfcheck/bench/bench_memory.h"
#include "selfcheck/bench/bench_open_time.h"
#include "selfcheck/bench/bench_suite.h"
#include "selfcheck/logs/log_bench_dataset.h"
#include "tests/sql/engine_test_support.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

// Runs the open-time, memory and suite benchmarks on small files and checks their reports, which
// are lines of key=value. Measured times vary from run to run, so those keys are mostly checked
// for presence, while sizes, counts and error texts are compared exactly. LineValue picks values
// out of a report and ReadJson parses the JSON files back. The suite tests also depend on
// QUORVEX_DEVROOT, which their fixture points at the test folder, and on files that one run leaves
// for the next.
bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
// After a parse failure the caller still gets a value, so callers check a member for null before
// reading it.
JsonValue ReadJson(const std::string& path) {
  JsonValue value;
  EXPECT_TRUE(ParseJsonDocument(Utf8ToUtf16(QuorvexTest::ReadBytes(path)), value)) << path;
  return value;
}

std::string LineValue(const std::string& report, const std::string& key) {
  // The leading line break makes the key match from the start of a line, so "file" does not find
  // "log_file". It also means that the report's first line, "mode=", cannot be looked up.
  const size_t at = report.find("\r\n" + key + "=");
  if (at == std::string::npos) return "<missing>";
  // Skips the two characters of the line break, the key and the equals sign.
  const size_t from = at + key.size() + 3;
  return report.substr(from, report.find("\r\n", from) - from);
}

TEST(BenchOpenTime, Roads) {
  const std::string dir = QuorvexTest::TestDir();
  std::string report;
  EXPECT_EQ(RunBenchOpenTime("", "", &report), 0);
  EXPECT_EQ(report, "mode=bench-open-time\r\nstatus=FAIL\r\nerror=no_file_specified\r\n");
  EXPECT_EQ(RunBenchOpenTime(dir + "/missing.log", "", &report), 0);
  EXPECT_EQ(report, "mode=bench-open-time\r\nstatus=FAIL\r\nerror=failed_to_open_file\r\nfile=" + dir + "/missing.log\r\n");

  QuorvexTest::WriteBytes(dir + "/empty.log", "");
  ASSERT_EQ(RunBenchOpenTime(dir + "/empty.log", "", &report), 1);
  // An empty file reports exactly 1.00, not a measured time, so it can be compared as text.
  EXPECT_EQ(report.rfind("mode=bench-open-time\r\nstatus=PASS\r\nfile=" + dir + "/empty.log\r\nopen_time_ms=1.00\r\n", 0), 0u);
  EXPECT_NE(report.find("\r\nref_open_wc_ms="), std::string::npos);

  std::string text;
  for (int i = 0; i < 10; ++i) text += "line " + std::to_string(i) + "\n";
  QuorvexTest::WriteBytes(dir + "/ten.log.gz", QuorvexTest::GzipBytes(text));
  ASSERT_EQ(RunBenchOpenTime(dir + "/ten.log.gz", "", &report), 1) << report;
  EXPECT_EQ(LineValue(report, "decompressed_size_bytes"), std::to_string(text.size()));
  for (const char* key : {"compressed_size_bytes", "disk_precheck_ms", "decompress_ms", "mmap_index_ms", "cleanup_ms",
                          "open_time_ms", "ref_decompress_gzip_ms", "ref_decompress_cp_ms"})
    EXPECT_NE(LineValue(report, key), "<missing>") << key;
  EXPECT_EQ(QuorvexTest::DecompressionTempsLeft(), 0) << "the backing file is gone";

  QuorvexTest::WriteBytes(dir + "/data.PARQUET", "PAR1");
  // The result is not checked, since the report alone shows which road was taken. The capital
  // extension must count as Parquet, and the four bytes then fail to open.
  RunBenchOpenTime(dir + "/data.PARQUET", "", &report);
  EXPECT_EQ(report.find("ref_open_wc_ms"), std::string::npos) << "the Parquet road, not the plain one: " << report;
  EXPECT_NE(report.find("error=failed_to_open_file"), std::string::npos) << "not a Parquet file: " << report;
}

TEST(BenchOpenTime, JsonReport) {
  const std::string dir = QuorvexTest::TestDir();
  // The name holds a quote, a tab and a backslash followed by the letter n. Written to JSON
  // without escaping, that last pair would be read back as a line break.
  const std::string file = dir + "/we\"ird\\na\tme.log";
  QuorvexTest::WriteBytes(file, "a\nb\n");
  std::string report;
  // The folder "new" does not exist yet, and the report creates it. Below, two levels are missing:
  // nothing is created, yet the benchmark still returns 1.
  ASSERT_EQ(RunBenchOpenTime(file, dir + "/new/report.json", &report), 1);
  const JsonValue json = ReadJson(dir + "/new/report.json");
  ASSERT_NE(json.Member(u"file"), nullptr);
  EXPECT_EQ(Utf16ToUtf8(json.Member(u"file")->text), file) << "quotes, backslashes and tabs come back as they were";
  EXPECT_EQ(json.Member(u"status")->text, u"PASS");
  EXPECT_NE(json.Member(u"open_time_ms"), nullptr);
  EXPECT_NE(json.Member(u"timestamp"), nullptr);

  ASSERT_EQ(RunBenchOpenTime(file, dir + "/missing/parent/report.json", &report), 1) << "a report that cannot be written";
  EXPECT_FALSE(Exists(dir + "/missing/parent"));
}

// Memory may grow by 8 bytes a line plus the limit: 13,000,000 lines and 50 MiB allow 104,000,000
// + 52,428,800 = 156,428,800 bytes. Reaching that exactly still passes, while 16 bytes a line,
// 208,000,000, does not.
TEST(BenchMemory, TheGateJudgesAnonymousGrowth) {
  constexpr int64_t MiB = 1048576, GiB = 1024 * MiB;
  const int64_t lines = 13000000;
  EXPECT_EQ(MemoryAllowanceBytes(lines, 50), lines * 8 + 50 * MiB);
  EXPECT_EQ(MemoryAllowanceBytes(0, 0), MiB) << "a limit below 1 counts as 1";
  const struct {
    const char* name;
    int64_t size, before, after;
    bool passes;
  } cases[] = {
      {"the index and some", GiB, 100 * MiB, 100 * MiB + lines * 8 + 20 * MiB, true},
      {"at the allowance", GiB, 100 * MiB, 100 * MiB + lines * 8 + 50 * MiB, true},
      {"an index of 16 bytes a line", GiB, 100 * MiB, 100 * MiB + lines * 16, false},
      {"no reading", GiB, -1, 100 * MiB, false},
      {"a small file always passes", 800 * MiB, 0, 4 * GiB, true},
  };
  for (const auto& c : cases) EXPECT_EQ(MemoryGatePasses(c.size, c.before, c.after, lines, 50), c.passes) << c.name;
}

TEST(BenchMemory, Reports) {
  const std::string dir = QuorvexTest::TestDir();
  std::string report;
  EXPECT_EQ(RunBenchMemory(dir + "/missing.log", 50, &report), 0);
  // Compared in full: this error report ends without a line break.
  EXPECT_EQ(report, "mode=bench-memory\r\nstatus=FAIL\r\nerror=file_missing_or_invalid");
  EXPECT_EQ(RunBenchMemory(dir, 50, &report), 0) << "a folder";

  std::string text;
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\n";
  QuorvexTest::WriteBytes(dir + "/app.log", text);
  // The spaces around the path are trimmed, as the file_path line shows, and the limit of 0 is
  // reported as 1.
  ASSERT_EQ(RunBenchMemory("  " + dir + "/app.log ", 0, &report), 1) << report;
  EXPECT_EQ(report.rfind("mode=bench-memory\r\nfile_path=" + dir + "/app.log\r\n", 0), 0u);
  EXPECT_EQ(LineValue(report, "rss_limit_mb"), "1");
  EXPECT_EQ(LineValue(report, "target_applied"), "0");
  for (const char* key : {"rss_before_mb", "rss_anon_before_bytes", "rss_anon_after_free_bytes", "rss_anon_allowed_bytes",
                          "ref_wc_max_rss_bytes"})
    EXPECT_NE(LineValue(report, key), "<missing>") << key;

  std::string ndjson;
  // The last record has no line break, so the file ends right after its closing brace.
  for (int i = 0; i < 10; ++i) ndjson += "{\"id\":" + std::to_string(i) + ",\"o\":{\"k\":1}}" + (i < 9 ? "\n" : "");
  QuorvexTest::WriteBytes(dir + "/rows.ndjson", ndjson);
  ASSERT_EQ(RunBenchMemory(dir + "/rows.ndjson", 50, &report), 1) << report;
  EXPECT_EQ(LineValue(report, "rss_before_mb"), "<missing>") << "the _mb lines are the plain road's";
}

TEST(BenchMemory, AParquetFileOpensAsItsGrid) {
  // Comes first because the COPY below, which writes the 6000-row file, already needs the engine.
  EngineTest::UseBuiltLibrary();
  const std::string path = QuorvexTest::TestDir() + "/rows.parquet";
  ASSERT_EQ(DuckDbExecuteInMemory(u"COPY (SELECT i AS id, 'v' || i AS name FROM range(6000) t(i)) TO '" +
                                      Utf8ToUtf16(path) + u"' (FORMAT PARQUET);",
                                  nullptr, nullptr, 0),
            1);
  std::string report;
  ASSERT_EQ(RunBenchMemory(path, 50, &report), 1) << report;
  EXPECT_EQ(LineValue(report, "rss_before_mb"), "<missing>");
  EXPECT_NE(LineValue(report, "rss_anon_after_open_bytes"), "<missing>");
  ASSERT_EQ(RunBenchOpenTime(path, "", &report), 1) << report;
  EXPECT_NE(LineValue(report, "open_time_ms"), "<missing>");
}

// The suite looks for its corpus under QUORVEX_DEVROOT. Pointing it at the test folder, which has
// none, makes the missing corpus certain on any machine.
class BenchSuite : public ::testing::Test {
 protected:
  void SetUp() override { setenv("QUORVEX_DEVROOT", QuorvexTest::TestDir().c_str(), 1); }
  void TearDown() override { unsetenv("QUORVEX_DEVROOT"); }
};

TEST_F(BenchSuite, AMissingCorpusIsReplacedByGeneratedFiles) {
  const std::string dir = QuorvexTest::TestDir();
  BenchSuiteInputs in;
  in.jsonPath = dir + "/suite.json";
  std::string report;
  EXPECT_EQ(RunBenchSuite(in, &report), 1) << report;
  EXPECT_EQ(LineValue(report, "fallback"), "1") << report;
  const std::string main = LineValue(report, "file"), log = LineValue(report, "log_file");
  EXPECT_NE(main.find("/qv_bench_temp.csv"), std::string::npos);
  EXPECT_NE(log.find("/qv_bench_temp.log"), std::string::npos);
  // The stand-in log is the log benchmarks' dataset, and the search looks for what it holds.
  EXPECT_TRUE(IsLogBenchDataset(log, 8));
  EXPECT_EQ(LineValue(report, "regex_filter_pattern"), "NEEDLE");
  EXPECT_EQ(LineValue(report, "regex_filter_matches"), "2586") << "lines 40, 80, 120, ...";
  EXPECT_NE(LineValue(report, "csv_sort_ms"), "-1.00");
  const JsonValue json = ReadJson(dir + "/suite.json");
  ASSERT_NE(json.Member(u"metrics"), nullptr);
  EXPECT_NE(json.Member(u"metrics")->Member(u"csv_sort_ms"), nullptr);

  const std::string csv = QuorvexTest::ReadBytes(main);
  // The header is 59 characters and its line break 2, so the 62nd character is the first of the
  // first row's id.
  EXPECT_EQ(csv.substr(0, 62), "id,timestamp,customer_id,score,region,status,amount,payload\r\n1");
  // A log of the former shape there is written anew; a given pattern is searched as it stands.
  QuorvexTest::WriteBytes(log, "[2026-08-13 00:00:00.000] [ERROR] [AuthService] Bench log line 1\r\n");
  in.pattern = "ERROR";
  EXPECT_EQ(RunBenchSuite(in, &report), 1) << report;
  EXPECT_TRUE(IsLogBenchDataset(log, 8));
  // The one-line log written above would give a single match. 2586 therefore proves that the suite
  // rebuilt the file before searching it.
  EXPECT_EQ(LineValue(report, "regex_filter_matches"), "2586");

  // A log of the user's own: without a pattern the level word ERROR; a search that finds nothing
  // fails the run.
  in.logFile = dir + "/app.log";
  in.pattern.clear();
  QuorvexTest::WriteBytes(in.logFile, "2026-08-15 00:00:01 [INFO] up\n2026-08-15 00:00:02 [ERROR] down\n");
  EXPECT_EQ(RunBenchSuite(in, &report), 1) << report;
  EXPECT_EQ(LineValue(report, "regex_filter_pattern"), "ERROR");
  EXPECT_EQ(LineValue(report, "regex_filter_matches"), "1");
  // The user's log lacks this word. It is searched as given and the file is not replaced, so the
  // run ends with no matches.
  in.pattern = "NEEDLE";
  EXPECT_EQ(RunBenchSuite(in, &report), 0) << report;
  EXPECT_EQ(LineValue(report, "regex_filter_matches"), "0");
  EXPECT_EQ(LineValue(report, "regex_filter_error"), "no_matches");
  EXPECT_NE(report.find("status=FAIL"), std::string::npos);
}

TEST_F(BenchSuite, TheFullProfileNeedsItsCorpus) {
  BenchSuiteInputs in;
  in.profile = " FULL ";
  std::string report;
  EXPECT_EQ(RunBenchSuite(in, &report), 0);
  EXPECT_EQ(report, "mode=bench-suite\r\nstatus=FAIL\r\nerror=corpus_missing\r\nfile=" + QuorvexTest::TestDir() +
                        "/bench/corpus/csv_1gb.csv");
}

}  // namespace
