// Find and replace in a piece table (see buffer_find.h).
//
// One scanning core serves every plain search: PlainScan walks the pieces, or searches the bytes
// of a mapped document (core/buffer/mapped/mapped_find.h), and hands each accepted occurrence to a sink,
// which collects, keeps the last, or stops. The same core, told not to overlap, gives the matches
// Replace All replaces. Regular expressions run through RegexScan, which feeds FindRegexMatches
// and Replace All alike; the line mode of FindRegexMatches over a mapped document runs on the
// bytes too (Replace All needs the wrapper's own match for its replacement text, so it decodes).
//
// Replace All collects its edits against the unchanged text, then applies them in one undo
// group: from the end backwards when they are few, or as one rewrite of the span they cover
// when they are many (so a replace of 100,000 matches is not 100,000 edits of the line index).
// Because the search resumes after each match, this gives the same text as replacing and
// searching on from the end of each replacement.
#include "core/buffer/buffer_find.h"

#include <algorithm>
#include <climits>

#include "core/buffer/buffer_io.h"
#include "core/buffer/mapped/mapped_find.h"
#include "core/text/byte_literal.h"
#include "core/text/regex/regex.h"
#include "core/text/regex/regex_budget.h"
#include "core/text/text_case.h"
#include "core/buffer/span_replace.h"
#include "core/buffer/undo/undo_history.h"
#include "platform/os/files/mapped_file.h"

