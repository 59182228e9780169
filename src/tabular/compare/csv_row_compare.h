// Classifying the matched rows of two CSV tables, and the per-row lookup the grid asks while it
// paints a compare.
//
// The keyed row diff pairs the data rows of a left and a right table (the matcher of
// sql/diff); CompareMatchedRows then tells for every pair whether the row is unchanged,
// modified (with the left columns that differ), added (right only) or removed (left only).
// Columns pair by name, so their order does not matter and a column on one side only is never a
// difference; fields compare as text with spaces trimmed at both ends. BuildFastLookup turns the
// result into an array indexed by left data row, which is what a tab holding the left file keeps
// while its grid shows the differences. Pure data: any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

struct CsvTableInfo;
struct CsvJoinLines;

// The text without spaces (code 32 only) at both ends, as keys and fields compare.
std::u16string_view CsvTrimSpaces(std::u16string_view text);
// The table's delimiter, "," when it names none.
std::u16string_view CsvTableDelimiter(const CsvTableInfo* table);

// One pair of data rows (0-based, header excluded); -1 on the side without a partner.
struct CsvMatchPair {
  int64_t LeftRow = -1;
  int64_t RightRow = -1;
};

enum CsvRowStatus : int64_t {
  CsvRow_Unchanged = 0,
  CsvRow_Modified = 1,  // at least one matched column differs
  CsvRow_Added = 2,     // only in the right table
  CsvRow_Removed = 3,   // only in the left table
};

struct CsvRowDiff {
  int64_t LeftRow = -1;
  int64_t RightRow = -1;
  int64_t Status = CsvRow_Unchanged;
  std::vector<int64_t> ChangedColumns;  // left column indexes, ascending
};

struct CsvRowDiffResult {
  int Ok = 0;
  int ErrorCode = 0;  // 2: a table is missing; 0 after a cancel
  int64_t Unchanged = 0, Modified = 0, Added = 0, Removed = 0;
  std::vector<CsvRowDiff> Rows;  // one per match pair, in pair order
};

// Gets the number of pairs classified so far; answers true to stop.
using CsvRowCompareCancel = std::function<bool(int64_t pairsDone)>;

// Classifies every pair; the lines are each table's data lines (index = data row). 1 when done;
// 0 without a result record, with a table missing (ErrorCode 2) or after a cancel (ErrorCode 0).
// A pair with both rows -1, or with a row outside its lines, stays Unchanged and is not counted.
int CompareMatchedRows(const CsvTableInfo* left, const CsvTableInfo* right, const std::vector<CsvMatchPair>& pairs,
                       const CsvJoinLines& leftLines, const CsvJoinLines& rightLines, CsvRowDiffResult* result,
                       const CsvRowCompareCancel& cancel = {});

// The row statuses by left data row. Rows never named by a pair read Unchanged; added rows have
// no entry; a later pair with the same left row replaces an earlier one.
struct CsvCompareResult {
  struct Entry {
    int64_t Status = CsvRow_Unchanged;
    int64_t LeftRow = -1;
    int64_t RightRow = -1;
    std::vector<int64_t> ChangedColumns;  // ascending; only for a Modified row
  };
  std::vector<Entry> Entries;
};

// A new lookup, or nullptr when the result is missing or not Ok, or memory runs out.
CsvCompareResult* BuildFastLookup(const CsvRowDiffResult* result);
// The status of a left data row: Unchanged for a null lookup and any row outside it.
int64_t CsvCompareResult_GetRowStatus(const CsvCompareResult* lookup, int64_t row);
// 1 when the row is Modified and the left column is among its changed ones, else 0.
int CsvCompareResult_GetCellChange(const CsvCompareResult* lookup, int64_t row, int64_t column);
// Frees the lookup; nullptr is ignored.
void FreeCsvCompareResult(CsvCompareResult* lookup);
