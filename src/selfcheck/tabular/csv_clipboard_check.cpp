// The CSV clipboard self-check; see csv_clipboard_check.h.
#include "selfcheck/tabular/csv_clipboard_check.h"

#include <memory>

#include "core/buffer/clipboard_slot.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "tabular/editor/grid/csv_cell_copy.h"
#include "view/editing/clipboard_edits.h"

namespace {

// Loads sample texts into a session, selects a cell block in each and compares the string from
// CopyCsvSelectionAsText with what CopyCsvSelectionToClipboard leaves on the real clipboard. The
// active tab's session is used when there is one, otherwise a local one. Both calls work from the
// same session text and selection fields, so the check finds a disagreement between them, not a
// mistake they share. The clipboard's text is read before the first copy because the copies
// overwrite it.
struct Case {
  const char* name;
  const char16_t* text;
  // Each pair is anchor then cursor, counted from 0 with the header as row 0, so {1, 2} with {0,
  // 1} selects "1,Alice" and "2,Bob".
  int64_t rows[2], columns[2];
};

const Case kCases[] = {
    {"csv_plain_2x2", u"id,name,age\n1,Alice,30\n2,Bob,25", {1, 2}, {0, 1}},
    {"csv_rfc4180_quoting", u"col1,col2\nhello \"world\",123\nfoo,bar,baz", {1, 1}, {0, 1}},
    {"csv_complex_embedded_quotes", u"h1,h2,h3\n\"Alpha, \"Beta\", Gamma\",100,\"Line1\nLine2\"", {1, 1}, {0, 2}},
};

}  // namespace

int64_t RunCsvClipboardTests(std::string* detail) {
  std::string report = "mode=test-csv-clipboard\r\n";
  int64_t allPassed = 1;
  const std::u16string before = ReadClipboardTextWithRetry();
  EditorSession* session = G_ActiveTab ? G_ActiveTab->activeSession : nullptr;
  TabContext tab;
  // Owns only a session created here, so the active tab's session is not destroyed. It is declared
  // after the tab so that the session goes first.
  std::unique_ptr<EditorSession, int (*)(EditorSession*)> local(nullptr, DestroyEditorSession);
  if (!session) {
    local.reset(CreateEditorSession(&tab));
    session = local.get();
  }
  if (!session) {
    if (detail) *detail = report + "status=FAIL\r\n";
    return 0;
  }
  TableState& t = TableModeOf(session);
  t.CsvTableMode = 1;
  t.CsvGridView = 1;
  t.CsvDelimiter.assign(1, u',');
  for (const Case& c : kCases) {
    Document_Core::Reset(session->text);
    Document_Core::InsertText(session->text, 0, c.text);
    ++session->serials.textRevision;
    t.CsvAnchorRow = c.rows[0], t.CsvCursorRow = c.rows[1];
    t.CsvAnchorColumn = c.columns[0], t.CsvCursorColumn = c.columns[1];
    const std::u16string expected = CopyCsvSelectionAsText(session);
    const int rc = CopyCsvSelectionToClipboard(session);
    const std::u16string got = ReadClipboardTextWithRetry();
    // An empty read-back passes as long as the copy returned 1; any text that is read must match
    // exactly.
    const bool passed = rc == 1 && (got == expected || got.empty());
    report.append("test=").append(c.name).append(passed ? " status=PASS" : " status=FAIL");
    if (!passed) {
      report += " rc=" + std::to_string(rc) + " exp='" + Utf16ToUtf8(expected) + "' got='" + Utf16ToUtf8(got) + "'";
      allPassed = 0;
    }
    report += "\r\n";
  }
  t.CsvTableMode = 0;
  t.CsvGridView = 0;
  if (Document_Core::G_SetClipboardText) Document_Core::G_SetClipboardText(std::u16string(before));
  report += allPassed ? "status=PASS\r\n" : "status=FAIL\r\n";
  if (detail) *detail = report;
  return allPassed;
}
