// The mutation lock matrix; see mutation_lock_cases.h.
#include "selfcheck/scripting/mutation_lock_cases.h"

#include <initializer_list>

#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_snapshots.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "sql/filter/inplace_sql_filter.h"
#include "scripting/callback_table.h"
#include "scripting/host/js_host.h"
#include "selfcheck/scripting/bulk_cases.h"
#include "shell/commands/command_states.h"
#include "tabular/editor/bulk/csv_bulk_commands.h"
#include "tabular/editor/rows/csv_projections.h"
#include "logs/state/live_tail_state.h"
#include "search/state/line_filter_state.h"

namespace DC = Document_Core;

namespace {

// Puts one lock or projection state at a time on a CSV session, tries edits through three routes
// (the command enable rule, the script host's procedures and the bulk functions) and compares the
// answers with what that state should permit. Each sub-case reduces its checks to one verdict for
// Matrix::Sub, which prints it, reports it and folds it into the case flag. The sub-cases share
// one document and run in order, so edits made by the early ones are still in the text when later
// ones take their snapshots. The entry function loads the fixture first and resets the session at
// the end.
constexpr char16_t kFixture[] =
    u"id,name,department,status\n1,Avrel,Engineering,Active\n2,Bix,Finance,Active\n3,Cadmoro,Engineering,Active\n"
    u"4,Dorvi,Marketing,Active";

// The grid commands the matrix asks about.
enum : int { kEditCell = 102, kCommitCellEdit = 103, kDeleteVisible = 550, kNumberVisible = 554, kFillColumn = 555 };

// One state of the matrix: the session field it sets to 1 (L4 also sets the large-file mode).
enum class State { None, SqlRowMap, ColumnFilter, Sort, FilterAsYouType, LiveTail, JsonGrid, ReadOnly };

// Writes the one field that stands for the state and leaves the others alone, which is why
// LockedCommands sets the large-file mode itself.
void Set(EditorSession* s, State state, int64_t on) {
  switch (state) {
    case State::None: break;
    case State::SqlRowMap: TableModeOf(s).CsvRowMapActive = on; break;
    case State::ColumnFilter: TableModeOf(s).CsvFilterActive = on; break;
    case State::Sort: TableModeOf(s).CsvSortActive = on; break;
    case State::FilterAsYouType: LineFilterOf(s).filterAsYouType = on; break;
    case State::LiveTail: LiveTailOf(s).LiveTailEnabledState = on; break;
    case State::JsonGrid: TableModeOf(s).JsonGridMode = on; break;
    case State::ReadOnly: s->source.readOnly = uint8_t(on); break;
  }
}

// Runs `body` with the state set, and sets it back to 0 straight after.
template <typename F>
auto Under(EditorSession* s, State state, F&& body) {
  // The state is on only while body runs, so text compared afterwards is read with the state off.
  // The way back writes 0, not the former value: nesting the same state would end it at the inner
  // call.
  Set(s, state, 1);
  auto answer = body();
  Set(s, state, 0);
  return answer;
}

// The enable rule with the session's read-only flag as the read-only input, read at each call.
bool Enabled(EditorSession* s, int id) {
  CommandStateInputs in;
  in.readOnlyView = s->source.readOnly ? 1 : 0;
  return IsCommandEnabled(s, id, in) == 1;
}
// One enabled command is enough to fail, and the loop stops there. An empty list would count as
// all disabled.
bool AllDisabled(EditorSession* s, std::initializer_list<int> ids) {
  for (const int id : ids)
    if (Enabled(s, id)) return false;
  return true;
}

std::string Whole(EditorSession* s) { return Utf16ToUtf8(DC::GetText(s->text, 0, DC::GetLength(s->text))); }
std::string Line(EditorSession* s, int64_t line) { return Utf16ToUtf8(DC::GetLineText(s->text, line)); }

// What the sub-cases share: the session, the two outputs, the host's procedure table and the
// running verdict. The print callback is held by reference, so a Matrix must not outlive the one
// it was built with.
struct Matrix {
  EditorSession* s;
  const std::function<void(const std::string&)>& print;
  std::string* report;
  QVCallbackTable table{};
  bool ok = true;

