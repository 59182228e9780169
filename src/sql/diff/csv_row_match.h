// Keyed row matching of two CSV tables, and the schema comparison that goes with it.
//
// The data rows of both tables are paired by one key column on each side. Keys compare as exact
// text (1 and 1.0, 007 and 7 are different keys), trimmed of spaces unless the options say not
// to. Duplicate keys pair by order of occurrence: the k-th left row with a key takes the k-th
// right row with it; rows left over get no partner (-1).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tabular/compare/csv_row_compare.h"  // CsvMatchPair

struct CsvTableInfo;
struct CsvJoinLines;

struct CsvMatchOptions {
  int TrimKeys = 1;  // trim spaces off the key text before comparing
};

enum CsvMatchWarning : int {
  CsvMatchWarn_None = 0,
  CsvMatchWarn_KeyTypeMismatch = 1,  // one key column is numeric and the other is not
  CsvMatchWarn_SchemaDifference = 2, // the column sets differ
};

enum CsvMatchError : int {
  CsvMatchErr_None = 0,
  CsvMatchErr_NoInput = 2,       // a table is missing or its rows could not be loaded
  CsvMatchErr_BadKeyColumn = 3,  // a key column is not in its table's header
};

struct CsvMatchResult {
  int Ok = 0;
  int WarningCode = 0;  // the key type warning wins over the schema warning
  int ErrorCode = 0;
  int SchemaDifference = 0;
  // One pair per left row in left order, then (-1, j) for every unpaired right row in right order.
  std::vector<CsvMatchPair> Pairs;
  std::vector<std::u16string> LeftOnlyColumns, RightOnlyColumns;  // filled when the schemas differ
};

// Gets the number of left rows processed so far; answers true to stop.
using CsvMatchCancel = std::function<bool(int64_t leftRowsDone)>;

// Loads both tables' data rows (from an open tab when one holds the path; GUI thread then) and
// pairs them. 1 when the pairing completed.
int MatchRows(const CsvTableInfo* left, std::u16string_view leftKey, const CsvTableInfo* right,
              std::u16string_view rightKey, const CsvMatchOptions* options, CsvMatchResult* result,
              const CsvMatchCancel& cancel = {});

// Pairs rows already loaded. 0 without a result record. A cancel ends with ErrorCode 0, result 0
// and the pairs made so far.
int MatchRowsByKey(const CsvTableInfo* left, std::u16string_view leftKey, const CsvTableInfo* right,
                   std::u16string_view rightKey, const CsvJoinLines& leftRows, const CsvJoinLines& rightRows,
                   const CsvMatchOptions* options, CsvMatchResult* result, const CsvMatchCancel& cancel = {});

// The column names of each side that the other lacks, in header order (exact case; a name twice
// on one side and absent on the other is listed twice). Both lists empty when a table is missing.
void CsvDiffSchemaColumns(const CsvTableInfo* left, const CsvTableInfo* right, std::vector<std::u16string>* leftOnly,
                          std::vector<std::u16string>* rightOnly);

// 1 when a table is missing, the column counts differ or a left name is not among the right
// names; column order does not matter.
int CsvSchemaDiffers(const CsvTableInfo* left, const CsvTableInfo* right);
