// The sanitizer dialog's columns and rules text; see export_sanitizer_choices.h.
#include "tabular/editor/export/export_sanitizer_choices.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/writers/export_sanitizer.h"
#include "tabular/grid/csv_column_layout.h"
#include "tabular/grid/csv_table_format.h"
#include "view/grid/grid_columns.h"

// Builds the starting choices for a sanitized export and turns the chosen rules back into text.
// Both functions count by display position: index i in the list is the number written into the
// rules text, so the list must keep its order between the two calls.
std::vector<ExportSanitizerColumn> ExportSanitizerColumns(EditorSession* s) {
  std::vector<ExportSanitizerColumn> out;
  if (!s) return out;
  const int64_t c = std::max<int64_t>(1, Tabular::GetVisibleCsvColumnCount(s));
  std::vector<std::u16string> header;
  if (TableModeOf(s).CsvTableMode && TableModeOf(s).CsvFreezeHeader) {
    std::u16string line = GetSessionLine(s, 0);
    if (!line.empty() && line[0] == 0xFEFF) line.erase(0, 1);
    CsvSplitLine(line, GetSessionDelimiter(s), header);
  }
  out.resize(size_t(c));
  for (int64_t i = 0; i < c; ++i) {
    // With data column 1 hidden, position 1 maps to data column 2 and takes its name from
    // header[2].
    const int64_t data = CsvDisplayToDataColumn(s, i);
    ExportSanitizerColumn& col = out[size_t(i)];
    if (data >= 0 && data < int64_t(header.size())) {
      col.name = header[size_t(data)];
      col.rule = SuggestSanitizeRule(col.name);
    } else {
      // Numbered by display position; the rule stays at its default of 0.
      col.name = u"Column " + Utf8ToUtf16(std::to_string(i + 1));
    }
  }
  return out;
}

std::u16string ExportSanitizerRulesText(const std::vector<ExportSanitizerColumn>& columns) {
  std::u16string text;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].rule == kSanitizeNone) continue;
    // The comma depends on the text so far, not on i, so skipped columns leave no empty items:
    // none, hash, none, hash gives "1:hash,3:hash".
    if (!text.empty()) text += u',';
    text += Utf8ToUtf16(std::to_string(i)) + u":" + SanitizeRuleName(columns[i].rule);
  }
  return text;
}
