// The plain form's field count of one line, as the direct road checks each row it copies: lines
// long enough to be read 16 bytes a round, with the quote, CR or NUL early, late or at a round's
// edge, agree with the rules field by field.
#include "datagrids/parquetexport/csv_source_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int64_t Fields(const std::string& line, char delimiter = ',') {
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  return PlainCsvLineFields(p, p + line.size(), delimiter);
}

TEST(PlainCsvLineFields, CountsFieldsOnlyInThePlainForm) {
  const std::string pad(29, 'x');  // moves what follows past the first 16-byte rounds
  struct Case {
    std::string line;
    int64_t fields;
  } cases[] = {
      {"a", 1},
      {"a,b", 2},
      {",", 2},
      {"a,", 2},
      {pad + "," + pad + "," + pad, 3},
      {pad + ",,,,,,,,,,,,,,,,,,", 19},
      {"0123456789abcde,\"q\"", 2},             // the quote the first byte of the second round
      {"0123456789abcdef,\"q\"", 2},
      {pad + ",\"a,b\"\"c\"," + pad, 3},         // a quoted field after the first rounds
      {"\"" + pad + "\"," + pad, 2},             // a quote opening the line
      {pad + ",\"a\r\"," + pad, 3},              // a CR inside quotes is text
      {pad + ",x\"y," + pad, -1},                // a quote inside an unquoted field
      {"0123456789abcde\"", -1},
      {pad + "\r", -1},                          // a CR outside quotes
      {pad + "," + pad + std::string(1, '\0'), -1},
      {pad + ",\"open", -1},                     // a quote that never closes
      {pad + ",\"a\"b", -1},                     // text after the closing quote
      {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Fields(c.line), c.fields) << c.line;
  std::string longLine;  // more delimiters than a byte counts, over more rounds than it can add
  for (int i = 0; i < 600; ++i) longLine += ",,,,,,,,,,";
  EXPECT_EQ(Fields(longLine), 6001);
  EXPECT_EQ(Fields(longLine + "\"q\""), 6001);
  EXPECT_EQ(Fields(pad + ";" + pad + ";\"a;b\"", ';'), 3);
  EXPECT_EQ(Fields(pad + "\t" + pad, '\t'), 2);
}

}  // namespace
