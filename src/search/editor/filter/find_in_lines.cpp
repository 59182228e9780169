// The line search; see find_in_lines.h.
//
// One driver walks the lines (every displayed line, or only the lines where the text occurs)
// and asks a line matcher for the line's answer; the plain and the regex matcher differ only in
// how they find the matches of one line and where a backward search may take them.
#include "search/editor/filter/find_in_lines.h"

#include <algorithm>
#include <string_view>

#include "core/buffer/buffer_find.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_buffer.h"
#include "core/text/regex/regex.h"
#include "core/text/regex/regex_budget.h"
#include "core/text/text_case.h"
#include "search/editor/find/find_options.h"
#include "search/editor/filter/line_candidates.h"
#include "view/rows/display_text.h"
#include "view/carets/word_motion.h"
#include "search/state/find_texts_state.h"

namespace {

struct Range {
  int64_t start = 0, end = 0;
  bool Holds(int64_t pos, int64_t len) const { return pos >= start && pos + len <= end; }
};

// 1 found (*pos, *len set), 0 none, -1 match error.
class LineMatcher {
 public:
  virtual ~LineMatcher() = default;
  // The first acceptable match of the line that starts at or after column `from` (0-based) and
  // lies inside the range.
  virtual int First(const std::u16string& text, int64_t lineStart, int64_t from, const Range& range, int64_t* pos,
                    int64_t* len) = 0;
  // The last acceptable match that starts within the line's limit (on the start line also before
  // column `before`, when it is >= 0 ... < 0 on the start line means nothing qualifies), checked
  // against the range; an earlier one is not tried when it lies outside.
  virtual int Last(const std::u16string& text, int64_t lineStart, bool startLine, int64_t before, const Range& range,
                   int64_t* pos, int64_t* len) = 0;
};

// The plain matches of one line: the needle in the line (both lower-cased without match case),
// overlapping, each tried with the whole-word test on the line as given.
class PlainMatcher : public LineMatcher {
 public:
  PlainMatcher(const std::u16string& needle, int matchCase, int wholeWord)
      : needle_(matchCase ? needle : Utf16ToLower(needle)), matchCase_(matchCase), wholeWord_(wholeWord) {}

  // The first acceptable match at or after `from`, as a 0-based column, or npos.
  size_t Next(const std::u16string& text, std::u16string_view hay, size_t from) const {
    for (size_t p = hay.find(needle_, from); p != std::u16string_view::npos; p = hay.find(needle_, p + 1))
      if (Acceptable(text, p)) return p;
    return std::u16string_view::npos;
  }

  // The last acceptable match that starts at or before `limit`, as a 0-based column, or npos.
  size_t Last(const std::u16string& text, std::u16string_view hay, size_t limit) const {
    size_t p = hay.rfind(needle_, limit);
    while (p != std::u16string_view::npos && !Acceptable(text, p))
      p = p == 0 ? std::u16string_view::npos : hay.rfind(needle_, p - 1);
    return p;
  }

  int First(const std::u16string& text, int64_t lineStart, int64_t from, const Range& range, int64_t* pos,
            int64_t* len) override {
    const std::u16string hay = Hay(text);
    const auto n = int64_t(needle_.size());
    for (size_t p = Next(text, hay, size_t(from)); p != std::u16string::npos; p = Next(text, hay, p + 1)) {
      if (range.Holds(lineStart + int64_t(p), n)) {
        *pos = lineStart + int64_t(p);
        *len = n;
        return 1;
      }
    }
    return 0;
  }

  int Last(const std::u16string& text, int64_t lineStart, bool startLine, int64_t before, const Range& range,
           int64_t* pos, int64_t* len) override {
    const auto n = int64_t(needle_.size());
    const auto length = int64_t(text.size());
    const int64_t limit = startLine ? before : length - n;
    if (length < n || limit < 0) return 0;
    const size_t p = Last(text, Hay(text), size_t(limit));
    if (p == std::u16string::npos || !range.Holds(lineStart + int64_t(p), n)) return 0;
    *pos = lineStart + int64_t(p);
    *len = n;
    return 1;
  }

