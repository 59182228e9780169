// Reading the rows a CSV grid shows, in the grid's order: Copy Visible Rows and Extract Column to
// a new tab. Neither changes the source document. GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct EditorSession;

// The grid rows the session shows (the header row included when the grid shows it).
int64_t CsvGridRowCount(EditorSession* session);
// Calls visit(documentLine) for every grid row from 0 in order.
void ForEachCsvGridRow(EditorSession* session, const std::function<void(int64_t line)>& visit);

// The document line of every grid row, in the grid's order (GUI thread).
std::vector<int32_t> CsvGridRowLines(EditorSession* session);

// Line i of the document (without its break) into `out`; false when it cannot be read.
using CsvLineReader = std::function<bool(int64_t line, std::u16string& out)>;
// The texts of the two commands, built from the grid's rows through a reader: any thread.
// `stop` (may be empty) ends the build early, and `progress` hears how many rows are done.
struct CsvRowsBuild {
  const std::vector<int32_t>* gridLines = nullptr;
  int64_t lineCount = 0;
  CsvLineReader read;
  std::function<bool()> stop;
  std::function<void(int64_t rows)> progress;
};
// Copy Visible Rows: the header and the shown data rows, each followed by LF.
bool BuildVisibleLinesText(const CsvRowsBuild& build, std::u16string& text);
// Extract Column: one unquoted cell per grid row, joined by LF, in pieces of about 1 M characters.
bool BuildColumnChunks(const CsvRowsBuild& build, char16_t delimiter, int64_t column,
                       std::vector<std::u16string>& chunks);

// The clipboard gets the text; the answer is the text, or "" from 5,000,001 characters on.
std::u16string PutVisibleLinesOnClipboard(std::u16string&& text);
// The data column Extract takes (negative: the one at the cell cursor), or -1 when it cannot.
int64_t CsvExtractColumn(EditorSession* session, int64_t column);
// A new untitled tab with the chunks as its text, not modified and with no undo step; says
// "CSV extract: column N opened in a new tab.". 1, or 0 when no tab can be made.
int OpenExtractedColumnTab(int64_t column, std::vector<std::u16string>&& chunks);

// The header line and every shown data row, each followed by LF, put on the clipboard; the
// result is that text, or "" when it is 5,000,001 characters or longer (the clipboard still gets
// it), when nothing is shown, or without a session.
std::u16string CopyVisibleLinesToClipboard(EditorSession* session);

// The cells of one data column (negative: the column at the grid's cell cursor), one line per
// grid row in the grid's order, unquoted, opened in a new untitled tab that is not modified and
// has no undo step. 1 when the tab was filled; 0 (nothing done) without a grid, for a hidden
// column or when no tab can be made. Says "CSV extract: column N opened in a new tab.".
int ExtractCsvColumnToTab(EditorSession* session, int64_t column);
