// Many spans replaced at once; see span_replace.h.
#include "core/buffer/span_replace.h"

#include <algorithm>
#include <utility>

#include "core/buffer/undo/undo_history.h"

namespace Document_Core {

bool EditsKeepLineBreaks(const PieceTable& pt, const std::vector<SpanEdit>& edits) {
  for (const SpanEdit& e : edits) {
    if (e.text.find_first_of(u"\r\n") != std::u16string::npos) return false;
    // A line start in (position, position + length]: the span holds the break before it.
    const size_t next = pt.lineStarts.UpperBound(e.position);
    if (e.length > 0 && next < pt.lineStarts.size() && pt.lineStarts[next] <= e.position + e.length) return false;
  }
  return true;
}

namespace {

// The pieces of the old list that cover [from, to), appended to `out` (cut where needed). The
// piece at `index` begins at `start`; both only move forward.
void CopyPieces(const std::vector<Piece>& old, size_t& index, int64_t& start, int64_t from, int64_t to,
                std::vector<Piece>& out) {
  while (index < old.size() && start + old[index].length <= from) start += old[index++].length;
  for (int64_t pos = from; pos < to && index < old.size();) {
    const Piece& p = old[index];
    const int64_t skip = pos - start, take = std::min(p.length - skip, to - pos);
    // A cut that continues the piece just put down lengthens it instead.
    if (!out.empty() && out.back().source == p.source && out.back().start + out.back().length == p.start + skip)
      out.back().length += take;
    else out.push_back(Piece{p.source, p.start + skip, take});
    pos += take;
    if (skip + take == p.length) start += old[index++].length;
  }
}

}  // namespace

void ReplaceSpansKeepingLines(PieceTable& pt, const std::vector<SpanEdit>& edits) {
  if (edits.empty()) return;
  const std::vector<Piece> old = pt.pieces.Flat();
  std::vector<Piece> fresh;
  fresh.reserve(old.size() + 2 * edits.size());
  size_t index = 0;
  int64_t start = 0, at = 0, grown = 0;
  // One add-buffer copy of a replacement that every edit shares (Replace All of plain text).
  const std::u16string* lastText = nullptr;
  int64_t lastAt = 0;
  for (const SpanEdit& e : edits) {
    CopyPieces(old, index, start, at, e.position, fresh);
    if (!e.text.empty()) {
      if (!lastText || *lastText != e.text) {
        lastAt = pt.addBuffer.Append(e.text);
        lastText = &e.text;
      }
      fresh.push_back(Piece{kSourceAdd, lastAt, int64_t(e.text.size())});
    }
    at = e.position + e.length;
    grown += int64_t(e.text.size()) - e.length;
  }
  CopyPieces(old, index, start, at, pt.length, fresh);

  // Every line start moves by what the edits before it changed.
  std::vector<int64_t> starts = pt.lineStarts.Flat();
  int64_t delta = 0;
  size_t k = 0;
  for (int64_t& s : starts) {
    for (; k < edits.size() && edits[k].position < s; ++k) delta += int64_t(edits[k].text.size()) - edits[k].length;
    s += delta;
  }

  ClearRedoHistory(pt);
  auto before = std::make_shared<PieceState>();
  before->pieces = std::move(pt.pieces);
  before->lineStarts = std::move(pt.lineStarts);
  before->length = pt.length;
  pt.pieces = PieceList();
  pt.pieces.Assign(std::move(fresh));
  pt.lineStarts = LineStartIndex();
  pt.lineStarts.Assign(std::move(starts));
  pt.length += grown;
  SyncLineArray(pt);
  if (pt.undoEnabled) {
    UndoRecord r;
    r.kind = kUndoPieces;
    r.position = edits.front().position;
    r.swapState = std::move(before);
    (pt.groupOpen ? pt.pendingGroup : pt.undoList).push_back(std::move(r));
    pt.typingRun = 0;
  }
  BumpGeneration(pt);
  pt.modified = 1;
}

void SwapPieceState(PieceTable& pt, UndoRecord& r) {
  if (!r.swapState) return;
  PieceState& other = *r.swapState;
  std::swap(pt.pieces, other.pieces);
  std::swap(pt.lineStarts, other.lineStarts);
  std::swap(pt.length, other.length);
  SyncLineArray(pt);
  BumpGeneration(pt);
}

}  // namespace Document_Core
