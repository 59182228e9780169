// The batch conversion self-check; see batch_convert_check.h.
#include "selfcheck/files/batch_convert_check.h"

#include <nlohmann/json.hpp>

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "cli/console/cli_console.h"
#include "core/document/background/batch_convert_worker.h"
#include "core/document/io/document_save.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/worker_events.h"
#include "core/files/file_reencode.h"
#include "core/files/path_masks.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/os/folders.h"
#include "scripting/callback_table.h"
#include "scripting/runs/script_runs.h"
#include "selfcheck/common/case_tally.h"
#include "selfcheck/common/check_text.h"

namespace {

using CheckText::kRule;
using CheckText::NowMs;

// Puts small fixture files through the batch converter and judges it by the status it reports and
// the bytes it leaves on disk. RunBatchConvertTests makes the folder, runs the cases in order,
// then prints and tallies them together. A Fixture carries folder, options and last result between
// conversions. Order matters because cases share files: 3 and 4 use case3.txt, 5 and 6 case5.txt,
// the dry run names case1.txt and the cancellation case compares case7.txt. Without a folder the
// file cases count as failed, while cases 8 and 10 still run.
bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return bool(out);
}

// A file that cannot be opened gives "", just like an empty one, so Case2 tests the size before it
// looks at single bytes.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int64_t SizeOf(const std::string& path) {
  struct stat st {};
  // -1 keeps a missing file apart from an empty one, whose size is 0.
  return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

struct Fixture {
  std::string folder;  // ends in "/"
  BatchConvertOptions options;
  BatchConvertFileResult result;
  BatchConvertTotals totals;

  std::string Path(const char* name) const { return folder + name; }
  // The returned reference points into result and changes with the next Convert, so a caller has
  // to compare it before converting again.
  const std::string& Convert(const char* name, TextEncodingId source, TextEncodingId target, LineEndingChoice eol,
                             int64_t lossy) {
    options.sourceEncoding = source;
    options.targetEncoding = target;
    options.targetLineEnding = eol;
    options.allowLossy = lossy;
    // A fresh result keeps the status and lost-character count of an earlier conversion out of
    // this one. The totals are not cleared and go on from call to call.
    result = BatchConvertFileResult{};
    ConvertFileAtomic(Path(name), options, result, totals);
    return result.status;
  }
};

bool Case1(Fixture& f) {
  const std::string text = "Hello World\r\nTest line 2\r\n";
  if (!WriteFile(f.Path("case1.txt"), text)) return false;
  // Each conversion reads the file the previous one wrote. The results go into separate variables,
  // so all three steps run even if an early one fails.
  const bool a = f.Convert("case1.txt", 0, 2, 2, 0) == "OK";
  const bool b = f.Convert("case1.txt", 0, 11, 2, 0) == "OK";
  const std::string& last = f.Convert("case1.txt", 0, 1, 2, 0);
  const bool c = last == "OK" || last == "UNCHANGED";
  // The status of the last step may vary, so the real proof is that the bytes equal the starting
  // text, CR LF included.
  return a && b && c && ReadFile(f.Path("case1.txt")) == text;
}

bool Case2(Fixture& f) {
  if (!WriteFile(f.Path("case2.txt"), "Line 1\nLine 2\n")) return false;
  bool ok = f.Convert("case2.txt", 0, 1, 2, 0) == "OK";
  std::string b = ReadFile(f.Path("case2.txt"));
  ok = ok && b.size() > 7 && b[6] == '\r' && b[7] == '\n';
  // Convert stands left of the && so that it runs even after a failure; with ok first, a failed
  // check would skip the conversion the next step builds on.
  ok = f.Convert("case2.txt", 0, 1, 3, 0) == "OK" && ok;
  b = ReadFile(f.Path("case2.txt"));
  ok = ok && b.size() > 7 && b[6] == '\r' && b[7] != '\n';
  ok = f.Convert("case2.txt", 0, 1, 1, 0) == "OK" && ok;
  b = ReadFile(f.Path("case2.txt"));
  return ok && b.size() > 6 && b[6] == '\n';
}

// Cases 8 to 10 work on a document record of their own, never in the session list.
struct ScratchSession {
  EditorSession* s = new EditorSession;
  ScratchSession() { ResetEditorSession(s); }
  // The struct owns the session, and a copy of it would free the session twice; the cases are
  // handed the bare pointer instead.
  ~ScratchSession() { FreeEditorSession(s); }
};

bool Case8(EditorSession* s) {
  Document_Core::InsertText(s->text, 0, u"Tab content line 1\nTab content line 2");
  // Encoding and line ending both start at 1, so that the change to 2 after the save is visible.
  s->encoding.requestedEncoding = s->encoding.saveEncoding = 1;
  s->text.lineEndingKind = 1;
  const bool first = Document_Core::SaveSessionWithOutcome(s, 2, 2, 0, 0, nullptr) != 0;
  const bool switched = s->encoding.saveEncoding == 2 && Document_Core::GetLineEndingKind(s->text) == 2;
  // The text so far was plain ASCII. This one character cannot be expressed in the encoding of the
  // next save, which must therefore be refused.
  Document_Core::InsertText(s->text, 0, u"\u3042");
  const bool refused = Document_Core::SaveSessionWithOutcome(s, 11, 0, 0, 0, nullptr) == 0;
  return first && switched && refused;
}