namespace Document_Core {
namespace {

constexpr size_t kDirectEditLimit = 4096;  // more edits than this are applied as one rewrite

// A search reads the document as a whole: a lazily indexed one is indexed whole first.
void OrderRange(const PieceTable& pt, int64_t& start, int64_t& end) {
  CompleteLineIndex(pt);
  start = ClampPos(pt, start);
  end = ClampPos(pt, end);
  if (end < start) std::swap(start, end);
}

// Lower-cases text[from..] in place: ASCII inline, runs of other characters through the Unicode
// mapping (which keeps lengths, so positions stay valid).
void LowerTail(std::u16string& text, size_t from) {
  for (size_t i = from; i < text.size();) {
    const char16_t c = text[i];
    if (c < 0x80) {
      if (c >= u'A' && c <= u'Z') text[i] = static_cast<char16_t>(c + 32);
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && text[j] >= 0x80) ++j;
    const std::u16string lowered = Utf16ToLower(std::u16string_view(text).substr(i, j - i));
    std::copy(lowered.begin(), lowered.end(), text.begin() + static_cast<std::ptrdiff_t>(i));
    i = j;
  }
}

// The chunked scan over the pieces inside [start, end). A case-sensitive search reads pieces
// that live in memory in place; only the few characters around each piece boundary are copied
// (the carry), so matches across boundaries are still found. Everything else is read in chunks.
void ChunkedScan(const PieceTable& pt, std::u16string_view needle, int caseSensitive, int wholeWord, int64_t start,
                 int64_t end, bool overlap, PlainSink& sink) {
  const std::u16string pattern = caseSensitive ? std::u16string(needle) : Utf16ToLower(needle);
  const auto n = static_cast<int64_t>(pattern.size());
  const size_t keep = static_cast<size_t>(n - 1);
  const int64_t chunkUnits = std::max<int64_t>(1, G_FindChunkUnits);
  std::u16string window;        // the carry, then carry + chunk
  int64_t windowStart = start;  // document position of window[0]
  int64_t resumeAt = start;     // non-overlapping: the next match may not start before this
  bool stopped = false;
  // Reports the occurrences in `text` (at document position `at`) that start before `limit`.
  auto search = [&](std::u16string_view text, int64_t at, int64_t limit) {
    size_t i = text.find(pattern);
    while (i != std::u16string_view::npos) {
      const int64_t p = at + static_cast<int64_t>(i);
      if (p >= limit) return;
      size_t next = i + 1;
      if (p >= resumeAt && (!wholeWord || IsWholeWordAt(&pt, p, n))) {
        if (!sink.Add(p)) {
          stopped = true;
          return;
        }
        if (!overlap) {
          resumeAt = p + n;
          next = i + static_cast<size_t>(n);
        }
      }
      i = text.find(pattern, next);
    }
  };
  auto trimToCarry = [&]() {
    const size_t k = std::min(window.size(), keep);
    windowStart += static_cast<int64_t>(window.size() - k);
    window.erase(0, window.size() - k);
  };
  int64_t pieceStart = 0;
  for (const Piece& piece : pt.pieces) {
    const int64_t pieceEnd = pieceStart + piece.length;
    const int64_t from = std::max(start, pieceStart), to = std::min(end, pieceEnd);
    const char16_t* direct = nullptr;
    if (piece.source == kSourceAdd) direct = pt.addBuffer.Units(piece.start);
    else if (!pt.mapped) direct = pt.originalText.data() + piece.start;
    if (from < to && caseSensitive && direct) {
      const std::u16string_view text(direct + (from - pieceStart), static_cast<size_t>(to - from));
      if (!window.empty()) {
        // Matches that begin in the carry and end in this piece.
        const size_t carry = window.size();
        window.append(text.substr(0, std::min(text.size(), keep)));
        search(window, windowStart, windowStart + static_cast<int64_t>(carry));
        if (stopped) return;
        window.resize(carry);
      }
      search(text, from, to);
      if (stopped) return;
      if (text.size() >= keep) {
        window.assign(text.substr(text.size() - keep));
        windowStart = to - static_cast<int64_t>(keep);
      } else {
        window.append(text);
        trimToCarry();
      }
    } else {
      for (int64_t chunk = from; chunk < to; chunk += chunkUnits) {
        if (FindCancelled(G_FindCancelFlag)) return;
        const int64_t count = std::min(chunkUnits, to - chunk);
        const size_t carry = window.size();
        AppendPieceText(pt, piece, chunk - pieceStart, count, window);
        if (!caseSensitive) LowerTail(window, carry);
        search(window, windowStart, INT64_MAX);
        if (stopped) return;
        // Keep the last n - 1 characters: a match may start there and end in the next chunk.
        trimToCarry();
      }
    }
    pieceStart = pieceEnd;
    if (pieceStart >= end) break;
  }
}

// The byte form of the needle, prepared once per thread for a run of scans with the same text
// (Find in Files scans every file of a tree for it); null when the bytes cannot answer for it.
const ByteLiteral* PreparedByteLiteral(std::u16string_view needle, int caseSensitive) {
  thread_local std::u16string lastNeedle;
  thread_local int lastCase = -1;
  thread_local ByteLiteral lit;
  thread_local bool prepared = false;
  if (lastCase != caseSensitive || lastNeedle != needle) {
    prepared = PrepareByteLiteral(needle, caseSensitive, lit);
    lastNeedle = needle;
    lastCase = caseSensitive;
  }
  return prepared ? &lit : nullptr;
}

void PlainScan(const PieceTable& pt, std::u16string_view needle, int caseSensitive, int wholeWord, int64_t start,
               int64_t end, bool overlap, PlainSink& sink) {
  if (G_FindByteRoad && IsSingleMappedPiece(pt)) {
    const ByteLiteral* lit = PreparedByteLiteral(needle, caseSensitive);
    if (lit && MappedByteScan(pt, *lit, wholeWord, start, end, overlap, sink)) {
      return;
    }
  }
  ChunkedScan(pt, needle, caseSensitive, wholeWord, start, end, overlap, sink);
}

// Non-overlapping plain matches in [start, end), as Replace All takes them.
std::vector<int64_t> PlainReplaceMatches(const PieceTable& pt, std::u16string_view find, int caseSensitive,
                                         int wholeWord, int64_t start, int64_t end) {
  std::vector<int64_t> positions;
  if (find.empty() || end - start < static_cast<int64_t>(find.size())) return positions;
  PlainSink sink{&positions, 0, 0, 0};
  PlainScan(pt, find, caseSensitive, wholeWord, start, end, false, sink);
  return positions;
}

// The text of [start, end) in place, when it lies inside one piece held in memory; else null.
const char16_t* InMemoryRange(const PieceTable& pt, int64_t start, int64_t end) {
  int64_t pieceStart = 0;
  for (const Piece& piece : pt.pieces) {
    const int64_t pieceEnd = pieceStart + piece.length;
    if (start >= pieceStart && start < pieceEnd) {
      if (end > pieceEnd) return nullptr;
      if (piece.source == kSourceAdd) return pt.addBuffer.Units(piece.start) + (start - pieceStart);
      if (!pt.mapped) return pt.originalText.data() + piece.start + (start - pieceStart);
      return nullptr;
    }
    pieceStart = pieceEnd;
  }
  return nullptr;
}

// Runs `pattern` over [start, end) and calls onMatch(handle, absolutePosition, length) for every
// non-empty, accepted match; onMatch returns false to stop. Returns 1, -1 (does not compile) or
// kFindMatchError.
// `bytesLimit`: the matches may come from the byte road (onMatch then must not read the handle's
// last match); 0 means no limit, 1 a first match is wanted, -1 only the last one.
template <class OnMatch>
int64_t RegexScan(const PieceTable& pt, std::u16string_view pattern, int64_t flags, int64_t start, int64_t end,
                  bool allowBytes, int64_t bytesLimit, OnMatch&& onMatch) {
  const RegexBudgetScope budget;  // one for the scan, or the one of the call it is part of
  const int64_t h = RegexCompile(pattern, RegexCaseOption(flags), 1);
  if (!h) return -1;
  const bool wholeWord = (flags & kFindWholeWord) != 0;
  int64_t result = 1;
  // One subject: iterate it; false when the scan must end (stop or error).
  auto runSubject = [&](std::u16string_view subject, int64_t subjectStart) {
    RegexBeginMatchBorrowed(h, subject, 0);
    for (;;) {
      const int rc = RegexNextMatch(h);
      if (rc < 0) {
        result = kFindMatchError;
        return false;
      }
      if (rc == 0) return true;
      const int64_t len = RegexMatchLength(h);
      if (len == 0) continue;
      const int64_t pos = subjectStart + RegexMatchPosition(h) - 1;
      if (wholeWord && !IsWholeWordAt(&pt, pos, len)) continue;
      if (!onMatch(h, pos, len)) return false;
    }
  };
  const bool lineMode = pt.mapped && end - start >= G_RegexLineModeMinLength && !PatternMentionsLineBreak(pattern);
  if (lineMode && allowBytes && G_FindByteRoad && IsSingleMappedPiece(pt)) {
    const int64_t rc = MappedRegexLineScan(pt, h, pattern, flags, start, end, bytesLimit == 0, bytesLimit == -1,
                                           [&](int64_t pos, int64_t len) { return onMatch(h, pos, len); });
    if (rc != 0) {
      RegexFree(h);
      return rc;
    }
  }
  if (lineMode) {
    // Line by line, so the subject stays small; matches cannot span lines. The text is read a
    // block of whole lines at a time, and a block in which the pattern cannot match any of its
    // lines is skipped without looking at them one by one.
    const int64_t prefilter =
        BlockPrefilterSafe(pattern)
            ? RegexCompile(u"(*ANYCRLF)" + std::u16string(pattern), RegexCaseOption(flags) | Regex_MultiLine, 1)
            : 0;
    const int64_t first = LineFromPos(pt, start), last = LineFromPos(pt, end);
    const int64_t lineCount = GetLineCount(pt);
    auto nextLineStart = [&](int64_t line) { return line + 1 < lineCount ? GetLineStart(pt, line + 1) : pt.length; };
    std::u16string block, lineSubject;
    bool going = true;
    for (int64_t line = first; going && line <= last && !FindCancelled(G_FindCancelFlag);) {
      const int64_t blockStart = std::max(start, GetLineStart(pt, line));
      int64_t lastInBlock = line;
      while (lastInBlock < last && nextLineStart(lastInBlock) - blockStart < G_RegexLineBlockUnits) ++lastInBlock;
      const int64_t blockEnd = std::min(end, nextLineStart(lastInBlock));
      block.clear();
      AppendTextRange(pt, blockStart, blockEnd - blockStart, block);
      if (prefilter && RegexMatchRange(prefilter, block, 0, nullptr, nullptr) == 0) {
        line = lastInBlock + 1;
        continue;
      }
      auto charAt = [&](int64_t p) -> char16_t {
        if (p >= blockStart && p < blockEnd) return block[static_cast<size_t>(p - blockStart)];
        return static_cast<char16_t>(CharAt(&pt, p));
      };
      for (; line <= lastInBlock; ++line) {
        // The line's text ends before its break (LF, CR LF or a lone CR), as GetLineText has it.
        const int64_t ls = GetLineStart(pt, line);
        int64_t textEnd = nextLineStart(line);
        if (textEnd > ls && charAt(textEnd - 1) == u'\n') --textEnd;
        if (textEnd > ls && charAt(textEnd - 1) == u'\r') --textEnd;
        const int64_t a = std::max(start, ls), z = std::min(end, textEnd);
        if (z < a) continue;
        lineSubject.assign(block, static_cast<size_t>(a - blockStart), static_cast<size_t>(z - a));
        if (!runSubject(lineSubject, a)) {
          going = false;
          break;
        }
      }
    }
    RegexFree(prefilter);
  } else if (const char16_t* direct = InMemoryRange(pt, start, end)) {
    runSubject(std::u16string_view(direct, static_cast<size_t>(end - start)), start);  // no copy
  } else {
    const std::u16string subject = GetText(pt, start, end - start);
    runSubject(subject, start);
  }
  RegexFree(h);
  return result;
}

using Edit = SpanEdit;

// Applies non-overlapping edits (ascending) as one undo step.
void ApplyEdits(PieceTable& pt, std::vector<Edit>& edits) {
  if (edits.empty()) return;
  // Many edits that keep the line breaks: a new piece list, the text neither read nor copied.
  if (edits.size() > kDirectEditLimit && EditsKeepLineBreaks(pt, edits)) {
    ReplaceSpansKeepingLines(pt, edits);
    return;
  }
  BeginUndoGroup(pt);
  if (edits.size() <= kDirectEditLimit) {
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) ReplaceRange(pt, it->position, it->length, it->text);
  } else {
    const int64_t spanStart = edits.front().position;
    const int64_t spanEnd = edits.back().position + edits.back().length;
    const std::u16string old = GetText(pt, spanStart, spanEnd - spanStart);
    std::u16string fresh;
    int64_t at = spanStart;
    for (const Edit& e : edits) {
      fresh.append(old, static_cast<size_t>(at - spanStart), static_cast<size_t>(e.position - at));
      fresh += e.text;
      at = e.position + e.length;
    }
    ReplaceRange(pt, spanStart, spanEnd - spanStart, fresh);
  }
  EndUndoGroup(pt);
}

}  // namespace

