// The csv members of the editor host: rows are document lines (row 0 the header), fields are cut
// with the session's delimiter and the quote rules of csv_fields.h. Counting, reading and
// rewriting all locate fields by the same rules, so a column the count admits is one a cell
// read finds and a cell edit may change.
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "scripting/editor_host/editor_host.h"
#include "scripting/editor_host/host_answer.h"
#include "tabular/fields/csv_fields.h"
#include "search/state/line_filter_state.h"

namespace DC = Document_Core;
using EditorHost::SessionOf;

namespace {

std::u16string_view DelimiterOf(EditorSession* s) { return TableModeOf(s).CsvDelimiter; }

int64_t FieldCount(EditorSession* s, int64_t row) {
  return CsvLocatedFieldCount(GetSessionLine(s, row), DelimiterOf(s));
}

int64_t HostCsvGetRowCount(void* host) {
  EditorSession* s = SessionOf(host);
  return s ? GetSessionLineCount(s) : 0;
}

int64_t HostCsvGetColumnCount(void* host) {
  EditorSession* s = SessionOf(host);
  return s ? FieldCount(s, 0) : 0;
}

const char* HostCsvGetColumnName(void* host, int64_t column) {
  EditorSession* s = SessionOf(host);
  if (!s || column < 0) return "";
  const std::u16string field = CsvFieldAt(GetSessionLine(s, 0), DelimiterOf(s), column);
  const std::u16string_view name = TrimBlanks(field);
  if (name.empty()) return EditorHost::AnswerUtf8("Col" + std::to_string(column));
  return EditorHost::Answer(name);
}

const char* HostCsvGetCell(void* host, int64_t row, int64_t column) {
  EditorSession* s = SessionOf(host);
  if (!s || row < 0 || row >= GetSessionLineCount(s) || column < 0) return "";
  return EditorHost::Answer(CsvFieldAt(GetSessionLine(s, row), DelimiterOf(s), column));
}

int HostCsvIsFilterActive(void* host) {
  EditorSession* s = SessionOf(host);
  return s && (LineFilterOf(s).filterAsYouType > 0 || LineFilterOf(s).filterState[0]) ? 1 : 0;
}

// Only the chosen field's span is rewritten (the value quoted where it needs it), so the other
// fields keep their bytes, quotes included.
int HostCsvSetCell(void* host, int64_t row, int64_t column, const char* value) {
  EditorSession* s = SessionOf(host);
  if (!s || !value || !CanScriptEditSession(s) || HostCsvIsFilterActive(s)) return 1;
  if (row < 0 || row >= GetSessionLineCount(s) || column < 0 || column >= FieldCount(s, row)) return 1;
  const std::u16string line = GetSessionLine(s, row);
  int64_t start = 0, length = 0;
  if (!CsvLocateField(line, DelimiterOf(s), column, &start, &length, nullptr)) return 1;
  const std::u16string replacement = CsvQuoteField(Utf8ToUtf16(value), DelimiterOf(s));
  const int64_t at = LineColToSessionPos(s, row, 0) + start - 1;
  if (DC::GetText(s->text, at, length) == replacement) return 0;
  DC::ReplaceRange(s->text, at, length, replacement);
  EditorHost::AfterScriptEdit(s, row);
  return 0;
}

}  // namespace

void FillEditorCsvCallbacks(QVCallbackTable& t) {
  t.csvGetRowCount = HostCsvGetRowCount;
  t.csvGetColumnCount = HostCsvGetColumnCount;
  t.csvGetColumnName = HostCsvGetColumnName;
  t.csvGetCell = HostCsvGetCell;
  t.csvSetCell = HostCsvSetCell;
  t.csvIsFilterActive = HostCsvIsFilterActive;
}