 private:
  std::u16string Hay(const std::u16string& text) const { return matchCase_ ? text : Utf16ToLower(text); }
  bool Acceptable(const std::u16string& text, size_t p) const {
    return !wholeWord_ || IsWholeWordAt(text, int64_t(p) + 1, int64_t(needle_.size()));
  }

  std::u16string needle_;
  int matchCase_ = 0, wholeWord_ = 0;
};

// The regex matches of one line, matched alone from column 0; empty matches are skipped.
class RegexMatcher : public LineMatcher {
 public:
  RegexMatcher(int64_t handle, int wholeWord) : handle_(handle), wholeWord_(wholeWord) {}

  int First(const std::u16string& text, int64_t lineStart, int64_t from, const Range& range, int64_t* pos,
            int64_t* len) override {
    int found = 0;
    const int rc = EachMatch(text, [&](int64_t p, int64_t l) {
      if (p < from || !range.Holds(lineStart + p, l)) return true;
      *pos = lineStart + p;
      *len = l;
      found = 1;
      return false;
    });
    return rc < 0 ? -1 : found;
  }

  int Last(const std::u16string& text, int64_t lineStart, bool startLine, int64_t before, const Range& range,
           int64_t* pos, int64_t* len) override {
    int64_t limit = int64_t(text.size()) - 1;
    if (startLine) limit = std::min(limit, before);
    if (limit < 0) return 0;
    int64_t lastPos = -1, lastLen = 0;
    const int rc = EachMatch(text, [&](int64_t p, int64_t l) {
      if (p > limit) return false;
      lastPos = p;
      lastLen = l;
      return true;
    });
    if (rc < 0) return -1;
    if (lastPos < 0 || !range.Holds(lineStart + lastPos, lastLen)) return 0;
    *pos = lineStart + lastPos;
    *len = lastLen;
    return 1;
  }

 private:
  // take(column, length) for every non-empty match that passes the whole-word test, in order,
  // until it answers false. -1 after a match error.
  template <class Take>
  int EachMatch(const std::u16string& text, Take&& take) const {
    if (!RegexBeginMatchBorrowed(handle_, text, 0)) return 0;
    int rc = 0;
    while ((rc = RegexNextMatch(handle_)) == 1) {
      const int64_t p = RegexMatchPosition(handle_) - 1, l = RegexMatchLength(handle_);
      if (p < 0 || l <= 0) continue;
      if (wholeWord_ && !IsWholeWordAt(text, p + 1, l)) continue;
      if (!take(p, l)) return 1;
    }
    return rc < 0 ? -1 : 0;
  }