// The dry run needs the host procedure of app.batchConvert; until it exists the case fails and
// says so.
constexpr const char* kNotBuilt = " (not built: app.batchConvert has no host procedure yet)";

std::string Case9Script(const std::string& path) {
  // The path goes through the JSON writer, which quotes and escapes it, so a quote or backslash in
  // it cannot break the script. The closing expression supplies the result in which the caller
  // looks for "status".
  return "const res = app.batchConvert({ files: [" + nlohmann::json(path).dump() +
         "], targetEncoding: 'UTF-8', targetLineEnding: 'LF', dryRun: true }); JSON.stringify(res);";
}

// Looks at the folder's own entries, not at subfolders. A folder that cannot be opened reports
// false.
bool HasTempFiles(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return false;
  bool found = false;
  while (const dirent* e = ::readdir(d))
    if (WildcardMatch(Utf8ToUtf16(e->d_name), u"*.tmp_*")) found = true;
  ::closedir(d);
  return found;
}

// The worker started with a token that is no longer current stops before converting anything,
// posts the canceled event with that token, and leaves the fixtures as they were.
bool Case11(Fixture& f) {
  const std::string before = ReadFile(f.Path("case7.txt"));
  TabContext local;
  TabContext* const savedTab = G_ActiveTab;
  // The local tab dies with this function, so the saved pointer must be back in place before the
  // return.
  if (!G_ActiveTab) G_ActiveTab = &local;
  // The events go to the core's own queue for the length of the case, where they are read back.
  const WorkerEventQueueSlots savedQueue = G_WorkerEventQueue;
  G_WorkerEventQueue = {};
  // Events left over from earlier work would be counted below as if this worker had posted them.
  DiscardHeadlessWorkerEvents();

  const int64_t token = BeginBackgroundOp(kOpBatchConvert);
  auto task = std::make_unique<BatchConvertOptions>();
  task->token = token;
  task->folder = Utf8ToUtf16(f.folder);
  task->maskText = u"*.txt";
  task->targetEncoding = 1;
  // Ending the operation before the worker starts makes its token stale, so the cancellation does
  // not depend on timing.
  EndBackgroundOp(token);
  // A direct call, not a thread: the queue is read as soon as it returns.
  BatchConvertWorker(std::move(task));

  int canceled = 0, other = 0;
  int64_t canceledToken = 0;
  WorkerEvent e;
  while (TakeHeadlessWorkerEvent(e)) {
    if (e.id == Event_BatchConvertCanceled) {
      ++canceled;
      canceledToken = int64_t(e.data);
    } else {
      ++other;
      // A done event carries a pointer to totals that the receiver has to free, even here, where
      // its arrival already means failure. A canceled event carries the token in the same field.
      if (e.id == Event_BatchConvertDone) FreeBatchConvertTotals(reinterpret_cast<BatchConvertTotals*>(e.data));
    }
  }
  G_WorkerEventQueue = savedQueue;
  G_ActiveTab = savedTab;
  return canceled == 1 && other == 0 && canceledToken == token && ReadFile(f.Path("case7.txt")) == before &&
         !HasTempFiles(f.folder);
}

struct CaseText {
  const char* pass;
  const char* fail;
  const char* key;
};
// Entry i describes passed[i], and entry 8 also gets the "not built" note on failure. Adding or
// moving a case means changing this table, the array, the loop bound and that index together.
constexpr CaseText kCases[] = {
    {" [PASS] Case 1: Round-trip clean conversion (UTF-8 -> UTF-16LE -> CP1251 -> UTF-8)",
     " [FAIL] Case 1: Round-trip clean conversion", "case1_roundtrip"},
    {" [PASS] Case 2: EOL conversion (LF -> CRLF -> CR -> LF)", " [FAIL] Case 2: EOL conversion",
     "case2_eol_conversion"},
    {" [PASS] Case 3: Lossy conversion default rejection (safe abort, file untouched)",
     " [FAIL] Case 3: Lossy conversion default rejection", "case3_lossy_abort"},
    {" [PASS] Case 4: Lossy conversion with AllowLossy = #True (file converted with warning)",
     " [FAIL] Case 4: Lossy conversion with AllowLossy = #True", "case4_allow_lossy"},
    {" [PASS] Case 5: Corrupt source default rejection (safe abort, file untouched)",
     " [FAIL] Case 5: Corrupt source default rejection", "case5_corrupt_abort"},
    {" [PASS] Case 6: Corrupt source with AllowLossy = #True (file converted with replacement)",
     " [FAIL] Case 6: Corrupt source with AllowLossy = #True", "case6_allow_corrupt"},
    {" [PASS] Case 7: UNCHANGED detection (skip write when target matches source)",
     " [FAIL] Case 7: UNCHANGED detection", "case7_unchanged"},
    {" [PASS] Case 8: Open tabs conversion & safety verification", " [FAIL] Case 8: Open tabs conversion",
     "case8_open_tabs"},
    {" [PASS] Case 9: Scripting API app.batchConvert dry-run inspection",
     " [FAIL] Case 9: Scripting API app.batchConvert", "case9_scripting_batch"},
    {" [PASS] Case 10: Scripting mutation lock protection on setEncoding",
     " [FAIL] Case 10: Scripting mutation lock protection", "case10_scripting_lock"},
    {" [PASS] Case 11: Worker cancellation safety (clean rollback, no orphan .tmp files)",
     " [FAIL] Case 11: Worker cancellation safety", "case11_cancel_safety"},
};

}  // namespace

