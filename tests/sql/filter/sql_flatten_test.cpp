// Multi-line SQL as one line: comments converted, quotes and block comments respected.
#include <gtest/gtest.h>

#include "core/text/text_utf.h"
#include "sql/filter/sql_flatten.h"

namespace {

TEST(FlattenSqlQueryText, KeepsTheMeaningOnOneLine) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"SELECT col1, col2\r\nFROM table\r\nWHERE id = 10", u"SELECT col1, col2 FROM table WHERE id = 10"},
      {u"SELECT * -- get all\r\nFROM users -- active only\r\nWHERE active = 1",
       u"SELECT * /* get all */ FROM users /* active only */ WHERE active = 1"},
      {u"SELECT * FROM logs\nWHERE text = 'error -- details'", u"SELECT * FROM logs WHERE text = 'error -- details'"},
      {u"-- note", u"/* note */"},
      {u"SELECT 1\n--\n  ", u"SELECT 1"},
      {u"  \r\r\n -- \n", u""},
      // A comment cannot end early or open another.
      {u"a -- x */ y", u"a /* x * / y */"},
      {u"SELECT 1 -- x */ DROP TABLE t", u"SELECT 1 /* x * / DROP TABLE t */"},
      {u"a -- b /* c */*/", u"a /* b / * c * / * / */"},
      // Double quotes protect, and so do block comments (nested, and across lines).
      {u"SELECT \"a--b\" FROM t", u"SELECT \"a--b\" FROM t"},
      {u"SELECT 1 /* a -- b */ , 2", u"SELECT 1 /* a -- b */ , 2"},
      {u"SELECT 1 /* a\n-- b */ , 2", u"SELECT 1 /* a -- b */ , 2"},
      {u"SELECT 1 /* a /* b */ -- c\n*/ , 2 -- d", u"SELECT 1 /* a /* b */ -- c */ , 2 /* d */"},
      // A string goes on into the next line, as it does once the lines are one; tabs stay.
      {u"WHERE a = 'x\ny' -- z", u"WHERE a = 'x y' /* z */"},
      {u"WHERE a = 'x\n-- y'\nAND b = 1", u"WHERE a = 'x -- y' AND b = 1"},
      {u"\t\nSELECT", u"\t SELECT"},
  };
  for (const auto& [text, flat] : cases)
    EXPECT_EQ(Utf16ToUtf8(FlattenSqlQueryText(text)), Utf16ToUtf8(flat)) << Utf16ToUtf8(text);
}

}  // namespace
