// The side-by-side diff view's model; see side_by_side_diff.h.
#include "search/diff/side_by_side_diff.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <new>

#include "core/buffer/buffer_io.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "search/diff/diff_hunks.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"
#include "view/state/view_metrics.h"

namespace {

// Builds the row map of the side-by-side view from the hunk list and answers questions about it.
// RowLayout walks G_DiffHunks twice with the same code, once to size the arrays and once to fill
// them, so both walks have to produce the same rows. EnsureSideBySideDiffMap runs the two passes,
// and the row queries call it first, so they rebuild a stale map before reading. Documents, rows
// and cached alignments live in G_SideBySide, while the navigation functions also read and move
// G_CurrentDiffHunk. Rows exist only between a successful OpenSideBySideDocuments and
// CloseSideBySideDiffView.
SideBySideState& S() { return G_SideBySide; }

// Lays the rows out once to count them (rows null) and once to record them.
class RowLayout {
 public:
  RowLayout(SideBySideState* record, int64_t nA, int64_t nB) : rec_(record), nA_(nA), nB_(nB) {}
  int64_t Count() const { return counter_; }

  // The running counter doubles as the row index, so a recording pass relies on arrays already
  // sized by a counting pass.
  void Row(int64_t left, int64_t right, uint8_t kind) {
    if (rec_) {
      const size_t r = size_t(counter_);
      rec_->rowLeftLine[r] = int32_t(left);
      rec_->rowRightLine[r] = int32_t(right);
      rec_->rowKind[r] = kind;
      // The entry is still -1 only until a line's first row is recorded, so later rows cannot move
      // it. The range test also keeps gaps (-1) from being used as an index.
      if (left >= 0 && left < nA_ && rec_->leftLineRow[size_t(left)] < 0) rec_->leftLineRow[size_t(left)] = int32_t(r);
      if (right >= 0 && right < nB_ && rec_->rightLineRow[size_t(right)] < 0) rec_->rightLineRow[size_t(right)] = int32_t(r);
    }
    ++counter_;
  }

  // Pairs by position, then the rest of A, then the rest of B.
  void Pad(int64_t aS, int64_t lenA, int64_t bS, int64_t lenB, uint8_t paired, uint8_t left, uint8_t right) {
    lenA = std::max<int64_t>(0, lenA);
    lenB = std::max<int64_t>(0, lenB);
    const int64_t m = std::min(lenA, lenB);
    if (!rec_) {
      // Equals max(lenA, lenB), the number of rows the three loops below would add: with 3 and 5
      // lines, 3 + 5 - 3 = 5, that is 3 pairs and 2 rows for the right side.
      counter_ += lenA + lenB - m;
      return;
    }
    for (int64_t j = 0; j < m; ++j) Row(aS + j, bS + j, paired);
    for (int64_t j = m; j < lenA; ++j) Row(aS + j, -1, left);
    for (int64_t j = m; j < lenB; ++j) Row(-1, bS + j, right);
  }

  // A change block: its equal lines (when it has any and is small enough) pair as unchanged,
  // the stretches between them as changed; else by position. The alignment is made once.
  void Aligned(int64_t aS, int64_t lenA, int64_t bS, int64_t lenB, uint8_t paired, uint8_t left, uint8_t right) {
    std::vector<std::vector<DiffAlignSegment>>& cache = S().alignments;
    // The counting pass appends the entries and the recording pass finds them by the same index,
    // because each RowLayout starts block_ at 0 and meets the blocks in the same order. Skipping a
    // block in one pass only would shift all later entries.
    if (block_ >= cache.size()) cache.push_back(Align(aS, lenA, bS, lenB));
    const std::vector<DiffAlignSegment>& segments = cache[block_++];
    // An empty list means Align did not align the block: a side had no lines, a document was
    // absent or the block was too large.
    if (segments.empty()) {
      Pad(aS, lenA, bS, lenB, paired, left, right);
      return;
    }
    for (const DiffAlignSegment& g : segments) {
      if (g.same) Pad(aS, g.lenA, bS, g.lenB, 0, 0, 0);
      else Pad(aS, g.lenA, bS, g.lenB, paired, left, right);
      aS += g.lenA;
      bS += g.lenB;
    }
  }

