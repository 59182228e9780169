// What the Export with Data Sanitization dialog starts from and gives back: one row per visible
// column (display order) with its name and the suggested rule, and the rules text of position and
// rule items made from the rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EditorSession;

struct ExportSanitizerColumn {
  std::u16string name;  // the header text, or "Column N" without a header field
  int64_t rule = 0;     // SanitizeRuleCode
};

// The rows of the tab's visible columns, with SuggestSanitizeRule's proposals (none for a
// "Column N" name).
std::vector<ExportSanitizerColumn> ExportSanitizerColumns(EditorSession* session);
// "1:mask_email,4:hash": every position whose rule is not none; "" when all are none.
std::u16string ExportSanitizerRulesText(const std::vector<ExportSanitizerColumn>& columns);
