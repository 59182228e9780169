// An in-place query over a Parquet grid reads only the columns its conditions and its order name,
// straight from the file: the engine scans them (on its own threads, in a database of its own)
// and hands them over a chunk at a time, each cell as the grid shows it (the engine's text of the
// value, no value for NULL), with the row's place in the file. Where a condition can only hold
// for some values of a column's own type (a number compared with a number, a cell that must not
// be empty), the engine leaves the other rows out before they are turned into text; the
// in-place filter then decides on the text of every row handed over, so the rows matched are the
// ones the grid's own rows would give.
//
// Threads: the functions are made on the GUI thread from the model and run on a worker; they
// keep nothing of the model.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sql/filter/inplace_sql_eval.h"

struct ParquetGrid;

// The scan for a query (it also reads the texts of the first textsWanted matches, RowTexts,
// while the filter takes its rows when the query has no order); empty when the engine's chunk
// reading is not available or the file has a column of the engine's row-number name. A scan made for a query answers null (error "") when
// the file's columns no longer are the grid's.
std::function<std::unique_ptr<InPlaceSqlColumnScan>(const InPlaceSqlQuery&, std::u16string*)>
ParquetGrid_ColumnScanMaker(ParquetGrid* model, int64_t textsWanted);

// The condition the engine applies before the rows reach the filter (in the engine's SQL, over
// the columns `names` of the engine's `types`); "" when every row must be read.
std::u16string ParquetScanPrefilter(const InPlaceSqlQuery& query, const std::vector<std::u16string>& names,
                                    const std::vector<std::u16string>& types);
