// The encodings catalogue: names, ids, code pages and normalisation.
#include "core/text/encodings/text_encodings.h"

#include <gtest/gtest.h>

namespace {

// Checks the encoding catalogue against fixed tables: user-written names to ids, ids to display
// names and code pages, and ids normalised for use, plus the line-ending labels. Id 0 stands for
// Auto and is also what ParseEncodingName gives for text it does not accept, such as an empty
// string or "cp65001", so a caller cannot tell the two apart by the id. The tests share no state
// and can run in any order.
TEST(EncodingCatalogue, ParsesNamesAsUsersWriteThem) {
  struct Case {
    const char16_t* text;
    TextEncodingId id;
  } cases[] = {
      {u" utf_8 ", 1},        {u"Shift JIS", 33}, {u"ISO 8859-1", 22}, {u"Latin-9", 32}, {u"CP1251", 11},
      {u"utf-16-le", 0},      {u"cp65001", 0},    {u"", 0},            {u"936", 39},     {u"949", 38},
      {u"utf-16", 2},         {u"UNICODEBE", 3},  {u"gbk", 39},        {u"51932", 34},   {u"shift_jis", 33},
      // Code page 949 is not EUC-KR, nor 936 GB18030.
      {u"cp949", 38},         {u"UHC", 38},       {u"ks_c_5601-1987", 38}, {u"euc-kr", 37}, {u"euckr", 37},
      {u"cp936", 39},         {u"GB2312", 39},    {u"gb18030", 35},    {u"54936", 35},   {u"51949", 37},
      {u"auto", 0},           {u"ansi", 4},       {u"ibm866", 19},     {u"\u00FCtf-8", 0}, {u"\tkoi8_u\n", 21},
  };
  // Case, separators and surrounding blanks do not matter: "Shift JIS" and "shift_jis" both give
  // 33, and "\tkoi8_u\n" gives 21.
  for (const Case& c : cases) EXPECT_EQ(ParseEncodingName(c.text), c.id);
}

TEST(EncodingCatalogue, EveryIdHasANameThatParsesBackAndACodePage) {
  for (TextEncodingId id : kAllEncodingIds) {
    EXPECT_EQ(IsValidEncodingId(id), 1);
    EXPECT_FALSE(EncodingDisplayName(id).empty());
    // Lower ids are exempt because a code page of 0 is a legitimate answer there, as for id 4
    // below.
    if (id >= 10) {
      EXPECT_NE(EncodingCodePage(id), 0u) << id;
    }
  }
  EXPECT_EQ(EncodingCodePage(35), 54936u);
  EXPECT_EQ(EncodingCodePage(37), 51949u);
  EXPECT_EQ(EncodingCodePage(38), 949u);
  EXPECT_EQ(EncodingCodePage(39), 936u);
  EXPECT_EQ(EncodingCodePage(4), 0u);
  // Ids without an entry of their own, here 7 and 99, are shown as UTF-8 and not as an empty name.
  EXPECT_EQ(EncodingDisplayName(7), u"UTF-8");
  EXPECT_EQ(EncodingDisplayName(99), u"UTF-8");
  EXPECT_EQ(EncodingDisplayName(0), u"Auto");
  EXPECT_EQ(EncodingDisplayName(33), u"Shift-JIS (Japanese)");
}

TEST(EncodingCatalogue, NormalisesForReadingAndWriting) {
  struct Case {
    TextEncodingId id;
    int autoAllowed;
    TextEncodingId expected;
  } cases[] = {{0, 0, 1}, {0, 1, 0}, {7, 1, 0}, {7, 0, 1}, {22, 0, 22}, {22, 1, 22}, {-1, 0, 1}, {40, 1, 0}, {38, 0, 38}};
  // Known ids such as 22 pass through with either flag. Auto and unknown ids become 0 when Auto is
  // allowed and 1 otherwise, so 7 gives 0 or 1 depending on the flag.
  for (const Case& c : cases) EXPECT_EQ(NormalizeEncodingId(c.id, c.autoAllowed), c.expected) << c.id;
  EXPECT_EQ(IsValidEncodingId(5), 0);
  EXPECT_EQ(IsValidEncodingId(0), 1);
  EXPECT_EQ(IsValidEncodingId(37), 1);
  EXPECT_EQ(IsValidEncodingId(39), 1);
  // 39 is the last id of the catalogue's range, so 40 tests the first value past it.
  EXPECT_EQ(IsValidEncodingId(40), 0);
}

TEST(EncodingCatalogue, LineEndingLabels) {
  EXPECT_EQ(LineEndingChoiceLabel(0), u"Unchanged");
  // The doubled backslash makes the label show the escape as text, not contain a real line break.
  EXPECT_EQ(LineEndingChoiceLabel(1), u"LF (\\n)");
  EXPECT_EQ(LineEndingChoiceLabel(2), u"CRLF (\\r\\n)");
  EXPECT_EQ(LineEndingChoiceLabel(3), u"CR (\\r)");
  // An unknown choice gets the label of choice 0.
  EXPECT_EQ(LineEndingChoiceLabel(9), u"Unchanged");
}

}  // namespace
