// The P1, core and find benchmarks' pieces: the generated datasets (CSV rows, the diff pair, the
// log kept only while it is the generator's), the reports (JSON beside the CSV, quoting, the
// free-space refusal before anything is written), the outside tools beside ours, and the find
// mode's reports.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/os/process/process_run.h"
#include "search/inspect/json_document.h"
#include "selfcheck/bench/bench_core.h"
#include "selfcheck/bench/bench_files.h"
#include "selfcheck/bench/bench_find.h"
#include "selfcheck/bench/bench_p1.h"
#include "selfcheck/bench/csv/csv_bench_dataset.h"
#include "selfcheck/bench/csv/csv_parse_probe.h"
#include "selfcheck/bench/reference_tools.h"
#include "selfcheck/bench/timing_probes.h"
#include "selfcheck/logs/log_bench_dataset.h"
#include "core/text/text_utf.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

// These tests run the benchmark code on small files in the test's own folder and compare what it
// reports with values worked out separately from the same bytes. Generated datasets are read back
// and then given to the measuring probes, so generator and probe have to agree on line and column
// counts. Reports are compared as text with CR LF line ends, either whole or by the parts that
// don't depend on timing. Many out-parameters start at -1, so a probe that returns without filling
// one is noticed. The free-space tests swap a global hook, which has to be put back for the tests
// that follow.
bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// Adds 1 for each LF byte, so CR LF counts once, a lone CR not at all, and a last line without an
// LF is left out.
int64_t CountLineFeeds(const std::string& bytes) {
  int64_t n = 0;
  for (char c : bytes) n += c == '\n';
  return n;
}

TEST(BenchDatasets, CsvRowsHeaderAndSize) {
  EXPECT_EQ(CsvBenchDatasetHeader(5), "ts,level,service,host,payload\r\n");
  EXPECT_EQ(CsvBenchDatasetHeader(2), "ts,level,service,host,payload\r\n");  // at least 5 columns
  EXPECT_EQ(CsvBenchDatasetHeader(7), "ts,level,service,host,payload,col6,col7\r\n");
  // Row 13 holds commas inside its payload, so that field is quoted. The service number is the row
  // number plus one until it wraps: 13 gives svc14, 17 gives svc18, and 25 is back at svc01.
  EXPECT_EQ(CsvBenchDatasetRow(13, 5), "2026-01-01T00:00:00Z,INFO,svc14,host02,\"payload,with,comma idx=13\"\r\n");
  EXPECT_EQ(CsvBenchDatasetRow(17, 5), "2026-01-01T00:00:00Z,ERROR,svc18,host06,payload-17\r\n");
  // Columns past the fifth are filled from the row and column numbers, so row 25 has v25_6 in
  // column 6.
  EXPECT_EQ(CsvBenchDatasetRow(25, 6), "2026-01-01T00:00:00Z,INFO,svc01,host02,payload-25,v25_6\r\n");

  const std::string path = QuorvexTest::TestDir() + "/data.csv";
  ASSERT_EQ(GenerateCsvBenchDataset(path, 0, 5), 1);  // 0 MiB counts as 1
  const std::string bytes = QuorvexTest::ReadBytes(path);
  ASSERT_GE(bytes.size(), 1048576u);
  // The header's line feed is taken off. Data rows are numbered from 1, so the count is also the
  // number of the last row, and that row can be built again below for comparison.
  const int64_t rows = CountLineFeeds(bytes) - 1;
  // Without its last row the file must still be under 1048576 bytes. Together with the lower bound
  // above, this pins the stopping point to one exact row.
  EXPECT_LT(bytes.size() - CsvBenchDatasetRow(rows, 5).size(), 1048576u) << "ends with the first row reaching 1 MiB";
  EXPECT_EQ(bytes.substr(bytes.size() - CsvBenchDatasetRow(rows, 5).size()), CsvBenchDatasetRow(rows, 5));

  int64_t columns = -1, p50 = -1, p95 = -1;
  // A count of 0 must still produce a measurement. Failure is -1, as the missing file below shows,
  // so any value from 0 up is accepted as a time.
  EXPECT_GE(MeasureCsvParse(path, 0, &columns, &p50, &p95), 0);
  EXPECT_EQ(columns, 5) << "the quoted commas are one field";
  EXPECT_EQ(MeasureCsvParse(path + ".missing", 1, &columns, nullptr, nullptr), -1);

  // The rows have 3, 3 and 4 fields when split at semicolons. Splitting at commas would give one
  // column, so the result of 4 shows that the separator is taken from the content.
  QuorvexTest::WriteBytes(path, "a;b;c\r\n1;2;3\r\n4;5;6;7\r\n");
  EXPECT_GE(MeasureCsvParse(path, 1, &columns, nullptr, nullptr), 0);
  EXPECT_EQ(columns, 4) << "the semicolon wins and the widest line counts";
}

