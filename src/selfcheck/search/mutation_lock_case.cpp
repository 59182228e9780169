// The mutation-lock matrix case; see mutation_lock_case.h.
#include "selfcheck/search/mutation_lock_case.h"

#include <functional>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "shell/commands/command_states.h"
#include "logs/state/live_tail_state.h"
#include "search/state/line_filter_state.h"

namespace {

// Judges which session states keep the CSV edit commands enabled and which turn them off, by
// setting raw state flags on a live session and asking the command-state code about command ids.
// RunMutationLockCase loads the small fixture and switches table mode on. Under and readOnlyView
// then set one lock at a time, call Enabled, and clear the flags again, so each state is judged
// alone. Verdicts go two ways: readable lines to the optional printed text, and key=value lines to
// the returned report.
constexpr char16_t kFixture[] =
    u"id,name,department,status\n1,Avrel,Engineering,Active\n2,Bix,Finance,Active\n3,Cadmoro,Engineering,"
    u"Active\n4,Dorvi,Marketing,Active";

// The inputs are computed afresh on every call, so a flag set just before is seen by the check.
bool Enabled(EditorSession* s, int id) { return IsCommandEnabled(s, id, ComputeCommandStateInputs(s)) != 0; }

// The check with one state flag set, the flag cleared again afterwards.
bool Under(int64_t& flag, const std::function<bool()>& check) {
  // The flag ends at 0, not at its former value, so a flag passed in has to be 0 beforehand or its
  // earlier state is lost.
  flag = 1;
  const bool held = check();
  flag = 0;
  return held;
}

}  // namespace

std::string RunMutationLockCase(EditorSession* s, std::string* printed, int* passed) {
  std::string report;
  auto print = [&](const std::string& line) {
    if (printed) *printed += line + "\n";
  };
  const std::string rule(80, '-');
  print(rule);
  print(" Case 13: Mutation Locking State Matrix & Mode Combinations (P1-09)");
  print(rule);
  // A null session yields an empty report and leaves *passed as it was.
  if (!s) return report;
  ResetSessionToNewDocument(s);
  Document_Core::InsertText(s->text, 0, kFixture);
  TableState& t = TableModeOf(s);
  t.CsvTableMode = 1;
  t.CsvGridView = 1;
  t.CsvDelimiter.assign(1, u',');
  int ok = 1;

  // 13.A: the projection states leave cell editing enabled.
  const bool a = Under(t.CsvRowMapActive, [&] { return Enabled(s, 102) && Enabled(s, 103); }) &&
                 Under(t.CsvFilterActive, [&] { return Enabled(s, 102); }) &&
                 Under(t.CsvSortActive, [&] { return Enabled(s, 102); });
  print(a ? "  -> [13.A] PASS: UI cell editing command enabled across all 4 unlocked projection states."
          : "  -> [13.A] FAIL: UI cell editing command unexpectedly blocked under unlocked state.");
  report += a ? "  sub_13_a=PASS (Unlocked states UI commands enabled)\r\n"
              : "  sub_13_a=FAIL (Unlocked states UI commands blocked)\r\n";
  ok &= a ? 1 : 0;

  // These sub-cases appear in the printed text only: they add nothing to the report and cannot
  // turn the verdict.
  for (const char* sub : {"13.B", "13.C"}) print(std::string("  -> [") + sub + "] not built: the script host's cell edits and the bulk commands");

  // 13.D: the locking states disable editing and the bulk commands.
  // L4: a read-only large-file view.
  const auto readOnlyView = [&] {
    s->source.readOnly = 1;
    s->largeFile.largeFileMode = 1;
    const bool held = !Enabled(s, 102) && !Enabled(s, 554);
    // Both flags are cleared before the answer goes back, so a failed check leaves no lock on the
    // session.
    s->source.readOnly = 0;
    s->largeFile.largeFileMode = 0;
    return held;
  };
  // The chain stops at the first state that fails, so one FAIL line can stand for any of the four.
  const bool d = Under(LineFilterOf(s).filterAsYouType, [&] { return !Enabled(s, 102) && !Enabled(s, 550); }) &&
                 Under(LiveTailOf(s).LiveTailEnabledState, [&] { return !Enabled(s, 102) && !Enabled(s, 555); }) &&
                 Under(t.JsonGridMode, [&] { return !Enabled(s, 102) && !Enabled(s, 550); }) && readOnlyView();
  print(d ? "  -> [13.D] PASS: UI edit & bulk commands disabled across all locked states."
          : "  -> [13.D] FAIL: UI command enabled under locked state.");
  report += d ? "  sub_13_d=PASS (Locked states UI commands disabled)\r\n"
              : "  sub_13_d=FAIL (Locked states UI commands enabled)\r\n";
  ok &= d ? 1 : 0;

  for (const char* sub : {"13.E", "13.F", "13.G", "13.H"})
    print(std::string("  -> [") + sub + "] not built: the script host's mutation callbacks, the bulk commands and the script engine");

  report += ok ? "case_13_mutation_locks_matrix=PASS\r\n" : "case_13_mutation_locks_matrix=FAIL\r\n";
  // *passed is only ever lowered, so a 0 left by an earlier case survives a pass here.
  if (!ok && passed) *passed = 0;
  ResetSessionToNewDocument(s);
  t.CsvTableMode = 0;
  return report;
}