  int64_t handle_ = 0;
  int wholeWord_ = 0;
};

// A line found by an offset in it: its number (-1 when not looked up), the offsets of its start
// and of the next line's start (-1 when it is the last line), and its displayed text.
struct LineAt {
  int64_t line = -1;
  int64_t start = 0, next = -1;
  std::u16string text;
};

struct LineWalk {
  EditorSession* session = nullptr;
  LineMatcher* matcher = nullptr;
  LineCandidates* candidates = nullptr;  // null: every line
  Range range;
  int64_t fromPos = 0;
  // The walk goes by line numbers, or by offsets (over the candidates, or over every line of a
  // mapped file, whose line numbers far on are not known until its index gets there).
  bool byOffsets = false;
  int64_t startLine = 0;
  LineAt startAt;
};

// The next offset to visit in [from, to) going forward (the first candidate, or the line at
// `from`), or the last one going backward; -1 when none.
int64_t NextVisit(const LineWalk& w, int64_t from, int64_t to) {
  if (w.candidates) return w.candidates->Next(from, to);
  return from < to ? from : -1;
}

int64_t LastVisit(const LineWalk& w, int64_t from, int64_t to) {
  if (w.candidates) return w.candidates->Last(from, to);
  return from < to ? to - 1 : -1;  // `to` starts a line: the byte before it is the previous one's
}

// The position of a line's column 0. A mapped file's line start comes from its index (the
// general accessor would decode the line to clamp the column).
int64_t LineStartPos(EditorSession* s, int64_t line) {
  if (IsMappedLargeFile(s) && line >= 0 && LargeFile_Buffer::EnsureLineIndexed(s->largeIndex, line))
    return std::max<int64_t>(0, LargeFile_Buffer::GetLineStart(s->largeIndex, line) - s->largeIndex.textStart);
  return LineColToSessionPos(s, line, 0);
}

// The start of the line after `line`, or -1 when it is the last one.
int64_t NextLineStart(EditorSession* s, int64_t line, int64_t lineStart) {
  const int64_t next = LineStartPos(s, line + 1);
  return next > lineStart ? next : -1;
}

// The line holding offset `at` (line `known` when the caller knows it, else -1). Far past a
// mapped file's index it is read from the bytes around `at`: looking up its number would index
// the file up to there on the window thread.
LineAt LineHolding(EditorSession* s, int64_t at, int64_t lineCount, int64_t known = -1) {
  LineAt l;
  if (IsMappedLargeFile(s) && !LargeFile_Buffer::IsOffsetWithinReach(s->largeIndex, at) &&
      LargeFile_Buffer::ReadLineAroundOffset(s->largeIndex, at, s->largeFile.chunks, &l.start, &l.next, &l.text))
    return l;
  const int64_t line = std::clamp<int64_t>(known >= 0 ? known : GetSessionLineFromPos(s, at), 0,
                                           std::max<int64_t>(1, lineCount) - 1);
  l.line = line;
  l.start = LineStartPos(s, line);
  l.next = NextLineStart(s, line, l.start);
  l.text = GetDisplayLineText(line, s);
  return l;
}

int VisitForward(const LineWalk& w, int64_t line, int64_t* lineStart, int64_t* pos, int64_t* len) {
  const std::u16string text = GetDisplayLineText(line, w.session);
  *lineStart = LineStartPos(w.session, line);
  const int64_t from = line == w.startLine ? std::clamp<int64_t>(w.fromPos - *lineStart, 0, int64_t(text.size())) : 0;
  return w.matcher->First(text, *lineStart, from, w.range, pos, len);
}

int VisitBackward(const LineWalk& w, int64_t line, int64_t* lineStart, int64_t* pos, int64_t* len) {
  const std::u16string text = GetDisplayLineText(line, w.session);
  *lineStart = LineStartPos(w.session, line);
  const bool startLine = line == w.startLine;
  return w.matcher->Last(text, *lineStart, startLine, startLine ? w.fromPos - *lineStart - 1 : 0, w.range, pos, len);
}

int WalkForward(const LineWalk& w, int64_t lineCount, int64_t* pos, int64_t* len) {
  int64_t lineStart = 0;
  if (!w.byOffsets) {
    for (int64_t line = w.startLine; line < lineCount; ++line) {
      if (const int rc = VisitForward(w, line, &lineStart, pos, len)) return rc;
      if (lineStart > w.range.end) break;
    }
    return 0;
  }
  EditorSession* s = w.session;
  // Up to the start of the line after the range's last one (not looked up for a range that ends
  // with the text: a mapped file's index need not reach that far first).
  const int64_t textLength = GetSessionTextLength(s);
  int64_t scanEnd = textLength;
  if (w.range.end < textLength) {
    const int64_t afterLast = LineHolding(s, w.range.end, lineCount).next;
    if (afterLast >= 0) scanEnd = afterLast;
  }
  LineAt last;
  for (int64_t scanFrom = w.startAt.start;;) {
    const int64_t at = NextVisit(w, scanFrom, scanEnd);
    if (at < 0) return 0;
    // Every line in turn: the one after the last, whose number follows from it.
    const int64_t known = !w.candidates && last.line >= 0 ? last.line + 1 : -1;
    const LineAt l = at < w.startAt.next || w.startAt.next < 0 ? w.startAt : LineHolding(s, at, lineCount, known);
    last.line = l.line;
    const bool first = l.start == w.startAt.start;
    const int64_t from = first ? std::clamp<int64_t>(w.fromPos - l.start, 0, int64_t(l.text.size())) : 0;
    if (const int rc = w.matcher->First(l.text, l.start, from, w.range, pos, len)) return rc;
    if (l.start > w.range.end) return 0;
    scanFrom = l.next;
    if (scanFrom < 0) return 0;
  }
}

int WalkBackward(const LineWalk& w, int64_t lineCount, int64_t* pos, int64_t* len) {
  int64_t lineStart = 0;
  if (!w.byOffsets) {
    for (int64_t line = w.startLine; line >= 0; --line) {
      if (const int rc = VisitBackward(w, line, &lineStart, pos, len)) return rc;
      if (lineStart < w.range.start) break;
    }
    return 0;
  }
  EditorSession* s = w.session;
  const int64_t scanStart = LineHolding(s, w.range.start, lineCount).start;
  LineAt last;
  for (int64_t scanEnd = w.startAt.next >= 0 ? w.startAt.next : GetSessionTextLength(s);;) {
    const int64_t at = LastVisit(w, scanStart, scanEnd);
    if (at < 0) return 0;
    const int64_t known = !w.candidates && last.line > 0 ? last.line - 1 : -1;
    const LineAt l = at >= w.startAt.start ? w.startAt : LineHolding(s, at, lineCount, known);
    last.line = l.line;
    const bool startLine = l.start == w.startAt.start;
    const int64_t before = startLine ? w.fromPos - l.start - 1 : 0;
    if (const int rc = w.matcher->Last(l.text, l.start, startLine, before, w.range, pos, len)) return rc;
    if (l.start < w.range.start || l.start <= scanStart) return 0;
    scanEnd = l.start;
  }
}

// The common set-up: out-values, the range, the clamped start and its line. 0 when there is
// nothing to search.
int SearchLines(EditorSession* s, LineMatcher& matcher, LineCandidates* candidates, int direction, int64_t fromPos,
                int64_t rangeStart, int64_t rangeEnd, int64_t* outPos, int64_t* outLen) {
  int64_t pos = 0, len = 0;
  if (outPos) *outPos = 0;
  if (outLen) *outLen = 0;
  if (!s || rangeEnd <= rangeStart) return 0;
  LineWalk w{s, &matcher, candidates, Range{rangeStart, rangeEnd}, std::clamp(fromPos, rangeStart, rangeEnd),
             false, 0, {}};
  if (direction < 0 && w.fromPos == rangeStart) return 0;
  const int64_t lineCount = GetSessionViewLineCount(s);
  if (lineCount <= 0) return 0;
  w.byOffsets = candidates || IsMappedLargeFile(s);
  if (w.byOffsets) w.startAt = LineHolding(s, w.fromPos, lineCount);
  else w.startLine = std::clamp<int64_t>(GetSessionLineFromPos(s, w.fromPos), 0, lineCount - 1);
  const int rc = direction < 0 ? WalkBackward(w, lineCount, &pos, &len) : WalkForward(w, lineCount, &pos, &len);
  if (rc == 1) {
    if (outPos) *outPos = pos;
    if (outLen) *outLen = len;
  }
  return rc;
}

int SearchPlain(EditorSession* s, int direction, int64_t fromPos, int64_t rangeStart, int64_t rangeEnd, int64_t* outPos,
                int64_t* outLen) {
  if (outPos) *outPos = 0;
  if (outLen) *outLen = 0;
  if (!s || FindTextsOf(s).SearchText.empty()) return 0;
  const int64_t flags = GetFindFlags(s);
  const int matchCase = (flags & Document_Core::kFindMatchCase) ? 1 : 0;
  PlainMatcher matcher(FindTextsOf(s).SearchText, matchCase, (flags & Document_Core::kFindWholeWord) ? 1 : 0);
  LineCandidates candidates;
  const bool skip = G_LineSearchSkipsLines && candidates.Prepare(s, FindTextsOf(s).SearchText, matchCase);
  return SearchLines(s, matcher, skip ? &candidates : nullptr, direction, fromPos, rangeStart, rangeEnd, outPos, outLen);
}

int SearchRegex(EditorSession* s, int64_t regex, int direction, int64_t fromPos, int64_t rangeStart, int64_t rangeEnd,
                int wholeWord, int64_t* outPos, int64_t* outLen, const std::u16string* pattern) {
  if (outPos) *outPos = 0;
  if (outLen) *outLen = 0;
  if (!s || regex <= 0) return 0;
  const RegexBudgetScope budget;  // every line of the search, or of the call it is part of
  RegexMatcher matcher(regex, wholeWord);
  LineCandidates candidates;
  const int matchCase = (GetFindFlags(s) & Document_Core::kFindMatchCase) ? 1 : 0;
  const bool skip = G_LineSearchSkipsLines && pattern && candidates.PrepareRegex(s, *pattern, matchCase);
  return SearchLines(s, matcher, skip ? &candidates : nullptr, direction, fromPos, rangeStart, rangeEnd, outPos, outLen);
}

}  // namespace

