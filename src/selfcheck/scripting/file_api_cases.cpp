// The file-level script member cases of the scripting self-check (see file_api_cases.h).
#include "selfcheck/scripting/file_api_cases.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <vector>

#include "core/document/session/editor_session.h"
#include "core/files/path_masks.h"
#include "logs/report/log_report.h"
#include "logs/ui/analysis/log_analysis_dialog.h"
#include "platform/os/folders.h"
#include "scripting/runs/script_runs.h"

namespace {

// Checks the script calls that read and write whole files: splitting, merging, log reports, CSV
// profiles and CSV comparison. RunFileApiCases gives each case a FileCase, which owns a session
// and a temporary folder and removes both when its block ends. A sub-case typically writes small
// input files, builds a script around their paths and hands it to Sub, which looks for expected
// pieces in the JSON that comes back. Pass and Fail record the sub-cases, and End must be called
// last to write the case's verdict.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Falls back to /tmp when no private temp folder is available, so the paths built on it are never
// relative.
std::string TempRoot() {
  const std::string base = Platform_Folders::EnsurePrivateTempDir();
  return base.empty() ? std::string("/tmp") : base;
}

// A script's single-quoted literal of a path.
std::string Esc(const std::string& path) {
  std::string out;
  for (char c : path) {
    // Either character would otherwise end the literal or start an escape: a folder named it's is
    // written as it\'s.
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out;
}

// Lines of UTF-8, each followed by CR LF; a file that cannot be made is skipped.
void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
}

// A missing file gives -1, so a test for a size above 0 rules out missing and empty files at once.
int64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

// One case: its own session, folder and flag.
struct FileCase {
  const std::function<void(const std::string&)>& print;
  // Pass and End write through this without a test, so it must not be null.
  std::string* report;
  int64_t* allPassed;
  EditorSession* session = nullptr;
  std::string folder;
  // Starts at 1 and is only ever lowered; one failed sub-case decides the whole case.
  int64_t passed = 1;
  // Overwritten by each script run. Fail prints them, so it has to be called before the next run
  // starts.
  std::string result, error;