  static std::vector<DiffAlignSegment> Align(int64_t aS, int64_t lenA, int64_t bS, int64_t lenB) {
    const Document_Core::PieceTable* docA = S().documentA.get();
    const Document_Core::PieceTable* docB = S().documentB.get();
    // The limit is checked before any text is read, so a huge block costs nothing here. Blocks of
    // 9 and 19 lines count as 10 * 20 = 200 cells.
    if (!docA || !docB || lenA <= 0 || lenB <= 0 || (lenA + 1) * (lenB + 1) > kDiffAlignMaxCells) return {};
    std::vector<std::u16string> linesA, linesB;
    std::vector<size_t> hashA, hashB;
    const std::hash<std::u16string> hash;
    for (int64_t i = 0; i < lenA; ++i) {
      linesA.push_back(Document_Core::GetLineText(*docA, aS + i));
      hashA.push_back(hash(linesA.back()));
    }
    for (int64_t j = 0; j < lenB; ++j) {
      linesB.push_back(Document_Core::GetLineText(*docB, bS + j));
      hashB.push_back(hash(linesB.back()));
    }
    return AlignDiffBlock(lenA, lenB, [&](int64_t i, int64_t j) {
      // Unequal hashes settle most comparisons cheaply; the text is still compared because
      // different lines can share a hash. Both indexes are relative to the block's start, not to
      // the file.
      return hashA[size_t(i)] == hashB[size_t(j)] && linesA[size_t(i)] == linesB[size_t(j)];
    });
  }

  // One hunk's range [aS, aS + lenA) x [bS, bS + lenB), following its blocks.
  void Hunk(const DiffHunk& h, int64_t aS, int64_t lenA, int64_t bS, int64_t lenB, bool current) {
    // The current hunk only adds the bits 0x04 and 0x08 to the kinds, so 0x33 becomes 0x3f. The
    // number and order of rows do not depend on it.
    const uint8_t paired = current ? kRowPairedCurrent : kRowPaired;
    const uint8_t left = current ? kRowRemovedCurrent : kRowRemoved;
    const uint8_t right = current ? kRowAddedCurrent : kRowAdded;
    const int64_t endA = aS + lenA, endB = bS + lenB;
    if (h.blocks.empty()) {  // a hunk without its blocks is one block
      Aligned(aS, lenA, bS, lenB, paired, left, right);
      return;
    }
    int64_t a = aS, b = bS;
    for (const DiffChangeBlock& blk : h.blocks) {
      const int64_t a0 = std::clamp(blk.a0, a, endA), b0 = std::clamp(blk.b0, b, endB);
      Pad(a, a0 - a, b, b0 - b, 0, 0, 0);
      const int64_t a1 = std::clamp(blk.a1, a0, endA), b1 = std::clamp(blk.b1, b0, endB);
      Aligned(a0, a1 - a0, b0, b1 - b0, paired, left, right);
      a = a1;
      b = b1;
    }
    Pad(a, endA - a, b, endB - b, 0, 0, 0);
  }

  // a and b are the first lines of each file not yet laid out. Each step starts from them, so no
  // line is shown twice or dropped.
  void All() {
    int64_t a = 0, b = 0;
    for (size_t k = 0; k < G_DiffHunks.size(); ++k) {
      const DiffHunk& h = G_DiffHunks[k];
      const int64_t aS = std::min(std::max(h.aStart, a), nA_), bS = std::min(std::max(h.bStart, b), nB_);
      Pad(a, aS - a, b, bS - b, 0, 0, 0);
      // Hunk ends are inclusive, and an end below the start stands for no lines on that side. With
      // aS = 5 and h.aEnd = 4, aE is 4 and lenA becomes 0, a pure insertion from B.
      const int64_t aE = std::max(std::min(h.aEnd, nA_ - 1), aS - 1), bE = std::max(std::min(h.bEnd, nB_ - 1), bS - 1);
      const int64_t lenA = aS < nA_ && aE >= aS ? aE - aS + 1 : 0;
      const int64_t lenB = bS < nB_ && bE >= bS ? bE - bS + 1 : 0;
      Hunk(h, aS, lenA, bS, lenB, int64_t(k) == G_CurrentDiffHunk);
      a = aS + lenA;
      b = bS + lenB;
    }
    // Kind 0 is passed for one-sided rows too, so a longer tail in one file faces gaps without
    // being marked as a change.
    Pad(a, nA_ - a, b, nB_ - b, 0, 0, 0);
  }