int IsWholeWordAt(const std::u16string& text, int64_t column, int64_t length) {
  const int64_t before = column - 2, after = column - 1 + length;
  if (before >= 0 && before < int64_t(text.size()) && IsIdentChar(text[size_t(before)])) return 0;
  if (after >= 0 && after < int64_t(text.size()) && IsIdentChar(text[size_t(after)])) return 0;
  return 1;
}

int64_t FindTextInLine(const std::u16string& lineText, const std::u16string& needle, int64_t startColumn, int matchCase,
                       int wholeWord) {
  if (needle.empty()) return 0;
  const size_t from = size_t(std::max<int64_t>(1, startColumn) - 1);
  if (from > lineText.size()) return 0;
  const PlainMatcher matcher(needle, matchCase, wholeWord);
  const std::u16string hay = matchCase ? lineText : Utf16ToLower(lineText);
  const size_t p = matcher.Next(lineText, hay, from);
  return p == std::u16string::npos ? 0 : int64_t(p) + 1;
}

int64_t FindLastTextInLine(const std::u16string& lineText, const std::u16string& needle, int64_t limit, int matchCase,
                           int wholeWord) {
  if (needle.empty() || limit < 0) return -1;
  const PlainMatcher matcher(needle, matchCase, wholeWord);
  const std::u16string hay = matchCase ? lineText : Utf16ToLower(lineText);
  const size_t p = matcher.Last(lineText, hay, size_t(limit));
  return p == std::u16string::npos ? -1 : int64_t(p);
}