  // The folder path ends in a slash, so the cases append file names to it directly.
  FileCase(const std::function<void(const std::string&)>& p, std::string* r, int64_t* a, const char* title,
           const std::string& folderName)
      : print(p), report(r), allPassed(a) {
    print(title);
    session = new (std::nothrow) EditorSession;
    if (session) ResetEditorSession(session);
    folder = TempRoot() + "/" + folderName + "/";
    ::mkdir(folder.c_str(), 0700);
  }
  ~FileCase() {
    // Takes the inputs and everything the scripts wrote below the folder, so the cases need no
    // clean-up for those files.
    DeleteDirectoryTree(folder);
    if (session) FreeEditorSession(session);
  }
  // Runs a script and checks every part; the failure line on a miss.
  bool Sub(const char* id, const std::string& script, const std::vector<const char*>& parts, const char* label) {
    // The run must answer 1 and every part must occur in the result. The parts are compared as
    // plain text, which works because JSON.stringify puts no blanks after colons or commas.
    bool ok = BeginScriptRun(session, script, 5000, &result, &error) == 1;
    for (const char* part : parts) ok = ok && result.find(part) != std::string::npos;
    if (!ok) Fail(id, label);
    return ok;
  }
  // Writes to the console only; in the report a failed sub-case shows through the line that End
  // adds.
  void Fail(const char* id, const char* label) {
    print(std::string("  -> [") + id + "] FAILED: " + label + " failed: " + result + " err=" + error);
    passed = 0;
  }
  void Pass(const std::string& console, const std::string& line) {
    print(console);
    *report += line + "\r\n";
  }
  // Lowers the suite's flag on a failure and never raises it, so earlier failures stay recorded.
  void End(const char* key) {
    *report += std::string(key) + (passed ? "=PASS\r\n" : "=FAIL\r\n");
    if (!passed) *allPassed = 0;
  }
};

// The mode serves twice, as the value of "mode" and as the name of the option that goes with it:
// "lines" gives lines: 10, and another mode gives its own name with 'city'.
std::string SplitScript(const std::string& source, const std::string& mode, const std::string& out) {
  return "(() => {\n  const res = app.splitFile({\n    filePath: '" + Esc(source) + "',\n    mode: '" + mode + "',\n    " +
         mode + ": " + (mode == "lines" ? std::string("10") : std::string("'city'")) + ",\n    outDir: '" + Esc(out) +
         "'\n  });\n  return JSON.stringify(res);\n})()";
}

void Case16(FileCase& c) {
  const std::string source = c.folder + "split_test_src.csv";
  std::vector<std::string> lines = {"id,city,amount"};
  for (int i = 1; i <= 30; ++i)
    lines.push_back(std::to_string(i) + ",City_" + std::to_string(i % 3) + "," + std::to_string(i * 100));
  WriteLines(source, lines);
  // One list serves both splits. The 30 rows make three files of 10 lines, and the cities City_0,
  // City_1 and City_2 also make three.
  const std::vector<const char*> splitParts = {"\"success\":true", "\"totalFiles\":3"};
  if (c.Sub("16.A", SplitScript(source, "lines", c.folder + "split_lines_out/"), splitParts,
            "app.splitFile by lines"))
    c.Pass("  -> [16.A] PASS: app.splitFile by lines executed successfully via SpiderMonkey.",
           "  sub_16_a=PASS (app.splitFile lines)");
  if (c.Sub("16.B", SplitScript(source, "column", c.folder + "split_col_out/"), splitParts, "app.splitFile by column"))
    c.Pass("  -> [16.B] PASS: app.splitFile by column executed successfully via SpiderMonkey.",
           "  sub_16_b=PASS (app.splitFile column)");
  // The merge reads the first two parts that 16.A wrote, so 16.A has to run before it and its
  // folder must still exist. The prefix ends in 000, and adding "1.csv" and "2.csv" completes the
  // names.
  const std::string parts = c.folder + "split_lines_out/split_test_src_part_000";
  const std::string merged = c.folder + "merged_js_out.csv";
  const std::string script = "(() => {\n  const res = app.mergeFiles({\n    files: ['" + Esc(parts + "1.csv") + "', '" +
                             Esc(parts + "2.csv") + "'],\n    outPath: '" + Esc(merged) +
                             "',\n    schemaMode: 'strict'\n  });\n  return JSON.stringify(res);\n})()";
  if (c.Sub("16.C", script, {"\"success\":true"}, "app.mergeFiles strict")) {
    // The script's own success is not enough: the merged file must also exist and hold something.
    if (FileSize(merged) > 0)
      c.Pass("  -> [16.C] PASS: app.mergeFiles strict executed successfully via SpiderMonkey.",
             "  sub_16_c=PASS (app.mergeFiles strict)");
    else
      c.Fail("16.C", "app.mergeFiles strict");
  }
}

void Case17(FileCase& c, EditorSession* embedded) {
  const std::string log = c.folder + "sample.log";
  // One INFO, two ERROR and one FATAL line, which gives the four lines and the level counts
  // expected below.
  WriteLines(log, {"2026-08-20 12:00:00.000 [main] INFO Starting node 1",
                   "2026-08-20 12:00:00.100 [worker] ERROR Transaction failed id=101",
                   "2026-08-20 12:00:00.200 [worker] ERROR Transaction failed id=102",
                   "2026-08-20 12:00:05.500 [worker] FATAL System crash"});
  if (c.Sub("17.A",
            "(() => {\n  const rep = log.generateReport({\n    inPath: '" + Esc(log) +
                "',\n    format: 'markdown'\n  });\n  return JSON.stringify(rep);\n})()",
            {"\"success\":true", "\"totalLines\":4", "\"FATAL\":1", "\"ERROR\":2"}, "log.generateReport"))
    c.Pass("  -> [17.A] PASS: log.generateReport executed successfully via SpiderMonkey.",
           "  sub_17_a=PASS (log.generateReport)");

  // This file lies beside the case's folder, not in it, so it is unlinked separately at the end of
  // the sub-case.
  const std::string gaps = TempRoot() + "/qv_test_log_gaps_" + std::to_string(NowMs()) + ".log";
  // The silence from 10:00:00.080 to 10:32:30.000 is 1,949,920 ms, far above the minimum of 1000
  // requested below. The other steps are 50 and 30 ms, too short to count as gaps.
  WriteLines(gaps, {"2026-08-20 10:00:00.000 [INFO] Start service", "2026-08-20 10:00:00.050 [WARN] Warning event 1",
                    "2026-08-20 10:00:00.080 [WARN] Warning event 2",
                    "2026-08-20 10:32:30.000 [ERROR] Critical failure after 32m silence",
                    "    at com.example.service.Worker.run(Worker.java:42)"});
  LogReportRequest request;
  request.inPath = gaps;
  request.topGaps = request.topSpikes = request.topTemplates = 10;
  request.minGapMs = 1000;
  LogReportResult result;
  RunLogReport(&request, nullptr, nullptr, &result, nullptr);
  LogReportResult copy;
  copy.gaps = result.gaps;
  copy.spikes = result.spikes;
  copy.templates = result.templates;
  copy.success = result.success;
  // The original is emptied before the loop, so the loop can only succeed on data that the copy
  // holds itself.
  result = LogReportResult{};
  size_t gapCount = 0;
  for (const LogReportGapItem& gap : copy.gaps) {
    ++gapCount;
    // A gap below the requested minimum fails the case, even when the sub-case's own condition
    // holds.
    if (gap.DeltaMs < 1000) c.passed = 0;
  }
  if (copy.success && gapCount >= 1) {
    c.Pass("  -> [17.B] PASS: Log Report result deep copy & list iteration lifecycle verified without UAF.",
           "  sub_17_b=PASS (Log Report CopyStructure lifecycle)");
  } else {
    c.print("  -> [17.B] FAILED: Log Report list lifecycle check failed.");
    c.passed = 0;
  }
  ::unlink(gaps.c_str());

  // Without the variable the fixture is looked for below the current directory.
  const char* root = std::getenv("QUORVEX_DEVROOT");
  const std::string demo = std::string(root ? root : ".") + "/tests/fixtures/logs/demo_server.log";
  // A missing fixture or session is a skip: the flag stays as it was, and the case can still pass.
  if (!embedded || FileSize(demo) <= 0) {
    c.print("  -> [17.C] SKIP: demo_server.log not found.");
    return;
  }
  // The dialog is given the log through the session's path. The caller's path is put back before
  // the result is judged, so both outcomes leave the session as it was.
  const std::string before = embedded->path;
  embedded->path = demo;
  const int first = ShowLogAnalysisDialog(embedded, true);
  // The second call shows that the dialog can open again after a first full run; both must answer
  // non-zero.
  const int second = ShowLogAnalysisDialog(embedded, true);
  embedded->path = before;
  if (first && second) {
    c.Pass("  -> [17.C] PASS: Log Report full GUI dialog execution (consecutive 2x) on demo_server.log succeeded "
           "without crash.",
           "  sub_17_c=PASS (Log Report GUI Dialog execution 2x consecutive)");
  } else {
    c.print("  -> [17.C] FAILED: Log Report GUI Dialog execution failed.");
    c.passed = 0;
  }
}

void Case18(FileCase& c) {
  const std::string csv = c.folder + "sample.csv";
  // Among the numbers in dirty_val, "N/A" and "-" are the two values of another type, hence the
  // conflict count of 2. The header is not counted in the five rows.
  WriteLines(csv, {"id,dirty_val,category,score", "1,100,Alpha,95.5", "2,200,Beta,80.0", "3,N/A,Alpha,70.0",
                   "4,400,Gamma,85.0", "5,-,Alpha,90.0"});
  if (c.Sub("18.A",
            "(() => {\n  const rep = csv.profile({\n    filePath: '" + Esc(csv) + "'\n  });\n  return JSON.stringify(rep);\n})()",
            {"\"success\":true", "\"columnCount\":4", "\"totalRows\":5"}, "csv.profile"))
    c.Pass("  -> [18.A] PASS: csv.profile executed successfully via SpiderMonkey.", "  sub_18_a=PASS (csv.profile)");
  // The script of 18.B names a column but no file, so the session is pointed at the sample first.
  if (c.session) c.session->path = csv;
  if (c.Sub("18.B", "(() => {\n  const rep = csv.profileColumn('dirty_val');\n  return JSON.stringify(rep);\n})()",
            {"\"success\":true", "\"typeConflictCount\":2", "\"name\":\"dirty_val\""}, "csv.profileColumn"))
    c.Pass("  -> [18.B] PASS: csv.profileColumn executed successfully with type conflict detection.",
           "  sub_18_b=PASS (csv.profileColumn)");
}

void Case19(FileCase& c) {
  const std::string left = c.folder + "left.csv", right = c.folder + "right.csv";
  WriteLines(left, {"id,name,score,status,extra", "1,Avrel,90,Active,E1", "2,Bix,80,Active,E2",
                    "3,Cadmoro,70,Pending,E3"});
  // Matched by id, row 1 is modified (score 90 against 95), row 2 unchanged, row 3 removed and row
  // 4 added, four in all. Row 2 counts as unchanged although "extra" and "city" each exist on one
  // side only.
  WriteLines(right, {"id,name,score,status,city", "1,Avrel,95,Active,NYC", "2,Bix,80,Active,LA",
                     "4,Dorvi,85,Active,CHI"});
  const std::string out = c.folder + "diff_out.csv";
  if (c.Sub("19.A",
            "(() => {\n  const rep = csv.diff({\n    leftPath: '" + Esc(left) + "',\n    rightPath: '" + Esc(right) +
                "',\n    keyColumns: 'id',\n    outPath: '" + Esc(out) + "'\n  });\n  return JSON.stringify(rep);\n})()",
            {"\"success\":true", "\"totalRows\":4", "\"modified\":1", "\"added\":1", "\"removed\":1", "\"unchanged\":1"},
            "csv.diff"))
    c.Pass("  -> [19.A] PASS: csv.diff executed successfully via SpiderMonkey.", "  sub_19_a=PASS (csv.diff)");
}

}  // namespace