 private:
  SideBySideState* rec_;
  int64_t nA_, nB_;
  int64_t counter_ = 0;
  size_t block_ = 0;  // the next change block's entry in the alignment cache
};

// Only the first size entries are reset; a vector that was longer keeps old values behind them.
// Readers must therefore check against rowCount or the line counts, not only against the vector's
// size.
template <class T>
void Fill(std::vector<T>& v, int64_t size, T value) {
  if (int64_t(v.size()) < size) v.resize(size_t(size));
  std::fill(v.begin(), v.begin() + ptrdiff_t(size), value);
}

// At least one row is reserved even for an empty layout, which then shows as a single unchanged
// row with gaps on both sides.
bool EnsureArrays(int64_t rows, int64_t nA, int64_t nB) {
  SideBySideState& s = S();
  try {
    Fill<int32_t>(s.rowLeftLine, std::max<int64_t>(1, rows), -1);
    Fill<int32_t>(s.rowRightLine, std::max<int64_t>(1, rows), -1);
    Fill<uint8_t>(s.rowKind, std::max<int64_t>(1, rows), 0);
    Fill<int32_t>(s.leftLineRow, std::max<int64_t>(0, nA), -1);
    Fill<int32_t>(s.rightLineRow, std::max<int64_t>(0, nB), -1);
  } catch (const std::bad_alloc&) {
    // A failure midway leaves arrays of unequal lengths, so all are dropped together and rowCount
    // returns to 0.
    ResetSideBySideDiffState();
    return false;
  }
  return true;
}

Document_Core::PieceTable* Document(int side) {
  return side == 1 ? S().documentB.get() : S().documentA.get();
}

int64_t LinesOf(const Document_Core::PieceTable* doc) {
  return doc ? std::max<int64_t>(1, Document_Core::GetLineCount(*doc)) : 0;
}

void FreeDocuments() {
  for (auto* doc : {&S().documentA, &S().documentB})
    if (*doc) {
      Document_Core::Free(**doc);
      doc->reset();
    }
}

// Tests the change bits 0x10 and 0x20 rather than the colour bits, so the answer is the same
// inside and outside the current hunk.
bool Changed(int64_t row) { return (GetSideBySideRowKind(row) & (kRowLeftChange | kRowRightChange)) != 0; }

}  // namespace

int IsSideBySideViewActive() { return S().active ? 1 : 0; }

void ResetSideBySideDiffState() {
  SideBySideState& s = S();
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  for (auto* v : {&s.rowLeftLine, &s.rowRightLine, &s.leftLineRow, &s.rightLineRow}) std::vector<int32_t>().swap(*v);
  std::vector<uint8_t>().swap(s.rowKind);
  std::vector<std::vector<DiffAlignSegment>>().swap(s.alignments);
  s.alignKey = s.alignHunks = s.alignLinesA = s.alignLinesB = -1;
  s.rowCount = 0;
  s.keyHunks = -1;
  // A negative current hunk can mean that none is selected, so -2 is used as the value that forces
  // a mismatch.
  s.keyCurrent = -2;
  s.keyLinesA = s.keyLinesB = -1;
}

// The alignment keys are left alone, so a rebuild after a mere change of current hunk does not
// compare lines again.
void InvalidateSideBySideMapKeys() {
  S().keyHunks = -1;
  S().keyCurrent = -2;
}

int OpenSideBySideDocuments(const std::string& pathA, const std::string& pathB) {
  CloseSideBySideDiffView();
  SideBySideState& s = S();
  const auto fail = [&](const char16_t* what, const std::string& path) {
    // Enough to undo a half-finished open: the close above has already cleared the rest, and
    // active is still 0.
    FreeDocuments();
    const std::u16string text = std::u16string(what) + u"\r\n" + Utf8ToUtf16(path);
    if (Document_Core::G_DocumentHooks.messageBox)
      Document_Core::G_DocumentHooks.messageBox(u"Diff", text, Document_Core::kMsgOk | Document_Core::kMsgIconError);
    return 0;
  };
  s.documentA = std::make_unique<Document_Core::PieceTable>();
  if (!Document_Core::InitFromMappedFile(*s.documentA, pathA)) return fail(u"Could not open first file:", pathA);
  s.documentB = std::make_unique<Document_Core::PieceTable>();
  if (!Document_Core::InitFromMappedFile(*s.documentB, pathB)) return fail(u"Could not open second file:", pathB);
  s.pathA = pathA;
  s.pathB = pathB;
  s.lineCountA = LinesOf(s.documentA.get());
  s.lineCountB = LinesOf(s.documentB.get());
  s.totalLines = std::max<int64_t>(1, std::max(s.lineCountA, s.lineCountB));
  s.widestA = s.widestB = -1;
  // Must precede the map build, which returns at once while the view is inactive.
  s.active = 1;
  EnsureSideBySideDiffMap(1);
  return 1;
}

