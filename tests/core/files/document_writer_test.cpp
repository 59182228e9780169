// Writing a document in an encoding: marks, line endings and code pages, read back whole.
#include "core/files/document_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "core/text/encodings/text_decoding.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using Document_Core::PieceTable;

// Writes piece tables and text chunks to files in several encodings and compares the exact bytes.
// Written fills a table, saves it and returns the file's contents, checking on the way that a
// successful save gives the table the new path and clears its modified flag. That flag is set by
// hand first, so the clearing can be seen.
std::string Written(const std::u16string& text, int64_t lineEnding, TextEncodingId enc, int mark) {
  PieceTable pt;
  Document_Core::SetText(pt, text, "", lineEnding);
  pt.modified = 1;
  const std::string path = QuorvexTest::TempDir() + "/doc.out";
  EXPECT_EQ(WriteDocumentToFileWithEncoding(pt, path, enc, mark), 1);
  EXPECT_EQ(pt.sourcePath, path);
  EXPECT_EQ(pt.modified, 0);
  return QuorvexTest::ReadBytes(path);
}

// A mark of -1 leaves the choice to the encoding: 2 and 3 get their byte order mark, even for an
// empty document, and code pages get none. 0 leaves the mark out and 1 asks for it.
TEST(DocumentWriter, MarksLineEndingsAndByteOrder) {
  EXPECT_EQ(Written(u"", 1, 2, -1), "\xFF\xFE");
  EXPECT_EQ(Written(u"a\nb", 2, 1, 0), "a\r\nb");
  // The literal is split because a hex escape would otherwise take the letter a as another digit.
  EXPECT_EQ(Written(u"a\nb", 1, 1, 1), "\xEF\xBB\xBF" "a\nb");
  // The length is given because the text contains zero bytes, at which a plain literal would end.
  EXPECT_EQ(Written(u"AB", 1, 3, -1), std::string("\xFE\xFF\0A\0B", 6));
  EXPECT_EQ(Written(u"AB", 1, 2, 0), std::string("A\0B\0", 4));
  EXPECT_EQ(Written(u"\u00E9", 1, 12, 1), "\xE9");           // no mark for a code page
  EXPECT_EQ(Written(u"\u0416\u00E9", 1, 12, -1), "?\xE9");    // a lost character becomes "?"
  EXPECT_EQ(Written(u"x", 1, 0, -1), "x");                   // Auto is written as UTF-8
  EXPECT_EQ(Written(u"\u65E5\u672C", 1, 33, -1), "\x93\xFA\x96\x7B");
}

// The path and the modified flag may change only after a successful write; otherwise unsaved text
// would count as saved.
TEST(DocumentWriter, FailsWithoutTouchingTheTableWhenTheFileCannotBeMade) {
  PieceTable pt;
  Document_Core::SetText(pt, u"x", "/old", 1);
  pt.modified = 1;
  EXPECT_EQ(WriteDocumentToFileWithEncoding(pt, QuorvexTest::TempDir() + "/no/such/dir/f", 1, -1), 0);
  EXPECT_EQ(pt.sourcePath, "/old");
  EXPECT_EQ(pt.modified, 1);
}

// Chunks are appended without a mark, so a file can be built from many calls. An empty chunk
// succeeds and adds nothing, and encoding 11 turns the two letters it lacks into question marks.
TEST(DocumentWriter, ChunksAppendInEveryEncodingFamily) {
  const std::string path = QuorvexTest::TempDir() + "/chunks.out";
  struct Case {
    TextEncodingId enc;
    std::string expected;
  } cases[] = {{1, "Gr\xC3\xBC\xC3\x9F" "e\n"},
               {2, std::string("G\0r\0\xFC\0\xDF\0" "e\0\n\0", 12)},
               {4, "Gr\xFC\xDF" "e\n"},
               {22, "Gr\xFC\xDF" "e\n"},
               {11, "Gr??e\n"}};
  for (const Case& c : cases) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteTextChunkEncoded(fd, u"Gr\u00FC", c.enc), 1);
    EXPECT_EQ(WriteTextChunkEncoded(fd, u"", c.enc), 1);
    EXPECT_EQ(WriteTextChunkEncoded(fd, u"\u00DFe\n", c.enc), 1);
    close(fd);
    EXPECT_EQ(QuorvexTest::ReadBytes(path), c.expected) << "encoding " << c.enc;
  }
  EXPECT_EQ(WriteTextChunkEncoded(-1, u"x", 1), 0);
}

}  // namespace
