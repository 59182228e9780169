// The side-by-side diff view's model: the two files opened as read-only mapped documents and the
// aligned display rows built from the background diff's hunks (search/diff/diff_hunks.h).
//
// Rows: each row shows a line of A on the left and a line of B on the right, either of which may
// be a gap (-1), with a kind byte:
//   0x01 left changed background     0x04 left in the current hunk     0x10 a change on the left
//   0x02 right changed background    0x08 right in the current hunk    0x20 a change on the right
// so 0x00 unchanged, 0x33 a changed pair, 0x11 removed, 0x22 added, and 0x3f, 0x15, 0x2a inside
// the current hunk. Between hunks lines pair by position (the diff found them equal). Inside a
// hunk the rows follow the hunk's change blocks: the equal lines between blocks pair, each block
// pairs its first min(lenA, lenB) lines by position and then shows the rest of A as removed
// before the rest of B as added. After the last listed hunk everything pairs by position as
// unchanged. A block that still holds equal lines (a large diff's streaming walk reports blocks
// that are not minimal) pairs them as unchanged by a longest common subsequence, when it is small
// enough (diff_block_align.h).
//
// The row map is rebuilt lazily (every accessor ensures it) whenever the hunk count, the current
// hunk or a line count differs from the keys it was built with; its arrays only grow. While the
// view is active, the session's caret, first visible line and selection address rows.
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/buffer/piece_table.h"
#include "search/diff/diff_block_align.h"

struct EditorSession;

enum SideBySideRowKind : uint8_t {
  kRowLeftChanged = 0x01, kRowRightChanged = 0x02, kRowLeftCurrent = 0x04, kRowRightCurrent = 0x08,
  kRowLeftChange = 0x10, kRowRightChange = 0x20,
  kRowPaired = 0x33, kRowRemoved = 0x11, kRowAdded = 0x22,
  kRowPairedCurrent = 0x3f, kRowRemovedCurrent = 0x15, kRowAddedCurrent = 0x2a,
};

struct SideBySideState {
  int active = 0;
  std::string pathA, pathB;
  std::unique_ptr<Document_Core::PieceTable> documentA, documentB;
  int64_t lineCountA = 0, lineCountB = 0, totalLines = 0;
  int64_t rowCount = 0;
  std::vector<int32_t> rowLeftLine, rowRightLine;   // per row; -1 a gap
  std::vector<uint8_t> rowKind;
  std::vector<int32_t> leftLineRow, rightLineRow;   // per line: the first row showing it, -1 none
  int64_t keyHunks = -1, keyCurrent = -2, keyLinesA = -1, keyLinesB = -1;
  // GetDiffSideMaxLineWidth of each file, measured on its first call (-1 not yet): the mapped
  // files do not change while they are shown, and the scroll bar asks at every repaint.
  int64_t widestA = -1, widestB = -1;
  // The alignment of each change block (search/diff/diff_block_align.h), in the order the rows
  // meet the blocks, made once per diff result and line counts: a new current hunk only
  // recolours rows. alignKey: G_DiffMarkerGeneration it was made for (-1 none).
  std::vector<std::vector<DiffAlignSegment>> alignments;
  int64_t alignKey = -1, alignHunks = -1, alignLinesA = -1, alignLinesB = -1;
};
inline SideBySideState G_SideBySide;

// Opens both files as mapped documents and makes the view active with unchanged rows only. On
// failure shows the "Diff" message box ("Could not open first file:" CR LF path, or the second)
// and answers 0 with the view closed.
int OpenSideBySideDocuments(const std::string& pathA, const std::string& pathB);
// Frees the documents and the rows and empties the results panel and the hunk list: the view is
// inactive afterwards (the document core's ResetDiffViewState).
void CloseSideBySideDiffView();

// The view active (the view and the core ask through the document hook isSideBySideDiffActive).
int IsSideBySideViewActive();
int EnsureSideBySideDiffMap(int force);
void ResetSideBySideDiffState();
// Forces the next access to rebuild the map (the hunks or the current hunk changed).
void InvalidateSideBySideMapKeys();

int64_t GetSideBySideRowCount();                         // -1 while inactive
int64_t GetSideBySideRowLine(int side, int64_t row);      // side 0 left, 1 right; -1 none
int GetSideBySideRowKind(int64_t row);
int64_t GetSideBySideRowOfLine(int side, int64_t line);   // -1 none
// The text of a line of file A (side 0) or B (side 1); "" outside the file.
std::u16string GetSideBySideLineText(int side, int64_t line);
int64_t GetSideBySideLineCount(int side);
// The longest line of that file in characters plus 2 (the marker), at least 1.
int64_t GetDiffSideMaxLineWidth(int side);
int64_t GetHunkStartRow(int64_t hunk);
int64_t FindNextChangedRow(int step, int64_t fromRow);
int64_t HunkIndexOfRow(int64_t row);

// Navigation while the view is active (the branch of NavigateDiffHunk): picks the next or
// previous changed row from the caret and makes its hunk current; answers the row (-1 none).
int64_t PickSideBySideNavigationRow(EditorSession* session, int step);
// Scrolls so that the row (the current hunk's start when negative) is a third down the view and
// puts the caret on it.
void ScrollSideBySideToRow(EditorSession* session, int64_t row);
