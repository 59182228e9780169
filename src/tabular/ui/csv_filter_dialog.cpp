// The column filter's dialog; see csv_filter_dialog.h.
#include "tabular/ui/csv_filter_dialog.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/number_text.h"
#include "core/text/regex/regex.h"
#include "platform/ui/ui_requesters.h"
#include "tabular/editor/filter/csv_column_filter.h"
#include "tabular/filter/csv_filter_pattern.h"
#include "tabular/grid/csv_column_layout.h"
#include "view/grid/grid_columns.h"

namespace {

constexpr char16_t kTitle[] = u"Filter Column";

void ErrorBox(const std::u16string& text) { Ui::MessageRequester(kCsvFilterBoxTitle, text, Ui::Msg_Ok | Ui::Msg_IconError); }

// Strips spaces at both ends, but not tabs; a text of spaces alone becomes "".
std::u16string Trimmed(const std::u16string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  return text.substr(begin, end - begin);
}

// The integer value of the answer's leading digits (a sign allowed); 0 when it has none.
int64_t IntegerOf(const std::u16string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  // Capping at 2^40 after every digit keeps the next multiplication by ten within 64 bits, however
  // long the input. "12abc" gives 12.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - u'0'), int64_t(1) << 40);
  return negative ? -value : value;
}

}  // namespace

void ShowCsvFilterDialog(EditorSession* s) {
  if (!s || !TableModeOf(s).CsvTableMode || !TableModeOf(s).CsvGridView) return;
  if (IsMappedLargeFile(s)) {
    ErrorBox(kCsvFilterMappedBox);
    return;
  }
  // The cursor holds a display position, while the filter works on data columns, so the position
  // is mapped first and then made 1-based for the prompt.
  const int64_t current = CsvDisplayToDataColumn(s, TableModeOf(s).CsvCursorColumn) + 1;
  const Ui::TextChoice columnAnswer = Ui::InputRequester(kTitle, u"Column index (1-based):", FormatIntU16(current));
  const std::u16string columnText = Trimmed(columnAnswer.text);
  if (columnAnswer.cancelled || columnText.empty()) return;
  // An answer without digits gives 0 and so column -1, which the range check below refuses.
  const int64_t column = IntegerOf(columnText) - 1;
  // At least 1, so that the message cannot offer the range "1-0".
  const int64_t cols = std::max<int64_t>(GetCsvGridColumnCount(s), 1);
  if (column < 0 || column >= cols) {
    ErrorBox(u"Column index is out of range (1-" + FormatIntU16(cols) + u").");
    return;
  }
  const Ui::TextChoice patternAnswer =
      Ui::InputRequester(kTitle, u"Regex pattern (e.g. /error/i):", TableModeOf(s).CsvFilterPattern);
  if (patternAnswer.cancelled || patternAnswer.text.empty()) return;
  std::u16string pattern;
  int64_t flags = 0;
  if (!CsvFilterParsePattern(patternAnswer.text, &pattern, &flags) || pattern.empty()) {
    ErrorBox(kCsvFilterEmptyPattern);
    return;
  }
  // This handle only proves that the pattern compiles; the filter is handed the text and the flags
  // instead.
  const int64_t probe = RegexCompile(pattern, uint32_t(flags), 1);
  if (!probe) {
    ErrorBox(kCsvFilterInvalidPattern);
    return;
  }
  RegexFree(probe);
  // Both maps are emptied first, so the new filter replaces those on other columns. They share the
  // column as key and have to change together.
  TableModeOf(s).CsvFilterPatterns.clear();
  TableModeOf(s).CsvFilterPatternFlags.clear();
  TableModeOf(s).CsvFilterPatterns[column] = pattern;
  TableModeOf(s).CsvFilterPatternFlags[column] = flags;
  LaunchCsvColumnFilter(s, column, pattern, flags);
}
