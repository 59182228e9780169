// The grid's in-place cell editor: a one-line field over a cell whose text, on commit, is written
// back into the document line as a quoted field (one undo step), and the key moves that commit
// and open the editor on the next cell. Rows are document rows; StartCsvCellEdit takes a display
// position, the session keeps the data column (CsvEditColumn). GUI thread.
//
// In a mapped large file with chunk editing only a same-length edit is taken: it goes to the
// session's chunk list with field n's span alone replaced (every other byte kept).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

// The editor's field, made by the window code (tabular/ui) and filled at start-up. Rectangles are
// the editor canvas's logical pixels; colours are 0xBBGGRR. Until filled no editor opens.
struct CsvCellEditorControl {
  // Opens the field over the rectangle with the text selected and the keyboard focus; its
  // gadget number, 0 on failure.
  std::function<int64_t(EditorSession*, int64_t x, int64_t y, int64_t w, int64_t h, const std::u16string& text,
                        int64_t background, int64_t foreground)>
      open;
  std::function<std::u16string(int64_t gadget)> text;
  std::function<void(int64_t gadget, const std::u16string& text)> setText;
  std::function<void(int64_t gadget)> close;
  std::function<int(int64_t gadget)> exists;
};
inline CsvCellEditorControl G_CsvCellEditorControl;

inline constexpr char16_t kCsvCellSaveFailed[] = u"Error: failed to save cell changes.";

// Opens the editor over the cell, or does nothing when editing is not possible there.
void StartCsvCellEdit(EditorSession* session, int64_t row, int64_t position);
// Closes the editor and writes a changed text into the document (safe without an editor).
void CommitCsvCellEdit(EditorSession* session);
// Closes the editor without writing (safe without an editor).
void CancelCsvCellEdit(EditorSession* session);
// Moves the cell cursor one step from the cell (0 down, 1 next column, 2 previous, 3 up) and
// opens the editor there; at an edge of the table nothing opens.
void CsvGridMoveCellCursor(EditorSession* session, int64_t row, int64_t dataColumn, int direction);
// The editor's colours for the theme: on a dark grid the hover colour and the text colour, else
// white and black.
void CsvCellEditorColors(int64_t* background, int64_t* foreground);
// The text without its LF and CR characters (a pasted text joins into one line).
std::u16string CsvCellEditJoinLines(std::u16string text);