TEST(BenchDatasets, TheDiffPairDiffersOnEvery53rdLine) {
  const std::string dir = QuorvexTest::TestDir();
  ASSERT_EQ(WriteP1DiffPair(dir + "/a.log", dir + "/b.log", 1, nullptr), 1);
  const std::string a = QuorvexTest::ReadBytes(dir + "/a.log"), b = QuorvexTest::ReadBytes(dir + "/b.log");
  // The first line is exactly 67 bytes long including its CR LF, so the comparison covers all of
  // it.
  EXPECT_EQ(a.substr(0, 67), "2026-01-01T00:00:00Z INFO event=00000001 payload=alpha beta gamma\r\n");
  EXPECT_NE(b.find("2026-01-01T00:00:00Z ERROR event=00000053 payload=DIFF signature\r\n"), std::string::npos);
  const int64_t lines = CountLineFeeds(a);
  ASSERT_EQ(CountLineFeeds(b), lines);
  int64_t changed = -1, hunks = -1;
  ASSERT_GE(MeasureLineDiff(dir + "/a.log", dir + "/b.log", 2, &changed, &hunks, nullptr, nullptr), 0);
  // Events are numbered from 1 and every 53rd differs, so integer division gives the number of
  // changes: 106 to 158 lines would give 2. A replaced line counts as one change, not as a removal
  // plus an addition.
  EXPECT_EQ(changed, lines / 53);
  EXPECT_EQ(hunks, lines / 53) << "52 equal lines apart: one hunk each";

  int failed = 0;
  // The folder "none" does not exist and is not created by the writer, so opening fails. The last
  // argument tells which of the two files could not be written: 1 for the first, 2 for the second.
  EXPECT_EQ(WriteP1DiffPair(dir + "/none/a.log", dir + "/b.log", 1, &failed), 0);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(WriteP1DiffPair(dir + "/a.log", dir + "/none/b.log", 1, &failed), 0);
  EXPECT_EQ(failed, 2);
}

TEST(BenchDatasets, ALogIsReusedOnlyWhileItIsTheGenerators) {
  const std::string path = QuorvexTest::TestDir() + "/dataset_1mb.log";
  EXPECT_FALSE(IsLogBenchDataset(path, 1)) << "missing";
  ASSERT_EQ(GenerateLogBenchDataset(path, 1), 1);
  int64_t lines = 0;
  const std::string bytes = QuorvexTest::ReadBytes(path);
  // The size is worked out from the MiB count alone, without a file. It has to match the written
  // file to the byte, because the free-space check relies on the same function before anything
  // exists.
  EXPECT_EQ(LogBenchDatasetBytes(1, &lines), int64_t(bytes.size()));
  EXPECT_EQ(lines, 12934);
  EXPECT_EQ(CountLineFeeds(bytes), lines);
  EXPECT_TRUE(IsLogBenchDataset(path, 1));
  EXPECT_FALSE(IsLogBenchDataset(path, 2)) << "another size's file";

  // The first two variants change the length by one byte. The last two keep the length and change
  // a single character in the first or last line, so a comparison of sizes alone would accept
  // them.
  const struct {
    const char* name;
    std::string bytes;
  } foreign[] = {
      {"cut short", bytes.substr(0, bytes.size() - 1)},
      {"grown", bytes + "x"},
      {"another first line", "X" + bytes.substr(1)},
      {"another last line", bytes.substr(0, bytes.size() - 3) + "Z\r\n"},
  };
  for (const auto& f : foreign) {
    SCOPED_TRACE(f.name);
    // Each variant replaces the whole file, so no case depends on the one before it.
    QuorvexTest::WriteBytes(path, f.bytes);
    EXPECT_FALSE(IsLogBenchDataset(path, 1));
  }
}

