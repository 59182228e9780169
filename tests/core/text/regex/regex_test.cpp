// The regular-expression wrapper: handles, iteration, groups, substitution, errors, threads.
#include "core/text/regex/regex.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/text/text_utf.h"

namespace {

struct Match {
  int64_t position;
  int64_t length;
  bool operator==(const Match&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Match& m) {
  return os << "{" << m.position << "," << m.length << "}";
}

std::vector<Match> AllMatches(int64_t h, std::u16string_view subject, int64_t start = 0) {
  std::vector<Match> out;
  if (!RegexBeginMatch(h, subject, start)) return out;
  while (RegexNextMatch(h) == 1) out.push_back({RegexMatchPosition(h), RegexMatchLength(h)});
  return out;
}

TEST(Regex, HandlesCountFrom1001AndAreNeverReused) {
  // A fresh process, so that the counter is where a run starts it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int64_t a = RegexCompile(u"a", 0, 1);
        RegexFree(a);
        int64_t b = RegexCompile(u"b", 0, 1);
        std::exit(a == 1001 && b == 1002 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Regex, IterationFindsEveryMatchInOrder) {
  struct Case {
    const char16_t* pattern;
    uint32_t flags;
    std::u16string subject;
    int64_t start;
    std::vector<Match> expected;
  } cases[] = {
      {u"\\d+", 0, u"a1b22", 0, {{2, 1}, {4, 2}}},
      // Empty matches advance one unit at a time; the last one sits at the end.
      {u"x*", 0, u"ab", 0, {{1, 0}, {2, 0}, {3, 0}}},
      {u"\\b", 0, u"a b", 0, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      // ... but one code point at a time: never into the middle of a surrogate pair.
      {u"x*", 0, u"a\U0001F600b", 0, {{1, 0}, {2, 0}, {4, 0}, {5, 0}}},
      {u".", 0, u"\U0001F600", 0, {{1, 2}}},
      // Starts are clamped to the subject.
      {u"x*", 0, u"ab", -5, {{1, 0}, {2, 0}, {3, 0}}},
      {u"x*", 0, u"ab", 10, {{3, 0}}},
      {u"b", 0, u"abab", 2, {{4, 1}}},
      {u".", 0, u"\U0001F600z", 1, {{3, 1}}},  // a start inside a pair begins after it
      // A lone surrogate in the text is no error; it just never matches a character class.
      {u"b", 0, std::u16string(u"a") + char16_t(0xD800) + u"b", 0, {{3, 1}}},
      // Options and the whole-subject view of anchors and lookbehind.
      {u"^line", Regex_MultiLine, u"line1\nline2\nline3", 0, {{1, 4}, {7, 4}, {13, 4}}},
      {u"^line", 0, u"line1\nline2", 0, {{1, 4}}},
      {u"(?<=\\$)\\d+", 0, u"$150 EUR200", 0, {{2, 3}}},
      {u"привет", Regex_NoCase, u"ПРИВЕТ", 0, {{1, 6}}},
      {u"\\w+", 0, u"данные x", 0, {{1, 6}, {8, 1}}},
  };
  for (int jit : {1, 0}) {
    for (const auto& c : cases) {
      int64_t h = RegexCompile(c.pattern, c.flags, jit);
      ASSERT_GT(h, 0) << Utf16ToUtf8(c.pattern) << ": " << Utf16ToUtf8(RegexLastError());
      EXPECT_EQ(AllMatches(h, c.subject, c.start), c.expected) << Utf16ToUtf8(c.pattern) << " jit " << jit;
      RegexFree(h);
    }
  }
}

// A handle asked for with the JIT is interpreted until it has matched enough text, then runs on
// its JIT code: over many calls on short subjects, and at once on a long one, its matches, groups,
// replacements and expanded last matches are those of a handle that never uses the JIT, before
// the change and after it.
TEST(Regex, AnswersAreTheSameBeforeAndAfterTheJitTakesOver) {
  std::u16string longSubject;
  for (int k = 0; k < 60; ++k) longSubject += u"id=" + Utf8ToUtf16(std::to_string(k * 37)) + u" Grüße привет; ";
  struct Case {
    const char16_t* pattern;
    uint32_t flags;
    std::u16string subject;
  } cases[] = {
      {u"(\\w+)=(\\d+)", 0, u"a=1 bb=22 c=x"},
      {u"\\b\\w+e\\b", Regex_NoCase, u"Grüße straße STRASSE"},
      {u"x*", 0, u"a\U0001F600b"},
      {u"(?<n>привет)|(\\d)", Regex_NoCase, u"ПРИВЕТ 5 привет"},
      {u"^id", Regex_MultiLine, u"id\nxid\nid"},
      {u"(\\d+)", 0, longSubject},  // long enough for the JIT at once
  };
  for (const Case& c : cases) {
    const int64_t jit = RegexCompile(c.pattern, c.flags, 1);
    const int64_t plain = RegexCompile(c.pattern, c.flags, 0);
    ASSERT_GT(jit, 0);
    ASSERT_GT(plain, 0);
    for (int round = 0; round < 80; ++round) {  // 80 short calls pass the point where the JIT takes over
      SCOPED_TRACE(testing::Message() << Utf16ToUtf8(c.pattern) << " round " << round);
      ASSERT_EQ(AllMatches(jit, c.subject), AllMatches(plain, c.subject));
      EXPECT_EQ(RegexGroupText(jit, 1), RegexGroupText(plain, 1));
      std::u16string a, b;
      EXPECT_EQ(RegexReplaceEx(jit, c.subject, u"<$1>", Regex_SubstituteAll, &a),
                RegexReplaceEx(plain, c.subject, u"<$1>", Regex_SubstituteAll, &b));
      EXPECT_EQ(a, b);
      RegexBeginMatch(jit, c.subject, 0);
      RegexBeginMatch(plain, c.subject, 0);
      if (RegexNextMatch(jit) == 1 && RegexNextMatch(plain) == 1) {
        std::u16string ea, eb;
        EXPECT_EQ(RegexExpandLastMatch(jit, u"[$0]", Regex_SubstituteAll, &ea),
                  RegexExpandLastMatch(plain, u"[$0]", Regex_SubstituteAll, &eb));
        EXPECT_EQ(ea, eb);
      }
      int64_t pj = 0, lj = 0, pp = 0, lp = 0;
      EXPECT_EQ(RegexMatchRange(jit, c.subject, 1, &pj, &lj), RegexMatchRange(plain, c.subject, 1, &pp, &lp));
      EXPECT_EQ(pj, pp);
      EXPECT_EQ(lj, lp);
    }
    RegexFree(jit);
    RegexFree(plain);
  }
}

TEST(Regex, VariableLengthLookbehind) {
  int64_t h = RegexCompile(u"(?<=\\b(?:GET|POST)\\s)\\S+", 0, 1);
#ifndef QUORVEX_PCRE2_BUNDLED
  if (h == 0) GTEST_SKIP() << "the system PCRE2 is older than 10.43: " << Utf16ToUtf8(RegexLastError());
#endif
  ASSERT_GT(h, 0) << Utf16ToUtf8(RegexLastError());
  ASSERT_EQ(RegexBeginMatch(h, u"POST /api/v1/users HTTP/1.1", 0), 1);
  ASSERT_EQ(RegexNextMatch(h), 1);
  EXPECT_EQ(RegexMatchText(h), u"/api/v1/users");
  RegexFree(h);
}

TEST(Regex, AfterTheLastMatchTheStateReadsEmptyUntilTheNextBegin) {
  int64_t h = RegexCompile(u"x*", 0, 1);
  ASSERT_EQ(AllMatches(h, u"ab").size(), 3u);
  // The call that ran past the end keeps the last empty match readable.
  EXPECT_EQ(RegexMatchPosition(h), 3);
  EXPECT_EQ(RegexNextMatch(h), 0);

  int64_t d = RegexCompile(u"\\d", 0, 1);
  ASSERT_EQ(RegexBeginMatch(d, u"abc", 0), 1);
  EXPECT_EQ(RegexNextMatch(d), 0);
  EXPECT_EQ(RegexMatchPosition(d), 0);
  EXPECT_EQ(RegexMatchLength(d), 0);
  EXPECT_EQ(RegexGroupPosition(d, 0), 0);
  EXPECT_EQ(RegexNextMatch(d), 0);
  ASSERT_EQ(RegexBeginMatch(d, u"a1", 0), 1);
  EXPECT_EQ(RegexNextMatch(d), 1);
  EXPECT_EQ(RegexMatchText(d), u"1");
  RegexFree(h);
  RegexFree(d);
}

TEST(Regex, GroupsNamedAndUnset) {
  int64_t h = RegexCompile(u"(?<key>\\w+)=(a)?(?<val>\\w+)|(b)", 0, 1);
  ASSERT_GT(h, 0);
  EXPECT_EQ(RegexGroupNumber(h, u"key"), 1);
  EXPECT_EQ(RegexGroupNumber(h, u"val"), 3);
  EXPECT_LT(RegexGroupNumber(h, u"missing"), 0);
  EXPECT_EQ(RegexCaptureCount(h), 4);
  ASSERT_EQ(RegexBeginMatch(h, u"  user=bob", 0), 1);
  ASSERT_EQ(RegexNextMatch(h), 1);
  EXPECT_EQ(RegexMatchPosition(h), 3);
  EXPECT_EQ(RegexGroupText(h, 1), u"user");
  EXPECT_EQ(RegexGroupPosition(h, 3), 8);
  EXPECT_EQ(RegexGroupLength(h, 3), 3);
  // Group 2 did not take part; group 4 lies beyond the highest group that did.
  for (int64_t g : {2, 4, 5, -1}) {
    EXPECT_EQ(RegexGroupPosition(h, g), 0) << g;
    EXPECT_EQ(RegexGroupLength(h, g), 0) << g;
    EXPECT_EQ(RegexGroupText(h, g), u"") << g;
  }
  RegexFree(h);

  int64_t alt = RegexCompile(u"(a)|(b)", 0, 1);
  ASSERT_EQ(RegexBeginMatch(alt, u"b", 0), 1);
  ASSERT_EQ(RegexNextMatch(alt), 1);
  EXPECT_EQ(RegexGroupPosition(alt, 1), 0);
  EXPECT_EQ(RegexGroupText(alt, 2), u"b");
  RegexFree(alt);
}

TEST(Regex, Substitution) {
  struct Case {
    const char16_t* pattern;
    std::u16string subject;
    const char16_t* replacement;
    uint32_t options;
    std::u16string expected;
  } cases[] = {
      {u"(?<k>\\w+)=(?<v>\\w+)", u"user=alice", u"${k} -> '${v}'", Regex_SubstituteAll, u"user -> 'alice'"},
      {u"(\\w+)\\s+(\\w+)", u"foo bar", u"$2 $1", Regex_SubstituteAll, u"bar foo"},
      {u"(\\w+)", u"hello world", u"\\U$1\\E", Regex_SubstituteAll, u"HELLO WORLD"},
      {u"(\\w+)", u"hello world", u"\\u$1", Regex_SubstituteAll, u"Hello World"},
      {u"(\\w+)", u"item", u"$$1", Regex_SubstituteAll, u"$1"},
      {u"(?:(https?)|(ftp))://(\\S+)", u"http://a.b", u"$1$2 $3", Regex_SubstituteAll, u"http a.b"},
      {u"\\d", u"a1b2c3", u"X", Regex_SubstituteExtended, u"aXb2c3"},
      {u"zzz", u"nothing here", u"X", Regex_SubstituteAll, u"nothing here"},
  };
  for (const auto& c : cases) {
    int64_t h = RegexCompile(c.pattern, 0, 1);
    ASSERT_GT(h, 0);
    EXPECT_EQ(RegexReplace(h, c.subject, c.replacement, c.options), c.expected) << Utf16ToUtf8(c.pattern);
    RegexFree(h);
  }
  EXPECT_EQ(QuickSubstitute(u"[aeiou]", u"hello world", u"", 0, Regex_SubstituteAll), u"hll wrld");
  EXPECT_EQ(QuickSubstitute(u"\\d", u"a1b2c3", u"X", 0, Regex_SubstituteAll), u"aXbXcX");

  // A result far longer than the first buffer comes back whole after the second call.
  std::u16string subject(3000, u'a');
  EXPECT_EQ(QuickSubstitute(u"a", subject, u"0123456789", 0, Regex_SubstituteAll).size(), 30000u);
}

TEST(Regex, ReplaceExCountsAndTellsFailures) {
  int64_t h = RegexCompile(u"(a)", 0, 1);
  std::u16string out;
  EXPECT_EQ(RegexReplaceEx(h, u"banana", u"[$1]", Regex_SubstituteAll, &out), 3);
  EXPECT_EQ(out, u"b[a]n[a]n[a]");
  EXPECT_EQ(RegexReplaceEx(h, u"xyz", u"[$1]", Regex_SubstituteAll, &out), 0);
  EXPECT_EQ(out, u"xyz");
  // A reference to a group the pattern lacks is a substitution error, kept on the handle.
  EXPECT_LT(RegexReplaceEx(h, u"banana", u"$9", Regex_SubstituteAll, &out), 0);
  EXPECT_EQ(out, u"banana");
  EXPECT_EQ(RegexReplace(h, u"banana", u"$9", Regex_SubstituteAll), u"banana");
  std::u16string text = RegexErrorText(h);
  EXPECT_EQ(text.rfind(u"Error -49: ", 0), 0u) << Utf16ToUtf8(text);
  // A later success does not clear it.
  EXPECT_EQ(RegexReplace(h, u"a", u"b", Regex_SubstituteAll), u"b");
  EXPECT_EQ(RegexErrorText(h), text);
  RegexFree(h);
  EXPECT_EQ(RegexReplaceEx(h, u"banana", u"x", Regex_SubstituteAll, &out), -1);
  EXPECT_EQ(out, u"banana");
}

TEST(Regex, ExpandLastMatchSeesTheWholeSubject) {
  // Re-running the pattern on the matched text alone would lose the lookbehind's group.
  int64_t h = RegexCompile(u"(?<=(\\w))a", 0, 1);
  ASSERT_EQ(RegexBeginMatch(h, u" a xa", 0), 1);
  ASSERT_EQ(RegexNextMatch(h), 1);
  EXPECT_EQ(RegexMatchPosition(h), 5);
  std::u16string out;
  EXPECT_EQ(RegexExpandLastMatch(h, u"<$1$0>", Regex_SubstituteAll, &out), 1);
  EXPECT_EQ(out, u"<xa>");
  RegexFree(h);

  int64_t n = RegexCompile(u"(?<k>\\w+)=(?<v>\\w+)", 0, 1);
  ASSERT_EQ(RegexBeginMatch(n, u"a=1 b=2", 0), 1);
  EXPECT_EQ(RegexExpandLastMatch(n, u"x", Regex_SubstituteAll, &out), 0);  // no match yet
  ASSERT_EQ(RegexNextMatch(n), 1);
  ASSERT_EQ(RegexNextMatch(n), 1);
  EXPECT_EQ(RegexExpandLastMatch(n, u"${v}:${k}", Regex_SubstituteAll, &out), 1);
  EXPECT_EQ(out, u"2:b");
  EXPECT_LT(RegexExpandLastMatch(n, u"${nope}", Regex_SubstituteAll, &out), 0);
  RegexFree(n);
}

TEST(Regex, CompileErrorsReadAsSentencesWithCodeAndOffset) {
  struct Case {
    const char16_t* pattern;
    const char16_t* error;
  } cases[] = {
      {u"(unclosed_paren", u"PCRE2 compile error 114 at offset 15: missing closing parenthesis"},
      {u"trailing\\", u"PCRE2 compile error 101 at offset 9: \\ at end of pattern"},
      {u"[z-a]", u"PCRE2 compile error 108 at offset 3: range out of order in character class"},
      {u"*x", u"PCRE2 compile error 109 at offset 0: quantifier does not follow a repeatable item"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RegexCompile(c.pattern, 0, 1), 0);
    EXPECT_EQ(RegexLastError(), c.error);
    EXPECT_EQ(RegexErrorText(0), c.error);
  }
  // QuickSubstitute with a bad pattern leaves the subject alone and the error behind.
  EXPECT_EQ(QuickSubstitute(u"(x", u"keep", u"y", 0, Regex_SubstituteAll), u"keep");
  EXPECT_EQ(RegexLastError().rfind(u"PCRE2 compile error 114", 0), 0u);
  // A later successful compile leaves the text in place.
  int64_t h = RegexCompile(u"ok", 0, 1);
  EXPECT_EQ(RegexLastError().rfind(u"PCRE2 compile error 114", 0), 0u);
  EXPECT_EQ(RegexErrorText(h), RegexLastError());
  RegexFree(h);
  EXPECT_EQ(RegexErrorMessage(-47), u"match limit exceeded");
}

TEST(Regex, RunawayPatternsEndWithAMatchErrorNotANoMatch) {
  const RegexLimits saved = RegexGetLimits();
  RegexSetLimits({100000, 10000, 8 * 1024});
  std::u16string subject(40, u'a');
  subject += u'b';
  for (int jit : {1, 0}) {
    int64_t h = RegexCompile(u"^(a+)+$", 0, jit);
    ASSERT_EQ(RegexBeginMatch(h, subject, 0), 1);
    EXPECT_EQ(RegexNextMatch(h), -1) << "jit " << jit;
    EXPECT_EQ(RegexLastError(), u"PCRE2 match error -47: match limit exceeded");
    EXPECT_EQ(RegexNextMatch(h), 0);  // the iteration is over
    EXPECT_EQ(RegexMatchRange(h, subject, 0, nullptr, nullptr), -1);
    std::u16string out;
    EXPECT_EQ(RegexReplaceEx(h, subject, u"x", Regex_SubstituteAll, &out), -47);
    EXPECT_EQ(out, subject);
    EXPECT_EQ(RegexErrorText(h), u"Error -47: match limit exceeded");
    RegexFree(h);
  }
  // Deep recursion runs on the JIT's own stack and stops at its limit instead of crashing.
  // The JIT's recursion runs out of its 1 MiB stack; the interpreter's of its depth limit.
  std::u16string many(200000, u'a');
  for (int jit : {1, 0}) {
    int64_t deep = RegexCompile(u"(a(?1)?)", 0, jit);
    ASSERT_GT(deep, 0);
    EXPECT_EQ(RegexMatchRange(deep, many, 0, nullptr, nullptr), -1) << "jit " << jit;
    RegexFree(deep);
  }
  RegexSetLimits(saved);
}

// A handle with limits of its own stops at them under generous program-wide limits, and keeps
// them when the program-wide ones change; handles without keep following the program-wide ones.
// "(a+)*[bc]" over n letters a takes about 2^n steps before it fails.
TEST(Regex, HandleLimitsReplaceTheProgramWideOnes) {
  const RegexLimits saved = RegexGetLimits();
  const RegexLimits own{100000, 100000, 16 * 1024};
  const std::u16string costly(19, u'a');  // ~500,000 steps
  const std::u16string cheap(8, u'a');    // ~250 steps
  for (int jit : {1, 0}) {
    const int64_t limited = RegexCompileWithLimits(u"(a+)*[bc]", 0, jit, own);
    const int64_t plain = RegexCompile(u"(a+)*[bc]", 0, jit);
    ASSERT_GT(limited, 0);
    ASSERT_GT(plain, 0);
    EXPECT_EQ(RegexMatchRange(plain, costly, 0, nullptr, nullptr), 0) << "jit " << jit;
    ASSERT_EQ(RegexBeginMatchBorrowed(limited, costly, 0), 1);
    EXPECT_EQ(RegexNextMatch(limited), -1) << "jit " << jit;
    EXPECT_EQ(RegexLastError(), u"PCRE2 match error -47: match limit exceeded");
    std::u16string out;
    EXPECT_EQ(RegexReplaceEx(limited, costly, u"x", Regex_SubstituteAll, &out), -47);
    RegexSetLimits({50, 10000, 8 * 1024});
    EXPECT_EQ(RegexMatchRange(plain, cheap, 0, nullptr, nullptr), -1) << "jit " << jit;
    EXPECT_EQ(RegexMatchRange(limited, cheap, 0, nullptr, nullptr), 0) << "jit " << jit;
    RegexSetLimits(saved);
    RegexFree(limited);
    RegexFree(plain);
  }
}

TEST(Regex, MatchRangeLeavesTheIterationAlone) {
  int64_t h = RegexCompile(u"(\\w+)_(\\d+)", 0, 1);
  ASSERT_EQ(RegexBeginMatch(h, u"x a_1 b_2", 0), 1);
  ASSERT_EQ(RegexNextMatch(h), 1);
  int64_t pos = 0, len = 0;
  EXPECT_EQ(RegexMatchRange(h, u"item_12345", 0, &pos, &len), 1);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(len, 10);
  EXPECT_EQ(RegexMatchRange(h, u"item_12345", 99, &pos, &len), 0);
  EXPECT_EQ(RegexMatchRange(h, u"none", 0, &pos, nullptr), 0);
  EXPECT_EQ(pos, 1);  // untouched
  // The iteration still reads its own match and goes on where it was.
  EXPECT_EQ(RegexGroupText(h, 1), u"a");
  ASSERT_EQ(RegexNextMatch(h), 1);
  EXPECT_EQ(RegexMatchText(h), u"b_2");
  RegexFree(h);
}

TEST(Regex, FreedAndUnknownHandlesAreHarmless) {
  int64_t h = RegexCompile(u"a", 0, 1);
  ASSERT_EQ(RegexBeginMatch(h, u"aaa", 0), 1);
  ASSERT_EQ(RegexNextMatch(h), 1);
  RegexFree(h);
  RegexFree(h);
  for (int64_t bad : {h, int64_t{0}, int64_t{-3}, int64_t{999999999}}) {
    EXPECT_EQ(RegexBeginMatch(bad, u"a", 0), 0);
    EXPECT_EQ(RegexNextMatch(bad), 0);
    EXPECT_EQ(RegexMatchPosition(bad), 0);
    EXPECT_EQ(RegexMatchText(bad), u"");
    EXPECT_EQ(RegexGroupNumber(bad, u"x"), -1);
    EXPECT_EQ(RegexReplace(bad, u"abc", u"x", Regex_SubstituteAll), u"abc");
    EXPECT_EQ(RegexMatchRange(bad, u"a", 0, nullptr, nullptr), 0);
  }
  int64_t next = RegexCompile(u"a", 0, 1);
  EXPECT_GT(next, h);
  RegexFree(next);
}

TEST(Regex, ThreadsIteratingOneHandleDoNotDisturbEachOther) {
  int64_t h = RegexCompile(u"\\d+", 0, 1);
  std::barrier step(2);
  std::vector<std::u16string> seen[2];
  auto worker = [&](int id, std::u16string subject) {
    RegexBeginMatch(h, subject, 0);
    step.arrive_and_wait();  // both iterations have begun before either matches
    for (int i = 0; i < 3; ++i) {
      int rc = RegexNextMatch(h);
      step.arrive_and_wait();  // the other thread matched too before we read ours
      seen[id].push_back(rc == 1 ? RegexMatchText(h) : u"-");
      step.arrive_and_wait();
    }
  };
  std::thread a(worker, 0, u"1 22 333");
  std::thread b(worker, 1, u"x9y88");
  a.join();
  b.join();
  EXPECT_EQ(seen[0], (std::vector<std::u16string>{u"1", u"22", u"333"}));
  EXPECT_EQ(seen[1], (std::vector<std::u16string>{u"9", u"88", u"-"}));
  RegexFree(h);
}

TEST(Regex, EachThreadKeepsItsOwnLastError) {
  EXPECT_EQ(RegexCompile(u"(", 0, 1), 0);
  std::u16string mine = RegexLastError();
  std::u16string other;
  std::thread t([&] {
    other = RegexLastError();
    RegexCompile(u"[", 0, 1);
  });
  t.join();
  EXPECT_EQ(other, u"");
  EXPECT_EQ(RegexLastError(), mine);
}

TEST(Regex, SlashForm) {
  struct Case {
    const char16_t* text;
    int result;
    const char16_t* pattern;
    uint32_t flags;
  } cases[] = {
      {u"/hello/i", 1, u"hello", Regex_NoCase},
      {u"/https?:\\/\\/url/m", 1, u"https?:\\/\\/url", Regex_MultiLine},
      {u"/pat/imsxu", 1, u"pat", Regex_NoCase | Regex_MultiLine | Regex_DotAll | Regex_Extended | Regex_Ungreedy},
      {u"/pat/GiQ", 1, u"pat", Regex_NoCase},
      {u"  /a b/  ", 1, u"a b", 0},
      {u"/a\\/", 0, u"/a\\/", 0},  // the only closing candidate is escaped
      {u"/open", 0, u"/open", 0},
      {u"plain_string", 0, u"plain_string", 0},
      {u" plain ", 0, u" plain ", 0},  // not trimmed when not in slash form
      {u"/", 0, u"/", 0},
      {u"//", 1, u"", 0},
  };
  for (const auto& c : cases) {
    std::u16string pattern = u"junk";
    uint32_t flags = 77;
    EXPECT_EQ(ParsePatternAndFlags(c.text, &pattern, &flags), c.result) << Utf16ToUtf8(c.text);
    EXPECT_EQ(pattern, c.pattern) << Utf16ToUtf8(c.text);
    EXPECT_EQ(flags, c.flags) << Utf16ToUtf8(c.text);
  }
  uint32_t flags = 5;
  EXPECT_EQ(ParsePatternAndFlags(u"/x/s", nullptr, &flags), 1);
  EXPECT_EQ(flags, Regex_DotAll);
}

}  // namespace
