// The Find and Replace in Files group; see find_in_files_checks.h.
#include "selfcheck/stability/files/find_in_files_checks.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "search/editor/files/find_in_files.h"
#include "search/editor/files/replace_in_files.h"
#include "search/editor/results/search_panel.h"
#include "search/editor/results/search_results.h"
#include "selfcheck/common/check_results.h"
#include "selfcheck/stability/runner/suite_pump.h"
#include "search/state/find_texts_state.h"

namespace {

// Must stay above kFindFilesCap, or the search would not be truncated and the preview checks in
// CapSearch would fail. At 10,256 lines with one match each, 256 matches lie beyond the 10,000
// that are stored.
constexpr int64_t kCapLines = 10256;

std::string N(int64_t v) { return std::to_string(v); }
int IsAsync() { return IsBackgroundOpRunning() ? 1 : 0; }

void SetFind(StabilitySuiteRun& run, const std::u16string& search, const std::u16string& replacement) {
  SetSuiteFind(run, search, &replacement);
}

// A failed write is reported but does not stop the caller, so a missing fixture can also show up
// later as a wrong match count.
void Create(StabilitySuiteRun& run, const std::string& path, const std::string& text, const std::string& failure) {
  if (WriteFixtureFile(path, text) != FixtureWrite::kOk) run.Fail(failure);
}

// Without a slash find_last_of gives npos, and adding 1 wraps it to 0, so the whole string is
// returned. "masks/root.csv" gives "root.csv".
std::string LastPart(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// A replaced file read back: `unreadable` when it cannot be read, `mismatch` and its sample when
// its text differs from `expected`.
void ReadBackReplaced(StabilitySuiteRun& run, const std::string& path, const std::u16string& expected,
                      const std::string& unreadable, const std::string& mismatch) {
  std::u16string text;
  // The reader fills in the encoding and line breaks too, but only the text is compared here.
  TextEncodingId encoding = -1;
  int64_t lineBreaks = -1;
  if (!ReadFileTextWithEncoding(nullptr, path, 0, &text, &encoding, &lineBreaks, nullptr)) {
    run.Fail(unreadable);
    return;
  }
  if (text != expected) run.Fail(mismatch + " [" + Utf16ToUtf8(EscapeForLogLine(text, 120)) + "].");
}

// After a replace: its worker must end within the guard.
void WaitForReplace(StabilitySuiteRun& run, const std::string& before, const std::string& after) {
  // An empty `before` leaves out the first log line. CapSearch uses this because it has logged its
  // own checkpoint already.
  if (!before.empty()) run.Log(before);
  const int guard = PumpWhileBackgroundOpRuns();
  run.Log(after + N(guard));
  // A worker that overruns is reported without telling the caller, which goes on to read the files
  // back and may add a mismatch to the failure.
  if (CancelStillRunning()) run.Fail("Replace in files: worker did not finish in guard.");
}

// The search and the replace form one sequence: the replacement text is set before the search, and
// the replace then works from the preview that search left. A failed start or a wrong count is
// reported and the replace is still tried.
void FirstSearch(StabilitySuiteRun& run) {
  const StabilityFixtures& f = run.fixtures;
  if (!MakeFixtureFolder(f.findFiles)) run.Fail("Create find root directory failed.");
  MakeFixtureFolder(f.findSub);
  Create(run, f.findA, "alpha needle beta", "Create find fileA failed.");
  Create(run, f.findB, "no match here", "Create find fileB failed.");
  Create(run, f.findC, "needle appears again", "Create find fileC failed.");
  // "needle" stands once in fileA and once in fileC and not in fileB, which gives the 2 matches
  // expected below.
  SetFind(run, u"needle", u"REPL");
  SetFindFilesInputs(f.findFiles, u"*.txt;*.md", 1);
  // Empties the list before the start, so that the count and the entry kinds below belong to this
  // search.
  ClearResultsForNewOperation();

  run.Log("Point 13h: before StartBackgroundFindFiles");
  // Times the start call alone, which should hand the work to the background and return. Exactly
  // 250 ms still passes, and a start that failed is not judged on its time.
  const int64_t t0 = SuiteNowMs();
  const int started = StartBackgroundFindFiles(SuiteActiveSession(), FindTextsOf(run.session).SearchText);
  const int64_t spent = SuiteNowMs() - t0;
  if (!started) run.Fail("StartBackgroundFindFiles failed for find in files test.");
  else if (spent > 250) run.Fail("Find in files start blocked UI for " + N(spent) + "ms.");
  run.Log("Point 13i: in find-files loop, IsAsync=" + N(IsAsync()));
  const int guard = PumpWhileBackgroundOpRuns();
  run.Log("Point 13j: after find-files loop, loopGuard=" + N(guard) + " IsAsync=" + N(IsAsync()));
  if (CancelStillRunning()) run.Fail("Async find-files loop guard exceeded.");
  const int64_t count = int64_t(G_SearchResults.size());
  if (count != 2)
    run.Fail("Find in files expected 2 matches, got " + N(count) + " (processed=" + N(G_FindInFilesProgress.done) +
             ", total=" + N(G_FindInFilesProgress.total) + ", pattern=[" +
             Utf16ToUtf8(FindTextsOf(run.session).SearchText) + "]).");
  // Stops at the first entry of another kind, so the failure is reported once however many there
  // are.
  for (const SearchResultEntry& e : G_SearchResults) {
    if (e.kind != kEntryFileMatch) {
      run.Fail("Find in files produced non-file result entry.");
      break;
    }
  }

  run.Log("Point 13k: before ExecuteReplaceInFilesFromPreview");
  if (!ExecuteReplaceInFilesFromPreview(SuiteActiveSession(), 0)) {
    run.Fail("Replace in files apply from preview failed.");
    return;
  }
  WaitForReplace(run, "Point 13l: waiting for Replace in Files worker",
                 "Point 13m: after Replace in Files worker, loopGuard=");
  ReadBackReplaced(run, f.findA, u"alpha REPL beta", "Replace in files: read fileA after apply failed.",
                   "Replace in files: fileA content mismatch");
  ReadBackReplaced(run, f.findC, u"REPL appears again", "Replace in files: read fileC after apply failed.",
                   "Replace in files: fileC content mismatch");
}

// One mask search; false when it did not reach its count check.
bool MaskSearch(StabilitySuiteRun& run, const std::u16string& mask, const char* kind, const std::string& before,
                const std::string& after) {
  run.Log(before);
  SetFind(run, u"mask_hit", u"MASK_REPL");
  // The mask is the only input that differs between the two callers; folder, search text and the
  // last argument are the same.
  SetFindFilesInputs(run.fixtures.masks, mask, 1);
  ClearResultsForNewOperation();
  if (!StartBackgroundFindFiles(SuiteActiveSession(), FindTextsOf(run.session).SearchText)) {
    run.Fail(std::string("Find in files ") + kind + " start failed.");
    return false;
  }
  const int guard = PumpWhileBackgroundOpRuns();
  run.Log(after + N(guard));
  if (CancelStillRunning()) {
    run.Fail(std::string("Find in files ") + kind + " loop guard exceeded.");
    return false;
  }
  // True means only that the search ran to its end. The caller still has to judge G_SearchResults,
  // which keeps this search's matches until the next clear.
  return true;
}

// Paths as the file system has them: a backslash is a name character, never a separator.
bool InNodeModules(const std::u16string& path) {
  // Works on a copy and lowers ASCII letters only, so "Node_Modules" is recognised as well.
  std::u16string lower = path;
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  // The slashes on both sides demand a whole folder name: "/t/node_modules/a.csv" matches, while
  // "/t/my_node_modules/a.csv" and a file that is itself called node_modules do not.
  return lower.find(u"/node_modules/") != std::u16string::npos;
}

// Looks at the extension of the last path part, without regard to ASCII case. "/t/root.LOG" is a
// log file. "/t/a.log/readme" is not, since its last dot comes before the last slash and belongs
// to a folder.
bool IsLogFile(const std::u16string& path) {
  const size_t dot = path.find_last_of(u'.');
  const size_t slash = path.find_last_of(u'/');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return false;
  std::u16string ext = path.substr(dot + 1);
  for (char16_t& c : ext)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return ext == u"log";
}

void MaskSearches(StabilitySuiteRun& run) {
  const StabilityFixtures& f = run.fixtures;
  if (!MakeFixtureFolder(f.masks)) {
    run.Fail("Find in files mask root creation failed.");
    return;
  }
  MakeFixtureFolder(f.maskNodeModules);
  MakeFixtureFolder(f.maskSub);
  // The pairs hold pointers to the fixture paths, not copies, so the array is valid only while
  // run.fixtures is. The texts all contain mask_hit once, which makes the number of matches equal
  // to the number of files the mask lets through.
  const std::pair<const std::string*, const char*> files[] = {
      {&f.maskRootTxt, "mask_hit root txt"},     {&f.maskRootLog, "mask_hit root log"},
      {&f.maskRootCsv, "mask_hit root csv"},     {&f.maskNestedCsv, "mask_hit nested csv"},
      {&f.maskNestedLog, "mask_hit nested log"}, {&f.maskBlocked, "mask_hit node_modules"},
  };
  for (const auto& [path, text] : files)
    Create(run, *path, text, "Find in files mask file " + LastPart(*path) + " creation failed.");

  // The two matches are the root and the nested csv file. The count is judged only if the search
  // completed, and a failure here does not keep the exclude mask from being tried.
  if (MaskSearch(run, u"*.csv;!node_modules/", "include-mask", "Point 13n: before mask_hit include-mask",
                 "Point 13o: after mask_hit include-mask loopGuard=") &&
      G_SearchResults.size() != 2)
    run.Fail("Find in files include-mask expected 2 matches.");

  if (!MaskSearch(run, u"*.*;!*.log;!node_modules/", "exclude-mask", "Point 13p: before mask_hit exclude-mask",
                  "Point 13q: after mask_hit exclude-mask loopGuard="))
    return;
  // Of the six files the two logs and the node_modules one drop out, which leaves the root txt,
  // the root csv and the nested csv.
  if (G_SearchResults.size() != 3)
    run.Fail("Find in files exclude-mask expected 3 matches, got " + N(int64_t(G_SearchResults.size())) + ".");
  // The count alone would accept three wrong files, so the paths are examined as well. The flags
  // are gathered over the whole list first, and each kind of leak is reported once.
  bool nodeModules = false, log = false;
  for (const SearchResultEntry& e : G_SearchResults) {
    nodeModules = nodeModules || InNodeModules(e.path);
    log = log || IsLogFile(e.path);
  }
  if (nodeModules) run.Fail("Find in files exclude-mask leaked node_modules result.");
  if (log) run.Fail("Find in files exclude-mask leaked .log result.");
}

std::string CapLines(const char* prefix) {
  std::string text;
  for (int64_t i = 0; i < kCapLines; ++i) text += prefix + N(i) + "\n";
  return text;
}

void CapSearch(StabilitySuiteRun& run) {
  const StabilityFixtures& f = run.fixtures;
  if (!MakeFixtureFolder(f.cap)) {
    run.Fail("Find in files cap root creation failed.");
    return;
  }
  if (WriteFixtureFile(f.capBig, CapLines("cap_needle_")) != FixtureWrite::kOk) {
    run.Fail("Find in files cap file creation failed.");
    return;
  }
  // The replacement must equal the prefix given to CapLines for the expected text below. The
  // search text takes in the final underscore, so the number follows the replacement directly.
  SetFind(run, u"cap_needle_", u"CAP_REPL");
  SetFindFilesInputs(f.cap, u"*.txt", 0);
  ClearResultsForNewOperation();
  if (!StartBackgroundFindFiles(SuiteActiveSession(), FindTextsOf(run.session).SearchText)) {
    run.Fail("Find in files cap test start failed.");
    return;
  }
  run.Log("Point 13r: cap test find started");
  const int guard = PumpWhileBackgroundOpRuns();
  run.Log("Point 13s: cap test find done loopGuard=" + N(guard));
  if (CancelStillRunning()) {
    run.Fail("Find in files cap test loop guard exceeded.");
    return;
  }
  const int64_t stored = int64_t(G_SearchResults.size());
  // The stored matches must hit the cap exactly, in the list and in the preview, while the
  // preview's total has to count at least all 10,256 lines.
  if (stored != kFindFilesCap) run.Fail("Find in files cap expected 10000 stored matches, got " + N(stored) + ".");
  const ReplacePreviewState& preview = G_ReplacePreview;
  if (!preview.truncated) run.Fail("Find in files cap expected truncated preview flag.");
  if (preview.stored != kFindFilesCap) run.Fail("Find in files cap preview stored count mismatch.");
  if (preview.total < kCapLines) run.Fail("Find in files cap preview total count mismatch: " + N(preview.total) + ".");
  // The hook may be unset, or may answer that there is no status line. The message is then not
  // examined.
  if (G_SessionHooks.statusLineExists && G_SessionHooks.statusLineExists()) {
    // Lowered in a copy, so the wording is compared without regard to capitals and the shown
    // message stays as it is.
    std::u16string status = G_StatusMessage;
    for (char16_t& c : status)
      if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (status.find(u"showing first") == std::u16string::npos)
      run.Fail("Find in files cap status missing truncation message.");
  }
  run.Log("Point 13t: cap test execute replace");
  if (!ExecuteReplaceInFilesFromPreview(SuiteActiveSession(), 0)) {
    run.Fail("Streaming Replace in files should proceed even when find preview was capped.");
    return;
  }
  WaitForReplace(run, "", "Point 13u: cap test execute replace done, loopGuard=");
  // Comparing the whole file shows that the replace also reached the 256 matches that were not
  // stored in the preview. A replace limited to the stored ones would leave the last lines
  // unchanged and fail here.
  ReadBackReplaced(run, f.capBig, Utf8ToUtf16(CapLines("CAP_REPL")), "Replace in files: read cap_big.txt after apply failed.",
                   "Replace in files: cap_big.txt content mismatch");
}

}  // namespace

// Each search returns from its own function on failure, so one that gives up early does not keep
// the next from running.
void RunFindInFilesChecks(StabilitySuiteRun& run) {
  if (!run.session) return;
  FirstSearch(run);
  // The mask and cap searches have their own fixtures: they run whatever failed before.
  MaskSearches(run);
  CapSearch(run);
}
