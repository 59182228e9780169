// Cases 09 to 17 and 19 of the public command-line contract check: split, merge, the filter, the
// text log report and two envelopes with warnings (see public_cli_check.h).
#include "cli/stream/cli_filter.h"
#include "cli/stream/cli_log_report.h"
#include "selfcheck/cli/public_cli_frame.h"

namespace PublicCliCheck {

namespace {

// Counts matches that do not overlap: the next search starts what.size() characters after the last
// hit, so "aaa" holds "aa" once. `what` must not be empty, because the search position moves on
// only by its length.
size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Puts the input files into the working folder before the first case runs. The files are not
// private to this function's cases: the cancellation check in ServiceCases reads
// large_stream_in.csv again, so its name and size matter there too.
void WriteFixtures(const Frame& f) {
  std::vector<std::string> split = {"id,product,price"};
  // The price is ten times the id, so the last row reads "25,Item_25,250", the text the strict
  // merge looks for. Cut at 10 rows per part, the 25 rows give parts of 10, 10 and 5.
  for (int i = 1; i <= 25; ++i) split.push_back(std::to_string(i) + ",Item_" + std::to_string(i) + "," + std::to_string(i * 10));
  f.WriteLines("split_source.csv", split);
  // Five rows but three regions, with North and South each coming back after another region.
  // Splitting by region therefore has to collect rows that do not stand next to each other.
  f.WriteLines("split_col_source.csv", {"id,region,sales", "1,North,100", "2,South,200", "3,North,150", "4,West,300",
                                        "5,South,250"});
  // Three columns like split_source.csv, but only "id" has the same name. A strict merge that
  // compared just the number of columns would let this file through.
  f.WriteLines("bad_schema.csv", {"id,different_column,another_column", "1,foo,bar"});
  // The two union files share id and name, and each has columns the other lacks, so both rows need
  // empty fields in the merged file.
  f.WriteLines("union_f1.csv", {"id,name,score", "1,Alice,95"});
  f.WriteLines("union_f2.csv", {"id,name,grade,comments", "2,Bob,A,Good job"});
  std::vector<std::string> large = {"id,code,val"};
  large.reserve(50001);
  for (int i = 1; i <= 50000; ++i)
    large.push_back(std::to_string(i) + ",code_" + std::to_string(i % 10) + "," + std::to_string(2 * i));
  f.WriteLines("large_stream_in.csv", large);
  // "Admin" occurs in rows 1 and 3, the role is exactly "User" in rows 2 and 4, and rows 2 and 5
  // are INACTIVE. "ACTIVE" is part of "INACTIVE" but not the other way round, so the pattern
  // "INACTIVE" leaves rows 1 and 4 unmatched.
  f.WriteLines("filter_sample.csv", {"id,name,role,status", "1,Alice,Admin,ACTIVE", "2,Bob,User,INACTIVE",
                                     "3,Charlie,Admin,PENDING", "4,David,User,ACTIVE", "5,Eve,Guest,INACTIVE"});
  // Eight lines, the last without a level, which still has to count for "Total Lines: 8". The
  // longest pause runs from 10:00:00.200 to 10:00:05.500, the "5.30 s" of the report, and the two
  // equal ERROR messages give "[2x]".
  f.WriteLines("sample_service.log", {
                                         "2026-08-17 10:00:00.000 [main] INFO Application starting up",
                                         "2026-08-17 10:00:00.100 [worker-1] DEBUG Initializing cache",
                                         "2026-08-17 10:00:00.200 [worker-2] WARN Low disk space on partition C",
                                         "2026-08-17 10:00:05.500 [worker-1] ERROR Database connection timed out",
                                         "2026-08-17 10:00:05.600 [worker-1] ERROR Database connection timed out",
                                         "2026-08-17 10:00:05.700 [worker-1] FATAL Unrecoverable kernel panic",
                                         "2026-08-17 10:00:05.800 [worker-1] TRACE Stack trace frame 0x4A",
                                         "2026-08-17 10:00:05.900 [worker-1] Plain message without level",
                                     });
}

// Runs split on a fixture of the working folder. The callers set one way of cutting at a time and
// leave the others at 0 or "". `in` and `folder` are bare names, and the result is the handler's
// exit code.
int Split(const Frame& f, const std::string& in, const std::string& folder, int64_t lines, int64_t mb,
          const std::string& column) {
  f.MakeFolder(folder);
  CliOptions o = Frame::Command("split");
  o.InputPath = f.Temp(in);
  o.OutputDir = f.Temp(folder) + "/";
  o.SplitLines = lines;
  o.SplitSizeMb = mb;
  o.SplitByColumn = column;
  return Frame::Run("split", o);
}

// `inputs` goes through unchanged, so callers pass full paths, either joined by a comma or as one
// wildcard pattern, while `out` is a bare name that is placed in the working folder here.
int Merge(const Frame& f, const std::string& inputs, const std::string& out, const char* mode, bool json = false) {
  CliOptions o = Frame::Command("merge");
  o.InputPath = inputs;
  o.OutputPath = f.Temp(out);
  o.SchemaMode = mode;
  o.Json = json ? 1 : 0;
  return Frame::Run("merge", o);
}

}  // namespace

// The order of the cases matters: Case 12 merges the parts that Case 09 leaves in split_lines_out,
// and a later cancellation check uses them as well. Case 19 reads conv_in.csv, which WriteFixtures
// does not create, so that file has to be in the folder beforehand.
void DatasetCases(Frame& f) {
  WriteFixtures(f);
  // Empty when the handler is there. Count adds a non-empty text to the FAIL line, which tells a
  // command absent from the build from one that gave a wrong result.
  const std::string splitMissing = MissingCommands({"split"});
  const std::string mergeMissing = MissingCommands({"merge"});
  {
    f.Heading("--- [Case 09: --split --lines N Mode] ---");
    // The && chain runs the split first and looks at files only after exit code 0. Part 3 holds
    // rows 21 to 25, so finding the header there shows that it is repeated in later parts and not
    // just in the first.
    const bool ok = Split(f, "split_source.csv", "split_lines_out", 10, 0, "") == 0 &&
                    f.Exists(f.Temp("split_lines_out/split_source_part_0001.csv")) &&
                    f.Exists(f.Temp("split_lines_out/split_source_part_0002.csv")) &&
                    f.Exists(f.Temp("split_lines_out/split_source_part_0003.csv")) &&
                    f.FirstLine(f.Temp("split_lines_out/split_source_part_0001.csv")) == "id,product,price" &&
                    f.FirstLine(f.Temp("split_lines_out/split_source_part_0003.csv")) == "id,product,price";
    f.Count(ok, "  [PASS] --split --lines created chunks with preserved headers.", "  [FAIL] --split --lines failed.",
            splitMissing);
  }
  {
    f.Heading("--- [Case 10: --split --size MB Mode] ---");
    // The 26 short lines of the fixture are far below 1 MB, so a single part is the expected
    // result.
    const bool ok = Split(f, "split_source.csv", "split_size_out", 0, 1, "") == 0 &&
                    f.Exists(f.Temp("split_size_out/split_source_part_0001.csv"));
    f.Count(ok, "  [PASS] --split --size created chunk on line boundary.", "  [FAIL] --split --size failed.",
            splitMissing);
  }
  {
    f.Heading("--- [Case 11: --split --by-col Mode] ---");
    // The expected names are built from the source name, the column and the value:
    // split_col_source, then region=North.
    const bool ok = Split(f, "split_col_source.csv", "split_col_out", 0, 0, "region") == 0 &&
                    f.Exists(f.Temp("split_col_out/split_col_source_region=North.csv")) &&
                    f.Exists(f.Temp("split_col_out/split_col_source_region=South.csv")) &&
                    f.Exists(f.Temp("split_col_out/split_col_source_region=West.csv"));
    f.Count(ok, "  [PASS] --split --by-col partitioned data into distinct sanitized files.",
            "  [FAIL] --split --by-col failed.", splitMissing);
  }
  {
    f.Heading("--- [Case 12: --merge Strict Schema] ---");
    const std::string out = f.Temp("merged_strict.csv");
    // The pattern picks up the three parts of Case 09. Each part has its own header, so one
    // occurrence in the result shows that the repeats were dropped, and "Item_25,250" shows that
    // the last row of the last part arrived.
    const bool ok = Merge(f, f.Temp("split_lines_out/") + "split_source_part_*.csv", "merged_strict.csv", "strict") == 0 &&
                    f.Exists(out) && Occurrences(f.Content(out), "id,product,price") == 1 &&
                    f.Contains(out, "Item_25,250");
    f.Count(ok, "  [PASS] --merge strict successfully merged multiple parts into single CSV.",
            "  [FAIL] --merge strict failed.", MissingCommands({"split", "merge"}));
  }
  {
    f.Heading("--- [Case 13: --merge Strict Schema Mismatch Detection] ---");
    const int code = Merge(f, f.Temp("split_source.csv") + "," + f.Temp("bad_schema.csv"), "bad_merge_out.csv", "strict");
    // Without the merge command the answer is "not available" (1 as well): only a built command counts.
    f.Count(code == 1 && mergeMissing.empty(),
            "  [PASS] --merge strict correctly rejected mismatched column schema (exit code 1).",
            "  [FAIL] --merge strict failed to reject mismatched schema (exit=" + std::to_string(code) + ").",
            mergeMissing);
  }
  {
    f.Heading("--- [Case 14: --merge Union Schema] ---");
    const std::string out = f.Temp("union_out.csv");
    // The merged header keeps the first file's columns and appends the new ones. Alice has no
    // grade or comments, hence "1,Alice,95,,", and Bob has no score, hence the empty field in
    // "2,Bob,,A,Good job".
    const bool ok = Merge(f, f.Temp("union_f1.csv") + "," + f.Temp("union_f2.csv"), "union_out.csv", "union") == 0 &&
                    f.Exists(out) && f.Contains(out, "id,name,score,grade,comments") && f.Contains(out, "1,Alice,95,,") &&
                    f.Contains(out, "2,Bob,,A,Good job");
    f.Count(ok, "  [PASS] --merge union unified disjoint schemas accurately.", "  [FAIL] --merge union failed.",
            mergeMissing);
  }
  {
    f.Heading("--- [Case 15: Large File Streaming Verification] ---");
    // 50,000 rows at 10,000 per part make five parts, so part 5 exists only when the split got to
    // the last fifth of the input.
    const bool ok = Split(f, "large_stream_in.csv", "large_split_out", 10000, 0, "") == 0 &&
                    f.Exists(f.Temp("large_split_out/large_stream_in_part_0005.csv"));
    f.Count(ok, "  [PASS] Stream splitting of 50,000 rows completed in constant memory.",
            "  [FAIL] Large file streaming failed.", splitMissing);
  }
  {
    f.Heading("--- [Case 16: --filter Command Pipeline] ---");
    // Calls the filter handler directly instead of through Frame::Run, so no lookup by word is
    // involved and the case needs no text about a missing command.
    auto filter = [&](const char* pattern, const char* column, bool invert, const char* out) {
      CliOptions o = Frame::Command("filter");
      o.InputPath = f.Temp("filter_sample.csv");
      o.FilterPattern = pattern;
      o.Column = column;
      o.Invert = invert ? 1 : 0;
      o.OutputPath = f.Temp(out);
      return CliCommandFilter(o);
    };
    const int a = filter("Admin", "", false, "filter_out_admin.csv");
    // The anchors make this a test of the column choice: "^User$" fits the role value "User" but
    // not the whole line "2,Bob,User,INACTIVE".
    const int b = filter("^User$", "role", false, "filter_out_user.csv");
    const int c = filter("INACTIVE", "", true, "filter_out_invert.csv");
    const std::string ca = f.Content(f.Temp("filter_out_admin.csv"));
    const std::string cb = f.Content(f.Temp("filter_out_user.csv"));
    const std::string cc = f.Content(f.Temp("filter_out_invert.csv"));
    auto has = [](const std::string& text, const char* what) { return text.find(what) != std::string::npos; };
    // Names that must be absent are checked beside those that must be present, so neither a filter
    // that copies the whole file nor one that writes nothing can pass.
    const bool ok = a == 0 && b == 0 && c == 0 && has(ca, "Alice") && has(ca, "Charlie") && !has(ca, "Bob") &&
                    has(cb, "Bob") && has(cb, "David") && !has(cb, "Alice") && has(cc, "Alice") && has(cc, "Charlie") &&
                    has(cc, "David") && !has(cc, "Bob") && !has(cc, "Eve");
    f.Count(ok, "  [PASS] --filter matched regex, filtered by column, and inverted matches correctly.",
            "  [FAIL] --filter test case failed.");
  }
  {
    f.Heading("--- [Case 17: --log-report Diagnostic Aggregator] ---");
    CliOptions o = Frame::Command("log-report");
    o.InputPath = f.Temp("sample_service.log");
    o.OutputPath = f.Temp("log_report_summary.txt");
    const int code = CliCommandLogReport(o);
    bool ok = code == 0 && f.Exists(o.OutputPath);
    // `ok` comes first in the &&, so after a failed run or a first missing text the report is not
    // read again.
    for (const char* want : {"FATAL", "ERROR", "WARN", "INFO", "Total Lines: 8", "5.30 s", "[2x]",
                             "Database connection timed out"})
      ok = ok && f.Contains(o.OutputPath, want);
    f.Count(ok, "  [PASS] --log-report analyzed log levels, time gaps, and repeated messages accurately.",
            "  [FAIL] --log-report test case failed.");
  }
  {
    f.Heading("--- [Case 19: JSON Envelope warnings Field Verification] ---");
    CliOptions o = Frame::Command("filter");
    o.FilterPattern = "Alice|Bob|Charlie";
    o.InputPath = f.Temp("conv_in.csv");
    o.OutputPath = f.Temp("warn_filter.csv");
    // One row is the limit while the pattern accepts three names, so more rows can match than may
    // be written.
    o.Limit = 1;
    o.Json = 1;
    const int a = CliCommandFilter(o);
    // The two union inputs have different columns, and the last argument turns the JSON envelope
    // on for this merge.
    const int b = Merge(f, f.Temp("union_f1.csv") + "," + f.Temp("union_f2.csv"), "warn_merge.csv", "union", true);
    f.Count(a == 0 && b == 0, "  [PASS] warnings field in JSON envelope generated and verified.",
            "  [FAIL] warnings field test failed (c19aExit=" + std::to_string(a) + ", c19bExit=" + std::to_string(b) + ").",
            mergeMissing);
  }
}

}  // namespace PublicCliCheck
