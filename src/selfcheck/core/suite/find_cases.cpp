// The find and replace section of the core editing suite, on the test document.
#include "core/buffer/buffer_find.h"
#include "core/buffer/piece_table.h"
#include "search/editor/filter/find_in_lines.h"
#include "selfcheck/core/core_check_helpers.h"
#include "selfcheck/core/suite/core_suite.h"
#include "selfcheck/core/suite/core_suite_sections.h"

namespace DC = Document_Core;

namespace {

// Runs searches and replacements whose results are known in advance and compares position, count
// and text. Fresh gives a case its own content in r.test, while the whole-word check works on a
// plain string. The replace cases pass their outcome to ReplaceChecks, which stops at a missing
// result because the count and text would then say nothing.
void Fresh(CoreSuiteRun& r, const std::u16string& text) {
  DC::Reset(r.test);
  DC::InsertText(r.test, 0, text);
}

void WholeWordInLine(CoreSuiteRun& r) {
  // Positions are 1-based here, unlike in the document searches below. From 2 the answer is 13,
  // because the "cat" at 6 lies inside "scatter" and is not a whole word.
  r.Check(FindTextInLine(u"cat scatter cat", u"cat", 1, 1, 1) == 1, "Find whole-word start failed");
  r.Check(FindTextInLine(u"cat scatter cat", u"cat", 2, 1, 1) == 13, "Find whole-word next failed");
}

void SearchCache(CoreSuiteRun& r) {
  Fresh(r, u"alpha beta alpha beta alpha");
  const auto found = [&](int64_t from, int64_t at) {
    int64_t pos = -1, len = -1;
    return DC::FindNextEx(&r.test, u"alpha", 0, from, 1, 0, &pos, &len) == 1 && pos == at && len == 5;
  };
  r.Check(found(0, 0), "Search cache find #1 failed");
  r.Check(found(1, 11), "Search cache find #2 failed");
  // The two characters in front move the first match from 0 to 2, so an answer remembered from the
  // earlier searches would be wrong.
  DC::InsertText(r.test, 0, u"z ");
  r.Check(found(0, 2), "Search cache invalidation failed");
}

void FindWithWrap(CoreSuiteRun& r) {
  Fresh(r, u"one two one");
  int64_t pos = -1;
  r.Check(FindNextForTest(&r.test, u"one", 1, 0, 1, 1, &pos) == 1 && pos == 8, "FindNext wrap failed (next)");
  pos = -1;
  // No match starts at or after 10, so the search has to go round to the one at 0.
  r.Check(FindNextForTest(&r.test, u"one", 1, 0, 10, 1, &pos) == 1 && pos == 0, "FindNext wrap failed (wrap)");
}

// A replace case's three checks: a result (ends the case), the count, the text.
void ReplaceChecks(CoreSuiteRun& r, int result, int64_t count, int64_t wantCount, const std::u16string& wantText,
                   const std::string& label) {
  if (!r.Check(result == 1, label + " (no result)")) return;
  r.Check(count == wantCount, label + " (count)");
  r.Check(r.TestText() == wantText, label + " (text)");
}

void ReplaceAllCases(CoreSuiteRun& r) {
  Fresh(r, u"alpha beta alpha BETA alpha");
  int64_t pos = -1, count = 0;
  r.Check(DC::FindNext(&r.test, u"alpha", 0, 1, 1, 0, &pos) == 1 && pos == 11, "Core FindNext failed");
  int result = r.procs.replaceAll(&r.test, u"alpha", u"ALPHA", 0, 1, &count);
  ReplaceChecks(r, result, count, 3, u"ALPHA beta ALPHA BETA ALPHA", "Core ReplaceAll failed");

  Fresh(r, u"aaaa");
  count = 0;
  // Matches do not overlap and replaced text is not searched again: "aaaa" matches at 0 and 2,
  // giving "aa" with a count of 2, not "a".
  result = r.procs.replaceAll(&r.test, u"aa", u"a", 1, 0, &count);
  ReplaceChecks(r, result, count, 2, u"aa", "Streaming ReplaceAll overlap failed");

  Fresh(r, u"foo x foo y foo");
  count = 0;
  // 4 and 11 are start and end offsets. Only the "foo" at 6 lies between them; if 11 were a
  // length, the one at 12 would be replaced too.
  result = DC::ReplaceAllEx(&r.test, u"foo", u"BAR", 0, 4, 11, &count);
  ReplaceChecks(r, result, count, 1, u"foo x BAR y foo", "Streaming ReplaceAllEx scope failed");

  Fresh(r, u"a1 a2 a3");
  count = 0;
  result = DC::ReplaceAllEx(&r.test, u"a[0-9]", u"X", DC::kFindRegex, 0, DC::GetLength(r.test), &count);
  ReplaceChecks(r, result, count, 3, u"X X X", "Streaming ReplaceAllEx regex failed");
}

}  // namespace

void RunFindCases(CoreSuiteRun& r) {
  WholeWordInLine(r);
  SearchCache(r);
  FindWithWrap(r);
  ReplaceAllCases(r);
}
