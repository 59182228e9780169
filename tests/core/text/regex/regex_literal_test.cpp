// The literal a search may look for before it runs a pattern: only what every match must hold.
#include "core/text/regex/regex_literal.h"

#include <gtest/gtest.h>

#include "core/text/text_utf.h"

namespace {

TEST(RegexLiteral, TakesOnlyWhatEveryMatchHolds) {
  const struct {
    const char16_t* pattern;
    bool caseless;
    const char16_t* literal;
  } cases[] = {
      {u"id=000[0-9]{2}7", false, u"id=000"},
      {u"ERROR code=\\d+ after \\d+ms", false, u"ERROR code="},
      {u"abc+d", false, u"ab"},                 // a quantified character is left out
      {u"a(bc)?defg", false, u"defg"},          // a group ends a run
      {u"foo|barbaz", false, u""},              // an alternation at the top: nothing is required
      {u"(?:foo|bar)bazz", false, u"bazz"},     // inside a group it is fine
      {u"(?i)error", false, u""},               // options change what follows
      {u"\\Qa.b\\E", false, u""},
      {u"x\\.y\\-z", false, u"x.y-z"},          // escaped symbols stand for themselves
      {u"\\x41BC", false, u"BC"},               // the hex digits belong to the escape
      {u"\\g-1abc", false, u"abc"},
      {u"\\p{Lu}word", false, u"word"},
      {u"[abc]]xyz", false, u"]xyz"},
      {u"ask me", true, u" me"},                // ignoring case, k and s are left out (KELVIN SIGN, LONG S)
      {u"request handled", true, u"t handled"},
      {u"\u00e9t\u00e9 ok", true, u" o"},
      {u"\u00e9t\u00e9 ok", false, u"\u00e9t\u00e9 ok"},
      {u"a\U0001F600+b", false, u"a"},          // a quantified pair goes whole
      {u"ab{x", false, u""},                    // a brace that is not a quantifier: not read here
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RegexRequiredLiteral(c.pattern, c.caseless), std::u16string(c.literal)) << Utf16ToUtf8(c.pattern);
  }
}

}  // namespace
