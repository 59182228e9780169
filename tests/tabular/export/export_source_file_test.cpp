// The export writers' source records: a line break inside a quoted field stays inside its
// record; a quote elsewhere in a field is text.
#include "tabular/export/export_source_file.h"

#include <gtest/gtest.h>

#include "core/text/text_utf.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

std::vector<std::string> Records(const std::string& bytes, std::u16string_view delimiter = u",") {
  const std::string path = QuorvexTest::TempDir() + "/export_source_records.csv";
  QuorvexTest::WriteBytes(path, bytes);
  ExportSourceFile file;
  EXPECT_TRUE(file.Open(path, delimiter));
  std::vector<std::string> out;
  std::u16string text;
  while (file.Next(text) == ExportSourceFile::kLine) out.push_back(Utf16ToUtf8(text));
  return out;
}

TEST(ExportSourceRecords, QuotedLineBreaksStayInTheirRecord) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Records("a,b\n1,\"two\nlines\"\n2,x\n"), (V{"a,b", "1,\"two\nlines\"", "2,x"}));
  // The line breaks inside the quotes are the field's own: CR LF stays CR LF.
  EXPECT_EQ(Records("a\r\n\"x\r\n\"\"y\"\"\r\nz\"\r\nlast\r\n"), (V{"a", "\"x\r\n\"\"y\"\"\r\nz\"", "last"}));
  EXPECT_EQ(Records("size,name\n5\" screen,tv\n7,x\n"), (V{"size,name", "5\" screen,tv", "7,x"}));
  EXPECT_EQ(Records("a;\"b\nc\";d\n", u";"), (V{"a;\"b\nc\";d"}));
  EXPECT_EQ(Records("a,\"open\nto the end"), (V{"a,\"open\nto the end"}));
}

}  // namespace
