// The rows of a tab's export snapshot as the GUI thread takes them: a copy of the grid's row map,
// or the range of every line, left for the worker to check and number, so that the GUI thread's
// share stays a copy of the map (nothing at all for the whole view).
#pragma once

#include <cstdint>
#include <vector>

struct ExportJob;

struct ExportPendingRows {
  bool pending = false;
  // The view's document rows in the grid's order, unchecked; unused for the whole view.
  std::vector<int32_t> viewRows;
  // The whole view: every line in [wholeFirst, wholeEnd).
  bool whole = false;
  int64_t wholeFirst = 0;
  int64_t wholeEnd = 0;
  int64_t lineCount = 0;           // the document's lines: a row outside them is left out
  bool headerRow = false;          // line 0 is the header line, no data row
  int64_t trailingEmptyLine = -1;  // the empty line after a final break, which no export writes
  // The rows the job will have at most (the progress text's total until they are final).
  int64_t Bound() const { return whole ? wholeEnd - wholeFirst : int64_t(viewRows.size()); }
};

// Makes the job's row list (snapshotRows, rowList, rowCount, totalRows) of its pending rows, when it
// has any; any thread. false when memory ran out (the job then has no rows).
bool FinishExportPendingRows(ExportJob* job);
