// One cell of a grid line replaced: the rebuilt line, the in-place splice and the read-back check.
#include "tabular/grid/csv_cell_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "tabular/fields/csv_fields.h"
#include "tabular/grid/csv_row_fields.h"

namespace {

// Covers replacing one field of a delimited line in two ways, by rebuilding the whole line or by
// splicing into it, and the check that rereads the result. Each table row feeds both results to
// the check, so writers and reader must agree on the quoting rules. The two texts differ only
// where the original line holds quotes: a rebuild writes every field anew, while a splice keeps
// the other fields as typed.
std::vector<std::u16string> GridValues(const std::u16string& line) {
  std::vector<CsvGridField> fields;
  CsvGridLineFields(line, u",", fields);
  std::vector<std::u16string> out;
  for (const CsvGridField& f : fields) out.push_back(CsvFieldText(line, f.start, f.length, f.quoted));
  return out;
}

struct Case {
  const char16_t* line;
  int64_t column;
  const char16_t* value;
  const char16_t* rebuilt;
  const char16_t* spliced;
};

TEST(CsvCellLine, ReplacingOneFieldRebuildsOrSplicesTheLine) {
  const Case cases[] = {
      {u"1,2,3", 1, u"x", u"1,x,3", u"1,x,3"},
      {u"1,2,3", 1, u"a,b", u"1,\"a,b\",3", u"1,\"a,b\",3"},       // the delimiter: quoted
      {u"1,2,3", 1, u"say \"hi\"", u"1,\"say \"\"hi\"\"\",3", u"1,\"say \"\"hi\"\"\",3"},
      {u"1,2,3", 4, u"x", u"1,2,3,,x", u"1,2,3,,x"},               // padded up to the column
      {u"a,b\"c,d", 2, u"z", u"a,\"b\"\"c\",z", u"a,b\"c,z"},       // a stray quote merges nothing
      {u"1,\"2\",3", 0, u"9", u"9,2,3", u"9,\"2\",3"},              // unneeded quotes go (rebuild only)
      {u"", 0, u"v", u"v", u"v"},
  };
  for (const Case& c : cases) {
    // Narrowing each char16_t to char is enough for the trace, because the case lines are plain
    // ASCII.
    SCOPED_TRACE(std::string(c.line, c.line + std::u16string_view(c.line).size()));
    std::u16string rebuilt, spliced;
    ASSERT_EQ(CsvRebuildLineWithField(c.line, u",", c.column, c.value, &rebuilt), 1);
    ASSERT_EQ(CsvSpliceFieldInLine(c.line, u",", c.column, c.value, &spliced), 1);
    EXPECT_EQ(rebuilt, c.rebuilt);
    EXPECT_EQ(spliced, c.spliced);
    // The check compares field values, not text, so both forms pass: 9,2,3 and 9,"2",3 each read
    // as 9, 2 and 3.
    EXPECT_EQ(CsvCheckEditedLine(c.line, rebuilt, u",", c.column, c.value), 1);
    EXPECT_EQ(CsvCheckEditedLine(c.line, spliced, u",", c.column, c.value), 1);
  }
  EXPECT_EQ(GridValues(u"a,\"b\"\"c\",z"), (std::vector<std::u16string>{u"a", u"b\"c", u"z"}));
}

TEST(CsvCellLine, RefusedColumnsLeaveTheOutputAlone) {
  std::u16string out = u"kept";
  EXPECT_EQ(CsvRebuildLineWithField(u"1,2", u",", -1, u"x", &out), 0);
  // A column beyond the padding limit is refused before anything is written, just like the
  // negative one above.
  EXPECT_EQ(CsvSpliceFieldInLine(u"1,2", u",", kCsvMaxPaddedFields + 5, u"x", &out), 0);
  EXPECT_EQ(out, u"kept");
}

TEST(CsvCellLine, TheCheckCatchesAnyFieldThatReadsDifferently) {
  EXPECT_EQ(CsvCheckEditedLine(u"a,b,c", u"a,x,c", u",", 1, u"y"), 0);    // the edited field
  EXPECT_EQ(CsvCheckEditedLine(u"a,b,c", u"a,x,d", u",", 1, u"x"), 0);    // another field
  EXPECT_EQ(CsvCheckEditedLine(u"a,b,c", u"a,x,c,", u",", 1, u"x"), 0);   // the field count
  EXPECT_EQ(CsvCheckEditedLine(u"a,b\"c,d", u"a,b\"c,z", u",", 2, u"z"), 1);
  // Column 2 of a one-field line needs field 1 as padding, and an empty field there is accepted.
  EXPECT_EQ(CsvCheckEditedLine(u"a", u"a,,x", u",", 2, u"x"), 1);
  EXPECT_EQ(CsvCheckEditedLine(u"a", u"a,y,x", u",", 2, u"x"), 0);        // padding must be empty
}

TEST(CsvCellLine, TabDelimitedLines) {
  std::u16string out;
  // With a tab as the delimiter, the tab inside the value is what forces the quotes.
  ASSERT_EQ(CsvRebuildLineWithField(u"a\tb", u"\t", 0, u"x\ty", &out), 1);
  EXPECT_EQ(out, u"\"x\ty\"\tb");
}

}  // namespace
