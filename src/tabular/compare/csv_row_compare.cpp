// Classifying matched rows and the compare lookup; see csv_row_compare.h.
#include "tabular/compare/csv_row_compare.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "core/text/text_utf.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/fields/csv_table_info.h"
#include "tabular/join/csv_join_lines.h"
#include "tabular/join/csv_side_key.h"

// Classifies matched row pairs as added, removed, modified or unchanged, then turns the result
// into a table indexed by left row for quick queries. CompareMatchedRows decides from the missing
// side when there is one; when both rows exist, RowComparer splits the two lines and compares the
// fields whose column names match. BuildFastLookup accepts only a result that ran to its end, and
// the two query functions read what it built. The caller owns that lookup and releases it with
// FreeCsvCompareResult.
std::u16string_view CsvTrimSpaces(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

// The view may point into the table's own string, so it must not outlive the table; table must not
// be null.
std::u16string_view CsvTableDelimiter(const CsvTableInfo* table) {
  return table->delimiter.empty() ? std::u16string_view(u",") : std::u16string_view(table->delimiter);
}

namespace {

// Bounded by the count the split returned, not by the vector's size, because the vectors are
// reused from row to row. The view points into fields and is good until the next split.
std::string_view FieldOrEmpty(const std::vector<std::string>& fields, int64_t column, int64_t count) {
  return column < count ? CsvTrimSpacesUtf8(fields[size_t(column)]) : std::string_view();
}

// Reused across rows, so splitting a million lines allocates only when a field grows. Lines are
// compared as their UTF-8 bytes, which differ exactly where their text does.
struct RowComparer {
  const CsvTableInfo* left;
  const CsvTableInfo* right;
  std::vector<std::pair<int64_t, int64_t>> columnPairs;  // (left column, right column) by name
  bool sameLayout = false;
  std::string leftDelimiter, rightDelimiter;
  std::vector<std::string> leftFields, rightFields;

  RowComparer(const CsvTableInfo* l, const CsvTableInfo* r)
      : left(l),
        right(r),
        leftDelimiter(Utf16ToUtf8(CsvTableDelimiter(l).substr(0, 1))),
        rightDelimiter(Utf16ToUtf8(CsvTableDelimiter(r).substr(0, 1))) {
    // Pairs columns by name, so reordered columns still compare. A left column without a partner
    // is left out, and right columns are never looked up from their side; neither can make a row
    // modified.
    for (size_t k = 0; k < left->columns.size(); ++k) {
      const int64_t j = FindCsvColumnIndex(right, left->columns[k]);
      if (j >= 0) columnPairs.emplace_back(int64_t(k), j);
    }
    sameLayout = left->columns == right->columns;
  }

  void Compare(std::string_view leftLine, std::string_view rightLine, CsvRowDiff* row) {
    // Spares both splits for equal lines. It needs the same layout: with columns a,b on the left
    // and b,a on the right, the equal lines "1,2" hold different values for a.
    if (sameLayout && CsvTrimSpacesUtf8(leftLine) == CsvTrimSpacesUtf8(rightLine)) return;
    const int64_t leftCount = CsvSplitLineUtf8(leftLine, leftDelimiter, leftFields);
    const int64_t rightCount = CsvSplitLineUtf8(rightLine, rightDelimiter, rightFields);
    for (const auto& [k, j] : columnPairs) {
      // Outer spaces don't count, and a field missing from a short line equals an empty one. Left
      // column indexes are recorded.
      if (FieldOrEmpty(leftFields, k, leftCount) != FieldOrEmpty(rightFields, j, rightCount))
        row->ChangedColumns.push_back(k);
    }
    if (!row->ChangedColumns.empty()) row->Status = CsvRow_Modified;
  }
};

}  // namespace

int CompareMatchedRows(const CsvTableInfo* left, const CsvTableInfo* right, const std::vector<CsvMatchPair>& pairs,
                       const CsvJoinLines& leftLines, const CsvJoinLines& rightLines, CsvRowDiffResult* result,
                       const CsvRowCompareCancel& cancel) {
  if (!result) return 0;
  *result = CsvRowDiffResult{};
  if (!left || !right) {
    result->ErrorCode = 2;
    return 0;
  }
  RowComparer comparer(left, right);
  result->Rows.reserve(pairs.size());
  const int64_t leftCount = int64_t(leftLines.size()), rightCount = int64_t(rightLines.size());
  int64_t done = 0;
  for (const CsvMatchPair& pair : pairs) {
    // Asked before each pair with the number already done. A cancelled run leaves Ok unset with
    // ErrorCode 0, which tells it apart from missing tables (2), and result keeps the rows
    // classified so far.
    if (cancel && cancel(done)) {
      result->ErrorCode = 0;
      return 0;
    }
    ++done;
    result->Rows.push_back(CsvRowDiff{pair.LeftRow, pair.RightRow, CsvRow_Unchanged, {}});
    CsvRowDiff& row = result->Rows.back();
    const int64_t l = pair.LeftRow, r = pair.RightRow;
    if (l < 0 && r >= 0) {
      row.Status = CsvRow_Added;
      ++result->Added;
    } else if (r < 0 && l >= 0) {
      row.Status = CsvRow_Removed;
      ++result->Removed;
    } else if (l >= 0 && r >= 0 && l < leftCount && r < rightCount) {
      comparer.Compare(leftLines[size_t(l)], rightLines[size_t(r)], &row);
      ++(row.Status == CsvRow_Modified ? result->Modified : result->Unchanged);
    }
  }
  result->Ok = 1;
  return 1;
}

CsvCompareResult* BuildFastLookup(const CsvRowDiffResult* result) {
  if (!result || !result->Ok) return nullptr;
  int64_t lastRow = -1;
  // Finds the highest left row to size the table: 7 gives 8 entries. Without any left row there is
  // still one entry.
  for (const CsvRowDiff& row : result->Rows) lastRow = std::max(lastRow, row.LeftRow);
  CsvCompareResult* lookup = new (std::nothrow) CsvCompareResult;
  if (!lookup) return nullptr;
  try {
    const int64_t n = lastRow + 1;
    lookup->Entries.resize(size_t(n < 1 ? 1 : n));
    for (int64_t k = 0; k < int64_t(lookup->Entries.size()); ++k) lookup->Entries[size_t(k)].LeftRow = k;
    for (const CsvRowDiff& row : result->Rows) {
      // Added rows have no left row and so no entry to fill.
      if (row.LeftRow < 0) continue;
      CsvCompareResult::Entry& entry = lookup->Entries[size_t(row.LeftRow)];
      entry.Status = row.Status;
      entry.RightRow = row.RightRow;
      // When several results name the same left row, the last one wins, and columns of an earlier
      // one must not linger.
      entry.ChangedColumns.clear();
      if (row.Status == CsvRow_Modified) {
        entry.ChangedColumns = row.ChangedColumns;
        // CsvCompareResult_GetCellChange uses a binary search, which requires sorted columns.
        std::sort(entry.ChangedColumns.begin(), entry.ChangedColumns.end());
      }
    }
  } catch (const std::bad_alloc&) {
    delete lookup;
    return nullptr;
  }
  return lookup;
}

int64_t CsvCompareResult_GetRowStatus(const CsvCompareResult* lookup, int64_t row) {
  // No lookup, or a row outside it, reads as unchanged, so callers need no check of their own.
  if (!lookup || row < 0 || row >= int64_t(lookup->Entries.size())) return CsvRow_Unchanged;
  return lookup->Entries[size_t(row)].Status;
}

int CsvCompareResult_GetCellChange(const CsvCompareResult* lookup, int64_t row, int64_t column) {
  // Only a row inside the table can answer Modified, so this test also guards the index into
  // Entries below. column is a left column index.
  if (CsvCompareResult_GetRowStatus(lookup, row) != CsvRow_Modified || column < 0) return 0;
  const std::vector<int64_t>& changed = lookup->Entries[size_t(row)].ChangedColumns;
  return std::binary_search(changed.begin(), changed.end(), column) ? 1 : 0;
}

void FreeCsvCompareResult(CsvCompareResult* lookup) { delete lookup; }