void CloseSideBySideDiffView() {
  SideBySideState& s = S();
  const bool wasActive = s.active != 0;
  s.active = 0;
  FreeDocuments();
  ResetSideBySideDiffState();
  s.pathA.clear();
  s.pathB.clear();
  s.lineCountA = s.lineCountB = s.totalLines = 0;
  s.widestA = s.widestB = -1;
  // Closing a view that was not open leaves the hunk list and the results panel alone;
  // OpenSideBySideDocuments relies on being able to call this at any time.
  if (!wasActive) return;
  if (G_DiffPanelSlots.clearResultsForNewOperation) G_DiffPanelSlots.clearResultsForNewOperation();
  ClearDiffHunks();
}

int EnsureSideBySideDiffMap(int force) {
  SideBySideState& s = S();
  if (!s.active) return 0;
  const int64_t nA = std::max<int64_t>(0, s.lineCountA), nB = std::max<int64_t>(0, s.lineCountB);
  const int64_t hunks = int64_t(G_DiffHunks.size());
  // The keys hold the hunk count, not the hunks' content. Code that replaces hunks by the same
  // number of others has to pass force or call InvalidateSideBySideMapKeys.
  if (!force && s.rowCount > 0 && s.keyHunks == hunks && s.keyCurrent == G_CurrentDiffHunk && s.keyLinesA == nA &&
      s.keyLinesB == nB)
    return 1;
  // These keys leave out the current hunk on purpose: moving between hunks rebuilds the rows but
  // reuses the alignments.
  if (s.alignKey != G_DiffMarkerGeneration || s.alignHunks != hunks || s.alignLinesA != nA || s.alignLinesB != nB) {
    s.alignments.clear();
    s.alignKey = G_DiffMarkerGeneration;
    s.alignHunks = hunks;
    s.alignLinesA = nA;
    s.alignLinesB = nB;
  }
  RowLayout count(nullptr, nA, nB);
  count.All();
  const int64_t rows = std::max<int64_t>(1, count.Count());
  // Row numbers and line numbers are stored as int32_t, so a layout beyond that range is refused
  // instead of truncated.
  if (rows > std::numeric_limits<int32_t>::max() || !EnsureArrays(rows, nA, nB)) {
    ResetSideBySideDiffState();
    return 0;
  }
  RowLayout record(&s, nA, nB);
  record.All();
  s.rowCount = std::max<int64_t>(1, record.Count());
  // The keys are written last, so a failed build never looks current and the next query tries
  // again.
  s.keyHunks = hunks;
  s.keyCurrent = G_CurrentDiffHunk;
  s.keyLinesA = nA;
  s.keyLinesB = nB;
  return 1;
}

int64_t GetSideBySideRowCount() {
  if (!EnsureSideBySideDiffMap(0)) return S().active ? 0 : -1;
  return S().rowCount;
}

int64_t GetSideBySideRowLine(int side, int64_t row) {
  if (!EnsureSideBySideDiffMap(0) || row < 0 || row >= S().rowCount) return -1;
  return side == 1 ? S().rowRightLine[size_t(row)] : S().rowLeftLine[size_t(row)];
}

int GetSideBySideRowKind(int64_t row) {
  if (!EnsureSideBySideDiffMap(0) || row < 0 || row >= S().rowCount) return 0;
  return S().rowKind[size_t(row)];
}

int64_t GetSideBySideRowOfLine(int side, int64_t line) {
  if (line < 0 || !EnsureSideBySideDiffMap(0)) return -1;
  const std::vector<int32_t>& rows = side == 1 ? S().rightLineRow : S().leftLineRow;
  const int64_t count = side == 1 ? S().lineCountB : S().lineCountA;
  // The array may be longer than the current file after an earlier, larger layout, hence the test
  // against the line count as well.
  if (line >= count || line >= int64_t(rows.size())) return -1;
  return rows[size_t(line)];
}

std::u16string GetSideBySideLineText(int side, int64_t line) {
  const Document_Core::PieceTable* doc = S().active ? Document(side) : nullptr;
  // A gap's line number (-1) gives empty text, so the result of GetSideBySideRowLine can be passed
  // straight in.
  if (!doc || line < 0 || line >= GetSideBySideLineCount(side)) return u"";
  return Document_Core::GetLineText(*doc, line);
}

int64_t GetSideBySideLineCount(int side) { return side == 1 ? S().lineCountB : S().lineCountA; }

int64_t GetDiffSideMaxLineWidth(int side) {
  if (!EnsureSideBySideDiffMap(0)) return 1;
  int64_t& widest = side == 1 ? S().widestB : S().widestA;
  // The first call reads every line of that file; later ones use the stored value. Zero is a valid
  // result for a file of empty lines, so only a negative value means unmeasured.
  if (widest < 0) {
    const int64_t lines = GetSideBySideLineCount(side);
    widest = 0;
    for (int64_t i = 0; i < lines; ++i) widest = std::max<int64_t>(widest, int64_t(GetSideBySideLineText(side, i).size()));
  }
  return std::max<int64_t>(1, widest + 2);
}

