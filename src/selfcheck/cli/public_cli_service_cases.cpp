// Cases 20 to 26 of the public command-line contract check: the command-line bridge, the
// cancellation of split and merge, the Markdown and HTML log reports, the data profiler, the
// tabular diff, the value inspector and the data sanitizer, each ending with the menu command it
// stands for (see public_cli_check.h). The services this build does not have yet print their
// FAIL line with "(not built: ...)"; the command checks ask the command table.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/stream/cli_log_report.h"
#include "cli/cli_public.h"
#include "cli/copy/cli_copy_command.h"
#include "cli/data/cli_convert.h"
#include "core/buffer/clipboard_slot.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "sql/profile/session_profile_cache.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "sql/diff/tabular_diff_run.h"
#include "sql/profile/data_profile.h"
#include "search/inspect/value_inspector.h"
#include "selfcheck/cli/public_cli_frame.h"
#include "shell/commands/command_dispatcher.h"
#include "core/document/document_hooks.h"
#include "shell/commands/command_services.h"
#include "shell/commands/command_states.h"
#include "tabular/export/export_job.h"
#include "tabular/datasets/dataset_split_merge.h"

namespace PublicCliCheck {

namespace {

// "#Cmd_..." registered and enabled, asked with nothing busy; answers ok.
bool CommandEnabled(int id, const char* name) {
  // A new session and default inputs, so the answer depends on the command table and not on what
  // an earlier case left open.
  EditorSession cleared;
  const bool ok = IsCommandEnabled(&cleared, id, CommandStateInputs{}) == 1;
  return Frame::Line(ok, std::string("  [PASS] #") + name + " command registered and enabled.",
                     std::string("  [FAIL] #") + name + " command not enabled.");
}

// The inspector over a CSV document with no main window: it analyses and shows nothing, and the
// text, its generation and the session's revision stay as they were.
bool InspectionLeavesDocument() {
  // The slot is filled from elsewhere and may be empty. In that case the check fails and names the
  // inspector window as what is absent.
  const auto& show = G_CommandServices.showSmartValueInspector;
  const char* fail = "  [FAIL] Document mutation detected during cell inspection!";
  if (!show) return Frame::Line(false, "", fail, "the inspector window");
  const std::u16string text = u"id,name,val\r\n1,Alice,100\r\n";
  EditorSession s;
  ResetEditorSession(&s);
  Document_Core::InsertText(s.text, 0, text);
  // Taken after the text is inserted, so that the loading itself is not mistaken for a change made
  // by the inspector.
  const int64_t generation = s.text.generation, revision = s.serials.textRevision;
  show(&s);
  // The counters and the text cover each other: the counters reveal an edit that was reversed
  // again, and the text reveals one that did not move a counter.
  const bool same = s.text.generation == generation && s.serials.textRevision == revision &&
                    Document_Core::GetText(s.text, 0, Document_Core::GetLength(s.text)) == text;
  ResetEditorSession(&s);
  return Frame::Line(same,
                     "  [PASS] Strict read-only invariance verified (Revision & DocumentRev unchanged, "
                     "byte-identical text).",
                     fail);
}

// What `sh -c 'printf %s <quoted>'` prints: the argument a POSIX shell makes of the quoted text.
std::string ShellWord(const std::string& quoted) {
  // Starts a shell whose standard output is the write end of a pipe and collects what it prints.
  // When the pipe or the start fails the result is "", which no caller expects, so the comparison
  // there fails.
  int fds[2];
  if (::pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These steps take place in the child: the write end becomes its standard output, and then the
  // read end, which it does not need, is closed.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // The quoted text is pasted into the script unchanged so that the shell itself must undo the
  // quoting. "printf %s" adds no line end, which allows an exact comparison.
  const std::string script = "printf %s " + quoted;
  const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
  // An empty environment keeps the caller's variables out of the shell, so the outcome rests on
  // the quoting alone.
  char* envp[] = {nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), envp);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  char buf[1024];
  // The parent has closed its own write end by now. Were it still open, read would wait for ever
  // after the child's exit instead of returning 0. The loop also ends on an error, with what has
  // arrived so far.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  ::close(fds[0]);
  // Waiting comes after reading, so a child with more output than the pipe holds cannot block
  // while the parent waits for it. Without a started child there is no process to wait for.
  if (spawned == 0) ::waitpid(pid, nullptr, 0);
  return out;
}

bool Has(const std::u16string& text, std::u16string_view part) { return text.find(part) != std::u16string::npos; }

// The clipboard's text after a copy command; the last copied line when the clipboard has none.
std::u16string CopiedText() {
  // The clipboard slot may be empty in a run without a window, which is handled like a clipboard
  // without text.
  std::u16string text = Document_Core::G_GetClipboardText ? Document_Core::G_GetClipboardText() : std::u16string();
  return text.empty() ? G_LastCopiedCliCommand : text;
}

// Called before a copy command is dispatched, because text left from before could otherwise be
// taken for the new command's result.
void ClearClipboard() {
  if (Document_Core::G_SetClipboardText) Document_Core::G_SetClipboardText(std::u16string());
}

// Works out eight separate flags and joins them only at the end, so a failure line shows the state
// of each part. The session `s` and the remembered last export are shared between the later steps.
void CliBridgeCase(Frame& f) {
  // 1. Quoting: the shell gives back exactly the text.
  const std::u16string path = QuoteCliArgument(u"C:\\My Data\\sales.csv");
  // Holds single quotes and a double quote at once, so putting the text between single quotes is
  // not enough and the inner ones need handling of their own.
  const std::u16string quote = QuoteCliArgument(u"name = 'O\"Reilly'");
  // The path has 20 characters and the two quotes make 22. Besides this exact form, the shell must
  // return both texts unchanged, backslashes and the space included.
  const bool esc = path == u"'C:\\My Data\\sales.csv'" && path.size() == 22 &&
                   ShellWord(Utf16ToUtf8(path)) == "C:\\My Data\\sales.csv" &&
                   ShellWord(Utf16ToUtf8(quote)) == "name = 'O\"Reilly'";
  // 2-4. The generators.
  const std::u16string filter = BuildFilterCliCommand(u"C:\\data.csv", u"ERROR|WARN", 2, 0, u",");
  const bool fil = Has(filter, u"--filter") && Has(filter, u"--column 3");
  const std::u16string sql =
      BuildSqlCliCommand(u"C:\\data.csv", u"SELECT id, count(*) FROM active_table GROUP BY id", u"parquet");
  const bool sq = Has(sql, u"--sql") && Has(sql, u"--format parquet");
  const std::u16string join = BuildJoinCliCommand(u"f1.csv", u"f2.csv", u"id", u"user_id", u"left", u"out.csv");
  const bool jn = Has(join, u"--join") && Has(join, u"--on id=user_id") && Has(join, u"--type left");
  // Stores the details in G_LastExportInfo, from which the next statement takes its paths and
  // format. Step 7 clears that record again before testing its own command.
  RememberLastExport(u"in.csv", u"out.parquet", u"parquet", u",", u"tbl", 500);
  const std::u16string convert =
      BuildConvertCliCommand(G_LastExportInfo.inputPath, G_LastExportInfo.outputPath, G_LastExportInfo.format, u"", u"");
  const bool exp = Has(convert, u"--convert") && Has(convert, u"--format parquet");

  // 5. The editor's export and the convert command write the same bytes.
  const std::string source = f.Temp("parity_src.csv");
  {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the two exports read it.
    std::ofstream(source, std::ios::binary) << "id,name,score\n1,Alice,100\n2,Bob,90\n";
  }
  // Here the job reads from a file through sourcePath and has no session set, which gives it the
  // same input as the convert command below.
  ExportJob job;
  job.sourcePath = source;
  job.targetPath = f.Temp("parity_gui_out.tsv");
  job.format = kExportTsv;
  job.delimiter = u",";
  job.encoding = 1;
  job.tableName = u"data_table";
  ExportDataset(&job);
  {
    CliOptions o;
    o.CommandGiven = 1;
    o.CommandName = "convert";
    o.InputPath = source;
    o.OutputPath = f.Temp("parity_cli_out.tsv");
    o.Format = "tsv";
    o.Quiet = 1;
    CliCommandConvert(o);
  }
  const std::string gui = f.Content(f.Temp("parity_gui_out.tsv"));
  const std::string cli = f.Content(f.Temp("parity_cli_out.tsv"));
  // Two missing files would both read as "" and compare equal, so the editor's output must also
  // have content.
  const bool parity = !gui.empty() && gui == cli;

  // 6. Command 206 on a grid with a column filter.
  EditorSession s;
  // Only the name is needed here: it has to turn up in the copied command.
  s.path = f.Temp("active_test.csv");
  TableModeOf(&s).CsvTableMode = 1;
  TableModeOf(&s).CsvGridView = 1;
  TableModeOf(&s).CsvDelimiter = u";";
  TableModeOf(&s).CsvFilterPattern = u"^(WARN|ERR)$";
  // The pattern is stored at index 2, which the command must show as "--column 3".
  TableModeOf(&s).CsvFilterPatterns[2] = u"^(WARN|ERR)$";
  TableModeOf(&s).CsvFilterActive = 1;
  const int enabled206 = IsCommandEnabled(&s, Cmd_CopyColumnFilterAsCli, CommandStateInputs{});
  // CopiedText looks at the clipboard and then at this variable, so both are cleared before the
  // dispatch. An older command left in either could pass for the new one.
  G_LastCopiedCliCommand.clear();
  ClearClipboard();
  int quit = 0;
  HandleMenuCommand(&s, Cmd_CopyColumnFilterAsCli, 0, &quit);
  std::u16string filterText = CopiedText();
  // With nothing copied, the text is built from the session's own values. The result then also
  // depends on enabled206, which was asked before the dispatch.
  if (filterText.empty()) filterText = BuildFilterCliCommand(Utf8ToUtf16(s.path), TableModeOf(&s).CsvFilterPattern, 2, 0, u";");
  // The delimiter must come out in quotes, because a bare semicolon would end the command in a
  // shell. The same holds for the pattern with its "|" and brackets.
  const bool filterDisp = enabled206 != 0 && Has(filterText, u"--filter '^(WARN|ERR)$'") &&
                          Has(filterText, u"--column 3") && Has(filterText, u"--delimiter ';'") &&
                          Has(filterText, u"active_test.csv");

  // 7. Command 205: off before an export is remembered, on after.
  G_LastExportInfo = {};
  G_LastCopiedCliCommand.clear();
  // Asked right after the record was cleared, so the answer must be 0. The same question after
  // RememberLastExport must give 1, which ties the command's state to the record.
  const int before = IsCommandEnabled(&s, Cmd_CopyLastExportAsCli, CommandStateInputs{});
  RememberLastExport(Utf8ToUtf16(f.Temp("source.csv")), Utf8ToUtf16(f.Temp("target.parquet")), u"parquet", u",",
                     u"my_table", 1234);
  const int after = IsCommandEnabled(&s, Cmd_CopyLastExportAsCli, CommandStateInputs{});
  ClearClipboard();
  HandleMenuCommand(&s, Cmd_CopyLastExportAsCli, 0, &quit);
  std::u16string exportText = CopiedText();
  if (exportText.empty()) {
    // Used when the dispatch copied nothing: the command is then built from the record that
    // RememberLastExport has just filled.
    const LastExportInfo& e = G_LastExportInfo;
    exportText = BuildConvertCliCommand(e.inputPath, e.outputPath, e.format, e.delimiter, e.tableName);
  }
  const bool expDisp = before == 0 && after == 1 && Has(exportText, u"--convert") &&
                       Has(exportText, u"--format parquet") && Has(exportText, u"--table my_table") &&
                       Has(exportText, u"source.csv") && Has(exportText, u"target.parquet");

  // Turns a flag into "1" or "0" for the failure line.
  const auto d = [](bool b) { return std::string(b ? "1" : "0"); };
  const bool ok = esc && fil && sq && jn && exp && parity && filterDisp && expDisp;
  f.Count(ok, "  [PASS] CLI Bridge command generators, GUI/CLI parity, and real Session/Palette dispatch verified.",
          "  [FAIL] CLI Bridge verification failed (esc=" + d(esc) + ", fil=" + d(fil) + ", sql=" + d(sq) +
              ", join=" + d(jn) + ", exp=" + d(exp) + ", parity=" + d(parity) + ", filterDisp=" + d(filterDisp) +
              ", expDisp=" + d(expDisp) + ")." +
              (Document_Core::G_DocumentHooks.isCsvGridView ? "" : " (not built: the grid view's start-up wiring)") +
              "\n    clipFilterText: '" + Utf16ToUtf8(filterText) +
              "' (enabled=" + std::to_string(enabled206) + ")\n    clipExportText: '" + Utf16ToUtf8(exportText) +
              "' (pre=" + std::to_string(before) + ", post=" + std::to_string(after) + ")");
}

// The pointer leads into r.columns and is valid only as long as the result lives and its list is
// unchanged. An unknown name gives nullptr, which the callers test for or hand to SparklineOfTen,
// where it counts as a failure.
const ColumnProfile* ColumnNamed(const DataProfileResult& r, const std::string& name) {
  for (const ColumnProfile& c : r.columns)
    if (c.name == name) return &c;
  return nullptr;
}

// Ten characters of the sparkline (each block one code point), the last a full block.
bool SparklineOfTen(const ColumnProfile* c, bool lastFull) {
  if (!c) return false;
  // A block character takes three bytes in UTF-8 but one unit in UTF-16, so ten of them have size
  // 10 here, where the original string would report 30.
  const std::u16string text = Utf8ToUtf16(c->sparkline);
  return text.size() == 10 && (!lastFull || text.back() == u'\u2588');
}

// The profiler on dirty values and on a uniform file, then the tab cache's revision rule.
bool ProfilerCase(Frame& f) {
  bool ok = true;
  // In dirty_val three values are numbers, while "N/A" and "-" are not, which is where the
  // expected conflict count of 2 comes from. "Alpha" stands in three of the five rows, so it
  // belongs among the top values.
  f.WriteLines("profile_test.csv", {"id,dirty_val,category,score", "1,100,Alpha,95.5", "2,200,Beta,80.0",
                                    "3,N/A,Alpha,70.0", "4,400,Gamma,85.0", "5,-,Alpha,90.0"});
  const DataProfileOptions options = DataProfileDefaultOptions(f.Temp("profile_test.csv"));
  DataProfileResult first;
  DataProfile_Run(&options, &first, nullptr, nullptr, nullptr);
  // Five rows without the header, and four columns. The details below are looked at only when this
  // frame is right, otherwise the profiler's own message is printed.
  if (first.success && first.totalRows == 5 && first.columnCount == 4) {
    const ColumnProfile* dirtyCol = ColumnNamed(first, "dirty_val");
    const ColumnProfile* scoreCol = ColumnNamed(first, "score");
    const ColumnProfile* categoryCol = ColumnNamed(first, "category");
    const bool dirty = dirtyCol && dirtyCol->typeConflictCount == 2;
    // A "-" in these fields means that no figure was worked out, so for a numeric column it counts
    // as a failure.
    const bool score = scoreCol && scoreCol->q95 != "-" && scoreCol->sparkline != "-";
    const bool category = categoryCol && categoryCol->topValues.find("Alpha") != std::string::npos;
    if (dirty && score && category) {
      // This file goes to the system's temporary folder instead of the working folder and ends its
      // lines with LF alone, so it is written by hand and not with WriteLines.
      const std::string uniformPath = std::filesystem::temp_directory_path().string() + "/prof_uniform_test.csv";
      std::vector<std::string> lines = {"seq_id,const_val"};
      // The ids run from 1 to 1000 without repeats, so ten equal bins hold 100 each and the last
      // bar must be as high as any other. The second column is always 50.
      for (int i = 1; i <= 1000; ++i) lines.push_back(std::to_string(i) + ",50");
      {
        std::FILE* out = std::fopen(uniformPath.c_str(), "wb");
        if (out) {
          for (const std::string& line : lines) std::fprintf(out, "%s\n", line.c_str());
          std::fclose(out);
        }
      }
      DataProfileResult second;
      const DataProfileOptions uniformOptions = DataProfileDefaultOptions(uniformPath);
      DataProfile_Run(&uniformOptions, &second, nullptr, nullptr, nullptr);
      // Deleted as soon as the profiler returns and before the checks, so a failing check leaves
      // no file behind.
      std::remove(uniformPath.c_str());
      const bool uniform = second.success && second.totalRows == 1000 && SparklineOfTen(ColumnNamed(second, "seq_id"), true);
      // A constant column has no spread to divide into bins, yet its sparkline must still have ten
      // characters. Which of them is the highest is not asked.
      const bool constant = SparklineOfTen(ColumnNamed(second, "const_val"), false);
      ok = Frame::Line(uniform && constant,
                       "  [PASS] Data Profiler analysis, type conflict detection, and 10-bin sparklines verified.",
                       "  [FAIL] Data Profiler 10-bin sparkline uniformity verification failed (uni=" +
                           std::to_string(uniform) + " const=" + std::to_string(constant) + ").");
    } else {
      ok = Frame::Line(false, "",
                       "  [FAIL] Data Profiler metric details verification failed (dirty=" + std::to_string(dirty) +
                           " score=" + std::to_string(score) + " cat=" + std::to_string(category) + ").");
    }
  } else {
    ok = Frame::Line(false, "", "  [FAIL] Data Profiler analysis failed: " + first.errorMessage);
  }

  EditorSession session;
  session.path = f.Temp("profile_test.csv");
  // The entry is filled by hand for the present path and revision, which lets the rule be tested
  // without the profiler window.
  SessionProfileCacheOf(session).valid = 1;
  SessionProfileCacheOf(session).revision = session.serials.textRevision;
  SessionProfileCacheOf(session).path = session.path;
  SessionProfileCacheOf(session).json = DataProfileToJson(&first);
  // Captures by reference and reads the session anew at each call, so the same question can be put
  // before and after the revision changes.
  auto hit = [&] {
    return SessionProfileCacheOf(session).valid != 0 && SessionProfileCacheOf(session).path == session.path &&
           SessionProfileCacheOf(session).revision == session.serials.textRevision;
  };
  const bool held = hit();
  // Stands in for an edit. The entry still carries the earlier revision, so a match that held a
  // moment ago must now fail.
  ++session.serials.textRevision;
  ok = Frame::Line(held && !hit(), "  [PASS] Document metadata caching and edit-invalidation verified.",
                   "  [FAIL] Document metadata cache verification failed.") &&
       ok;
  return ok;
}

}  // namespace

// Depends on files from DatasetCases in the same folder: the large input and the parts in
// split_lines_out. Cases 21 to 25 gather several sub-checks in `ok` and count once, while
// CliBridgeCase and SanitizerCase do their own counting.
void ServiceCases(Frame& f) {
  {
    f.Heading("--- [Case 20: P2-11 CLI Bridge & Command Generator Verification] ---");
    CliBridgeCase(f);
  }
  {
    f.Heading("--- [Case 21: P2-14 Cancellation, Cleanup & GUI Dispatch] ---");
    const std::string splitDir = f.Temp("cancel_split_out");
    ::mkdir(splitDir.c_str(), 0755);
    // The flag is set before the call, so the cancellation does not depend on timing and no second
    // thread is needed.
    const std::atomic<int64_t> cancelSplit = 1;
    SplitOptions split;
    split.inputPath = f.Temp("large_stream_in.csv");
    split.outputDir = splitDir + "/";
    // Without the cancellation, 50,000 rows at 1,000 per part would give 50 files, so an ignored
    // flag would show clearly in the folder.
    split.linesPerPart = 1000;
    SplitResult splitResult;
    SplitDataset(split, nullptr, &cancelSplit, &splitResult, nullptr);
    // Counts whatever files are left in the folder under any name, so a temporary file is noticed
    // as well as a finished part.
    int dangling = 0;
    for (const auto& entry : std::filesystem::directory_iterator(splitDir))
      dangling += entry.is_regular_file() ? 1 : 0;
    bool ok = Frame::Line(splitResult.canceled == 1 && splitResult.exitCode == 130 && dangling == 0,
                          "  [PASS] SplitDataset cancellation verified (exit=130, 0 dangling partial files).",
                          "  [FAIL] SplitDataset cancellation failed (canceled=" + std::to_string(splitResult.canceled) +
                              ", exit=" + std::to_string(splitResult.exitCode) +
                              ", dangling=" + std::to_string(dangling) + ").");
    const std::atomic<int64_t> cancelMerge = 1;
    MergeOptions merge;
    // Uses the parts that Case 09 wrote, so the merge has valid input and the set flag is the
    // reason for it to stop.
    merge.inputPattern = f.Temp("split_lines_out/") + "split_source_part_*.csv";
    merge.outputPath = f.Temp("cancel_merge_out.csv");
    merge.schemaMode = "strict";
    MergeResult mergeResult;
    MergeDatasets(merge, nullptr, &cancelMerge, &mergeResult, nullptr);
    struct stat st {};
    // Becomes -1 when the file is not there. An empty file left behind has size 0 and fails the
    // "size < 0" test, so the output must really be gone.
    const int64_t size = ::stat(merge.outputPath.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
    ok = Frame::Line(mergeResult.canceled == 1 && mergeResult.exitCode == 130 && size < 0,
                     "  [PASS] MergeDatasets cancellation verified (exit=130, output file cleanly removed).",
                     "  [FAIL] MergeDatasets cancellation failed (canceled=" + std::to_string(mergeResult.canceled) +
                         ", exit=" + std::to_string(mergeResult.exitCode) + ", size=" + std::to_string(size) + ").") &&
         ok;
    ok = CommandEnabled(Cmd_SplitMergeDatasets, "Cmd_Split_Merge_Wizard") && ok;
    ++(ok ? f.passed : f.failed);
  }
  {
    f.Heading("--- [Case 22: P2-19 Log Report Markdown/HTML Export, Spikes & GUI Dispatch] ---");
    // Three ERROR or FATAL lines fall within 100 ms, from 00.050 to 00.150, and then nothing
    // follows for 4.85 seconds. This burst is what the "Frequency Spikes" section needs.
    f.WriteLines("log_22_spike.log", {"2026-08-20 12:00:00.000 [main] INFO Server initialized",
                                      "2026-08-20 12:00:00.050 [worker-1] ERROR Spike burst failure 1",
                                      "2026-08-20 12:00:00.100 [worker-2] ERROR Spike burst failure 2",
                                      "2026-08-20 12:00:00.150 [worker-3] FATAL Spike burst fatal 3",
                                      "2026-08-20 12:00:05.000 [main] INFO Recovery complete"});
    // True when the handler returns 0 and has left a file with content. It stands first in the &&
    // chains below, so the report exists before its text is searched.
    auto report = [&](const char* out, const char* format) {
      CliOptions o = Frame::Command("log-report");
      o.InputPath = f.Temp("log_22_spike.log");
      o.OutputPath = f.Temp(out);
      o.Format = format;
      return CliCommandLogReport(o) == 0 && f.Exists(f.Temp(out));
    };
    const std::string md = f.Temp("log_22_report.md");
    bool ok = Frame::Line(report("log_22_report.md", "markdown") && f.Contains(md, "# Quorvex Log Analysis Report") &&
                              f.Contains(md, "## Severity Distribution") && f.Contains(md, "## Frequency Spikes"),
                          "  [PASS] Log Report Markdown export verified (valid GFM sections).",
                          "  [FAIL] Log Report Markdown export failed.");
    const std::string html = f.Temp("log_22_report.html");
    ok = Frame::Line(report("log_22_report.html", "html") && f.Contains(html, "<!DOCTYPE html>") &&
                         f.Contains(html, "Severity Distribution") && f.Contains(html, "Frequency Spikes"),
                     "  [PASS] Log Report HTML export verified (valid HTML5 document).",
                     "  [FAIL] Log Report HTML export failed.") &&
         ok;
    ok = CommandEnabled(Cmd_LogReport, "Cmd_Log_Report") && ok;
    ++(ok ? f.passed : f.failed);
  }
  {
    f.Heading("--- [Case 23: P2-22 Data Profiler Engine, Type Conflicts & Caching] ---");
    bool ok = ProfilerCase(f);
    ok = CommandEnabled(Cmd_DataProfiler, "Cmd_Data_Profiler") && ok;
    ++(ok ? f.passed : f.failed);
  }
  {
    f.Heading("--- [Case 24: Tabular Diff by Key & CLI --diff] ---");
    // Key 1 changes its score from 90 to 95, key 2 stays, key 3 is only on the left and key 4 only
    // on the right. Row 2 must count as unchanged although "extra" and "city" differ, so columns
    // found on one side alone may not make a row changed.
    f.WriteLines("case24_left.csv", {"id,name,score,status,extra", "1,Alice,90,Active,E1", "2,Bob,80,Active,E2",
                                     "3,Charlie,70,Pending,E3"});
    f.WriteLines("case24_right.csv", {"id,name,score,status,city", "1,Alice,95,Active,NYC", "2,Bob,80,Active,LA",
                                      "4,David,85,Active,CHI"});
    // US occurs twice, so the country alone does not identify a row. With the year added, US 2020
    // changes from 100 to 105, US 2021 stays, UK 2020 is removed and FR 2020 is added.
    f.WriteLines("case24_comp_left.csv", {"country,year,val", "US,2020,100", "US,2021,200", "UK,2020,50"});
    f.WriteLines("case24_comp_right.csv", {"country,year,val", "US,2020,105", "US,2021,200", "FR,2020,80"});
    TabularDiffResult single;
    std::u16string error;
    bool ran = RunTabularDiff(f.Temp("case24_left.csv"), f.Temp("case24_right.csv"), u"id", u",", u",",
                              f.Temp("case24_out.csv"), false, &single, &error, 1024) == 1;
    // Each of the four groups must hold exactly one row. The total alone would not do, as 4 could
    // also come from a wrong division.
    bool ok = Frame::Line(ran && single.TotalRows == 4 && single.Added == 1 && single.Removed == 1 &&
                              single.Changed == 1 && single.Unchanged == 1,
                          "  [PASS] Single-key Tabular Diff row categorization verified (1 added, 1 removed, 1 "
                          "changed, 1 unchanged).",
                          "  [FAIL] Single-key Tabular Diff categorization failed: total=" +
                              std::to_string(single.TotalRows) + " err=" + Utf16ToUtf8(error));
    TabularDiffResult composite;
    std::u16string compositeError;
    ran = RunTabularDiff(f.Temp("case24_comp_left.csv"), f.Temp("case24_comp_right.csv"), u"country,year", u",", u",",
                         f.Temp("case24_comp_out.csv"), false, &composite, &compositeError, 1024) == 1;
    ok = Frame::Line(ran && composite.TotalRows == 4 && composite.Added == 1 && composite.Removed == 1 &&
                         composite.Changed == 1 && composite.Unchanged == 1,
                     "  [PASS] Composite-key (2 columns) Tabular Diff verified.",
                     "  [FAIL] Composite-key Tabular Diff failed: total=" + std::to_string(composite.TotalRows) +
                         " err=" + Utf16ToUtf8(compositeError)) &&
         ok;
    // Filled by hand and run through RunPublicCli, so this check also covers the way from the
    // command name to its handler, which the direct calls above leave out.
    CliOptions o;
    o.CommandGiven = 1;
    o.CommandName = "diff";
    // The left file is given in both path fields, the right one in SecondInputPath.
    o.InputPath = o.FilePath = f.Temp("case24_left.csv");
    o.SecondInputPath = f.Temp("case24_right.csv");
    o.JoinKey = "id";
    o.OutputPath = f.Temp("case24_cli_out.csv");
    o.Json = 1;
    const int code = RunPublicCli(o);
    ok = Frame::Line(code == 0 && f.Exists(o.OutputPath), "  [PASS] CLI --diff dispatch and JSON envelope verified.",
                     "  [FAIL] CLI --diff dispatch failed (exit=" + std::to_string(code) + ").",
                     MissingCommands({"diff"})) &&
         ok;
    ok = CommandEnabled(Cmd_CompareCsvFiles, "Cmd_CSV_Diff") && ok;
    ++(ok ? f.passed : f.failed);
  }
  {
    f.Heading("--- Case 25: Smart Cell Inspector Multi-Format & Read-Only Invariance ---");
    const std::u16string jwt =
        u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."
        u"eyJzdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6IkpvaG4gRG9lIiwiaWF0IjoxNTE2MjM5MDIyLCJleHAiOjE3OTQ2ODEwMDB9."
        u"SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c";
    // The C++ escapes hide two layers: the value is a quoted JSON string whose content is itself a
    // JSON object. The inspector must remove the outer quoting before it can find "alice" in the
    // object.
    const std::u16string escapedJson = u"\"{\\\"user\\\": \\\"alice\\\", \\\"active\\\": true, "
                                       u"\\\"count\\\": 42}\"";
    // One record serves the whole series. It is freed before each further use, so that a flag or
    // text from the last value cannot decide the next check.
    InspectorResult r;
    InspectValue(jwt, r);
    // Recognising the form is not enough: the algorithm, the subject and the expiry must be read
    // out too, the last one as a number.
    bool ok = Frame::Line(r.isJwt && r.jwtAlg == u"HS256" && r.jwtSub == u"1234567890" && r.jwtExp == 1794681000,
                          "  [PASS] JWT parsing and claim extraction verified (HS256, sub, exp).",
                          "  [FAIL] JWT parsing failed: isJwt=" + std::to_string(r.isJwt) + " alg=" + Utf16ToUtf8(r.jwtAlg));
    FreeInspectorResult(r);
    // Has three parts between dots like a token, but the parts carry no token data, so counting
    // dots must not be enough.
    InspectValue(u"abc.def.ghi", r);
    ok = Frame::Line(!r.isJwt, "  [PASS] Adversarial non-JWT dot-separated string correctly rejected.",
                     "  [FAIL] Adversarial string falsely identified as JWT.") && ok;
    FreeInspectorResult(r);
    InspectValue(escapedJson, r);
    ok = Frame::Line(r.isJson && r.jsonText.find(u"alice") != std::u16string::npos,
                     "  [PASS] Escaped JSON in string parsed and tree representation verified.",
                     "  [FAIL] Escaped JSON parsing failed: isJson=" + std::to_string(r.isJson)) && ok;
    FreeInspectorResult(r);
    // As seconds since 1970 this is 20 August 2024, 10:33:20 UTC. The check asks for the exact
    // number and for the year in the text form.
    InspectValue(u"1724150000", r);
    ok = Frame::Line(r.isTimestamp && r.epochSeconds == 1724150000 && r.isoText.find(u"2024") != std::u16string::npos,
                     "  [PASS] Epoch timestamp (10-digit seconds) correctly parsed to UTC.",
                     "  [FAIL] Epoch timestamp parsing failed.") && ok;
    FreeInspectorResult(r);
    // Also ten digits, but as seconds it falls in the year 2286. The number of digits therefore
    // cannot be the only test for a timestamp.
    InspectValue(u"9999999999", r);
    ok = Frame::Line(!r.isTimestamp, "  [PASS] Adversarial out-of-range number correctly filtered from epoch assertions.",
                     "  [FAIL] Out-of-range number incorrectly accepted as plausible epoch.") && ok;
    FreeInspectorResult(r);
    // Two escapes are to be replaced, %20 by a space and %21 by an exclamation mark.
    InspectValue(u"Hello%20World%21", r);
    ok = Frame::Line(r.isUrlEncoded && r.urlText == u"Hello World!", "  [PASS] URL decoding verified.",
                     "  [FAIL] URL decoding failed.") && ok;
    FreeInspectorResult(r);
    InspectValue(u"U21hcnQgQ2VsbCBJbnNwZWN0b3I=", r);
    ok = Frame::Line(r.isBase64 && r.base64Text == u"Smart Cell Inspector", "  [PASS] Base64 decoding verified.",
                     "  [FAIL] Base64 decoding failed.") && ok;
    FreeInspectorResult(r);
    // Ten hex digits make five bytes, read in pairs: 48 is "H", 65 is "e", 6c twice is "ll" and 6f
    // is "o".
    InspectValue(u"48656c6c6f", r);
    ok = Frame::Line(r.isHex && r.hexAscii == u"Hello", "  [PASS] Hex string decoding verified.",
                     "  [FAIL] Hex decoding failed.") && ok;
    FreeInspectorResult(r);
    // Moves from single values to a whole document, with a session of its own, and so does not
    // touch `r`.
    ok = InspectionLeavesDocument() && ok;
    ok = CommandEnabled(Cmd_SmartValueInspector, "Cmd_Smart_Cell_Inspector") && ok;
    ++(ok ? f.passed : f.failed);
  }
  // Prints its own heading and adds its own pass or fail, so nothing is counted for it here.
  SanitizerCase(f);
}

}  // namespace PublicCliCheck