void RunFileApiCases(EditorSession* embedded, const std::function<void(const std::string&)>& print,
                     std::string* report, int64_t* allPassed) {
  // Gives case 16 a folder number below a million; the other cases put the millisecond clock in
  // the name instead. Either way, separate runs are unlikely to share a folder.
  std::mt19937 random(std::random_device{}());
  {
    FileCase c(print, report, allPassed, "--- [Case 16: P2-14 Scripting API (app.splitFile & app.mergeFiles)] ---",
               "qv_script_split_merge_" + std::to_string(random() % 1000000));
    Case16(c);
    c.End("case_16_app_split_merge");
  }
  {
    FileCase c(print, report, allPassed, "--- [Case 17: log.generateReport SpiderMonkey API Verification] ---",
               "qv_test_script_log_" + std::to_string(NowMs()));
    Case17(c, embedded);
    c.End("case_17_log_generate_report");
  }
  {
    FileCase c(print, report, allPassed, "--- [Case 18: csv.profile & csv.profileColumn SpiderMonkey API Verification] ---",
               "qv_test_script_profile_" + std::to_string(NowMs()));
    Case18(c);
    c.End("case_18_csv_profile");
  }
  {
    FileCase c(print, report, allPassed, "--- [Case 19: csv.diff SpiderMonkey API Verification] ---",
               "qv_test_script_diff_" + std::to_string(NowMs()));
    Case19(c);
    c.End("case_19_csv_diff");
  }
}