// The probes read mapped documents as bytes; what they count must be what the lines say.
TEST(BenchProbes, BytesAnswerAsTheLinesDo) {
  const std::string dir = QuorvexTest::TestDir();
  // The expected number is the count of matching lines. With lone CRs as breaks, "ERROR", "ERROR"
  // and "x" are three lines and two match; without them there would be one long line and one
  // match. The byte-order mark is a separate literal because a hex escape takes in every hex digit
  // after it, and the E of ERROR is one.
  const struct {
    const char* name;
    std::string bytes;
    std::u16string needle;
    int64_t matches;
  } filters[] = {
      {"byte-order mark", "\xEF\xBB\xBF" "ERROR a\nb ERROR\r\nc\n", u"ERROR", 2},
      {"lone CR breaks lines", "ERROR\rERROR\rx\n", u"ERROR", 2},
      {"a needle beyond ASCII", "\xC3\xA9 ERROR\nERR\xC3\x96R\n", u"ERR\u00D6R", 1},
  };
  for (const auto& f : filters) {
    SCOPED_TRACE(f.name);
    QuorvexTest::WriteBytes(dir + "/f.log", f.bytes);
    int64_t matches = -1;
    ASSERT_GE(MeasureFilter(dir + "/f.log", f.needle, 1, &matches, nullptr, nullptr), 0);
    EXPECT_EQ(matches, f.matches);
  }
  // Line ends are not part of the compared text, so CR LF against LF gives 0 changes. In the first
  // row only b against c differs; the lines with two-byte and four-byte characters around it must
  // compare equal.
  const struct {
    const char* name;
    std::string a, b;
    int64_t changed;
  } diffs[] = {
      {"text beyond ASCII", "\xC3\xA4\nb\n\xF0\x9F\x98\x80 x\n", "\xC3\xA4\nc\n\xF0\x9F\x98\x80 x\n", 1},
      {"CR LF against LF is no difference", "a\r\nb\r\n", "a\nb\n", 0},
      {"lone CR lines", "a\rb\n", "a\rc\n", 1},
  };
  for (const auto& d : diffs) {
    SCOPED_TRACE(d.name);
    QuorvexTest::WriteBytes(dir + "/a.log", d.a);
    QuorvexTest::WriteBytes(dir + "/b.log", d.b);
    int64_t changed = -1, hunks = -1;
    ASSERT_GE(MeasureLineDiff(dir + "/a.log", dir + "/b.log", 1, &changed, &hunks, nullptr, nullptr), 0);
    EXPECT_EQ(changed, d.changed);
  }
}

TEST(BenchReports, JsonReportBesideTheCsvAndQuoting) {
  const struct {
    const char* csv;
    const char* json;
  } paths[] = {{"/t/r.csv", "/t/r.json"}, {"/t/R.CSV", "/t/R.json"}, {"/t/r.txt", "/t/r.txt.json"}, {"csv", "csv.json"}};
  // A .csv ending in either case is replaced by a lower-case .json. Any other path gets .json
  // appended, including the bare name "csv", which has no dot and so no extension.
  for (const auto& p : paths) EXPECT_EQ(JsonReportPathFor(p.csv), p.json);

  // The string mixes backslashes, quotes, a line feed, a tab and the control character 1, none of
  // which may stand raw in a JSON string except as escapes. Parsing the result back checks the
  // meaning, whichever escape spelling the writer picks.
  const std::string hostile = "C:\\dir\\\"quoted\"\n\x01tab\t";
  JsonValue parsed;
  ASSERT_TRUE(ParseJsonDocument(Utf8ToUtf16(JsonQuoted(hostile)), parsed));
  EXPECT_EQ(Utf16ToUtf8(parsed.text), hostile);

  // A quote and a backslash are legal in a POSIX file name, so the same awkward path is used both
  // for creating the file and as a value inside it.
  const std::string report = QuorvexTest::TestDir() + "/we\"ird\\name.json";
  // The two flags come out as smoke_mode 1 and smoke_gate_passed 0. The last argument is
  // ready-made JSON that becomes the content of the samples array, so the caller has to quote the
  // strings in it.
  ASSERT_EQ(WriteBenchJsonReport(report, true, false, "{\"path\":" + JsonQuoted(report) + "}"), 1);
  const std::string text = QuorvexTest::ReadBytes(report);
  EXPECT_EQ(CountLineFeeds(text), 6);
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  ASSERT_TRUE(ParseJsonDocument(Utf8ToUtf16(text), parsed)) << text;
  ASSERT_NE(parsed.Member(u"smoke_gate_passed"), nullptr);
  EXPECT_EQ(parsed.Member(u"smoke_gate_passed")->text, u"0");
  EXPECT_EQ(parsed.Member(u"smoke_mode")->text, u"1");
  ASSERT_EQ(parsed.Member(u"samples")->items.size(), 1u);
  EXPECT_EQ(Utf16ToUtf8(parsed.Member(u"samples")->items[0].Member(u"path")->text), report);
}

