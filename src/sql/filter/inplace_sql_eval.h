// Evaluating a parsed in-place query over the rows of a tab: the conditions on every data row
// (document rows 1 .. L - 1), then the order and the limit. The evaluator only reads its row
// source and the query, so any thread may run it; it works in slices of at least 2,048 rows on
// up to 8 threads, joins the matches in document order, and stops between slices when the
// cancel flag is set.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sql/filter/inplace_sql_query.h"

namespace Document_Core {
struct PieceTable;
}

// The cells of a line that is no delimited text (a JSON object per line), read by a reader of
// the line's own kind; one reader per thread.
class InPlaceSqlLineReader {
 public:
  virtual ~InPlaceSqlLineReader() = default;
  virtual void SetLine(const char* utf8, int64_t length) = 0;
  // The cell's text, "" when the row has none.
  virtual void Text(int64_t column, std::u16string& out) = 0;
  // True with the value when the cell is plain numeric text.
  virtual bool Number(int64_t column, double* value, std::u16string& scratch) = 0;
};

// Cells read column by column (a columnar file): entry i of a batch is document row Row(i), and
// Cell(column, i) its text as UTF-8 (empty for no value). Only the columns the query reads are
// there. Rows a scan leaves out match nothing.
class InPlaceSqlCellBatch {
 public:
  virtual ~InPlaceSqlCellBatch() = default;
  virtual int64_t Size() const = 0;
  virtual int64_t Row(int64_t i) const = 0;
  virtual std::string_view Cell(int64_t column, int64_t i) const = 0;
};

// The batches of one query, in document order. Next is called on one thread at a time and may
// wait for the batch to be read; null ends the scan (Error() is then "" or why it failed).
// Interrupt may be called from any thread and makes a waiting Next return soon.
class InPlaceSqlColumnScan {
 public:
  virtual ~InPlaceSqlColumnScan() = default;
  virtual std::unique_ptr<InPlaceSqlCellBatch> Next() = 0;
  virtual std::u16string Error() const = 0;
  virtual void Interrupt() = 0;
  // Once the scan has ended: the texts of these rows (the rows the grid shows first), for the
  // grid to show at once; none when the grid reads its rows itself.
  virtual std::vector<std::pair<int32_t, std::u16string>> RowTexts(const std::vector<int32_t>&) { return {}; }
};

// The rows the evaluator reads, held apart from the session while it runs. One road is set:
//   bytes   UTF-8 text [bytes, bytes + byteCount), lines ended by LF (a CR before it is not part
//           of the line; with loneCrBreaks a CR alone ends a line too); the lines are counted
//           while they are read;
//   table   a text store no one changes while the evaluator runs, lineCount lines;
//   columns a column scan made for the query (columnScan), lineCount rows, on several threads;
//   rowText the rows of a grid model, lineCount rows; called on the running thread only, so
//           this road runs on one thread (the GUI thread, for the grid models).
// On the bytes and table roads the lines are delimited text, or, with lineReader, lines of
// another kind read by its readers; without headerLine line k is row k + 1 (no header line).
struct InPlaceSqlRowSource {
  const unsigned char* bytes = nullptr;
  int64_t byteCount = 0;
  bool loneCrBreaks = false;
  const Document_Core::PieceTable* table = nullptr;
  std::function<std::u16string(int64_t row)> rowText;
  int64_t lineCount = 0;
  std::u16string delimiter = u",";
  std::function<std::unique_ptr<InPlaceSqlLineReader>()> lineReader;
  bool headerLine = true;
  // columns road: the scan for a query, or null (with the message) when it cannot be made.
  std::function<std::unique_ptr<InPlaceSqlColumnScan>(const InPlaceSqlQuery&, std::u16string* error)> columnScan;
  // rowText road: the texts of up to this many matched rows are kept in the result (none when
  // more match), for a grid that cannot hand out scattered rows at once; columns road: the texts
  // of the first this many rows shown (RowTexts).
  int64_t keepTextsUpTo = 0;
  // Whatever keeps the bytes or the table alive (a second mapping, a copied text store).
  std::shared_ptr<const void> keepAlive;
};

struct InPlaceSqlControl {
  const std::atomic<int>* cancel = nullptr;    // set: stop at the next slice
  std::atomic<int64_t>* rowsDone = nullptr;    // rows read so far, for progress
  int maxThreads = 8;
};

struct InPlaceSqlResult {
  std::vector<int32_t> rows;       // the document rows to show, in view order
  std::vector<int32_t> docToView;  // per document line its view row, -1 when not shown (L entries)
  int64_t lineCount = 0;           // document lines the source holds (L)
  // The matched rows' texts (document order) when the source asked to keep them.
  std::vector<std::pair<int32_t, std::u16string>> rowTexts;
  int canceled = 0;
  std::u16string error;        // not empty: the evaluation failed (nothing else is valid)
};

// 1 on success (also for 0 matches), 0 when canceled or failed (see the result). Both blocks of
// the row map are made here, so that installing them on the GUI thread costs nothing.
int EvaluateInPlaceSql(const InPlaceSqlQuery& query, const InPlaceSqlRowSource& source,
                       const InPlaceSqlControl& control, InPlaceSqlResult& result);
