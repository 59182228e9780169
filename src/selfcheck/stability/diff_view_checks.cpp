// The diff groups of the stability suite; see diff_view_checks.h.
#include "selfcheck/stability/diff_view_checks.h"

#include <string>
#include <vector>

#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/worker_events.h"
#include "core/work/background_op.h"
#include "search/diff/diff_hunks.h"
#include "search/diff/side_by_side_diff.h"
#include "search/ui/diff_view_commands.h"
#include "selfcheck/stability/runner/suite_pump.h"
#include "shell/startup/background_cancel.h"
#include "shell/startup/session_registry.h"
#include "view/rows/display_rows.h"
#include "view/rows/row_mappings.h"
#include "view/wiring/view_calls.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

EditorSession* Active() { return SuiteActiveSession(); }

// UTF-8 lines joined by LF, no break after the last.
void Create(StabilityGroupRun& run, const std::string& name, const std::vector<std::string>& lines,
            const std::string& failure) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  if (WriteFixtureFile(run.Path(name), text) != FixtureWrite::kOk) run.Fail(failure);
}

// The suite's wait for a diff: false (with the failure reported) when it was still running and
// had to be canceled. `guard` receives the rounds used.
bool WaitForDiff(StabilityGroupRun& run, const std::string& failure, int* guard) {
  const int rounds = PumpWhileBackgroundOpRuns();
  if (guard) *guard = rounds;
  if (!CancelStillRunning()) return true;
  run.Fail(failure);
  return false;
}

std::vector<std::string> Numbered(const char* prefix, int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

// Step 3 of the side-by-side group: navigation to the first hunk.
void CheckNavigation(StabilityGroupRun& run) {
  EditorSession* s = Active();
  if (!s) return run.Fail("Side-by-side diff navigation active session missing.");
  const int64_t topBefore = PaneStateOf(s).TopLineValue;
  if (!Hook_NavigateDiffHunk(1)) return run.Fail("Side-by-side diff hunk navigation failed.");
  if (G_CurrentDiffHunk < 0) return run.Fail("Side-by-side diff current hunk index invalid.");
  if (G_CurrentDiffHunk >= int64_t(G_DiffHunks.size())) return;
  const int64_t anchor = GetHunkStartRow(G_CurrentDiffHunk);
  const int64_t topAfter = PaneStateOf(s).TopLineValue;
  if (CaretOf(s).caretLine != anchor) run.Fail("Side-by-side diff navigation did not move caret to hunk anchor.");
  if (topAfter < 0 || topAfter > GetDisplayLineCount(s, 0))
    run.Fail("Side-by-side diff top-line out of bounds after navigation.");
  if (topBefore < 0) run.Fail("Side-by-side diff top-line invalid before navigation.");
}

void CheckAlignment(StabilityGroupRun& run) {
  Create(run, "diff_align_a.txt", {"a0", "a1", "a2", "a3", "a4"}, "Create split alignment file A failed.");
  Create(run, "diff_align_b.txt", {"a0", "a1", "ins_x", "ins_y", "a2", "a3", "a4"},
         "Create split alignment file B failed.");
  if (!StartSideBySideDiffView(run.Path("diff_align_a.txt"), run.Path("diff_align_b.txt")))
    return run.Fail("StartSideBySideDiffView alignment scenario failed.");
  WaitForDiff(run, "Side-by-side alignment async loop guard exceeded.", nullptr);
  const int64_t rows = GetSessionViewLineCount(Active());
  for (int64_t row = 0; row < rows; ++row)
    if (GetSideBySideRowLine(0, row) < 0 && GetSideBySideRowLine(1, row) >= 0 &&
        (GetSideBySideRowKind(row) & kRowRightChanged))
      return;
  run.Fail("Side-by-side diff alignment gap rows not detected.");
}

void CheckInsertedContext(StabilityGroupRun& run) {
  Create(run, "diff_inserted_a.txt", {"AAAAAAAAAA", "BBBBBBBBBB", "CCCCCCCCCC"},
         "Create split inserted-context file A failed.");
  Create(run, "diff_inserted_b.txt",
         {"AAAAAAAAAA", "aaaaaaa", "BBBBBBBBBB", "zzzzzzzzzzzzzzzzzz", "q", "CCCCCCCCCC"},
         "Create split inserted-context file B failed.");
  if (!StartSideBySideDiffView(run.Path("diff_inserted_a.txt"), run.Path("diff_inserted_b.txt")))
    return run.Fail("StartSideBySideDiffView inserted-context scenario failed.");
  if (!WaitForDiff(run, "Side-by-side inserted-context async loop guard exceeded.", nullptr)) return;
  EnsureSideBySideDiffMap(1);
  bool ok = GetSideBySideRowCount() == 6;
  struct Row {
    int64_t left, right;
    bool changed;  // 0x20 set and 0x10 clear; else neither
  };
  const Row expected[] = {{0, 0, false}, {-1, 1, true}, {1, 2, false}, {-1, 3, true}, {-1, 4, true}, {2, 5, false}};
  for (int64_t row = 0; ok && row < 6; ++row) {
    const Row& e = expected[row];
    const int kind = GetSideBySideRowKind(row);
    const int64_t left = GetSideBySideRowLine(0, row), right = GetSideBySideRowLine(1, row);
    ok = (e.left < 0 ? left < 0 : left == e.left) && right == e.right &&
         (e.changed ? (kind & kRowRightChange) && !(kind & kRowLeftChange)
                    : !(kind & (kRowRightChange | kRowLeftChange)));
  }
  G_CurrentDiffHunk = -1;
  EditorSession* s = Active();
  const std::pair<int, int64_t> moves[] = {{1, 1}, {1, 3}, {1, 4}, {1, 1}, {-1, 4}, {-1, 3}, {-1, 1}};
  for (const auto& [direction, line] : moves) {
    if (!s || !Hook_NavigateDiffHunk(direction) || CaretOf(s).caretLine != line) ok = false;
  }
  if (!ok) run.Fail("Side-by-side diff inserted-context row classification mismatch.");
}

}  // namespace