int IsWordChar(int64_t code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
                 code == '_' || code >= 128
             ? 1
             : 0;
}

int64_t CharAt(const PieceTable* pt, int64_t pos) {
  if (!pt || pos < 0 || pos >= pt->length) return 0;
  const std::u16string c = GetText(*pt, pos, 1);
  return c.empty() ? 0 : c[0];
}

int IsWholeWordAt(const PieceTable* pt, int64_t pos, int64_t len) {
  if (!pt) return 0;
  const bool before = pos - 1 >= 0 && IsWordChar(CharAt(pt, pos - 1));
  const bool after = pos + len < pt->length && IsWordChar(CharAt(pt, pos + len));
  return !before && !after ? 1 : 0;
}

uint32_t RegexCaseOption(int64_t flags) { return (flags & kFindMatchCase) ? 0 : Regex_NoCase; }

int PatternMentionsLineBreak(std::u16string_view pattern) {
  if (pattern.find_first_of(u"\r\n") != std::u16string_view::npos) return 1;
  for (size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] != u'\\') continue;
    const char16_t e = pattern[i + 1];
    if (e == u'n' || e == u'r' || e == u'R') return 1;
    ++i;  // an escaped backslash does not escape the next character
  }
  return 0;
}

int IsFindCacheValid(const PieceTable* pt, std::u16string_view needle, int caseSensitive, int wholeWord) {
  if (!pt || pt->findCacheGeneration < 0) return 0;
  return pt->findCacheGeneration == pt->generation && pt->findCacheNeedle == needle &&
                 pt->findCacheCaseSensitive == (caseSensitive ? 1 : 0) && pt->findCacheWholeWord == (wholeWord ? 1 : 0)
             ? 1
             : 0;
}

