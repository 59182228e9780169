// The line-level find tests, the line range answer, the LIKE matcher, replacement texts, the
// cyclic step and the find revision.
#include <gtest/gtest.h>

#include "search/editor/find/find_range_answer.h"
#include "search/editor/find/replace_text.h"
#include "tests/search/editor/find_fixture.h"
#include "search/state/find_texts_state.h"

namespace {

using namespace FindTest;

// Columns count from 1, and 0 means no match. In "errors error_1 errorä error." the candidates at
// columns 1, 8 and 16 are followed by "s", "_" and "ä", which continue a word, so the whole-word
// search goes on to column 23, where a full stop follows.
TEST(FindTextInLine, CaseWholeWordAndStartColumn) {
  const struct {
    std::u16string line, needle;
    int64_t start;
    int matchCase, wholeWord;
    int64_t column;
  } cases[] = {
      {u"An Error here", u"error", 1, 0, 0, 4},
      {u"An Error here", u"error", 1, 1, 0, 0},
      {u"An Error here", u"error", 1, 0, 1, 4},
      {u"errors error_1 errorä error.", u"error", 1, 0, 1, 23},  // only the last is a word
      {u"errors", u"error", 1, 0, 1, 0},
      {u"xerror error", u"error", 1, 0, 1, 8},
      {u"aaa", u"aa", 2, 0, 0, 2},   // overlapping, from the start column
      {u"aaa", u"aa", 3, 0, 0, 0},
      {u"abc", u"", 1, 0, 0, 0},
      {u"abc", u"a", -5, 0, 0, 1},  // a start below 1 is 1
      {u"ÄBC äbc", u"äbc", 2, 0, 0, 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindTextInLine(c.line, c.needle, c.start, c.matchCase, c.wholeWord), c.column)
        << U8(c.line) << " / " << U8(c.needle);
}

// The arguments are the line, the 1-based column of the match and its length; the verdict rests on
// the characters on either side. An edge of the line ends a word just as a bracket does, while an
// underscore, a digit or an accented letter continues it.
TEST(FindTextInLine, WholeWordEdges) {
  EXPECT_EQ(IsWholeWordAt(u"error", 1, 5), 1);
  EXPECT_EQ(IsWholeWordAt(u"_error", 2, 5), 0);
  EXPECT_EQ(IsWholeWordAt(u"error9", 1, 5), 0);
  EXPECT_EQ(IsWholeWordAt(u"(error)", 2, 5), 1);
  EXPECT_EQ(IsWholeWordAt(u"éerror", 2, 5), 0);
}

// Ends given the wrong way round are swapped, numbers below 1 rise to 1, and a side without a
// number counts as 1, so "-4" becomes 1 to 4. In "2:3-8" the middle number drops out and 2 to 8
// remains.
TEST(FindRangeAnswer, SeparatorsOrderAndFloor) {
  const struct {
    std::u16string answer;
    int64_t start, end;
  } cases[] = {{u"5-2", 2, 5}, {u"7", 7, 7}, {u"0-0", 1, 1}, {u"3:9", 3, 9}, {u"3,9", 3, 9},
               {u"-4", 1, 4},  {u" 4 - 6 ", 4, 6}, {u"x", 1, 1}, {u"2:3-8", 2, 8}};
  for (const auto& c : cases) {
    int64_t start = -1, end = -1;
    ASSERT_EQ(ParseFindRangeAnswer(c.answer, &start, &end), 1) << U8(c.answer);
    EXPECT_EQ(start, c.start) << U8(c.answer);
    EXPECT_EQ(end, c.end) << U8(c.answer);
  }
  // The preset 9 shows that an empty answer returns 0 and leaves the caller's start untouched.
  int64_t start = 9, end = 9;
  EXPECT_EQ(ParseFindRangeAnswer(u"", &start, &end), 0);
  EXPECT_EQ(start, 9);
  EXPECT_EQ(FormatFindRange(1, 1), u"1-1");
}

// SQL's LIKE, as the engine reads it: "%" any run of characters, "_" any one character.
TEST(MatchLikePattern, PercentAndUnderscoreAsInSql) {
  // The pattern must cover the whole value, and case is ignored. "a%a" fails on "a" because one
  // character cannot serve as both ends, and "." and "*" stand for themselves rather than acting
  // as regex operators.
  const struct {
    std::u16string value, pattern;
    int matches;
  } cases[] = {
      {u"Server ERROR", u"%err%", 1}, {u"Error: x", u"err%", 1},  {u"an error", u"err%", 0},
      {u"xaYbz", u"%a%b%", 1},        {u"xbYaz", u"%a%b%", 0},    {u"a_c", u"a_c", 1},
      {u"abc", u"a_c", 1},            {u"XaaY", u"x%y", 1},       {u"ac", u"a_c", 0},       {u"xy", u"x%y", 1},
      {u"x", u"x%y", 0},              {u"", u"%", 1},             {u"abc", u"%%", 1},
      {u"a", u"a%a", 0},              {u"aba", u"a%a", 1},        {u"AB", u"ab", 1},
      {u"a.c", u"a.c", 1},            {u"abc", u"a.c", 0},        {u"line\nbreak", u"line%break", 1},
      {u"ÄRGER", u"%ärg%", 1},        {u"a*b", u"a*b", 1},        {u"axb", u"a*b", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchLikePattern(c.value, c.pattern), c.matches) << U8(c.value) << " LIKE " << U8(c.pattern);
  // Despite its name this takes a value and a pattern and returns a verdict, here the same 1 as
  // the first row of the table.
  EXPECT_EQ(WildcardToRegex(u"Server ERROR", u"%err%"), 1);
}

// The third argument holds flags: 4 selects regex and 1 match case, the bits GetFindFlags also
// reports, so 5 is both and 0 is a plain caseless replacement.
TEST(RegexReplaceText, GroupsPlainAndFailures) {
  G_RegexAvailable = 1;
  std::u16string out;
  ASSERT_EQ(RegexReplaceText(u"(\\w+)-(\\d+)", u"$2-$1", 4, u"ab-12", &out), 1);
  EXPECT_EQ(out, u"12-ab");
  ASSERT_EQ(RegexReplaceText(u"a", u"$1", 0, u"a", &out), 1);
  EXPECT_EQ(out, u"$1");  // plain: the replacement as it stands
  ASSERT_EQ(RegexReplaceText(u"A", u"b", 4, u"aa", &out), 1);
  EXPECT_EQ(out, u"bb");  // caseless without match case, every match inside the subject
  ASSERT_EQ(RegexReplaceText(u"A", u"b", 5, u"aa", &out), 1);
  EXPECT_EQ(out, u"aa");
  EXPECT_EQ(RegexReplaceText(u"(", u"x", 4, u"(", &out), 0);
  EXPECT_EQ(RegexReplaceText(u"a", u"$9", 4, u"a", &out), 0);  // no group 9: not the text unchanged
  G_RegexAvailable = 0;
  EXPECT_EQ(RegexReplaceText(u"a", u"b", 4, u"a", &out), 0);
  // A plain TEST has no fixture to reset this program-wide flag, so it is put back by hand for
  // whatever runs next.
  G_RegexAvailable = 1;
}

// The result is the first argument plus the direction, wrapped to the count in the last argument:
// 2 + 1 of 3 gives 0, and 0 - 1 gives 2. With a count of 0 there is no index to return, hence -1.
TEST(StepCyclicIndex, WrapsBothWays) {
  EXPECT_EQ(StepCyclicIndex(2, 1, 1, 3), 0);
  EXPECT_EQ(StepCyclicIndex(0, 1, -1, 3), 2);
  EXPECT_EQ(StepCyclicIndex(1, 7, 1, 3), 2);
  EXPECT_EQ(StepCyclicIndex(1, 7, -1, 3), 0);
  EXPECT_EQ(StepCyclicIndex(0, 0, 1, 0), -1);
}

class FindState : public FindFixture {};

TEST_F(FindState, RevisionRisesOncePerRealChange) {
  EditorSession* s = Open(Kind::kEditable, u"text");
  FindStateValues v;
  // The has flags say which controls supplied a value; a field whose flag is 0 is left alone in
  // the session.
  v.hasSearchText = v.hasReplaceText = v.hasMatchCase = v.hasWholeWord = v.hasRegex = 1;
  v.searchText = u"a";
  const int64_t before = FindTextsOf(s).findRevision;
  // Set beforehand so that the check below proves a real change brings dismissed highlights back.
  G_FindHighlightsDismissed = 1;
  EXPECT_EQ(StoreFindState(s, v), 1);
  EXPECT_EQ(FindTextsOf(s).findRevision, before + 1);
  EXPECT_EQ(G_FindHighlightsDismissed, 0);
  EXPECT_EQ(StoreFindState(s, v), 0);  // the same values again
  EXPECT_EQ(FindTextsOf(s).findRevision, before + 1);
  v.searchText = u"A";  // case counts
  EXPECT_EQ(StoreFindState(s, v), 1);
  v.wholeWord = 1;
  EXPECT_EQ(StoreFindState(s, v), 1);
  EXPECT_EQ(FindTextsOf(s).findRevision, before + 3);
  FindStateValues missing;  // no controls: nothing changes
  EXPECT_EQ(StoreFindState(s, missing), 0);
  EXPECT_EQ(FindTextsOf(s).SearchText, u"A");
}

TEST_F(FindState, RegexBitOnlyWhileAvailable) {
  EditorSession* s = Open(Kind::kEditable, u"text");
  FindStateValues v;
  v.hasRegex = v.hasMatchCase = 1;
  v.regex = v.matchCase = 1;
  G_RegexAvailable = 0;
  StoreFindState(s, v);
  EXPECT_EQ(FindTextsOf(s).regex, 0);
  // StoreFindState refused the regex value above, so the field is written directly. GetFindFlags
  // masks it to 1 while regex is unavailable and reports 4 + 1 = 5 once it is available again.
  FindTextsOf(s).regex = 1;  // set behind the bar's back: still never reported
  EXPECT_EQ(GetFindFlags(s), 1);
  G_RegexAvailable = 1;
  EXPECT_EQ(GetFindFlags(s), 5);
  EXPECT_EQ(GetFindFlags(nullptr), 0);
  ProbeRegexEngine();
  EXPECT_EQ(G_RegexAvailable, 1);
}

}  // namespace
