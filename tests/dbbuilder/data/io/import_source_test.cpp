/*
 * Reads the same bytes once through NextRow as UTF-16 and once through NextRowUtf8 as UTF-8, and
 * requires equal rows and equal error text. Each case is written to a file in a new folder and
 * read by both helpers into a Rows value, with the wide fields encoded to UTF-8 so the two compare
 * directly. Some results are also held against literal values, since two readers that agree could
 * still both be wrong.
 */
#include "dbbuilder/data/io/import_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbb_test_files.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

struct Rows {
  std::vector<std::vector<std::string>> rows;  // UTF-8 either way
  // Stays empty when reading ends normally; after a failure the rows read before it are kept
  // beside the message.
  std::string error;
};

Rows ReadWide(const std::string& path, const std::u16string& delimiter) {
  Rows out;
  auto source = OpenImportSource(path, delimiter);
  std::vector<std::u16string> fields;
  int got;
  // A positive result is a row, 0 the end and a negative one a failure, so Error() is asked for
  // only then.
  while ((got = source->NextRow(&fields)) > 0) {
    out.rows.emplace_back();
    for (const std::u16string& f : fields) out.rows.back().push_back(U8(f));
  }
  if (got < 0) out.error = U8(source->Error());
  return out;
}

Rows ReadUtf8(const std::string& path, const std::u16string& delimiter) {
  Rows out;
  auto source = OpenImportSource(path, delimiter);
  std::vector<std::string> fields;
  int got;
  while ((got = source->NextRowUtf8(&fields)) > 0) out.rows.push_back(fields);
  if (got < 0) out.error = U8(source->Error());
  return out;
}

std::string TempFile(const std::string& name, const std::string& bytes) {
  const std::string path = NewFolder() + "/" + name;
  WriteAll(path, bytes);
  return path;
}

struct SplitCase {
  const char* name;
  std::string bytes;
  std::u16string delimiter;
  size_t rows;  // data rows expected
};

}  // namespace

// The UTF-8 rows the import binds are the decoded rows, encoded: for every delimiter width, quotes,
// line breaks in quotes, byte-order marks, refusals, JSON, and records across the read buffer.
TEST(ImportSourceUtf8, SameRowsAsDecoded) {
  std::string boundary = "a,b\n";
  while (boundary.size() < 65536 - 3) boundary += "x,y\n";
  // The filler grows 4 bytes at a time and ends at 65536, since 65532 is still below 65533, so the
  // quoted record starts at that offset.
  boundary += "\"q\r\n\"\"r\"\"\",z\n" + std::string(70000, 'w') + ",last\n";
  const std::vector<SplitCase> cases = {
      {"Quotes", "h1,h2,h3\n\"a, b\",\"say \"\"hi\"\"\",c\r\n  x ,y\"q\"z,\n", u",", 2},
      {"Multibyte", "\xEF\xBB\xBFname;city\n  Zo\xC3\xAB;\xE6\x9D\xB1\xE4\xBA\xAC  \n\n;\n", u";", 2},
      {"Tab", "a\tb\n1\t\"2\t3\"\n", u"\t", 1},
      {"TwoByteDelimiter", "a\xC2\xA7" "b\n1\xC2\xA7\xC3\xA9\xC2\xA7x\n", u"\u00A7", 1},
      {"ThreeByteDelimiter", "a\xE6\x9D\xB1" "b\n\xE6\x9D\xB1\xE6\x9D\xB1z\n", u"\u6771", 1},
      {"QuoteAsDelimiter", "a\"b\nx\"y\"z\n", u"\"", 0},
      {"Ragged", "a,b,c\n1\n1,2,3,4,5\n", u",", 2},
      {"InvalidLater", "a,b\n1,2\n3,\xFF\n5,6\n", u",", 1},
      {"Json", "[{\"a\": \"\xC3\xA9\", \"b\": 2}, {\"b\": null}]", u",", 2},
      {"AcrossBuffer", boundary, u",", 0},
  };
  for (const SplitCase& c : cases) {
    const std::string path = TempFile(c.name, c.bytes);
    const Rows wide = ReadWide(path, c.delimiter), narrow = ReadUtf8(path, c.delimiter);
    EXPECT_EQ(narrow.rows, wide.rows) << c.name;
    EXPECT_EQ(narrow.error, wide.error) << c.name;
    // 0 skips the count, as for QuoteAsDelimiter and AcrossBuffer. The header is not counted, so
    // the three lines of Ragged give 2.
    if (c.rows) {
      EXPECT_EQ(narrow.rows.size(), c.rows) << c.name;
    }
  }
  const std::string path = TempFile("across.csv", boundary);
  const Rows rows = ReadUtf8(path, u",");
  ASSERT_GE(rows.rows.size(), 2u);
  const auto& quoted = rows.rows[rows.rows.size() - 2];
  EXPECT_EQ(quoted, (std::vector<std::string>{"q\r\n\"r\"", "z"}));
  EXPECT_EQ(rows.rows.back(), (std::vector<std::string>{std::string(70000, 'w'), "last"}));
  EXPECT_EQ(ReadUtf8(TempFile("bad.csv", "a,b\n1,2\n3,\xFF\n"), u",").error,
            "The file is not valid UTF-8 text (line 3).");
}