// The list and the array are one vector here; freezing only releases its slack.
void FreezeFindCache(PieceTable* pt) {
  if (pt) pt->findCachePositions.shrink_to_fit();
}

int64_t ExtractFromFindCache(const PieceTable* pt, int64_t start, int64_t end, std::vector<int64_t>& results,
                             int64_t maxCount, int lastOnly) {
  results.clear();
  if (!pt || end <= start) return 0;
  const std::vector<int64_t>& cached = pt->findCachePositions;
  if (lastOnly) {
    auto it = std::lower_bound(cached.begin(), cached.end(), end);  // first >= end
    if (it == cached.begin()) return 0;
    --it;
    if (*it < start) return 0;
    results.push_back(*it);
    return 1;
  }
  for (auto it = std::lower_bound(cached.begin(), cached.end(), start); it != cached.end() && *it < end; ++it) {
    results.push_back(*it);
    if (maxCount > 0 && static_cast<int64_t>(results.size()) >= maxCount) break;
  }
  return static_cast<int64_t>(results.size());
}

int64_t FindInRange(PieceTable* pt, std::u16string_view needle, int caseSensitive, int wholeWord, int64_t start,
                    int64_t end, std::vector<int64_t>& results, int64_t maxCount, int lastOnly, int useCache) {
  results.clear();
  if (!pt || needle.empty()) return 0;
  OrderRange(*pt, start, end);
  const auto n = static_cast<int64_t>(needle.size());
  if (end - start < n) return 0;
  if (useCache && IsFindCacheValid(pt, needle, caseSensitive, wholeWord)) {
    return ExtractFromFindCache(pt, start, end, results, maxCount, lastOnly);
  }
  const bool partial = maxCount > 0 || lastOnly || start > 0 || end < pt->length;
  if (useCache && pt->length >= G_FindCacheMinLength && partial) {
    // Scan the whole document once; later requests are binary searches.
    pt->findCachePositions.clear();
    PlainSink all{&pt->findCachePositions, 0, 0, 0};
    PlainScan(*pt, needle, caseSensitive, wholeWord, 0, pt->length, true, all);
    FreezeFindCache(pt);
    if (FindCancelled(G_FindCancelFlag)) {  // a list cut short must not answer later requests
      const int64_t n = ExtractFromFindCache(pt, start, end, results, maxCount, lastOnly);
      pt->findCachePositions.clear();
      pt->findCacheGeneration = -1;
      return n;
    }
    pt->findCacheGeneration = pt->generation;
    pt->findCacheNeedle.assign(needle);
    pt->findCacheCaseSensitive = caseSensitive ? 1 : 0;
    pt->findCacheWholeWord = wholeWord ? 1 : 0;
    return ExtractFromFindCache(pt, start, end, results, maxCount, lastOnly);
  }
  PlainSink sink{&results, lastOnly, maxCount, 0};
  PlainScan(*pt, needle, caseSensitive, wholeWord, start, end, true, sink);
  return sink.count;
}

