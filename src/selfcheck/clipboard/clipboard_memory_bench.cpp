// The clipboard memory benchmark; see clipboard_memory_bench.h.
#include "selfcheck/clipboard/clipboard_memory_bench.h"

#include <cstdio>

#include "core/buffer/buffer_io.h"
#include "core/buffer/clipboard_slot.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "platform/os/process/process_memory.h"
#include "view/editing/clipboard_edits.h"
#include "view/carets/selections.h"
#include "view/wiring/view_slots.h"
#include "view/state/rect_selection_state.h"

namespace DC = Document_Core;

namespace {

// Runs three copy workloads one after another on a single session record it owns, and samples the
// process memory just before and just after each copy. Each workload fills the session's text,
// selects, copies through Measure, adds a line to the report and frees the text again, so the next
// one starts from an emptied store. The clipboard is shared by all of them, which is why its text
// is read before the first copy and put back after the last.
bool Put(const std::u16string& text) { return DC::G_SetClipboardText && DC::G_SetClipboardText(std::u16string(text)); }

// The size to compare with is one unit more than the selection at two bytes a unit: 25,000,000
// units give 50,000,002 bytes, so a growth of 100,000,004 bytes prints as ratio 2.00.
std::string Line(const std::string& head, int64_t units, int64_t delta, const char* status) {
  const int64_t bytes = (units + 1) * 2;
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.2f", bytes > 0 ? double(float(double(delta) / double(bytes))) : 0.0);
  return head + " selection_units=" + std::to_string(units) + " theoretical_1x_bytes=" + std::to_string(bytes) +
         " rss_delta_bytes=" + std::to_string(delta) + " ratio=" + ratio + " status=" + status + "\r\n";
}

// The working-set growth over one copy; *rc receives the copy's answer.
template <class Copy>
int64_t Measure(Copy copy, int* rc) {
  const int64_t before = Platform_Process::GetProcessMemoryUsage();
  *rc = copy();
  const int64_t after = Platform_Process::GetProcessMemoryUsage();
  // A working set that shrank counts as 0. Only the two samples are compared, so memory taken and
  // given back within the copy does not show.
  return after > before ? after - before : 0;
}

void Append(EditorSession* s, const std::u16string& block, int times) {
  for (int i = 0; i < times; ++i) DC::InsertText(s->text, DC::GetLength(s->text), block);
}

}  // namespace

int64_t RunBenchClipboardMemory(std::string* report) {
  std::string out = "mode=bench-clipboard-memory\r\n";
  // Only ever lowered: a failed workload does not stop the later ones, so the report still has a
  // line for each.
  bool passed = true;
  const std::u16string saved = ReadClipboardTextWithRetry();
  EditorSession* s = new EditorSession();  // its own record: the mode runs before any session exists
  ResetEditorSession(s);

  // A plain range: 25,000,000 spaces on one line, read back whole.
  DC::Reset(s->text);
  Append(s, std::u16string(1000000, u' '), 25);
  const int64_t length = DC::GetLength(s->text);
  int rc = 0;
  const int64_t linear = Measure([&] { return DC::CopyRangeToClipboard(s->text, 0, length); }, &rc);
  const std::u16string back = ReadClipboardTextWithRetry();
  // Both tests are needed, since an empty or shortened read-back also has no character other than
  // a space.
  const bool arrived = int64_t(back.size()) == length && back.find_first_not_of(u' ') == std::u16string::npos;
  const bool linearOk = rc == 1 && arrived;
  passed = passed && linearOk;
  out += Line("workload=linear_copy", length, linear, linearOk ? "PASS" : "FAIL");
  DC::Free(s->text);
  // Replaces the 25,000,000 spaces on the clipboard before the next workload is measured.
  Put(u"SENTINEL_KEEP");

  // A rectangle over 10,000 lines, through the text tools' block copy.
  const auto& rect = G_ViewSearchSlots.putRectSelectionOnClipboard;
  if (!rect) {
    out += "workload=rect_copy status=FAIL not built\r\n";
    passed = false;
  } else {
    DC::Reset(s->text);
    std::u16string row;
    for (int i = 0; i < 10; ++i) row += u"0123456789";
    row += u'\n';
    std::u16string block;
    for (int i = 0; i < 100; ++i) block += row;
    // 100 rows to a block and 100 blocks make the 10,000 lines, numbered 0 to 9999 in the
    // selection below.
    Append(s, block, 100);
    SetRectSelectionAnchor(0, 10, s);
    SetSelectionActiveEnd(9999, 59, s);
    const int64_t delta = Measure([&] { return rect(s); }, &rc);
    passed = passed && rc == 1;
    out += Line("workload=rect_copy", 10000 * 50 + 9999, delta, rc == 1 ? "PASS" : "FAIL");
    CollapseRectSelectionToCaret(s);
    DC::Free(s->text);
    Put(u"SENTINEL_KEEP");
  }

  // 100,000 cells of the CSV grid, through the grid's copy.
  const auto& cells = G_ViewTabularSlots.copyCsvSelectionToClipboard;
  if (!cells) {
    out += "workload=csv_cell_copy status=FAIL not built\r\n";
    passed = false;
  } else {
    DC::Reset(s->text);
    // Ten fields: the comma inside the quoted third field must not split it. 500 rows to a block
    // times 20 blocks give 10,000 rows.
    const std::u16string csvRow =
        u"1001,Alice Smith,\"Senior Engineer, AI\",Engineering,Active,12345,US,\"Note: \"VIP\" user\",100.50,2026-01-01\n";
    std::u16string block;
    for (int i = 0; i < 500; ++i) block += csvRow;
    Append(s, block, 20);
    TableModeOf(s).CsvTableMode = 1;
    TableModeOf(s).CsvGridView = 1;
    TableModeOf(s).CsvDelimiter.assign(1, u',');
    TableModeOf(s).CsvAnchorRow = TableModeOf(s).CsvAnchorColumn = 0;
    // Both corners belong to the selection: rows 0 to 9999 by columns 0 to 9 are the 100,000
    // cells.
    TableModeOf(s).CsvCursorRow = 9999;
    TableModeOf(s).CsvCursorColumn = 9;
    const int64_t delta = Measure([&] { return cells(s); }, &rc);
    // Read after the measurement, so this string is not part of the growth; it only supplies the
    // size for the report, and rc alone decides the verdict.
    const std::u16string copied = ReadClipboardTextWithRetry();
    passed = passed && rc == 1;
    out += Line("workload=csv_cell_copy selection_cells=100000", int64_t(copied.size()), delta, rc == 1 ? "PASS" : "FAIL");
    TableModeOf(s).CsvTableMode = 0;
    TableModeOf(s).CsvGridView = 0;
    DC::Free(s->text);
  }

  Put(saved);
  FreeEditorSession(s);  // releases the record too
  out += passed ? "status=PASS\r\n" : "status=FAIL\r\n";
  if (report) *report = out;
  return passed ? 1 : 0;
}