// Makes the benchmarks see 1000 free bytes whatever folder they ask about, far less than any
// dataset here needs. The hook is a global, so TearDown restores the real function; gtest calls it
// even after a fatal assertion in the test body.
class FreeSpace : public ::testing::Test {
 protected:
  void SetUp() override {
    G_BenchFreeBytes = [](const std::string&, int64_t& free) {
      free = 1000;
      return true;
    };
  }
  void TearDown() override { G_BenchFreeBytes = BenchFreeBytes; }
};

TEST_F(FreeSpace, TooLittleStopsARunBeforeAnythingIsWritten) {
  const std::string folder = BenchmarkFolder();
  ASSERT_FALSE(folder.empty());
  const std::string out = QuorvexTest::TestDir() + "/report.csv";
  std::string report;
  EXPECT_EQ(RunBenchCore(out, true, &report), 0);
  // A smoke run of the core benchmark needs its 32 and 128 MiB logs plus a fixed margin. The
  // reported need must be this exact sum.
  const int64_t coreNeed = LogBenchDatasetBytes(32) + LogBenchDatasetBytes(128) + kBenchFreeSpaceMargin;
  EXPECT_EQ(report, "mode=bench-core-smoke\r\nstatus=FAIL\r\nerror=insufficient_free_disk_space\r\nneeded_bytes=" +
                        std::to_string(coreNeed));
  // Neither the first dataset nor the report may exist, which shows that the refusal comes before
  // the first write.
  EXPECT_FALSE(Exists(folder + "/dataset_32mb.log"));
  EXPECT_FALSE(Exists(out));

  EXPECT_EQ(RunBenchP1(out, true, &report), 0);
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
  // The number of bytes after it is left open.
  EXPECT_EQ(report.rfind("mode=bench-p1-smoke\r\nstatus=FAIL\r\nerror=insufficient_free_disk_space\r\nneeded_bytes=", 0), 0u);
  EXPECT_FALSE(Exists(folder + "/p1_filter_64mb.log"));
  EXPECT_FALSE(Exists(out));
}

TEST(ReferenceTools, RunWithoutAShellAndReadTheirOutput) {
  // printf repeats its format for each argument, so the bars show where each one ended. A shell
  // would have split "a b" or expanded $HOME.
  Platform_Process::RunResult run = Platform_Process::RunAndWait("printf", {"%s|", "a b", "$HOME"}, 100);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "a b|$HOME|") << "arguments reach the program as they are";
  // Three million bytes are far more than a pipe usually holds, so a reader that stopped at the
  // 10-byte limit would leave the child blocked on its write. The full count is kept apart from
  // the text that is stored.
  run = Platform_Process::RunAndWait("head", {"-c", "3000000", "/dev/zero"}, 10);
  EXPECT_EQ(run.outputBytes, 3000000) << "all output drained, none kept past the limit";
  EXPECT_EQ(run.output.size(), 10u);
  EXPECT_FALSE(Platform_Process::RunAndWait("quorvex-no-such-tool", {}).started);
  EXPECT_TRUE(Platform_Process::FindProgramOnPath("quorvex-no-such-tool").empty());

  std::string report;
  // A tool that cannot be started and one that exits with 2 are reported alike: -1 for the time
  // and -1 for the ratio to our 12 ms. The lines are still written, so the report keeps its shape
  // on machines without the tool.
  AppendReferenceLines(report, "search", 12, {{"nosuch", "quorvex-no-such-tool", {}}, {"failing", "sh", {"-c", "exit 2"}}});
  EXPECT_EQ(report, "ref_search_nosuch_ms=-1\r\nsearch_vs_nosuch=-1\r\nref_search_failing_ms=-1\r\nsearch_vs_failing=-1\r\n");
  EXPECT_GE(TimeReferenceTool({"grep", "sh", {"-c", "exit 1"}}), 0) << "grep's 'no match' is a run";

  // Values get two rounded decimals, but -1 stays "-1" because it marks a missing measurement, as
  // in the ratio lines above.
  const struct {
    double value;
    const char* text;
  } numbers[] = {{0, "0.00"}, {3, "3.00"}, {0.07, "0.07"}, {12.345, "12.35"}, {1234.5, "1234.50"}, {-1, "-1"}};
  for (const auto& n : numbers) EXPECT_EQ(TwoDecimals(n.value), n.text);
}

