// ASCII case folding keeps positions and ignores everything but A-Z; trimming takes blanks only.
#include "core/text/ascii_text.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiText, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(AsciiUpperCopy(u"select \u00e9t\u00e9_1 from"), u"SELECT \u00e9T\u00e9_1 FROM");
  EXPECT_EQ(AsciiLowerCopy(u"FROM \u00c9"), u"from \u00c9");
  EXPECT_TRUE(AsciiEqualIgnoreCase(u"Orders", u"oRDERS"));
  EXPECT_FALSE(AsciiEqualIgnoreCase(u"\u00e9", u"\u00c9"));
  EXPECT_FALSE(AsciiEqualIgnoreCase(u"ab", u"abc"));

  const struct {
    const char16_t* haystack;
    const char16_t* needle;
    size_t from;
    size_t found;
  } finds[] = {
      {u"a JOIN b join c", u"join", 0, 2}, {u"a JOIN b join c", u"join", 3, 9}, {u"abc", u"", 3, 3},
      {u"abc", u"", 4, std::u16string_view::npos}, {u"ab", u"abc", 0, std::u16string_view::npos},
      {u"xAnD", u"and", 0, 1},
  };
  for (const auto& f : finds) EXPECT_EQ(AsciiFindIgnoreCase(f.haystack, f.needle, f.from), f.found) << f.from;
}

TEST(AsciiText, TrimsBlanks) {
  EXPECT_EQ(TrimBlanks(u" \t\r\n a b \n"), u"a b");
  EXPECT_EQ(TrimBlanks(u" \t "), u"");
  EXPECT_EQ(TrimBlanks(u"\u00a0x\u00a0"), u"\u00a0x\u00a0");  // only space, tab, CR and LF
  EXPECT_EQ(TrimSpacesAndTabs(u" \t a b\t "), u"a b");
  EXPECT_EQ(TrimSpacesAndTabs(u"\r a \n"), u"\r a \n");  // a line's CR and LF stay
  EXPECT_EQ(TrimSpacesAndTabs(u" \t "), u"");
}

}  // namespace
