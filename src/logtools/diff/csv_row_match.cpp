// Keyed row matching; see csv_row_match.h.
#include "logtools/diff/csv_row_match.h"

#include <algorithm>
#include <unordered_map>

#include "tabular/csv_fields.h"
#include "tabular/csv_table_info.h"
#include "tabular/join/csv_join_lines.h"
#include "tabular/join/csv_numeric_text.h"

namespace {

// Pairs the rows of two tables by the text of a key column. Right rows are grouped by key in a
// hash map; then the left rows, in order, each take the next unused right row of their key, and
// right rows left over follow at the end. MatchRows loads both files and hands them to
// MatchRowsByKey, which reports differing schemas and key types as warnings and goes on.
std::u16string_view TrimSpaces(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

// An empty delimiter means a comma. The view points into the table's own string, so the table must
// outlive it.
std::u16string_view DelimiterOf(const CsvTableInfo* table) {
  return table->delimiter.empty() ? std::u16string_view(u",") : std::u16string_view(table->delimiter);
}

bool HasColumn(const CsvTableInfo* table, std::u16string_view name) {
  return std::find(table->columns.begin(), table->columns.end(), name) != table->columns.end();
}

// The right rows with one key, and how many of them are handed out.
struct KeyRows {
  std::vector<int64_t> rows;
  size_t cursor = 0;
};

}  // namespace

int MatchRows(const CsvTableInfo* left, std::u16string_view leftKey, const CsvTableInfo* right,
              std::u16string_view rightKey, const CsvMatchOptions* options, CsvMatchResult* result,
              const CsvMatchCancel& cancel) {
  if (!result) return 0;
  // Clears the whole result, so a failed load leaves no pairs from an earlier call.
  auto fail = [&] {
    *result = CsvMatchResult{};
    result->ErrorCode = CsvMatchErr_NoInput;
    return 0;
  };
  if (!left || !right) return fail();
  CsvJoinLines leftRows, rightRows;
  if (CsvJoin_LoadRows(left->path, leftRows, 0) < 0 || CsvJoin_LoadRows(right->path, rightRows, 0) < 0) return fail();
  return MatchRowsByKey(left, leftKey, right, rightKey, leftRows, rightRows, options, result, cancel);
}

int MatchRowsByKey(const CsvTableInfo* left, std::u16string_view leftKey, const CsvTableInfo* right,
                   std::u16string_view rightKey, const CsvJoinLines& leftRows, const CsvJoinLines& rightRows,
                   const CsvMatchOptions* options, CsvMatchResult* result, const CsvMatchCancel& cancel) {
  if (!result) return 0;
  *result = CsvMatchResult{};
  // Without options, keys are trimmed.
  const bool trim = options ? options->TrimKeys != 0 : true;
  if (!left || !right) {
    result->ErrorCode = CsvMatchErr_NoInput;
    return 0;
  }
  const int64_t leftColumn = FindCsvColumnIndex(left, leftKey);
  const int64_t rightColumn = FindCsvColumnIndex(right, rightKey);
  if (leftColumn < 0 || rightColumn < 0) {
    result->ErrorCode = CsvMatchErr_BadKeyColumn;
    return 0;
  }
  if (CsvSchemaDiffers(left, right)) {
    result->SchemaDifference = 1;
    result->WarningCode = CsvMatchWarn_SchemaDifference;
    CsvDiffSchemaColumns(left, right, &result->LeftOnlyColumns, &result->RightOnlyColumns);
  }

  const std::u16string_view leftDelimiter = DelimiterOf(left), rightDelimiter = DelimiterOf(right);
  // With trimming, " 7 " and "7" are one key; only spaces are cut, so a tab stays part of it.
  auto keyOf = [trim](std::u16string_view line, std::u16string_view delimiter, int64_t column) {
    std::u16string key = CsvFieldAt(line, delimiter, column);
    return trim ? std::u16string(TrimSpaces(key)) : key;
  };
  std::unordered_map<std::u16string, KeyRows> keyMap;
  keyMap.reserve(std::max<size_t>(512, rightRows.size()));
  for (size_t j = 0; j < rightRows.size(); ++j) {
    keyMap[keyOf(rightRows[j], rightDelimiter, rightColumn)].rows.push_back(int64_t(j));
  }

  if (CsvColumnIsNumeric(leftRows, leftDelimiter, leftColumn) !=
      CsvColumnIsNumeric(rightRows, rightDelimiter, rightColumn)) {
    // There is one warning code, so this replaces a schema warning; SchemaDifference stays 1 and
    // still tells of it.
    result->WarningCode = CsvMatchWarn_KeyTypeMismatch;
  }

  std::vector<char> matched(rightRows.size(), 0);
  result->Pairs.reserve(leftRows.size());
  for (size_t i = 0; i < leftRows.size(); ++i) {
    // A cancel leaves Ok unset and sets no error code; Pairs holds the rows handled so far.
    if (cancel && cancel(int64_t(i))) return 0;
    CsvMatchPair pair{int64_t(i), -1};
    auto found = keyMap.find(keyOf(leftRows[i], leftDelimiter, leftColumn));
    // Duplicate keys pair off in file order: if right rows 2 and 5 share a key, three left rows
    // with it get 2, 5 and -1.
    if (found != keyMap.end() && found->second.cursor < found->second.rows.size()) {
      pair.RightRow = found->second.rows[found->second.cursor++];
      matched[size_t(pair.RightRow)] = 1;
    }
    result->Pairs.push_back(pair);
  }
  // Right rows not handed out come last, in file order, so a finished match holds each row of both
  // sides exactly once.
  for (size_t j = 0; j < rightRows.size(); ++j) {
    if (!matched[j]) result->Pairs.push_back(CsvMatchPair{-1, int64_t(j)});
  }
  result->Ok = 1;
  return 1;
}

// Names come out in their own table's order. Either output may be null, and given outputs are
// emptied even when a table is missing.
void CsvDiffSchemaColumns(const CsvTableInfo* left, const CsvTableInfo* right, std::vector<std::u16string>* leftOnly,
                          std::vector<std::u16string>* rightOnly) {
  if (leftOnly) leftOnly->clear();
  if (rightOnly) rightOnly->clear();
  if (!left || !right) return;
  for (const std::u16string& name : left->columns) {
    if (leftOnly && !HasColumn(right, name)) leftOnly->push_back(name);
  }
  for (const std::u16string& name : right->columns) {
    if (rightOnly && !HasColumn(left, name)) rightOnly->push_back(name);
  }
}

// Column order does not count: a,b against b,a gives 0, while a,b against a,c gives 1. A missing
// table counts as different.
int CsvSchemaDiffers(const CsvTableInfo* left, const CsvTableInfo* right) {
  if (!left || !right || left->columns.size() != right->columns.size()) return 1;
  for (const std::u16string& name : left->columns) {
    if (!HasColumn(right, name)) return 1;
  }
  return 0;
}
