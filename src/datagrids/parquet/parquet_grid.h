// The model of a Parquet tab: the rows never enter the session's text. The model keeps an
// in-memory database of the analytical engine open for the tab's life, reads the file's schema
// and row count once, and hands out grid rows as CSV lines (row 0 the header), reading the file a
// page of 256 rows at a time; the latest page and the one before it are kept.
//
// Columns are the schema root's direct children: a struct or a list is one column (the engine's
// schema lists every nested element too). A cell is the engine's text of the value, quoted as in
// CSV when it holds a comma, a double quote, LF or CR; NULL is an empty field. The header names
// each column, with " [<type>]" when the schema gives a type.
//
// Threads: a model belongs to the thread that owns its tab (the GUI thread).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sql/engine/duckdb_memory.h"

inline constexpr int64_t kParquetPageRows = 256;
inline constexpr int64_t kParquetWorkerPageRows = 65536;

struct ParquetPageFetcher;  // the page worker of a grid shown in a tab (parquet_grid.cpp)

struct ParquetColumn {
  std::u16string name;
  std::u16string type;  // "" when the schema gives none (a group)
};

struct ParquetGrid {
  DuckDbInstance instance;
  std::string path;
  std::u16string literal;  // the path for use between single quotes
  int64_t rowCount = 0;    // data rows; 0 when the count failed
  std::vector<ParquetColumn> columns;
  // The file has a column of the name the engine gives its row numbers ("file_row_number"):
  // pages are then read by position instead.
  bool ownsRowNumberName = false;
  bool headerBuilt = false;
  std::u16string headerText;
  int64_t pageFirstRow = 0;
  int64_t pageRowCount = 0;
  std::vector<std::u16string> pageRows;
  // The page before the current one: a view that straddles two pages reads each once, not
  // one after the other on every paint.
  int64_t previousFirstRow = 0;
  int64_t previousRowCount = 0;
  std::vector<std::u16string> previousRows;
  ParquetPageFetcher* fetcher = nullptr;  // owned; null until ParquetGrid_StartFetcher
  // Rows read elsewhere (the matches of an in-place query), by grid row: shown without a page.
  std::unordered_map<int64_t, std::u16string> keptRows;
};

// The rows (grid row, text) replace the kept ones (GUI thread).
void ParquetGrid_KeepRows(ParquetGrid* model, std::vector<std::pair<int32_t, std::u16string>>&& rows);

// 1 with a new model in *model; 0 (nothing stored, nothing left open) when the path is empty,
// the file is missing, the engine is not available, or its schema cannot be read.
int ParquetGrid_Open(const std::string& path, ParquetGrid** model);
void ParquetGrid_Free(ParquetGrid* model);
// Data rows + 1 for the header; 0 without a model.
int64_t ParquetGrid_RowCount(const ParquetGrid* model);
int64_t ParquetGrid_ColumnCount(const ParquetGrid* model);
// Grid row g (0 the header); "" outside 0 .. row count or when its page cannot be read. A row
// kept from a query's matches is answered without a page.
std::u16string ParquetGrid_GetRowText(ParquetGrid* model, int64_t gridRow);
// Fills the page from data row firstRow on; 1 when the page is in place (maybe empty), 0 on a
// failed read (the old page stays).
int ParquetGrid_LoadPage(ParquetGrid* model, int64_t firstRow);
std::u16string ParquetGrid_QuoteField(std::u16string_view text);

// Painting without waiting (a page read takes tens of milliseconds on a big file): a worker
// reads pages on a second connection of the model's database. ParquetGrid_StartFetcher starts
// it (1, or 0 when no connection could be made: rows are then read in place). GetRowTextNoWait
// answers a row the model holds; for any other it asks the worker for its page and answers ""
// with *pending set. ParquetGrid_TakeLanded answers true once after each page that landed, for
// one redraw. ParquetGrid_GetRowText stays exact (copy, sort, filter read through it).
int ParquetGrid_StartFetcher(ParquetGrid* model);
std::u16string ParquetGrid_GetRowTextNoWait(ParquetGrid* model, int64_t gridRow, bool* pending);
bool ParquetGrid_TakeLanded(ParquetGrid* model);

// The grid rows (0 the header) for a scan on another thread: a reader with a database of its own
// over the model's file, reading forward 65,536 rows at a time; it outlives the model. Called on
// one thread at a time. Empty without the engine.
std::function<std::u16string(int64_t gridRow)> ParquetGrid_WorkerRowReader(ParquetGrid* model);

// Times the open road: N times (at least 1) a fresh database, the schema, count and first-page
// queries, closed again. The average in ms with the median and 95th percentile; -1 when the
// engine is not available, a database cannot be opened or a query fails (not a Parquet file).
int64_t ProbeParquetFile(const std::string& path, int64_t iterations, int64_t* median, int64_t* p95);
// The probe's three queries as one SQL text (for a reference run straight through the engine).
std::u16string ParquetGrid_ProbeQueries(const std::string& path);
// Opens the model and reads `rows` grid rows spread evenly over it (the header first), each
// timed: the pass time in ms, the rows read, how many took longer than 16 ms and the longest; -1
// when the file cannot be opened.
int64_t ParquetGrid_ScrollProbe(const std::string& path, int64_t rows, int64_t* fetched, int64_t* freezes,
                                int64_t* longest);