int64_t GetHunkStartRow(int64_t k) {
  if (!S().active || k < 0 || k >= int64_t(G_DiffHunks.size()) || !EnsureSideBySideDiffMap(0)) return -1;
  const DiffHunk& h = G_DiffHunks[size_t(k)];
  // Rows ascend with both sides' lines: the hunk's rows begin at its first line's row.
  int64_t from = std::numeric_limits<int64_t>::max();
  for (int64_t r : {GetSideBySideRowOfLine(0, h.aStart), GetSideBySideRowOfLine(1, h.bStart)})
    if (r >= 0) from = std::min(from, r);
  if (from != std::numeric_limits<int64_t>::max()) {
    const int64_t span = (h.aEnd - h.aStart + 1) + (h.bEnd - h.bStart + 1) + 1;
    for (int64_t r = from; r < S().rowCount && r <= from + span; ++r) {
      // A hunk may open with equal lines; these are passed over so that navigation lands on a real
      // change.
      if (!Changed(r)) continue;
      const int64_t left = S().rowLeftLine[size_t(r)], right = S().rowRightLine[size_t(r)];
      if ((left >= h.aStart && left <= h.aEnd) || (right >= h.bStart && right <= h.bEnd)) return r;
    }
  }
  // Without a changed row in reach, the first of these lines that has a row is taken, and row 0 if
  // none has.
  for (auto [side, line] : {std::pair{0, h.firstChangedA}, std::pair{1, h.firstChangedB}, std::pair{0, h.aStart},
                            std::pair{1, h.bStart}}) {
    const int64_t r = GetSideBySideRowOfLine(side, line);
    if (r >= 0) return r;
  }
  return 0;
}

int64_t FindNextChangedRow(int step, int64_t from) {
  if (!S().active || !EnsureSideBySideDiffMap(0)) return -1;
  const int64_t rows = S().rowCount;
  if (rows < 1) return -1;
  const int64_t dir = step < 0 ? -1 : 1;
  int64_t r = from;
  // The starting row is tested last, after a full turn, so a lone changed row finds itself again.
  // With 10 rows, a forward step from row 9 goes to 0.
  for (int64_t tested = 0; tested < rows; ++tested) {
    r += dir;
    if (r < 0) r = rows - 1;
    if (r >= rows) r = 0;
    if (Changed(r)) return r;
  }
  return -1;
}

int64_t HunkIndexOfRow(int64_t row) {
  if (!S().active) return -1;
  const int64_t left = GetSideBySideRowLine(0, row), right = GetSideBySideRowLine(1, row);
  for (size_t k = 0; k < G_DiffHunks.size(); ++k) {
    const DiffHunk& h = G_DiffHunks[k];
    if ((left >= 0 && h.aStart <= left && left <= h.aEnd) || (right >= 0 && h.bStart <= right && right <= h.bEnd))
      return int64_t(k);
  }
  return -1;
}

int64_t PickSideBySideNavigationRow(EditorSession* session, int step) {
  // The caret's line is already a display row while this view is shown, so it needs no conversion.
  int64_t row = FindNextChangedRow(step, session ? CaretOf(session).caretLine : 0);
  if (row < 0) row = GetHunkStartRow(G_CurrentDiffHunk);
  const int64_t k = HunkIndexOfRow(row);
  // Changing the current hunk makes the map stale, but the row found above stays valid because the
  // rebuild only recolours.
  if (k >= 0)
    G_CurrentDiffHunk = k;
  else if (G_CurrentDiffHunk < 0)
    G_CurrentDiffHunk = 0;
  return row;
}

void ScrollSideBySideToRow(EditorSession* s, int64_t row) {
  if (!s) return;
  if (row < 0) row = GetHunkStartRow(G_CurrentDiffHunk);
  if (row < 0) return;
  // With 30 visible rows, row 100 gets 100 - 10 = 90 as the top row; near the start the top stays
  // at 0.
  PaneStateOf(s).TopLineValue = std::max<int64_t>(0, row - std::max<int64_t>(1, G_VisibleRows) / 3);
  CaretOf(s).caretLine = row;
  CaretOf(s).caretColumn = 0;
  // The hooks run after the caret has been moved, so they work on the new position, and the
  // refresh comes last to show the outcome.
  if (G_SessionHooks.clampCaret) G_SessionHooks.clampCaret(s);
  if (G_SessionHooks.ensureCaretVisible) G_SessionHooks.ensureCaretVisible(s);
  if (G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
}
