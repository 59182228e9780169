// The find engine's searches in the bytes of a document that is one piece of a mapped UTF-8 file
// (the engine is core/buffer/buffer_find.h; the literal search core/text/byte_literal.h; the
// expression search over bytes core/text/regex/regex_bytes.h). Everything here gives exactly what the
// engine's decoded roads give, at the same UTF-16 positions; the tests compare them.
//
// Bounds are byte offsets of the mapped text (after its BOM), always sequence boundaries. Reads of
// the mapping are guarded: a file cut short under the mapping ends the search where the pages
// went away and sets the table's mappedReadError.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/buffer/piece_table.h"

struct ByteLiteral;

namespace Document_Core {

// Receives the accepted occurrences of a plain search; Add answers false to stop the scan.
struct PlainSink {
  std::vector<int64_t>* list = nullptr;  // appended to
  int lastOnly = 0;
  int64_t maxCount = 0;
  int64_t count = 0;
  bool Add(int64_t p) {
    if (lastOnly) {
      if (list->empty()) list->push_back(p);
      else list->back() = p;
    } else {
      list->push_back(p);
    }
    ++count;
    return !(maxCount > 0 && count >= maxCount);
  }
  // Of `n` matches found elsewhere, only the last one, `p`, is kept (lastOnly, no limit).
  void AddLast(int64_t p, int64_t n) {
    if (list->empty()) list->push_back(p);
    else list->back() = p;
    count += n;
  }
};


// The document is one piece of a mapped original: it can be searched in the file's bytes.
bool IsSingleMappedPiece(const PieceTable& pt);

// The byte bounds of the single mapped piece and of a range of it: every bound a sequence
// boundary, the range's start moved forwards and its end backwards off the middle of a surrogate
// pair (no match begins or ends there).
struct MappedBounds {
  const unsigned char* text = nullptr;
  int64_t lo = 0, hi = 0;          // the piece
  int64_t from = 0, to = 0;        // the range
  int64_t pieceUnit = 0;           // unit offset of the piece in the mapped text
  bool rangeCutsPair = false;      // the range begins or ends inside a surrogate pair
};
// False when the piece begins or ends inside a surrogate pair (the caller decodes then) or the
// mapping could not be read.
bool LocateMappedBounds(const PieceTable& pt, int64_t start, int64_t end, MappedBounds& out);

// Whether the match [s, e) of the piece's bytes is a whole word (IsWholeWordAt in bytes).
bool IsWholeWordInBytes(const MappedBounds& b, int64_t s, int64_t e);

bool FindCancelled(const std::atomic<int>* cancel);

// The plain search in the bytes of the single mapped piece, every occurrence of the prepared
// literal in [start, end) (document units) to the sink. False when it cannot answer (nothing has
// been given to the sink then).
bool MappedByteScan(const PieceTable& pt, const ByteLiteral& lit, int wholeWord, int64_t start, int64_t end,
                    bool overlap, PlainSink& sink);

// Line mode may skip a block of lines when the pattern, made multi-line (with CR, LF and CR LF as
// line ends), finds nothing in the block's text. That is sound only when every line match is
// also a match at the same place in the block: no lookaround, atomic or possessive part (they
// could see or swallow the line break differently), no subject anchors, no verbs.
bool BlockPrefilterSafe(std::u16string_view pattern);

// Regular-expression matches of line mode over the bytes of the single mapped piece: each line of
// [start, end) (document units; the first and last cut to the range) is a subject of its own,
// exactly as the decoded line mode has it. `handle` is the wrapper's compiled pattern: lines
// that are not well-formed UTF-8, lines whose byte match failed and patterns the byte road cannot
// take go through it. onMatch(position, length) receives every non-empty accepted match in order
// and answers false to stop. `unlimited`: every match is wanted (the search then runs in parts on
// several cores); `lastOnly`: only the last one is (parts then keep only their last).
// Returns 1, kFindMatchError (the reason in RegexLastError() of the calling thread), or 0 when
// the byte road cannot take the search (nothing has been given then).
int64_t MappedRegexLineScan(const PieceTable& pt, int64_t handle, std::u16string_view pattern, int64_t flags,
                            int64_t start, int64_t end, bool unlimited, bool lastOnly,
                            const std::function<bool(int64_t, int64_t)>& onMatch);

}  // namespace Document_Core
