// The core search; see find_engine.h.
#include "search/editor/find/find_engine.h"

#include <algorithm>

#include "core/buffer/buffer_find.h"
#include "core/document/session/editor_session.h"
#include "core/text/regex/regex.h"
#include "core/text/regex/regex_budget.h"
#include "search/editor/filter/find_in_lines.h"
#include "search/editor/find/find_options.h"
#include "view/find/find_scope.h"
#include "search/state/find_texts_state.h"
#include "view/state/caret_state.h"

namespace {

using Document_Core::kFindRegex;

// The state of one search, passed by reference through the helpers so that a match error met deep
// in a loop reaches FindMatchInSession.
struct Search {
  EditorSession* session = nullptr;
  std::u16string text;
  int64_t flags = 0;
  int64_t scope = kFindInDocument;
  // Only ever set, never cleared, during a search: it blocks the wrapped pass and tells a stopped
  // search from one without matches.
  int matchError = 0;
};

// The scope's text range: the stream selection (scope 0), the line range (scope 4), else the
// whole text. False when the line range cannot be resolved.
bool ScopeRange(const Search& q, int64_t* start, int64_t* end) {
  EditorSession* s = q.session;
  *start = 0;
  *end = GetSessionTextLength(s);
  if (q.scope == kFindInSelection) {
    *start = GetSelectionStart(s);
    *end = GetSelectionEnd(s);
  } else if (q.scope == kFindInLineRange) {
    return GetFindScopeTextRange(s, start, end) != 0;
  }
  return true;
}

int Next(Search& q, int64_t from, int direction, int wrap, int64_t* pos, int64_t* len) {
  int error = 0;
  const int found = Document_Core::FindNextEx(&q.session->text, q.text, q.flags, from, direction, wrap, pos, len, &error);
  if (error) q.matchError = 1;
  return found;
}

// Scopes 0 and 4 of an editable document: matches of the whole text that lie inside the range.
int DocumentInRange(Search& q, int direction, int64_t from, int wrap, int64_t start, int64_t end, int64_t* outPos,
                    int64_t* outLen) {
  int64_t p = 0, n = 0;
  auto give = [&] {
    *outPos = p;
    *outLen = n;
    return 1;
  };
  if (direction != -1) {
    for (int64_t at = from; at < end;) {
      if (!Next(q, at, +1, 0, &p, &n)) break;
      if (p >= start && p + n <= end) return give();
      // Steps past the match, and by at least one unit, or an empty match would be found forever:
      // a match at 7 of length 3 goes on at 10, an empty one at 8.
      at = std::max(p + n, p + 1);
    }
    // After a match error the wrapped pass is not tried. With `from` at the start of the range the
    // first pass has already covered it all.
    if (q.matchError || !wrap || from <= start) return 0;
    for (int64_t at = start; at < from;) {
      if (!Next(q, at, +1, 0, &p, &n)) break;
      // The wrapped pass takes only what ends by `from`: for the range 10..50 and `from` 30, the
      // first pass looks in 30..50 and this one in 10..30.
      if (p >= start && p + n <= from) return give();
      at = std::max(p + n, p + 1);
    }
    return 0;
  }
  for (int64_t at = from;;) {
    if (!Next(q, at, -1, 0, &p, &n)) break;
    if (p >= start && p + n <= end && p < from) return give();
    // A match at or before the start means that going further back cannot lead into the range. The
    // second test ends the loop if the search did not move back, so `at` falls on every round.
    if (p <= start || p >= at) break;
    at = p;
  }
  if (q.matchError || !wrap || from >= end) return 0;
  for (int64_t at = end;;) {
    if (!Next(q, at, -1, 0, &p, &n)) break;
    // Wrapping backwards starts at the end of the range and accepts only matches that begin at or
    // after `from`, the part the first pass did not take.
    if (p >= from && p + n <= end) return give();
    if (p <= from || p >= at) break;
    at = p;
  }
  return 0;
}

// The line road of read-only sessions: the scope's range, searched over the displayed lines.
int LinePath(Search& q, int direction, int64_t from, int wrap, int64_t* outPos, int64_t* outLen) {
  if (q.text.find_first_of(u"\r\n") != std::u16string::npos) return 0;
  int64_t start = 0, end = 0;
  if (!ScopeRange(q, &start, &end)) return 0;
  // An empty range ends here, which also keeps the bounds of the clamp below in order, as
  // std::clamp requires.
  if (end <= start) return 0;
  from = std::clamp(from, start, end);
  // Stays 0 for a plain text; `search` below picks the regular expression or plain functions by
  // it.
  int64_t handle = 0;
  if (q.flags & kFindRegex) {
    handle = RegexCompile(q.text, Document_Core::RegexCaseOption(q.flags), 1);
    if (!handle) return 0;
  }
  const int wholeWord = (q.flags & Document_Core::kFindWholeWord) ? 1 : 0;
  // Runs one pass over lo..hi. A result of 1 is a match and a negative one a match error, which is
  // remembered so that a further call returns 0 without searching.
  auto search = [&](int dir, int64_t at, int64_t lo, int64_t hi) {
    if (q.matchError) return 0;
    int rc = 0;
    if (handle) {
      rc = dir < 0 ? SearchViewLinesRegexBackward(q.session, handle, at, lo, hi, wholeWord, outPos, outLen, &q.text)
                   : SearchViewLinesRegexForward(q.session, handle, at, lo, hi, wholeWord, outPos, outLen, &q.text);
    } else {
      rc = dir < 0 ? SearchViewLinesBackward(q.session, at, lo, hi, outPos, outLen)
                   : SearchViewLinesForward(q.session, at, lo, hi, outPos, outLen);
    }
    if (rc < 0) q.matchError = 1;
    return rc == 1 ? 1 : 0;
  };
  int found = 0;
  if (direction != -1) {
    found = search(+1, from, start, end);
    if (!found && wrap && from > start) found = search(+1, start, start, from);
  } else {
    found = search(-1, from, start, end);
    // The backward wrap starts at `end` and goes down to `from`; the forward one above runs from
    // `start` up to `from`.
    if (!found && wrap && from < end) found = search(-1, end, from, end);
  }
  // No return lies between the compile and this line, so the handle is released whether or not a
  // match was found.
  RegexFree(handle);
  return found;
}

}  // namespace