int FindNext(PieceTable* pt, std::u16string_view needle, int caseSensitive, int wholeWord, int64_t from, int wrap,
             int64_t* outPos) {
  if (!pt || !outPos || needle.empty()) return 0;
  CompleteLineIndex(*pt);  // it wraps round the whole document
  from = ClampPos(*pt, from);
  std::vector<int64_t> found;
  if (FindInRange(pt, needle, caseSensitive, wholeWord, from, pt->length, found, 1, 0, 1) > 0) {
    *outPos = found.front();
    return 1;
  }
  if (wrap && from >= 1 && FindInRange(pt, needle, caseSensitive, wholeWord, 0, from, found, 1, 0, 1) > 0) {
    *outPos = found.front();
    return 1;
  }
  return 0;
}

int ReplaceAll(PieceTable* pt, std::u16string_view find, std::u16string_view replacement, int caseSensitive,
               int wholeWord, int64_t* outCount) {
  if (outCount) *outCount = 0;
  if (!pt) return 0;
  const std::vector<int64_t> positions = PlainReplaceMatches(*pt, find, caseSensitive, wholeWord, 0, pt->length);
  std::vector<Edit> edits;
  edits.reserve(positions.size());
  for (int64_t p : positions) edits.push_back({p, static_cast<int64_t>(find.size()), std::u16string(replacement)});
  ApplyEdits(*pt, edits);
  if (outCount) *outCount = static_cast<int64_t>(edits.size());
  return edits.empty() ? 0 : 1;
}