int64_t RunBatchConvertTests(std::string* details) {
  const int64_t start = NowMs();
  std::string report = "mode=test-batch-convert\r\n";
  CaseTally tally(report);
  CliPrintLine(kRule);
  CliPrintLine(" Quorvex Batch Encoding & EOL Conversion Suite (P1-16)");
  CliPrintLine(kRule);

  // A folder of this run alone (mkdtemp makes it new, mode 0700), removed with all it holds.
  Fixture f;
  const std::string base = Platform_Folders::EnsurePrivateTempDir();
  // mkdtemp overwrites the six X characters in place, which is why the pattern is a modifiable
  // string. If it fails, folder stays empty and haveFolder is false.
  std::string pattern = (base.empty() ? std::string("/tmp") : base) + "/qv_batch_test_" + std::to_string(start) + "_XXXXXX";
  if (::mkdtemp(pattern.data())) f.folder = pattern + "/";

  // All start as false, so a case that is skipped is reported as failed.
  bool passed[11] = {};
  const bool haveFolder = !f.folder.empty();
  if (haveFolder) {
    passed[0] = Case1(f);
    passed[1] = Case2(f);
    // The three escaped bytes are one UTF-8 character, U+3042, the same one Case8 uses to provoke
    // a refusal.
    const std::string cyr = "ABC \xE3\x81\x82 DEF";
    WriteFile(f.Path("case3.txt"), cyr);
    const int64_t size3 = SizeOf(f.Path("case3.txt"));
    // Refusal has to leave the file alone, and the next line needs that too: it converts the same
    // file again, this time with loss allowed.
    passed[2] = f.Convert("case3.txt", 0, 11, 0, 0) == "FAILED_LOSSY" && SizeOf(f.Path("case3.txt")) == size3;
    passed[3] = f.Convert("case3.txt", 0, 11, 0, 1) == "OK_LOSSY" && f.result.lostCharsCount > 0;
    // C0 AF is not valid UTF-8. The literal is split because B is a hex digit and would otherwise
    // be read as part of the escape before it; the four bytes are A, C0, AF and B.
    WriteFile(f.Path("case5.txt"), std::string("A\xC0\xAF" "B", 4));
    passed[4] = f.Convert("case5.txt", 1, 2, 0, 0) == "FAILED_CORRUPT_SOURCE" && SizeOf(f.Path("case5.txt")) == 4;
    passed[5] = f.Convert("case5.txt", 1, 2, 0, 1) == "OK_CORRUPT_SOURCE";
    WriteFile(f.Path("case7.txt"), "Identical content\n");
    // Source and target encoding are the same and the file already has LF, the ending choice 1
    // asks for, so there is nothing to write.
    passed[6] = f.Convert("case7.txt", 1, 1, 1, 0) == "UNCHANGED";
  }
  {
    ScratchSession scratch;
    passed[7] = Case8(scratch.s);
  }
  {
    ScratchSession scratch;
    RegisterJsHostCallbacks();
    std::string result, error;
    passed[8] = haveFolder && BeginScriptRun(scratch.s, Case9Script(f.Path("case1.txt")), 2000, &result, &error) == 1 &&
                result.find("status") != std::string::npos;
    scratch.s->source.readOnly = 1;
    // The lock must show in two ways: the run returns 0 and the error names EditorMutationError. A
    // script failing for another reason does not pass.
    passed[9] = BeginScriptRun(scratch.s, "document.setEncoding('UTF-16LE');", 2000, &result, &error) == 0 &&
                error.find("EditorMutationError") != std::string::npos;
    scratch.s->source.readOnly = 0;
  }
  passed[10] = haveFolder && Case11(f);

  for (int i = 0; i < 11; ++i) {
    const bool scriptCase = i == 8;
    CliPrintLine(passed[i] ? kCases[i].pass : std::string(kCases[i].fail) + (scriptCase ? kNotBuilt : ""));
    tally.Add(kCases[i].key, passed[i]);
  }
  // Comes after Case11, which still reads the folder. The test also keeps an empty path away from
  // a recursive delete.
  if (haveFolder) DeleteDirectoryTree(f.folder);

  const int64_t duration = NowMs() - start;
  tally.PrintSummary("Batch Convert Test Results", duration);
  tally.AppendTotals(duration);
  if (details) *details = report;
  return tally.allPassed();
}
