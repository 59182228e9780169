// The snapshot stress check; see snapshot_stress.h.
#include "selfcheck/core/snapshot_stress.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

#include "cli/console/cli_console.h"
#include "cli/console/cli_log.h"
#include "cli/cli_options.h"
#include "cli/cli_process.h"
#include "core/document/background/deferred_jobs.h"
#include "core/document/io/document_snapshot.h"
#include "core/document/session/editor_session.h"
#include "core/text/number_text.h"
#include "core/buffer/undo/undo_history.h"
#include "core/text/ascii_text.h"
#include "platform/os/process/process_memory.h"
#include "selfcheck/common/check_random.h"
#include "selfcheck/core/check_text_builders.h"

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A text difference found by the drain ends the run at once with exit code 1.
void EndOnMismatch(int code) {
  // Does not return: std::exit ends the whole process from inside the drain, so no later cycle
  // runs and no verdict is printed.
  G_ExitCode = code;
  std::fflush(nullptr);
  std::exit(code);
}

// The document is installed directly: one original piece, no line scan (it holds no line feed).
void InstallDocument(EditorSession* s, const std::u16string& chunk, int64_t repeats) {
  Document_Core::PieceTable& pt = s->text;
  std::u16string text;
  text.reserve(chunk.size() * size_t(repeats));
  for (int64_t k = 0; k < repeats; ++k) text += chunk;
  // Moved and not copied, since 10,000,000 units take about 20 MB. After the move the length has
  // to be read from originalText, because the local string no longer holds the text.
  pt.originalText = std::move(text);
  pt.mapped = 0;
  pt.textStart = 0;
  pt.length = int64_t(pt.originalText.size());
  pt.lineEndingKind = 1;
  pt.isAscii = 0;
  pt.pieces.clear();
  // An empty text gets no piece, so the list does not hold one of length zero.
  if (pt.length > 0) pt.pieces.push_back(Document_Core::Piece{Document_Core::kSourceOriginal, 0, pt.length});
  // RunSteps draws its insert positions from this field, so it has to match the installed length
  // before the first step.
  s->document.textLengthAtReset = pt.length;
}

void RunSteps(EditorSession* s, int64_t steps) {
  Document_Core::PieceTable& pt = s->text;
  // A reference, so each update below also writes the session's own field.
  int64_t& cached = s->document.textLengthAtReset;
  for (int64_t step = 1; step <= steps; ++step) {
    // One draw picks the operation: 0 to 74 inserts, 75 to 84 undoes, 85 to 89 redoes, and 90
    // upwards queues a snapshot, pumps the jobs and drains the results.
    const int64_t r = CheckRandomRange(0, 99);
    if (r < 90) {
      if (r < 75) {
        const int64_t n = CheckRandomRange(1, 5);
        const std::u16string text = MakeRandomBmpText(n);
        const int64_t pos = cached > 0 ? CheckRandomRange(0, cached) : 0;
        Document_Core::InsertText(pt, pos, text);
      } else if (r < 85) {
        Document_Core::Undo(pt);
      } else {
        Document_Core::Redo(pt);
      }
      // Read again after undo and redo as well, because they change the length too; an old value
      // could put the next insert past the end.
      cached = Document_Core::GetLength(pt);
      ++s->serials.textRevision;
    } else {
      EnqueueDeferredJob(s, kJobDocumentSnapshot, 3);
      PumpDeferredJobs();
      DrainWorkerResultQueue();
    }
    // Results are also collected at every 50th step, so they do not pile up through a long stretch
    // without snapshot steps.
    if (step % 50 == 0) DrainWorkerResultQueue();
  }
}

}  // namespace

std::string SnapshotStressLogPath(const std::vector<std::string>& args) {
  std::string path;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string lower = AsciiLowerBytes(args[k]);
    // The value is taken from the next argument without skipping it, and a switch in last place
    // with nothing after it leaves the path as it was.
    if (lower == "--cli-log" || lower == "/cli-log") {
      if (k + 1 < args.size()) path = args[k + 1];
    } else if (lower.rfind("--cli-log=", 0) == 0) {
      // The prefix is matched in the lowered copy but the path is cut from the argument itself, so
      // its case survives: "--CLI-LOG=/Tmp/A.log" gives "/Tmp/A.log". The 10 is the length of
      // "--cli-log=", and the 9 below that of "/cli-log=".
      path = args[k].substr(10);
    } else if (lower.rfind("/cli-log=", 0) == 0) {
      path = args[k].substr(9);
    }
  }
  return path;
}