int64_t FindPlainMatches(PieceTable* pt, std::u16string_view needle, int64_t flags, int64_t start, int64_t end,
                         std::vector<FindMatch>& matches, int64_t maxCount, int lastOnly) {
  matches.clear();
  std::vector<int64_t> positions;
  FindInRange(pt, needle, (flags & kFindMatchCase) ? 1 : 0, (flags & kFindWholeWord) ? 1 : 0, start, end, positions,
              maxCount, lastOnly, 1);
  for (int64_t p : positions) matches.push_back({p, static_cast<int64_t>(needle.size())});
  return static_cast<int64_t>(matches.size());
}

int64_t FindRegexMatches(PieceTable* pt, std::u16string_view pattern, int64_t flags, int64_t start, int64_t end,
                         std::vector<FindMatch>& matches, int64_t maxCount, int lastOnly) {
  matches.clear();
  if (!pt) return 0;
  OrderRange(*pt, start, end);
  if (end <= start || pattern.empty()) return 0;
  const int64_t limit = lastOnly && maxCount <= 0 ? -1 : maxCount;
  const int64_t rc = RegexScan(*pt, pattern, flags, start, end, true, limit, [&](int64_t, int64_t pos, int64_t len) {
    if (lastOnly && !matches.empty()) matches.back() = {pos, len};
    else matches.push_back({pos, len});
    return !(maxCount > 0 && static_cast<int64_t>(matches.size()) >= maxCount);
  });
  if (rc < 0) return rc;
  return static_cast<int64_t>(matches.size());
}

int64_t FindMatches(PieceTable* pt, std::u16string_view pattern, int64_t flags, int64_t start, int64_t end,
                    std::vector<FindMatch>& matches, int64_t maxCount, int lastOnly) {
  if (flags & kFindRegex) return FindRegexMatches(pt, pattern, flags, start, end, matches, maxCount, lastOnly);
  return FindPlainMatches(pt, pattern, flags, start, end, matches, maxCount, lastOnly);
}

int FindNextEx(PieceTable* pt, std::u16string_view pattern, int64_t flags, int64_t from, int direction, int wrap,
               int64_t* outPos, int64_t* outLen, int* matchError) {
  if (outPos) *outPos = 0;
  if (outLen) *outLen = 0;
  if (matchError) *matchError = 0;
  auto stopped = [&](int64_t rc) {
    if (rc == kFindMatchError && matchError) *matchError = 1;
    return rc < 0;
  };
  if (!pt || pattern.empty()) return 0;
  const RegexBudgetScope budget;  // both halves of a wrapped search
  CompleteLineIndex(*pt);
  from = ClampPos(*pt, from);
  const int64_t length = pt->length;
  auto give = [&](int64_t pos, int64_t len) {
    if (outPos) *outPos = pos;
    if (outLen) *outLen = len;
    return 1;
  };
  const bool backwards = direction == -1;
  if (!(flags & kFindRegex) &&
      IsFindCacheValid(pt, pattern, (flags & kFindMatchCase) ? 1 : 0, (flags & kFindWholeWord) ? 1 : 0)) {
    const std::vector<int64_t>& c = pt->findCachePositions;
    const auto n = static_cast<int64_t>(pattern.size());
    if (c.empty()) return 0;
    if (!backwards) {
      auto it = std::lower_bound(c.begin(), c.end(), from);
      if (it != c.end()) return give(*it, n);
      if (wrap && from > 0) return give(c.front(), n);
    } else {
      auto it = std::lower_bound(c.begin(), c.end(), from);
      if (it != c.begin()) return give(*std::prev(it), n);
      if (wrap && from < length) return give(c.back(), n);
    }
    return 0;
  }
  std::vector<FindMatch> m;
  if (!backwards) {
    int64_t rc = FindMatches(pt, pattern, flags, from, length, m, 1, 0);
    if (stopped(rc)) return 0;
    if (rc > 0) return give(m.front().position, m.front().length);
    if (wrap && from > 0) {
      rc = FindMatches(pt, pattern, flags, 0, from, m, 1, 0);
      if (stopped(rc)) return 0;
      if (rc > 0) return give(m.front().position, m.front().length);
    }
    return 0;
  }
  int64_t rc = FindMatches(pt, pattern, flags, 0, from, m, 0, 1);
  if (stopped(rc)) return 0;
  if (rc > 0 && m.back().position < from) return give(m.back().position, m.back().length);
  if (wrap && from < length) {
    rc = FindMatches(pt, pattern, flags, from, length, m, 0, 1);
    if (stopped(rc)) return 0;
    if (rc > 0) return give(m.back().position, m.back().length);
  }
  return 0;
}