void RunAsyncDiffChecks(StabilityGroupRun& run) {
  run.Log("Point 16b: Async diff hunks");
  std::vector<std::string> b = Numbered("L", 12);
  b[2] = "DIFF_2";
  b[9] = "DIFF_9";
  Create(run, "diff_a.txt", Numbered("L", 12), "Create diff test file A failed.");
  Create(run, "diff_b.txt", b, "Create diff test file B failed.");
  if (!BeginAsyncLargeDiff(run.Path("diff_a.txt"), run.Path("diff_b.txt")))
    return run.Fail("BeginAsyncLargeDiff failed in stability suite.");
  run.Log("Point 16b1: BeginAsyncLargeDiff loop start");
  int guard = 0;
  const bool finished = WaitForDiff(run, "Async diff loop guard exceeded.", &guard);
  run.Log("Point 16b2: BeginAsyncLargeDiff loop done diffLoopGuard=" + std::to_string(guard) +
          " IsAsync=" + std::to_string(IsBackgroundOpRunning() ? 1 : 0));
  if (!finished) return;
  const int64_t hunks = GetDiffHunkCount();
  if (hunks < 2) return run.Fail("Diff hunk count mismatch (expected >=2, got " + std::to_string(hunks) + ").");
  if (!Hook_NavigateDiffHunk(1)) return run.Fail("Diff next-hunk navigation failed.");
  if (G_CurrentDiffHunk < 0) run.Fail("Diff current hunk index invalid after next.");
  if (!Hook_NavigateDiffHunk(-1)) run.Fail("Diff prev-hunk navigation failed.");
}

void RunSideBySideDiffChecks(StabilityGroupRun& run) {
  run.Log("Point 16c: Side-by-side diff view");
  if (!StartSideBySideDiffView(run.Path("diff_a.txt"), run.Path("diff_b.txt")))
    return run.Fail("StartSideBySideDiffView failed in stability suite.");
  if (!IsSideBySideDiffActive()) return run.Fail("Side-by-side diff mode did not activate.");
  run.Log("Point 16c1: StartSideBySideDiffView loop start");
  int guard = 0;
  WaitForDiff(run, "Side-by-side diff async loop guard exceeded.", &guard);
  run.Log("Point 16c2: StartSideBySideDiffView loop done diffLoopGuard=" + std::to_string(guard) +
          " IsAsync=" + std::to_string(IsBackgroundOpRunning() ? 1 : 0));
  CheckNavigation(run);
  CheckAlignment(run);
  CheckInsertedContext(run);
  ShowSplitDiffDialog(Active());
  if (IsSideBySideDiffActive()) {
    run.Fail("Side-by-side diff mode did not close.");
    Document_Core::ResetDiffViewState();
  }
}
