/*
 * Checks upper and lower case mapping of UTF-16 text: each input is raised, the expected upper
 * form is lowered back, and the raised text must have as many code units as the input, even around
 * a surrogate pair or an unpaired surrogate.
 */
#include "core/text/text_case.h"

#include <gtest/gtest.h>

TEST(TextCase, MapsUnicodeLettersAndKeepsLength) {
  struct Case {
    std::u16string in, upper, lower;
  } cases[] = {
      {u"abc XYZ 09", u"ABC XYZ 09", u"abc xyz 09"},
      {u"\u00e9t\u00e9", u"\u00c9T\u00c9", u"\u00e9t\u00e9"},                  // é
      {u"\u0441\u043b\u043e\u0432\u043e", u"\u0421\u041b\u041e\u0412\u041e", u"\u0441\u043b\u043e\u0432\u043e"},
      {u"\U00010428", u"\U00010400", u"\U00010428"},                           // Deseret, a surrogate pair
      {std::u16string(1, char16_t(0xD801)) + u"a", std::u16string(1, char16_t(0xD801)) + u"A",
       std::u16string(1, char16_t(0xD801)) + u"a"},                            // unpaired surrogate kept
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16ToUpper(c.in), c.upper);
    EXPECT_EQ(Utf16ToLower(c.upper), c.lower);
    EXPECT_EQ(Utf16ToUpper(c.in).size(), c.in.size());
  }
}