TEST(BenchFind, EarlyFailures) {
  const std::string dir = QuorvexTest::TestDir();
  const std::string missing = "mode=bench-find\r\nstatus=FAIL\r\nerror=file_missing_or_invalid";
  std::string report;
  EXPECT_EQ(RunBenchFind("", "x", 1, &report), 0);
  EXPECT_EQ(report, missing);
  EXPECT_EQ(RunBenchFind(dir, "x", 1, &report), 0);
  EXPECT_EQ(report, missing) << "a folder";
  // The content is gzip data around one plain line, so it is neither a real tar archive nor a zip.
  // Such a file gets past the first check and fails during measuring, and that error also names
  // the path.
  for (const char* name : {"/logs.tar.gz", "/logs.zip"}) {
    const std::string path = dir + name;
    QuorvexTest::WriteBytes(path, QuorvexTest::GzipBytes("NEEDLE\n"));
    EXPECT_EQ(RunBenchFind(path, "NEEDLE", 1, &report), 0);
    EXPECT_EQ(report, "mode=bench-find\r\nstatus=FAIL\r\nerror=measure_find_failed\r\nfile_path=" + path);
  }
}

TEST(BenchFind, ReportOfASmallFile) {
  const std::string path = QuorvexTest::TestDir() + "/app.log";
  QuorvexTest::WriteBytes(path, "one needle\nnothing\nNEEDLE twice: needle\n");
  std::string report;
  // All three arguments need repair: the path is trimmed, the blank pattern becomes NEEDLE and the
  // repeat count 0 becomes 1. The lines are 11, 8 and 21 bytes, giving the 40 expected below, and
  // the three matches include both spellings because case is ignored.
  ASSERT_EQ(RunBenchFind("  " + path + "  ", "   ", 0, &report), 1);
  const std::string head = "mode=bench-find\r\nfile_path=" + path + "\r\nfile_size_bytes=40\r\ndoc_size_bytes=40\r\n"
                           "pattern=NEEDLE\r\nrepeats=1\r\n";
  EXPECT_EQ(report.rfind(head, 0), 0u) << report;
  EXPECT_NE(report.find("\r\nmatches=3\r\ntarget_applied=0\r\n"), std::string::npos);
  EXPECT_EQ(report.find("target_ms="), std::string::npos) << "no targets below 900 MiB";
  EXPECT_NE(report.find("\r\nref_search_grep_ms="), std::string::npos);
  EXPECT_NE(report.find("\r\nsearch_vs_grep="), std::string::npos);
  EXPECT_NE(report.find("\r\nref_first_hit_grep_ms="), std::string::npos);
  EXPECT_EQ(report.substr(report.size() - 13), "status=PASS\r\n");

  // With a single match there is no next hit to time, so the averages must be 0 rather than a
  // division by zero or a leftover value.
  QuorvexTest::WriteBytes(path, "one NEEDLE only\n");
  ASSERT_EQ(RunBenchFind(path, "needle", 3, &report), 1);
  EXPECT_NE(report.find("\r\nfind_next_avg_us=0\r\nfind_next_avg_ms=0.000\r\nmatches=1\r\n"), std::string::npos);

  // The document size is that of the unpacked text, 9 plus 2 bytes. The unpacked copy must also be
  // gone once the run returns.
  const std::string gz = QuorvexTest::TestDir() + "/app.log.gz";
  QuorvexTest::WriteBytes(gz, QuorvexTest::GzipBytes("a NEEDLE\nb\n"));
  ASSERT_EQ(RunBenchFind(gz, "needle", 1, &report), 1);
  EXPECT_NE(report.find("\r\ndoc_size_bytes=11\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\nref_decompression_gzip_ms="), std::string::npos);
  EXPECT_EQ(QuorvexTest::DecompressionTempsLeft(), 0);

  // 943718400 bytes are 900 MiB. One byte less has no target, shown as -1; from there the limits
  // are 10 seconds, then 30 at 4 GiB and 35 at 10 GiB.
  EXPECT_EQ(FindFirstHitTargetMs(943718399), -1);
  EXPECT_EQ(FindFirstHitTargetMs(943718400), 10000);
  EXPECT_EQ(FindFirstHitTargetMs(int64_t(4294967296)), 30000);
  EXPECT_EQ(FindFirstHitTargetMs(int64_t(10737418240)), 35000);
}

}  // namespace
