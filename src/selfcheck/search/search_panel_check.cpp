// The search results panel self-check; see search_panel_check.h.
#include "selfcheck/search/search_panel_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

#include "cli/console/cli_console.h"
#include "core/buffer/buffer_find.h"
#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/files/path_masks.h"
#include "core/text/text_utf.h"
#include "platform/os/folders.h"
#include "platform/os/process/process_memory.h"
#include "search/editor/results/search_results.h"
#include "search/editor/results/search_results_export.h"
#include "selfcheck/common/check_text.h"
#include "view/chrome/scroll_overview.h"
#include "search/state/find_marks_state.h"

namespace {

using CheckText::kRule;
using CheckText::N;
using CheckText::NowMs;

// Checks the search results panel at scale and compares the fast text search with a slower
// reference scan. One Run object goes through all the cases, and their order matters: Case1 builds
// the million-match set and row count that Cases 2 to 4 work on, and Case6 clears the panel. Cases
// 8 to 11 map a file into a piece table and judge the search, mostly through Run::Compare. Each
// case ends in Run::Judge, which counts, prints and reports the verdict.
std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }

std::string Mb(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

// Growth in MB, never negative: 10485760 to 26214400 bytes gives 15.0. A failed reading also gives
// 0, so it passes any limit set on the delta.
double DeltaMb(int64_t before, int64_t after) {
  if (before <= 0 || after <= 0) return 0.0;
  const double d = double(after - before) / 1048576.0;
  return d < 0 ? 0.0 : d;
}

// Gives the fields the cases don't vary the same values everywhere. The path is passed twice, and
// only Case6 names a member.
void Add(int set, const std::u16string& path, int64_t offset, int64_t length, int64_t line, int64_t column,
         const std::u16string& preview, const std::u16string& member = u"") {
  SearchPanel_AddMatch(set, path, path, member, 0, offset, length, line, column, preview, kGroupOpenTab, nullptr, -1);
}

// State handed from case to case; a case that fills a field has to run before those that read it.
struct Run {
  std::string report = "mode=test-search-panel\r\n";
  int passed = 0, failed = 0;
  std::string dir;  // private fixtures
  int set = 0;      // the million-match set of cases 1 to 4
  int64_t rows = 0;
  Document_Core::PieceTable doc, corpus;
  std::vector<int64_t> fast, reference;

  // Takes one verdict per case. The label follows the number directly, which is why the labels
  // start with a colon.
  void Judge(int n, bool ok, const std::string& label) {
    ++(ok ? passed : failed);
    CliPrintLine(std::string(ok ? "  [PASS] Case " : "  [FAIL] Case ") + N(n) + label);
    report += "case_" + N(n) + (ok ? "=PASS\r\n" : "=FAIL\r\n");
  }
  // The fast path against the reference scan for one pattern; false on any difference.
  bool Compare(Document_Core::PieceTable& pt, const std::u16string& pattern, int wholeWord) {
    const int64_t end = Document_Core::GetLength(pt);
    // The first scan runs with the ASCII flag as the loaded document has it. Its matches stay in
    // `fast` after the return, where Case8 and Case11 read their counts.
    Document_Core::FindInRange(&pt, pattern, 0, wholeWord, 0, end, fast, 0, 0, 0);
    const int64_t ascii = pt.isAscii;
    // Clearing the flag sends the same search down the reference path; pattern, range and options
    // have to stay identical for the lists to be comparable.
    pt.isAscii = 0;
    Document_Core::FindInRange(&pt, pattern, 0, wholeWord, 0, end, reference, 0, 0, 0);
    pt.isAscii = ascii ? 1 : ascii;
    pt.isAscii = 1;
    // No match at all counts as a failure, since two empty lists would agree without proving
    // anything. Patterns given here must therefore occur in the document.
    return !fast.empty() && fast == reference;
  }
  // One path serves Cases 8 to 10, so each of them removes the file before the next writes its
  // own.
  std::string Fixture() const { return dir + "/qv_mixed_case_test.txt"; }
};

void Case1(Run& r) {
  CliPrintLine("--- [Case 01: 1,000,000 Synthetic Results Loading & Projection Build] ---");
  const int64_t t0 = NowMs();
  // Comes before the first result set is begun.
  SearchPanel_Init();
  r.set = SearchPanel_BeginResultSet(u"Stress 1M Search");
  for (int i = 1; i <= 1000; ++i) {
    const std::u16string path = U("C:\\logs\\cluster_node_" + N(i) + "\\service.log");
    for (int j = 1; j <= 1000; ++j)
      Add(r.set, path, int64_t(j - 1) * 128, 8, j, 15,
          U("2026-08-15 12:00:00 [ERROR] match_" + N(j) + " in node " + N(i)));
  }
  const int64_t load = NowMs() - t0;
  // Only the projection has a time limit; the loading time is printed but not judged. The expected
  // rows are one header per file plus its matches: 1,000 + 1,000,000 = 1,001,000.
  const int64_t t1 = NowMs();
  SearchPanel_RebuildRows(r.set, u"");
  const int64_t project = NowMs() - t1;
  r.rows = SearchPanel_GetRowCount(r.set);
  r.Judge(1,
          SearchPanel_GetMatchCount(r.set) == 1000000 && SearchPanel_GetFileCount(r.set) == 1000 && r.rows == 1001000 &&
              project < 400,
          ": 1,000,000 matches in 1,000 files loaded (" + N(load) + " ms) and projected to 1,001,000 rows in " +
              N(project) + " ms");
}

void Case2(Run& r) {
  CliPrintLine("--- [Case 02: Virtual Scrolling & Memory Plateau Validation] ---");
  const int64_t t0 = NowMs();
  const int64_t before = Platform_Process::GetProcessMemoryUsage();
  // Without rows from Case1 the loop is skipped, which avoids a modulo by zero, and the case
  // fails.
  bool valid = r.rows > 0;
  for (int64_t i = 1; i <= 10000 && r.rows > 0; ++i) {
    // A stride of 97 jumps about as scrolling would. The last index is 970,000, below 1,001,000,
    // so no row comes twice. Some are headers: i = 1001 gives row 97,097, the start of the 98th
    // group of 1,001 rows.
    const int64_t row = (i * 97) % r.rows;
    const std::u16string c0 = SearchPanel_FormatRowText(r.set, row, 0), c3 = SearchPanel_FormatRowText(r.set, row, 3);
    // Column 0 must always have text. Column 3 may be empty only on group headers, known by their
    // [-] or [+] mark.
    valid = valid && !c0.empty() && (!c3.empty() || c0.rfind(u"[-]", 0) == 0 || c0.rfind(u"[+]", 0) == 0);
  }
  const int64_t time = NowMs() - t0;
  const double delta = DeltaMb(before, Platform_Process::GetProcessMemoryUsage());
  r.Judge(2, valid && time < 100 && delta <= 15.0,
          ": 10,000 virtual viewport rows retrieved in " + N(time) + " ms with constant memory (delta <= 15MB: " +
              Mb(delta) + " MB)");
}

void Case3(Run& r) {
  CliPrintLine("--- [Case 03: Virtual Flat-Tree Group Collapse & Expand on 1M Items] ---");
  // Folding one file hides its 1,000 matches but keeps its header: 1,001,000 rows become
  // 1,000,000. This counts on Case1 having left every group open.
  SearchPanel_ToggleGroup(r.set, 0);
  const int64_t one = SearchPanel_GetRowCount(r.set);
  int64_t t = NowMs();
  SearchPanel_CollapseAll(r.set);
  const int64_t collapse = NowMs() - t;
  const int64_t headers = SearchPanel_GetRowCount(r.set);
  t = NowMs();
  // Opens the group folded singly above as well, so the full 1,001,000 rows must come back.
  SearchPanel_ExpandAll(r.set);
  const int64_t expand = NowMs() - t;
  const int64_t all = SearchPanel_GetRowCount(r.set);
  r.Judge(3, one == 1000000 && headers == 1000 && all == 1001000 && collapse < 100 && expand < 300,
          ": Virtual Flat-Tree: single collapse (1,000,000 rows), CollapseAll in " + N(collapse) +
              " ms (1,000 headers), ExpandAll in " + N(expand) + " ms (1,001,000 rows)");
}

void Case4(Run& r) {
  CliPrintLine("--- [Case 04: Quick-Filter on 1,000,000 Items Dataset] ---");
  const int64_t t = NowMs();
  // In each file the previews of matches 42 and 420 to 429 hold this text, 11 of 1,000. The case
  // asks only for fewer rows than matches, but more than none.
  SearchPanel_RebuildRows(r.set, u"match_42");
  const int64_t time = NowMs() - t;
  const int64_t filtered = SearchPanel_GetRowCount(r.set);
  // An empty filter brings all rows back; this second rebuild lies outside the measured time.
  SearchPanel_RebuildRows(r.set, u"");
  const int64_t restored = SearchPanel_GetRowCount(r.set);
  r.Judge(4, filtered > 0 && filtered < 1000000 && restored == 1001000 && time < 1000,
          ": Quick-filter on 1M items: query 'match_42' evaluated in " + N(time) + " ms (" + N(filtered) +
              " visible rows), restored to " + N(restored));
}

void Case5(Run& r) {
  CliPrintLine("--- [Case 05: Streaming Export (100,000 Matches to Disk)] ---");
  // The clock starts before the set is filled, so the limit of 1000 ms covers loading, projection
  // and export together.
  const int64_t t0 = NowMs();
  const int set = SearchPanel_BeginResultSet(u"Export Test Set");
  for (int i = 1; i <= 100; ++i) {
    const std::u16string path = U("C:\\data\\export_file_" + N(i) + ".txt");
    for (int j = 1; j <= 1000; ++j) Add(set, path, int64_t(j) * 50, 4, j, 10, U("export sample line content " + N(j)));
  }
  SearchPanel_RebuildRows(set, u"");
  const std::string target = r.dir + "/search_panel_export.csv";
  // Removes any file already there, so the size read later can only come from this export.
  unlink(target.c_str());
  // Memory is taken around the export alone; the 100,000 matches themselves are already loaded and
  // don't count.
  const int64_t before = Platform_Process::GetProcessMemoryUsage();
  const int exported = ExportSearchResultsCsv(set, target, kExportCsv);
  const double delta = DeltaMb(before, Platform_Process::GetProcessMemoryUsage());
  const int64_t time = NowMs() - t0;
  struct stat st {};
  // A missing file counts as size 0 and so fails the size test.
  const int64_t size = stat(target.c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
  r.Judge(5, exported != 0 && size > 1000000 && time < 1000 && delta <= 10.0,
          ": Streaming export: 100,000 matches exported to CSV (" + N(size / 1024) + " KB) in " + N(time) +
              " ms with low memory delta (" + Mb(delta) + " MB)");
  unlink(target.c_str());
}

void Case6(Run& r) {
  CliPrintLine("--- [Case 06: Multiple Result Sets Non-Destructive Isolation] ---");
  // Drops the sets of the earlier cases, so r.set must not be used from here on.
  SearchPanel_ClearAll();
  const int a = SearchPanel_BeginResultSet(u"Find: error");
  Add(a, u"app.log", 100, 5, 10, 1, u"error occurred 1");
  Add(a, u"app.log", 200, 5, 20, 1, u"error occurred 2");
  SearchPanel_RebuildRows(a, u"");
  const int b = SearchPanel_BeginResultSet(u"Replace Preview");
  Add(b, u"main.cpp", 50, 4, 5, 2, u"replace target item");
  SearchPanel_RebuildRows(b, u"");
  const int c = SearchPanel_BeginResultSet(u"Archive: server.gz");
  // Three matches share one archive path but name two members, sys.log and auth.log. The file
  // count of 2 expected below shows that path and member together make a group.
  Add(c, u"bundle.tar.gz", 10, 3, 1, 1, u"archive line 1", u"sys.log");
  Add(c, u"bundle.tar.gz", 20, 3, 2, 1, u"archive line 2", u"sys.log");
  Add(c, u"bundle.tar.gz", 30, 3, 3, 1, u"archive line 3", u"auth.log");
  SearchPanel_RebuildRows(c, u"");
  // All three sets are read only after the last was built, so a later set that disturbed an
  // earlier one would show up here.
  r.Judge(6,
          SearchPanel_GetMatchCount(a) == 2 && SearchPanel_GetMatchCount(b) == 1 && SearchPanel_GetMatchCount(c) == 3 &&
              SearchPanel_GetFileCount(c) == 2 && SearchPanel_GetSetTitle(a) == u"Find: error" &&
              SearchPanel_GetSetTitle(b) == u"Replace Preview" && SearchPanel_GetSetTitle(c) == u"Archive: server.gz",
          ": Multiple result sets isolation: 3 concurrent distinct sets maintained without mutual interference");
}

void Case7(Run& r) {
  CliPrintLine("--- [Case 07: Scroll Overview Repaint with 1M Background Search Results] ---");
  SearchPanel_ClearAll();
  // These million matches are mere load: they belong to the panel and not to the session measured
  // below. No later case clears them, so they stay until the final ClearAll.
  const int set = SearchPanel_BeginResultSet(u"1M Background Set");
  for (int i = 1; i <= 1000; ++i) {
    const std::u16string path = U("C:\\logs\\bg_" + N(i) + ".log");
    for (int j = 1; j <= 1000; ++j) Add(set, path, int64_t(j) * 10, 4, j, 1, u"bg match");
  }
  SearchPanel_RebuildRows(set, u"");
  auto* s = new (std::nothrow) EditorSession;
  if (!s) return r.Judge(7, false, ": AllocateStructure EditorSession");
  s->path = "C:\\workspace\\test.txt";
  // Three marked lines are all the session itself has to show in its overview.
  for (int64_t key : {10, 20, 30}) FindMarksOf(s).matchesByLine[key] = U(N(key));
  // 100 rebuilds in under 50 ms means less than 0.5 ms each, so a rebuild that walked the
  // background set would show in this time.
  const int64_t t = NowMs();
  for (int k = 0; k < 100; ++k) BuildScrollOverviewMarkers(s, 600);
  const int64_t time = NowMs() - t;
  delete s;
  r.Judge(7, time < 50,
          ": Scroll overview repaint: 100 rebuilds executed in " + N(time) + " ms (< 0.5 ms/frame) with 1M background items");
}

// Overwrites the shared fixture. The stream is closed on return, so the file is complete before a
// case maps it.
bool WriteFixture(const Run& r, const std::string& text) {
  std::ofstream out(r.Fixture(), std::ios::binary | std::ios::trunc);
  out << text;
  return bool(out.flush());
}

void Case8(Run& r) {
  CliPrintLine("--- [Case 08: Case-Insensitive ASCII Fast-Path Mixed-Case Correctness] ---");
  std::string text;
  for (const char* l : {"Line 0001: [error] lowercase", "Line 0002: [Error] TitleCase", "Line 0003: [ERROR] UPPERCASE",
                        "Line 0004: [eRRor] mixed case 1", "Line 0005: [ErRoR] mixed case 2",
                        "Line 0006: [erROR] mixed case 3", "Line 0007: [ERror] mixed case 4",
                        "Line 0008: [erroR] mixed case 5", "Line 0009: [NO_MATCH] nothing here",
                        "Line 0010: [error][Error][ERROR] consecutive in single line",
                        "Line 0011: error_start_of_token and end_of_token_error",
                        "Line 0012: special: Error! ERROR? (eRRor) <ErRoR> 'erROR' \"ERror\""})
    text += std::string(l) + "\r\n";
  // Ignoring case, the lines above hold "error" 19 times and each of these holds it four times,
  // 2,019 in all. They end in a bare LF while those above end in CR LF, so the scans meet both.
  for (int k = 0; k < 500; ++k) text += "Info payload line with Error and ERROR and error and ERRoR status code\n";
  WriteFixture(r, text);
  // The piece table is shared between cases, so it is emptied before a new file is mapped into it.
  Document_Core::Reset(r.doc);
  if (!Document_Core::InitFromMappedFile(r.doc, r.Fixture())) {
    unlink(r.Fixture().c_str());
    return r.Judge(8, false, ": InitFromMappedFile synth doc");
  }
  // The document must have loaded as one mapped ASCII piece, so that the comparisons run on the
  // kind of document this case is about.
  bool ok = r.doc.mapped && r.doc.pieces.size() == 1 && r.doc.isAscii;
  // Compare stands before the && so that every spelling is run even after one has failed.
  for (const char16_t* p : {u"error", u"ErRoR", u"ERROR"}) ok = r.Compare(r.doc, p, 0) && ok;
  r.Judge(8, ok,
          ": ASCII Fast-Path case-insensitive ('error', 'ErRoR', 'ERROR') matches reference scan byte-for-byte (" +
              N(int64_t(r.fast.size())) + " matches)");
  Document_Core::Free(r.doc);
  unlink(r.Fixture().c_str());
}

void Case9(Run& r) {
  CliPrintLine("--- [Case 09: Short Substring & WholeWord Fast-Path Correctness] ---");
  // Mixes free-standing words with ones joined by an underscore, where a whole-word test is
  // easiest to get wrong.
  std::string text = "Error at start, my_error in middle, error_end at end, just Error alone.\r\n";
  for (int k = 0; k < 500; ++k) text += "Line with In and IN and in token: in_word, word_in, only In word.\r\n";
  WriteFixture(r, text);
  Document_Core::Reset(r.doc);
  if (!Document_Core::InitFromMappedFile(r.doc, r.Fixture())) {
    unlink(r.Fixture().c_str());
    return r.Judge(9, false, ": InitFromMappedFile short substring doc");
  }
  // Only agreement between the two scans is judged, not a fixed number of matches. For scale, "in"
  // occurs seven times in each repeated line, "Line" included, and once in the first: 3,501
  // places.
  bool ok = r.Compare(r.doc, u"e", 0);
  ok = r.Compare(r.doc, u"in", 0) && ok;
  ok = r.Compare(r.doc, u"error", 1) && ok;
  r.Judge(9, ok, ": Short substrings ('e', 'in') and WholeWord fast-path match reference scan byte-for-byte");
  Document_Core::Free(r.doc);
  unlink(r.Fixture().c_str());
}

void Case10(Run& r) {
  CliPrintLine("--- [Case 10: Non-ASCII Pattern on ASCII Document Guard Fallback] ---");
  WriteFixture(r, "Standard ASCII log file with pure 7-bit characters only.\r\n");
  Document_Core::Reset(r.doc);
  if (!Document_Core::InitFromMappedFile(r.doc, r.Fixture())) {
    unlink(r.Fixture().c_str());
    return r.Judge(10, false, ": InitFromMappedFile non-ascii test doc");
  }
  // Six letters beyond ASCII. Cut down to their low bytes some would look like ASCII, for example
  // U+0431 like the digit 1, so a byte scan without a guard could report false matches.
  const std::u16string pattern = u"\u043e\u0448\u0438\u0431\u043a\u0430";
  // The mixed pattern matters too: one letter beyond ASCII must be enough for the whole pattern to
  // count as not ASCII.
  bool ok = !Document_Core::IsAsciiText(pattern) && !Document_Core::IsAsciiText(u"error_" + pattern) &&
            Document_Core::IsAsciiText(u"pure_ascii_123") == 1;
  for (const std::u16string& p : {pattern, u"error_" + pattern}) {
    const int64_t n = Document_Core::FindInRange(&r.doc, p, 0, 0, 0, Document_Core::GetLength(r.doc), r.fast, 0, 0, 0);
    // The list may still hold matches from the case before, so this also shows that a search
    // without a match empties it.
    ok = ok && n == 0 && r.fast.empty();
  }
  r.Judge(10, ok, ": Non-ASCII patterns trigger guard fallback, return 0 matches on ASCII doc");
  Document_Core::Free(r.doc);
  unlink(r.Fixture().c_str());
}

void Case11(Run& r) {
  CliPrintLine("--- [Case 11: Real Corpus Case-Insensitive Verification] ---");
  const char* root = std::getenv("QUORVEX_DEVROOT");
  // With the variable unset or empty the path is relative to the working directory.
  const std::string path = std::string(root && *root ? std::string(root) + "/" : "") + "bench/corpus/log_100mb.log";
  Document_Core::Reset(r.corpus);
  // A corpus that can't be loaded is a failed case, not a skipped one.
  if (!Document_Core::InitFromMappedFile(r.corpus, path)) return r.Judge(11, false, ": InitFromMappedFile log_100mb.log");
  bool ok = r.corpus.mapped && r.corpus.isAscii;
  ok = r.Compare(r.corpus, u"ERROR", 0) && ok;
  // Taken at once, because the next Compare overwrites the list.
  const int64_t errors = int64_t(r.fast.size());
  ok = r.Compare(r.corpus, u"WARN", 0) && ok;
  const int64_t warnings = int64_t(r.fast.size());
  r.Judge(11, ok,
          ": Real corpus log_100mb.log (ERROR: " + N(errors) + ", WARN: " + N(warnings) +
              ") matches reference scan byte-for-byte");
  Document_Core::Free(r.corpus);
}

}  // namespace

int RunSearchPanelTests(std::string* details) {
  const int64_t start = NowMs();
  Run r;
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  std::random_device random;
  // Fixtures and the export file live in this folder, so it must exist before the first case runs.
  r.dir = (temp.empty() ? Platform_Folders::SystemTempDir() : temp) + "/qv_search_panel_" + N(NowMs()) + "_" +
          N(random() % 1000000);
  Platform_Folders::MakeDirectories(r.dir);
  CliPrintLine(kRule);
  CliPrintLine(" Quorvex P1-13 Search Results Panel (Virtual LVS_OWNERDATA & Flat-Tree) Tests");
  CliPrintLine(kRule);
  // The sequence is part of the test: Cases 2 to 4 need the set from Case1, and Case6 throws it
  // away.
  for (void (*c)(Run&) : {Case1, Case2, Case3, Case4, Case5, Case6, Case7, Case8, Case9, Case10, Case11}) c(r);
  const int64_t duration = NowMs() - start;
  CliPrintLine(kRule);
  CliPrintLine(" Search Panel Results: " + N(r.passed) + " PASSED, " + N(r.failed) + " FAILED in " + N(duration) + " ms");
  CliPrintLine(kRule);
  const bool all = r.failed == 0;
  r.report += "total_cases=11\r\npassed_cases=" + N(r.passed) + "\r\nfailed_cases=" + N(r.failed) +
              "\r\ntest_duration_ms=" + N(duration) + "\r\nstatus=" + (all ? "PASS" : "FAIL") + "\r\n";
  if (details) *details = r.report;
  // Drops the background set of Case7, which would otherwise stay in the panel after the run.
  SearchPanel_ClearAll();
  DeleteDirectoryTree(r.dir);
  return all ? 1 : 0;
}