void EvaluateSnapshotStress(SnapshotStressVerdict& v) {
  // Index 2 is cycle 3. A shrinking working set counts as 0 growth. With 40,000,000, 41,000,000
  // and 42,500,000 bytes the growths are 1,000,000, which is within the limit, and 1,500,000,
  // which fails.
  v.growth34 = std::max<int64_t>(0, v.figures[3] - v.figures[2]);
  v.growth45 = std::max<int64_t>(0, v.figures[4] - v.figures[3]);
  const bool readable = v.figures[2] >= 0 && v.figures[3] >= 0 && v.figures[4] >= 0;
  // With a -1 among the figures the differences would be meaningless, so they are reported as 0
  // while the verdict fails.
  if (!readable) v.growth34 = v.growth45 = 0;
  v.pass = readable && v.snapshotsChecked > 0 && v.growth34 <= kSnapshotStressGrowthLimit &&
           v.growth45 <= kSnapshotStressGrowthLimit;
}

std::string SnapshotStressReport(const SnapshotStressVerdict& v, const char* lineEnd) {
  std::string out;
  auto line = [&](const std::string& text) { out += text + lineEnd; };
  const std::string status = v.pass ? "PASS" : "FAIL";
  line("snapshot_leak_status=" + status);
  line("cycle3_rss=" + FormatInt(v.figures[2]));
  line("cycle4_rss=" + FormatInt(v.figures[3]));
  line("cycle5_rss=" + FormatInt(v.figures[4]));
  line("delta34=" + FormatInt(v.growth34));
  line("delta45=" + FormatInt(v.growth45));
  return out;
}

bool RunSnapshotStressCycles(const SnapshotStressParams& params, SnapshotStressVerdict& verdict) {
  G_SnapshotStressMode = 1;
  // Seeded once for the whole run: the cycles differ from one another, yet a second run draws the
  // same sequence.
  CheckRandomSeed(params.seed);
  const int64_t appliedBefore = G_SnapshotResultsApplied;
  for (int64_t cycle = 0; cycle < params.cycles; ++cycle) {
    EditorSession* s = new (std::nothrow) EditorSession;
    if (!s) return false;
    ResetEditorSession(s);
    // The session is listed while it works, so its snapshot jobs run and are checked; it is
    // never made active or shown.
    G_SessionList.push_back(s);
    InstallDocument(s, MakeRandomBmpText(params.chunkChars), params.chunkRepeats);
    RunSteps(s, params.steps);
    // Jobs may still be working for this session, so it must not be freed until none is in flight.
    for (;;) {
      if (SnapshotJobsInFlight() == 0) break;
      DrainWorkerResultQueue();
      Sleep(5);
    }
    // Picks up a result that arrived between the last drain in the loop and the count reaching
    // zero.
    DrainWorkerResultQueue();
    Document_Core::Free(s->text);
    // Taken off the list before the record is freed, so the list does not hold a dangling pointer
    // during the drain that follows.
    std::erase(G_SessionList, s);
    FreeEditorSession(s);
    DrainWorkerResultQueue();
    Sleep(50);
    // The verdict has room for five figures, so further cycles run unrecorded. With fewer than
    // five the last ones stay -1 and the evaluation fails.
    if (cycle < 5) verdict.figures[cycle] = Platform_Process::GetProcessMemoryUsage();
  }
  verdict.snapshotsChecked = G_SnapshotResultsApplied - appliedBefore;
  return true;
}

int RunSnapshotStressTest() {
  const std::string logPath = SnapshotStressLogPath(Cli_ProgramArguments());
  // Has to be set before the cycles start, since a mismatch can turn up in any drain.
  G_EndProgramSlot = EndOnMismatch;
  SnapshotStressVerdict verdict;
  if (!RunSnapshotStressCycles(SnapshotStressParams{}, verdict)) {
    CliPrintLine("RuntimeError: Failed to allocate EditorSession for stress test");
    return 1;
  }
  EvaluateSnapshotStress(verdict);
  CliPrintText(SnapshotStressReport(verdict, "\n"));
  if (!logPath.empty()) WriteCliLog(logPath, SnapshotStressReport(verdict, "\r\n"));
  return verdict.pass ? 0 : 1;
}
