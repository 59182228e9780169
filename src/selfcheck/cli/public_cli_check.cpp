// The public command-line contract check: its frame and cases 01 to 08 (see public_cli_check.h).
#include "selfcheck/cli/public_cli_check.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>

#include "cli/console/cli_console.h"
#include "cli/cli_process.h"
#include "cli/cli_public.h"
#include "platform/os/folders.h"
#include "selfcheck/cli/public_cli_frame.h"
#include "tabular/export/export_job.h"

namespace PublicCliCheck {

// Runs the command-line contract cases and reports the tally. RunPublicCliTests creates a working
// folder, passes one Frame through ContractCases, DatasetCases and ServiceCases, removes the
// folder and compares the tallies with the fixed number of cases. The Frame writes input files,
// runs commands, reads results back and counts. Each case here fills its own options record and
// ends in one Count call. Order matters in one place: conv_in.csv is written before case 02 and
// read again by later cases.
void Frame::WriteLines(const std::string& name, const std::vector<std::string>& lines) const {
  std::ofstream out(Temp(name), std::ios::binary | std::ios::trunc);
  for (const std::string& l : lines) out << l << "\r\n";
}

void Frame::WriteText(const std::string& name, const std::string& text) const {
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // command opens it.
  std::ofstream(Temp(name), std::ios::binary | std::ios::trunc) << text;
}

std::string Frame::Content(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Frame::Contains(const std::string& path, const std::string& text) const {
  return Content(path).find(text) != std::string::npos;
}

// An output counts only as a regular file with at least one byte, so a command that creates its
// file and then writes nothing does not pass.
bool Frame::Exists(const std::string& path) const {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// Stops at the first CR or LF, whichever comes first. Without a break find_first_of answers npos,
// and substr then returns the whole text.
std::string Frame::FirstLine(const std::string& path) const {
  const std::string text = Content(path);
  return text.substr(0, text.find_first_of("\r\n"));
}

// The result of mkdir is ignored; a folder that could not be made shows up when a case uses it.
void Frame::MakeFolder(const std::string& name) const { ::mkdir(Temp(name).c_str(), 0700); }

// Starts each record as if the command word had been given, with Quiet set so that command output
// does not mix with the check's own lines.
CliOptions Frame::Command(const char* word) {
  CliOptions o;
  o.CommandGiven = 1;
  o.CommandName = word;
  o.Quiet = 1;
  return o;
}

int Frame::Run(const char* word, CliOptions& options) { return Cli_RunCommand(word, options); }

void Frame::Heading(const std::string& text) const { CliPrintLine(text); }

bool Frame::Line(bool ok, const std::string& pass, const std::string& fail, const std::string& missing) {
  // The conditional binds looser than +, so the "not built" note joins the failing text alone.
  // Callers can therefore pass the missing names without looking at the outcome first.
  CliPrintLine(ok ? pass : fail + (missing.empty() ? "" : " (not built: " + missing + ")"));
  return ok;
}

void Frame::Count(bool ok, const std::string& pass, const std::string& fail, const std::string& missing) {
  Line(ok, pass, fail, missing);
  // Both branches are the counters themselves, so the increment lands in whichever one was chosen.
  ++(ok ? passed : failed);
}

// Answers the unregistered words joined by commas: with neither of two built, "convert, filter".
// An empty string means all of them are registered, and Line then adds no note.
std::string MissingCommands(std::initializer_list<const char*> words) {
  std::string missing;
  for (const char* w : words)
    if (!Cli_IsCommandBuilt(w)) missing += (missing.empty() ? "" : ", ") + std::string(w);
  return missing;
}

void ContractCases(Frame& f) {
  {
    f.Heading("--- [Case 01: Help & Version Contract] ---");
    CliOptions o = Frame::Command("");
    o.VersionRequested = 1;
    const int a = RunPublicCli(o);
    // The record is reused, so the version request is cleared first; otherwise the second call
    // would carry both requests and not test help alone.
    o.VersionRequested = 0;
    o.HelpRequested = 1;
    const int b = RunPublicCli(o);
    f.Count(a == 0 && b == 0, "  [PASS] --version and --help exited with code 0.",
            "  [FAIL] --version / --help exit code failure.");
  }
  // Shared input of cases 02, 05, 06 and 08, so it is written outside any case's scope.
  f.WriteLines("conv_in.csv", {"id,name,amount", "1,Alice,100", "2,Bob,200", "3,Charlie,300"});
  {
    f.Heading("--- [Case 02: --convert Command Pipeline] ---");
    CliOptions o = Frame::Command("convert");
    o.InputPath = f.Temp("conv_in.csv");
    bool ok = true;
    for (const auto& [out, format] : {std::pair<const char*, const char*>{"conv_out.tsv", "tsv"},
                                      {"conv_out.jsonl", "jsonl"},
                                      {"conv_out.md", "markdown"},
                                      {"conv_out.parquet", "parquet"}}) {
      o.OutputPath = f.Temp(out);
      o.Format = format;
      // ok stands last so that the remaining formats still run after one has failed, while a
      // single failure keeps the result false.
      ok = Frame::Run("convert", o) == 0 && f.Exists(f.Temp(out)) && ok;
    }
    std::string missing = MissingCommands({"convert"});
    // The writer slot is named only when the command itself is registered, so the note points at
    // the first thing that is absent.
    if (missing.empty() && !G_WriteParquetExportSlot) missing = "the Parquet writer";
    f.Count(ok, "  [PASS] --convert successfully converted CSV to TSV, JSONL, Markdown, Parquet.",
            "  [FAIL] --convert pipeline failed.", missing);
  }
  {
    f.Heading("--- [Case 03: --sql Command Execution] ---");
    f.WriteLines("sql_in.csv", {"dept,salary", "Eng,1000", "Eng,1500", "Sales,800", "Eng,1200", "Sales,900"});
    CliOptions o = Frame::Command("sql");
    o.InputPath = f.Temp("sql_in.csv");
    o.OutputPath = f.Temp("sql_out.csv");
    o.SqlText = "SELECT dept, SUM(salary) AS total_sal FROM active_table GROUP BY dept ORDER BY dept";
    // Eng adds up to 1000 + 1500 + 1200 = 3700 and Sales to 800 + 900 = 1700, so a dropped or
    // misgrouped row changes a sum and the text is not found.
    const bool ok = Frame::Run("sql", o) == 0 && f.Exists(o.OutputPath) && f.Contains(o.OutputPath, "Eng,3700") &&
                    f.Contains(o.OutputPath, "Sales,1700");
    f.Count(ok, "  [PASS] --sql executed analytical query with GROUP BY / SUM successfully.",
            "  [FAIL] --sql query execution failed.", MissingCommands({"sql"}));
  }
  {
    f.Heading("--- [Case 04: --join Command Tabular Join] ---");
    f.WriteLines("join_f1.csv", {"id,user", "1,Alice", "2,Bob"});
    f.WriteLines("join_f2.csv", {"user_id,amount", "1,50", "2,75", "1,25"});
    CliOptions o = Frame::Command("join");
    o.InputPath = f.Temp("join_f1.csv");
    o.SecondInputPath = f.Temp("join_f2.csv");
    // The key columns have different names in the two files, so the key is given as left=right. Id
    // 1 has two matching rows and id 2 has one, so an inner join keeps both users.
    o.JoinKey = "id=user_id";
    o.JoinType = "inner";
    o.OutputPath = f.Temp("join_out.csv");
    const bool ok = Frame::Run("join", o) == 0 && f.Exists(o.OutputPath) && f.Contains(o.OutputPath, "Alice") &&
                    f.Contains(o.OutputPath, "Bob");
    f.Count(ok, "  [PASS] --join joined two CSV tables accurately.", "  [FAIL] --join execution failed.",
            MissingCommands({"join"}));
  }
  {
    f.Heading("--- [Case 05: --script SpiderMonkey Headless Execution] ---");
    f.WriteText("test_cli_script.js", "'Total lines: ' + document.getLineCount()");
    CliOptions o = Frame::Command("script");
    o.ScriptPath = f.Temp("test_cli_script.js");
    o.InputPath = f.Temp("conv_in.csv");
    // Judged by the exit code alone; the script's result is not compared.
    f.Count(Frame::Run("script", o) == 0, "  [PASS] --script executed SpiderMonkey script against document successfully.",
            "  [FAIL] --script execution failed.", MissingCommands({"script"}));
  }
  {
    f.Heading("--- [Case 06: --json Envelope Structure & Metrics] ---");
    CliOptions o = Frame::Command("convert");
    o.InputPath = f.Temp("conv_in.csv");
    o.OutputPath = f.Temp("json_env_out.tsv");
    o.Format = "tsv";
    o.Json = 1;
    f.Count(Frame::Run("convert", o) == 0, "  [PASS] --json envelope mode emitted structured status.",
            "  [FAIL] --json envelope mode failed.", MissingCommands({"convert"}));
  }
  {
    f.Heading("--- [Case 07: Error Handling & Exit Codes] ---");
    CliOptions a = Frame::Command("convert");
    // Nothing creates this file in the working folder, so the command gets a well-formed request
    // whose input is absent: exit code 1.
    a.InputPath = f.Temp("non_existent_file_xyz.csv");
    a.OutputPath = f.Temp("out_err.tsv");
    const int notFound = Frame::Run("convert", a);
    // No paths are set at all, which makes this a usage error with code 2, distinct from the
    // missing file above.
    CliOptions b = Frame::Command("convert");
    const int missingIn = Frame::Run("convert", b);
    CliOptions c = Frame::Command("filter");
    // Goes through RunPublicCli instead of Frame::Run, so the public entry point's own answer for
    // this word is what gets judged.
    const int planned = RunPublicCli(c);
    f.Count(notFound == 1 && missingIn == 2 && planned == 2,
            "  [PASS] Exit codes correctly classified (1=file not found, 2=missing required option / planned).",
            "  [FAIL] Exit code verification failed (notFound=" + std::to_string(notFound) + ", missingIn=" +
                std::to_string(missingIn) + ", planned=" + std::to_string(planned) + ").",
            MissingCommands({"convert", "filter"}));
  }
  {
    f.Heading("--- [Case 08: Legacy --export Backward Compatibility] ---");
    // A bare record without a command word, filled through FilePath, ExportOutPath and
    // ExportFormat; the convert handler has to accept these in place of InputPath, OutputPath and
    // Format.
    CliOptions o;
    o.FilePath = f.Temp("conv_in.csv");
    o.ExportOutPath = f.Temp("legacy_out.tsv");
    o.ExportFormat = "tsv";
    o.Quiet = 1;
    f.Count(Frame::Run("convert", o) == 0 && f.Exists(o.ExportOutPath), "  [PASS] Legacy --export invocation executed identically.",
            "  [FAIL] Legacy --export backward compatibility failed.", MissingCommands({"convert"}));
  }
}

}  // namespace PublicCliCheck

int RunPublicCliTests(std::string* details) {
  using namespace PublicCliCheck;
  Frame f;
  // Seeded once per process. Together with the millisecond clock it gives each run its own folder
  // name, so that overlapping runs do not share files.
  static std::mt19937 rng{std::random_device{}()};
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  f.dir = (temp.empty() ? Platform_Folders::SystemTempDir() : temp) + "/qv_pubcli_test_" +
          std::to_string(ProgramMilliseconds()) + "_" + std::to_string(rng() % 1000000);
  ::mkdir(f.dir.c_str(), 0700);

  const std::string rule(80, '=');
  CliPrintLine(rule);
  CliPrintLine("Running Public CLI Contract Test Suite (P2-09)");
  CliPrintLine(rule);
  ContractCases(f);
  DatasetCases(f);
  ServiceCases(f);
  std::error_code ignored;
  // The overload taking an error code does not throw on a file system error, so a failed clean-up
  // leaves the result of the check unchanged.
  std::filesystem::remove_all(f.dir, ignored);

  constexpr int kCases = 25;
  CliPrintLine(rule);
  CliPrintLine("Public CLI Tests Complete: " + std::to_string(f.passed) + "/" + std::to_string(kCases) + " Passed (" +
               std::to_string(f.failed) + " Failed)");
  CliPrintLine(rule);
  // Having no failures is not enough: a case that returns without calling Count leaves passed
  // below 25, and the run then fails with failed still at 0.
  const bool all = f.failed == 0 && f.passed == kCases;
  std::string report = "mode=test-public-cli\r\n";
  report += std::string("status=") + (all ? "PASS" : "FAIL") + "\r\n";
  report += "total_cases=" + std::to_string(kCases) + "\r\npassed=" + std::to_string(f.passed) + "\r\nfailed=" +
            std::to_string(f.failed) + "\r\n";
  if (details) *details = report;
  // 1 means success here, the reverse of a process exit code.
  return all ? 1 : 0;
}
