// Quantified assertions go to the interpreter, which keeps the match limit the JIT ignores there.
#include "core/text/regex/regex_jit_safety.h"

#include <gtest/gtest.h>

#include "core/text/regex/regex.h"
#include "core/text/text_utf.h"

namespace {

TEST(RegexJitSafety, QuantifiedAssertionsAreFound) {
  const std::pair<const char16_t*, bool> cases[] = {
      {u"\\d+(?=px)+", true},          {u"(?!x)*y", true},           {u"(?<=a){2}b", true},
      {u"(?<!a)?b", true},             {u"(?:(?=p)x)+", true},       {u"((?:(?=p)))*", true},
      {u"a+(?=b)", false},             {u"(?=a)", false},            {u"(a)+(?=b)", false},
      {u"[(?=a)]+", false},            {u"\\(?=a\\)+", false},       {u"\\Q(?=a)+\\E", false},
      {u"(?#(?=a)+)b", false},         {u"(?=a){x}", false},         {u"[[:alpha:]](?=a)+", true},
      {u"(?=a", false},                {u"a)+", false},              {u"", false},
  };
  for (const auto& [pattern, expected] : cases)
    EXPECT_EQ(QuantifiesAnAssertion(pattern), expected) << Utf16ToUtf8(pattern);
}

// The fuzzer's case: with the JIT this ran without end (ctest's time-out would end this test);
// the interpreter answers at once.
TEST(RegexJitSafety, AQuantifiedLookaheadChainAnswers) {
  std::u16string pattern = u"\\d+";
  for (int k = 0; k < 200; ++k) pattern += u"(?=px)+";
  pattern += u"(?=px)k";
  const int64_t h = RegexCompile(pattern, 0, 1);
  ASSERT_NE(h, 0);
  int64_t at = 0, length = 0;
  EXPECT_EQ(RegexMatchRange(h, u"100px 20\x11em", 0, &at, &length), 0);
  EXPECT_EQ(RegexMatchRange(h, u"100px 20em", 0, &at, &length), 0);
  RegexFree(h);
}

}  // namespace