int64_t FoldedNeedleLength(const std::u16string& needle, int matchCase) {
  return int64_t(matchCase ? needle.size() : Utf16ToLower(needle).size());
}

int SearchViewLinesForward(EditorSession* s, int64_t fromPos, int64_t rangeStart, int64_t rangeEnd, int64_t* outPos,
                           int64_t* outLen) {
  return SearchPlain(s, +1, fromPos, rangeStart, rangeEnd, outPos, outLen);
}

int SearchViewLinesBackward(EditorSession* s, int64_t fromPos, int64_t rangeStart, int64_t rangeEnd, int64_t* outPos,
                            int64_t* outLen) {
  return SearchPlain(s, -1, fromPos, rangeStart, rangeEnd, outPos, outLen);
}

int SearchViewLinesRegexForward(EditorSession* s, int64_t regex, int64_t fromPos, int64_t rangeStart, int64_t rangeEnd,
                                int wholeWord, int64_t* outPos, int64_t* outLen, const std::u16string* pattern) {
  return SearchRegex(s, regex, +1, fromPos, rangeStart, rangeEnd, wholeWord, outPos, outLen, pattern);
}

int SearchViewLinesRegexBackward(EditorSession* s, int64_t regex, int64_t fromPos, int64_t rangeStart, int64_t rangeEnd,
                                 int wholeWord, int64_t* outPos, int64_t* outLen, const std::u16string* pattern) {
  return SearchRegex(s, regex, -1, fromPos, rangeStart, rangeEnd, wholeWord, outPos, outLen, pattern);
}
