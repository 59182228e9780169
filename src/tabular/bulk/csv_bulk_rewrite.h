// The rewrite behind the bulk row operations of the CSV grid: one pass over a read snapshot of
// the document that writes the new text to a file, line by line, without holding it in memory.
//
// Which lines an operation touches comes from `rows`: whether the view's projection shows each
// document line (and, for Number, its grid row), taken on the GUI thread. The header (line 0) is
// always written; the empty line after a final line break is no data row and is written as it
// was. Every written line keeps its own bytes and its own line break, so a CR LF document stays
// CR LF; lines are joined by the break that ended the previous written line in the original.
//
// The output is checked: a failed create, write, flush or sync removes the file and answers the
// error. Runs on any thread; the snapshot and the rows belong to the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CsvSortSource;

enum CsvBulkKind : int {
  kCsvBulkDeleteVisible = 1,
  kCsvBulkDeleteHidden = 2,
  kCsvBulkReplace = 3,
  kCsvBulkNumber = 4,
  kCsvBulkFill = 5,
};

struct CsvBulkRequest {
  int kind = kCsvBulkDeleteVisible;
  std::u16string delimiter = u",";
  int64_t column = 0;          // 0-based data column; Replace and Number also take -1 (whole line / new column)
  std::u16string value;        // Fill
  std::u16string find, replacement;
  bool caseSensitive = false, wholeCell = false;
  int64_t start = 1, step = 1;  // Number: the first shown data row gets start
};

// Which document lines the grid shows: a bit a line, and for Number (which needs their order) the
// grid row of each line too; the other operations go without it, so millions of rows cost little.
struct CsvBulkRows {
  std::vector<bool> shown;        // one entry per document line
  std::vector<int32_t> gridRows;  // Number only: one entry per document line, -1 when not shown
  int64_t firstDataRow = 1;       // the smallest grid row of a shown data line
  bool Shown(int64_t line) const { return line >= 0 && line < int64_t(shown.size()) && shown[size_t(line)]; }
  int64_t GridRow(int64_t line) const {
    return line >= 0 && line < int64_t(gridRows.size()) ? gridRows[size_t(line)] : -1;
  }
};

struct CsvBulkControl {
  std::function<bool()> stopRequested;                      // true: the run ends, its file removed
  std::function<void(int64_t lines, int64_t total)> progress;  // now and then, from the running thread
};

enum CsvBulkState : int {
  kCsvBulkWritten = 1,     // the new text is in the file
  kCsvBulkUnchanged = 0,   // nothing to change: no file is left
  kCsvBulkFailed = -1,     // errorNumber says why; no file is left
  kCsvBulkStopped = -2,    // stopped on request; no file is left
};

struct CsvBulkOutcome {
  int state = kCsvBulkUnchanged;
  int64_t count = 0;        // the lines changed, numbered, filled or removed
  int errorNumber = 0;      // errno of the failing call (EIO when the snapshot did not match)
};

// The snapshot's lines as rows (source.lineCount of them), written to `outputPath`, a new file
// (created 0600, never replacing one).
CsvBulkOutcome RunCsvBulkRewrite(const CsvSortSource& source, const CsvBulkRows& rows, const CsvBulkRequest& request,
                                 const std::string& outputPath, const CsvBulkControl& control);