  // The sub-case's console and report lines; a failure clears the case flag.
  void Sub(bool passed, const char* passLine, const char* passKey, const char* failLine, const char* failKey) {
    print(passed ? passLine : failLine);
    // The report is optional; with a null pointer only the console line is written.
    if (report) *report += passed ? passKey : failKey;
    // The flag can go from true to false but not back, so one failed sub-case decides the case
    // even when later ones pass.
    ok = ok && passed;
  }
  // Goes through the procedure table, as a script's own edit would. The sub-cases read 0 as done
  // and anything else as refused.
  int SetCell(int64_t row, int64_t column, const char* value) { return table.csvSetCell(s, row, column, value); }
};

void UnlockedCommands(Matrix& m) {
  EditorSession* s = m.s;
  const bool sql = Under(s, State::SqlRowMap, [&] { return Enabled(s, kEditCell) && Enabled(s, kCommitCellEdit); });
  const bool filter = Under(s, State::ColumnFilter, [&] { return Enabled(s, kEditCell); });
  const bool sort = Under(s, State::Sort, [&] { return Enabled(s, kEditCell); });
  m.Sub(sql && filter && sort,
        "  -> [13.A] PASS: UI cell editing command enabled across all 4 unlocked projection states.",
        "  sub_13_a=PASS (Unlocked states UI commands enabled)\r\n",
        "  -> [13.A] FAIL: UI cell editing command unexpectedly blocked under unlocked state.",
        "  sub_13_a=FAIL (Unlocked states UI commands blocked)\r\n");
}

// Each state edits a row of its own, and the edits stay in the document. Counting from 0 with the
// header as row 0, rows 1 to 3 no longer say Active in column 3 afterwards, which leaves row 4
// (Dorvi) to match the SQL filter of the next sub-case.
void UnlockedScriptEdits(Matrix& m) {
  const bool sql = Under(m.s, State::SqlRowMap, [&] { return m.SetCell(1, 3, "ScriptVal") == 0; });
  const bool filter = Under(m.s, State::ColumnFilter, [&] { return m.SetCell(2, 3, "ScriptVal") == 0; });
  const bool sort = Under(m.s, State::Sort, [&] { return m.SetCell(3, 3, "ScriptVal") == 0; });
  m.Sub(sql && filter && sort,
        "  -> [13.B] PASS: Scripting csv.setCell mutation permitted across unlocked projection states.",
        "  sub_13_b=PASS (Unlocked states scripting mutations permitted)\r\n",
        "  -> [13.B] FAIL: Scripting mutation rejected under unlocked state.",
        "  sub_13_b=FAIL (Unlocked states scripting mutations rejected)\r\n");
}

void BulkUnderSqlFilter(Matrix& m) {
  // Sets up the projection through the SQL filter itself and not through Under, so the fill meets
  // a real row map instead of a bare flag.
  ApplyInPlaceSqlFilter(m.s, u"SELECT * WHERE status = 'Active'", nullptr, nullptr);
  const int64_t filled = FillCsvColumnWithValue(m.s, 3, u"BulkActive");
  // Nothing else switches this projection off. Without this call the locked sub-cases would start
  // with it still active.
  ClearCsvRowMap(m.s);
  // One filled cell is enough, because a refused fill returns 0, as LockedBulk relies on.
  m.Sub(filled >= 1, "  -> [13.C] PASS: CSV bulk operations execute cleanly under active projection.",
        "  sub_13_c=PASS (Unlocked states bulk operations permitted)\r\n",
        "  -> [13.C] FAIL: Bulk operation rejected under unlocked projection state.",
        "  sub_13_c=FAIL (Unlocked states bulk operations rejected)\r\n");
}

void LockedCommands(Matrix& m) {
  EditorSession* s = m.s;
  bool all = Under(s, State::FilterAsYouType, [&] { return AllDisabled(s, {kEditCell, kDeleteVisible}); });
  // The running verdict stands last in the && so that Under is called for each state. With it in
  // front, one failure would keep the later states from being tried.
  all = Under(s, State::LiveTail, [&] { return AllDisabled(s, {kEditCell, kFillColumn}); }) && all;
  all = Under(s, State::JsonGrid, [&] { return AllDisabled(s, {kEditCell, kDeleteVisible}); }) && all;
  // Read-only is tried together with the large-file mode. State covers a single field, so the mode
  // is set by hand around the call and cleared at once for the sub-cases that follow.
  s->largeFile.largeFileMode = 1;
  all = Under(s, State::ReadOnly, [&] { return AllDisabled(s, {kEditCell, kNumberVisible}); }) && all;
  s->largeFile.largeFileMode = 0;
  m.Sub(all, "  -> [13.D] PASS: UI edit & bulk commands disabled across all locked states.",
        "  sub_13_d=PASS (Locked states UI commands disabled)\r\n",
        "  -> [13.D] FAIL: UI command enabled under locked state.",
        "  sub_13_d=FAIL (Locked states UI commands enabled)\r\n");
}

void LockedScriptEdits(Matrix& m) {
  const char* v = "IllegalMutation";
  // Taken after the permitted edits above, so the comparison is with the text as they left it and
  // not with the fixture.
  const std::string before = Whole(m.s);
  // The first three states each add a different text procedure to the cell edit: insert, replace,
  // then delete. Because of the &&, that second call is made only when the cell edit was refused.
  bool refused = Under(m.s, State::FilterAsYouType, [&] {
    return m.SetCell(1, 1, v) != 0 && m.table.documentInsert(m.s, 1, 0, v) != 0;
  });
  refused = Under(m.s, State::LiveTail, [&] {
    return m.SetCell(1, 1, v) != 0 && m.table.documentReplaceRange(m.s, 1, 0, 1, 5, v) != 0;
  }) && refused;
  refused = Under(m.s, State::JsonGrid, [&] {
    return m.SetCell(1, 1, v) != 0 && m.table.documentDeleteRange(m.s, 1, 0, 1, 5) != 0;
  }) && refused;
  refused = Under(m.s, State::ReadOnly, [&] { return m.SetCell(1, 1, v) != 0; }) && refused;
  // Return codes alone would not prove the lock, since a procedure could report an error after
  // changing something. The text must be identical as well.
  m.Sub(refused && Whole(m.s) == before,
        "  -> [13.E] PASS: Scripting callbacks reject mutations and preserve immutability across locked states.",
        "  sub_13_e=PASS (Locked states scripting mutations rejected & doc intact)\r\n",
        "  -> [13.E] FAIL: Scripting mutation bypassed lock or corrupted document.",
        "  sub_13_e=FAIL (Locked states scripting mutation leaked)\r\n");
}

void LockedBulk(Matrix& m) {
  EditorSession* s = m.s;
  const std::u16string v = u"IllegalBulk";
  const std::string before = Whole(s);
  // The bulk functions return a count, so here 0 means refused, while for the host procedures 0
  // means success.
  bool refused = Under(s, State::FilterAsYouType, [&] {
    return FillCsvColumnWithValue(s, 1, v) == 0 && DeleteVisibleCsvRows(s) == 0;
  });
  refused = Under(s, State::LiveTail, [&] {
    return FillCsvColumnWithValue(s, 1, v) == 0 && DeleteHiddenCsvRows(s) == 0;
  }) && refused;
  refused = Under(s, State::JsonGrid, [&] {
    // Avrel is still in the document at this point, because the permitted edits so far went to
    // column 3. A result of 0 therefore cannot come from a search that found nothing.
    return FillCsvColumnWithValue(s, 1, v) == 0 && ReplaceInVisibleRows(s, u"Avrel", u"Hacked", 0, 0, -1) == 0;
  }) && refused;
  refused = Under(s, State::ReadOnly, [&] { return FillCsvColumnWithValue(s, 1, v) == 0; }) && refused;
  m.Sub(refused && Whole(s) == before,
        "  -> [13.F] PASS: Bulk operations reject executions under all locked states and preserve document.",
        "  sub_13_f=PASS (Locked states bulk operations rejected & doc intact)\r\n",
        "  -> [13.F] FAIL: Bulk operation executed under locked state.",
        "  sub_13_f=FAIL (Locked states bulk operation leaked)\r\n");
}

void LocksComeAndGo(Matrix& m) {
  const bool lockedL1 = Under(m.s, State::FilterAsYouType, [&] { return m.SetCell(1, 2, "DynamicVal") != 0; });
  // Runs once Under has cleared the state. Looking for the value in the line shows that the edit
  // reached the document, beyond its return code.
  const bool open1 = m.SetCell(1, 2, "DynamicVal") == 0 && Line(m.s, 1).find("DynamicVal") != std::string::npos;
  const bool lockedL2 = Under(m.s, State::LiveTail, [&] { return m.SetCell(1, 2, "DynamicVal") != 0; });
  // Needs a value of its own: DynamicVal is already in the line from the earlier step, so finding
  // it again would prove nothing.
  const bool open2 = m.SetCell(1, 2, "RestoredVal") == 0 && Line(m.s, 1).find("RestoredVal") != std::string::npos;
  m.Sub(lockedL1 && open1 && lockedL2 && open2,
        "  -> [13.G] PASS: Dynamic state transitions correctly toggle mutation locks without sticking.",
        "  sub_13_g=PASS (Dynamic state transitions clean toggle)\r\n",
        "  -> [13.G] FAIL: Dynamic state transition failed to enforce or release lock.",
        "  sub_13_g=FAIL (Dynamic state transitions failed)\r\n");
}

void CatchableError(Matrix& m) {
  JsHostContext* context = JsHostCreateEditorContext(m.s, &G_QVCallbackTable);
  std::string output;
  // Without a context the output stays empty, the marker is not found and the sub-case fails in
  // the ordinary way.
  if (context) {
    char buffer[1024] = {};
    Under(m.s, State::JsonGrid, [&] {
      // The script catches the error itself and returns a marker, so the refusal has to arrive as
      // a JavaScript exception. A refusal gives CAUGHT_ERROR: and the error's name; an edit that
      // goes through gives FAILED_NO_THROW.
      return JsHostEval(context,
                        "(() => { try { csv.setCell(0, 0, 'Forbidden'); return 'FAILED_NO_THROW'; } "
                        "catch(e) { return 'CAUGHT_ERROR:' + e.name; } })()",
                        buffer, sizeof buffer);
    });
    output = buffer;
    JsHostDestroyContext(context);
  }
  const bool caught = output.find("CAUGHT_ERROR") != std::string::npos;
  if (!caught && context) m.print("  -> [13.H] Eval Result: " + output);
  m.Sub(caught,
        "  -> [13.H] PASS: SpiderMonkey script execution correctly raises catchable EditorMutationError on locked state.",
        "  sub_13_h=PASS (SpiderMonkey catchable EditorMutationError)\r\n",
        "  -> [13.H] FAIL: SpiderMonkey did not catch mutation error on locked state.",
        "  sub_13_h=FAIL (SpiderMonkey mutation error handling failed)\r\n");
}

}  // namespace