int ExpandReplacement(std::u16string_view pattern, std::u16string_view replacement, int64_t flags,
                      std::u16string_view subject, int64_t matchStart, int64_t matchLength, std::u16string* out) {
  if (!(flags & kFindRegex)) {
    if (out) out->assign(replacement);
    return 1;
  }
  const int64_t h = RegexCompile(pattern, RegexCaseOption(flags), 1);
  if (!h) return 0;
  // Find the same match again inside the whole subject: from its start, and from the subject's
  // start when a \K or lookbehind placed it after where its attempt began.
  int result = 0;
  for (int64_t from : {matchStart, int64_t{0}}) {
    RegexBeginMatchBorrowed(h, subject, from);
    int rc = 0;
    while ((rc = RegexNextMatch(h)) == 1) {
      const int64_t p = RegexMatchPosition(h) - 1;
      if (p == matchStart && RegexMatchLength(h) == matchLength) break;
      if (p > matchStart) {
        rc = 0;
        break;
      }
    }
    if (rc == 1) {
      std::u16string text;
      result = RegexExpandLastMatch(h, replacement, Regex_SubstituteAll, &text) == 1 ? 1 : 0;
      if (result && out) *out = std::move(text);
      break;
    }
    if (from == 0) break;
  }
  RegexFree(h);
  return result;
}

int ReplaceAllEx(PieceTable* pt, std::u16string_view pattern, std::u16string_view replacement, int64_t flags,
                 int64_t start, int64_t end, int64_t* outCount) {
  if (outCount) *outCount = 0;
  if (!pt) return 0;
  OrderRange(*pt, start, end);
  if (end <= start || pattern.empty()) return 0;
  std::vector<Edit> edits;
  if (flags & kFindRegex) {
    int64_t expandError = 0;
    const int64_t rc = RegexScan(*pt, pattern, flags, start, end, false, 0, [&](int64_t h, int64_t pos, int64_t len) {
      std::u16string text;
      if (RegexExpandLastMatch(h, replacement, Regex_SubstituteAll, &text) != 1) {
        expandError = 1;
        return false;
      }
      edits.push_back({pos, len, std::move(text)});
      return true;
    });
    if (rc == -1 || expandError) return 0;
    if (rc == kFindMatchError) return -1;
  } else {
    for (int64_t p : PlainReplaceMatches(*pt, pattern, (flags & kFindMatchCase) ? 1 : 0,
                                         (flags & kFindWholeWord) ? 1 : 0, start, end)) {
      edits.push_back({p, static_cast<int64_t>(pattern.size()), std::u16string(replacement)});
    }
  }
  ApplyEdits(*pt, edits);
  if (outCount) *outCount = static_cast<int64_t>(edits.size());
  return edits.empty() ? 0 : 1;
}

}  // namespace Document_Core
