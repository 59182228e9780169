// The questions of the bulk commands; see csv_bulk_prompts.h.
#include "tabular/ui/bulk/csv_bulk_prompts.h"

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "platform/ui/ui_requesters.h"
#include "tabular/editor/bulk/csv_bulk_job.h"
#include "view/grid/grid_columns.h"

namespace {

// std::to_string yields only ASCII digits and a minus sign, so widening each char is a correct
// conversion to UTF-16.
std::u16string Decimal(int64_t v) {
  std::u16string out;
  for (char c : std::to_string(v)) out.push_back(char16_t(c));
  return out;
}

// The cursor holds a display position, while the questions ask for a data column, so it is
// converted first. Data column 2 is offered as "3"; a position without a data column offers "1".
std::u16string CursorColumnText(EditorSession* s) {
  const int64_t column = CsvDisplayToDataColumn(s, TableModeOf(s).CsvCursorColumn);
  return column >= 0 ? Decimal(column + 1) : std::u16string(u"1");
}

void BadColumn(const std::u16string& operation) {
  Document_Core::ShowStatusText(u"CSV: " + operation + u": the column must be a whole number from 1.");
}

}  // namespace

int64_t ParseCsvColumnAnswer(const std::u16string& text, bool emptyMeansLine) {
  size_t a = 0, b = text.size();
  while (a < b && text[a] == u' ') ++a;
  while (b > a && text[b - 1] == u' ') --b;
  // Only spaces are trimmed, so a text of blanks counts as empty, while a tab is refused below as
  // a non-digit.
  if (a == b) return emptyMeansLine ? -1 : -2;
  int64_t v = 0;
  for (size_t i = a; i < b; ++i) {
    // The size is checked before the multiplication, so v never passes 1000000009 and cannot
    // overflow. " 12 " gives v = 1, then 12, and returns 11; "0" returns -2.
    if (text[i] < u'0' || text[i] > u'9' || v > 100000000) return -2;
    v = v * 10 + (text[i] - u'0');
  }
  return v >= 1 ? v - 1 : -2;
}

void PromptReplaceInVisibleRows(EditorSession* s) {
  if (!s) return;
  const std::u16string title = u"Replace in Visible Rows Only";
  const Ui::TextChoice find = Ui::InputRequester(title, u"Find (case is ignored):", u"");
  // An empty search text ends the command without a message, whereas an empty replacement is
  // accepted and goes into the request.
  if (find.cancelled || find.text.empty()) return;
  const Ui::TextChoice replacement = Ui::InputRequester(title, u"Replace with:", u"");
  if (replacement.cancelled) return;
  const Ui::TextChoice column =
      Ui::InputRequester(title, u"Column number (1 = first; leave empty for the whole line):", CursorColumnText(s));
  if (column.cancelled) return;
  const int64_t index = ParseCsvColumnAnswer(column.text, true);
  // Only -2 is an error here; -1 passes on into the request as the whole line.
  if (index == -2) return BadColumn(u"Replace in Visible Only");
  CsvBulkRequest r = CsvBulkRequestFor(s, kCsvBulkReplace);
  r.find = find.text;
  r.replacement = replacement.text;
  r.column = index;
  StartCsvBulkCommand(s, r);
}

void PromptFillCsvColumn(EditorSession* s) {
  if (!s) return;
  const std::u16string title = u"Fill Column with Value";
  const Ui::TextChoice column = Ui::InputRequester(title, u"Column number (1 = first):", CursorColumnText(s));
  if (column.cancelled) return;
  const int64_t index = ParseCsvColumnAnswer(column.text, false);
  // With emptyMeansLine false an empty answer comes back as -2, so a fill always names one column.
  if (index < 0) return BadColumn(u"Fill Column with Value");
  const Ui::TextChoice value = Ui::InputRequester(title, u"Value for every visible row:", u"");
  // Only cancelling stops here: an empty value is a valid fill.
  if (value.cancelled) return;
  CsvBulkRequest r = CsvBulkRequestFor(s, kCsvBulkFill);
  r.column = index;
  r.value = value.text;
  StartCsvBulkCommand(s, r);
}