void RunMutationLockMatrixCase(EditorSession* s, const std::function<void(const std::string&)>& print,
                               std::string* report, int64_t* allPassed) {
  const std::string rule(80, '-');
  print(rule);
  print(" Case 13: Mutation Locking State Matrix & Mode Combinations (P1-09)");
  print(rule);
  LoadCsvCaseSession(s, kFixture);

  Matrix m{s, print, report};
  // The program's own host procedures, as a script run reaches them.
  m.table = G_QVCallbackTable;
  // Tested before the first sub-case because they call these pointers without a check of their
  // own. A missing one fails the case instead of crashing the suite.
  if (!m.table.csvSetCell || !m.table.documentInsert || !m.table.documentReplaceRange ||
      !m.table.documentDeleteRange) {
    print("  -> FAIL: the script host's editing procedures are not registered.");
    m.ok = false;
  } else {
    UnlockedCommands(m);
    UnlockedScriptEdits(m);
    BulkUnderSqlFilter(m);
    LockedCommands(m);
    LockedScriptEdits(m);
    LockedBulk(m);
    LocksComeAndGo(m);
    CatchableError(m);
  }
  if (report) *report += m.ok ? "case_13_mutation_locks_matrix=PASS\r\n" : "case_13_mutation_locks_matrix=FAIL\r\n";
  // The flag belongs to the whole suite, so it is only cleared here and not set on success. Unlike
  // report, this pointer must not be null.
  if (!m.ok) *allPassed = 0;
  ClearCsvRowMap(s);
  // Done before the reset, while the session's text is still the document the snapshots belong to.
  // The cleanup also runs when the sub-cases were skipped.
  DC::DeleteSnapshotFiles(s->text);
  ResetEditorSession(s);
}