int FindMatchInSession(EditorSession* s, int direction, int64_t fromPos, int wrap, int64_t* outPos, int64_t* outLen,
                       std::u16string* stopReason) {
  int64_t pos = 0, len = 0;
  if (outPos) *outPos = 0;
  if (outLen) *outLen = 0;
  if (stopReason) stopReason->clear();
  if (!s || FindTextsOf(s).SearchText.empty()) return 0;
  const RegexBudgetScope budget;  // one for the whole Find Next, wrapping round included
  Search q{s, FindTextsOf(s).SearchText, GetFindFlags(s), GetEffectiveFindScope(s), 0};
  if ((q.flags & kFindRegex) && !G_RegexAvailable) return 0;
  if (q.flags & kFindRegex) {
    // Compiled only to test the expression. A bad one returns here with `stopReason` empty, so the
    // caller sees a plain miss and not a stopped search.
    const int64_t probe = RegexCompile(q.text, Document_Core::RegexCaseOption(q.flags), 1);
    if (!probe) return 0;
    RegexFree(probe);
  }
  fromPos = std::clamp<int64_t>(fromPos, 0, GetSessionTextLength(s));
  if (direction != -1) direction = +1;
  int found = 0;
  if (IsSessionReadOnly(s)) {
    found = LinePath(q, direction, fromPos, wrap, &pos, &len);
  } else if (q.scope == kFindInSelection || q.scope == kFindInLineRange) {
    int64_t start = 0, end = 0;
    // The end > start test must come before the clamp, whose bounds would otherwise be out of
    // order when the range is reversed.
    if (ScopeRange(q, &start, &end) && end > start)
      found = DocumentInRange(q, direction, std::clamp(fromPos, start, end), wrap, start, end, &pos, &len);
  } else {
    found = Next(q, fromPos, direction, wrap, &pos, &len);
  }
  if (found) {
    if (outPos) *outPos = pos;
    if (outLen) *outLen = len;
    return 1;
  }
  // The error text is fetched only after a match error in this search, so a message left by an
  // earlier one is not passed on.
  if (q.matchError && stopReason) *stopReason = RegexLastError();
  return 0;
}
