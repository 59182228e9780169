// The engine's copy of an edited mapped tab: the unedited stretches of the file copied from the
// file must give the very bytes the converter gives for the whole text, for every shape of edit
// and every kind of file; a failed write or a file cut short leaves no copy.
#include <gtest/gtest.h>

#include <errno.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "sql/run/sql_tab_copy.h"
#include "sql/run/sql_temp_files.h"
#include "platform/os/files/file_calls.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_env.h"

namespace {

namespace DC = Document_Core;

// Small thresholds, so a test file of a few hundred bytes is copied in many file stretches.
struct SmallStretches {
  SmallStretches() {
    G_TabCopyMinFileUnits = 8;
    G_TabCopyFileBlockUnits = 16;
  }
  ~SmallStretches() {
    G_TabCopyMinFileUnits = 65536;
    G_TabCopyFileBlockUnits = 4 << 20;
    G_TabCopyInKernel = true;
  }
};

// What the copy must hold, from the document's text: UTF-8, and in a CR LF document a CR before
// every LF that has none; a break after the last line unless the text ends in an LF.
std::string ExpectedCopy(const DC::PieceTable& pt) {
  const std::u16string text = DC::GetText(pt, 0, DC::GetLength(pt));
  const bool crlf = pt.lineEndingKind == 2;
  std::u16string lines;
  for (size_t i = 0; i < text.size(); ++i) {
    if (crlf && text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) lines += u'\r';
    lines += text[i];
  }
  if (text.empty() || text.back() != u'\n') lines += crlf ? u"\r\n" : u"\n";
  std::string bytes;
  AppendUtf16AsUtf8(bytes, lines);
  return bytes;
}

std::string Rows(const char* newline, int count) {
  std::string body = std::string("id,name") + newline;
  for (int i = 0; i < count; ++i) body += std::to_string(i) + ",row " + std::to_string(i) + newline;
  return body;
}

// The copy written, then written again by the converter alone (no stretch from the file).
std::string CopyOf(const DC::PieceTable& pt, const std::string& path, std::string* convertedOnly) {
  std::string bytes;
  if (WriteTextStoreToTempCsv(pt, path) == 1) bytes = QuorvexTest::ReadBytes(path);
  const int64_t keep = G_TabCopyMinFileUnits;
  G_TabCopyMinFileUnits = std::numeric_limits<int64_t>::max();
  if (WriteTextStoreToTempCsv(pt, path + ".converted") == 1) *convertedOnly = QuorvexTest::ReadBytes(path + ".converted");
  G_TabCopyMinFileUnits = keep;
  return bytes;
}

TEST(SqlTabCopy, EditedMappedFilesCopyAsTheConverterWrites) {
  const std::string dir = QuorvexTest::TestDir();
  const SmallStretches small;
  std::string stray = Rows("\r\n", 20);
  stray.insert(stray.find("5,row 5") - 2, "x\ny");  // a lone LF between CR LF rows
  stray.insert(stray.find("9,row 9"), "a\rb");       // and a lone CR
  // Pairs and two-byte letters on every row, so stretch ends fall inside and beside them, and
  // one ill-formed byte.
  std::string dense, denseCrlf;
  for (int i = 0; i < 40; ++i) {
    const std::string row = std::to_string(i) + ",\xC3\xA9\xF0\x9F\x98\x80" + std::string(size_t(i % 5), 'x');
    dense += row + (i == 20 ? "\xFF\n" : "\n");
    denseCrlf += row + (i == 30 ? "\n" : "\r\n");
  }
  struct File {
    const char* name;
    std::string bytes;
  };
  const File files[] = {
      {"lf", Rows("\n", 30)},
      {"crlf", Rows("\r\n", 30)},
      {"crlf_stray", stray},
      {"lf_no_final_break", Rows("\n", 30) + "last,row"},
      {"bom_lf", "\xEF\xBB\xBF" + Rows("\n", 30)},
      {"bom_crlf", "\xEF\xBB\xBF" + Rows("\r\n", 30)},
      {"utf8_text", Rows("\n", 10) + "10,caf\xC3\xA9 \xF0\x9F\x98\x80\n" + Rows("\n", 10)},
      {"cp1252_byte", Rows("\r\n", 10) + "10,caf\xE9\r\n" + Rows("\r\n", 10)},
      {"dense_utf8", dense},
      {"dense_utf8_crlf", denseCrlf},
      {"empty", ""},
  };
  struct Edit {
    const char* name;
    std::function<void(DC::PieceTable&)> apply;
  };
  auto line = [](DC::PieceTable& pt, int64_t n) { return DC::GetLineStart(pt, std::min(n, DC::GetLineCount(pt) - 1)); };
  const Edit edits[] = {
      {"none", [](DC::PieceTable&) {}},
      {"insert_at_start", [](DC::PieceTable& pt) { DC::InsertText(pt, 0, u"9"); }},
      {"insert_in_middle", [&](DC::PieceTable& pt) { DC::InsertText(pt, line(pt, 12), u"x,y\n"); }},
      {"insert_at_end", [](DC::PieceTable& pt) { DC::InsertText(pt, DC::GetLength(pt), u"tail,\u00E9"); }},
      {"delete_across_pieces",
       [&](DC::PieceTable& pt) {
         DC::InsertText(pt, line(pt, 8) + 2, u"inserted");
         DC::DeleteRange(pt, line(pt, 7) + 1, line(pt, 10) - line(pt, 7));
       }},
      {"delete_a_cr",  // leaves the LF after it lone, at the start of a piece
       [&](DC::PieceTable& pt) {
         const int64_t end = line(pt, 6) - 2;
         if (end > 0 && DC::GetText(pt, end, 1) == u"\r") DC::DeleteRange(pt, end, 1);
       }},
      {"cr_inserted_before_lf",  // a CR ending an edit, the LF starting the file's next piece
       [&](DC::PieceTable& pt) {
         const int64_t lf = line(pt, 4) - 1;
         DC::InsertText(pt, lf > 0 && DC::GetText(pt, lf - 1, 1) == u"\r" ? lf - 1 : lf, u"z\r");
       }},
      {"replace_with_line_breaks", [&](DC::PieceTable& pt) { DC::ReplaceRange(pt, line(pt, 3), 5, u"p\nq\r\nr"); }},
  };
  int n = 0;
  for (const File& f : files) {
    const std::string path = dir + "/" + f.name + ".csv";
    QuorvexTest::WriteBytes(path, f.bytes);
    for (const Edit& e : edits) {
      for (const int64_t block : {16, 5}) {
        G_TabCopyFileBlockUnits = block;
        G_TabCopyInKernel = block == 16;  // the small blocks are read and written instead
        SCOPED_TRACE(std::string(f.name) + " / " + e.name + " / blocks of " + std::to_string(block));
        DC::PieceTable pt;
        ASSERT_EQ(DC::InitFromMappedFile(pt, path), 1);
        e.apply(pt);
        std::string converted;
        const std::string copy = CopyOf(pt, dir + "/copy" + std::to_string(n++) + ".csv", &converted);
        EXPECT_EQ(copy, converted);
        EXPECT_EQ(copy, ExpectedCopy(pt));
      }
    }
  }
  G_TabCopyFileBlockUnits = 16;
  G_TabCopyInKernel = true;

  // The file's own bytes where nothing was edited: the mark dropped, CR LF and LF kept.
  DC::PieceTable pt;
  ASSERT_EQ(DC::InitFromMappedFile(pt, dir + "/bom_crlf.csv"), 1);
  DC::InsertText(pt, 0, u"9");
  std::string converted;
  EXPECT_EQ(CopyOf(pt, dir + "/bom.csv", &converted), "9" + Rows("\r\n", 30));
  ASSERT_EQ(DC::InitFromMappedFile(pt, dir + "/lf.csv"), 1);
  DC::InsertText(pt, DC::GetLineStart(pt, 1), u"9");
  std::string lf = Rows("\n", 30);
  lf.insert(lf.find('\n') + 1, "9");
  EXPECT_EQ(CopyOf(pt, dir + "/lf_copy.csv", &converted), lf);
}

TEST(SqlTabCopy, DecodedTextsKeepTheirLineBreaks) {
  const std::string dir = QuorvexTest::TestDir();
  // A Windows-1252 file is decoded, never read from the file: its text goes out as UTF-8.
  const std::string path = dir + "/cp1252.csv";
  QuorvexTest::WriteBytes(path, "a,b\r\n1,caf\xE9\r\n");
  std::u16string text;
  int64_t kind = 0;
  ASSERT_EQ(ReadFileTextWithEncoding(nullptr, path, 12, &text, nullptr, &kind, nullptr), 1);
  DC::PieceTable pt;
  DC::SetText(pt, text, path, kind);
  DC::InsertText(pt, 0, u"x");
  ASSERT_EQ(WriteTextStoreToTempCsv(pt, dir + "/copy.csv"), 1);
  EXPECT_EQ(QuorvexTest::ReadBytes(dir + "/copy.csv"), "xa,b\r\n1,caf\xC3\xA9\r\n");
  // An LF text keeps its LFs, so a quoted field holding a line break reads as from the file.
  DC::SetText(pt, u"a,b\n1,\"two\nlines\"", "", 1);
  ASSERT_EQ(WriteTextStoreToTempCsv(pt, dir + "/lf.csv"), 1);
  EXPECT_EQ(QuorvexTest::ReadBytes(dir + "/lf.csv"), "a,b\n1,\"two\nlines\"\n");
}

TEST(SqlTabCopy, AFailedCopyOrAFileCutShortLeavesNoCopy) {
  QUORVEX_SKIP_WITHOUT_SIGBUS_GUARD();
  const std::string dir = QuorvexTest::TestDir();
  const SmallStretches small;
  G_TabCopyFileBlockUnits = 8192;  // a few stretches, so the sweep stays short
  const std::string path = dir + "/rows.csv";
  const std::string body = Rows("\r\n", 2000);
  QuorvexTest::WriteBytes(path, body);
  DC::PieceTable pt;
  ASSERT_EQ(DC::InitFromMappedFile(pt, path), 1);
  DC::InsertText(pt, DC::GetLineStart(pt, 1000), u"edit,\n");
  const std::string copy = dir + "/copy.csv";
  const int64_t calls = TestFaults::SweepFileCallFaults(
      Platform_Files::kCallAny, ENOSPC, [&] { return WriteTextStoreToTempCsv(pt, copy); },
      [&](int64_t step, int answer) {
        EXPECT_EQ(answer, 0) << step;
        EXPECT_FALSE(std::filesystem::exists(copy)) << step;
      });
  EXPECT_GT(calls, 2);
  EXPECT_EQ(QuorvexTest::ReadBytes(copy), ExpectedCopy(pt));

  // Another program cuts the file short under the tab: an error, not a copy with a hole, on
  // either road (an LF document is not read before it is copied).
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(body.size() / 3)), 0);
  EXPECT_EQ(WriteTextStoreToTempCsv(pt, copy), 0);
  EXPECT_FALSE(std::filesystem::exists(copy));
  pt.lineEndingKind = 1;
  for (const bool inKernel : {true, false}) {
    G_TabCopyInKernel = inKernel;
    EXPECT_EQ(WriteTextStoreToTempCsv(pt, copy), 0) << inKernel;
    EXPECT_FALSE(std::filesystem::exists(copy)) << inKernel;
  }
}

// A stop (Esc on the query that waits for the copy) ends the copy with no file left, on the road
// from the file and on the converter's; without it the same texts copy whole.
TEST(SqlTabCopy, AStopEndsTheCopyAndLeavesNoFile) {
  const std::string dir = QuorvexTest::TestDir();
  const SmallStretches small;
  const std::string path = dir + "/rows.csv";
  QuorvexTest::WriteBytes(path, Rows("\n", 500));
  DC::PieceTable mapped, decoded;
  ASSERT_EQ(DC::InitFromMappedFile(mapped, path), 1);
  DC::InsertText(mapped, DC::GetLineStart(mapped, 250), u"edit,\n");
  DC::SetText(decoded, u"a,b\n1,2\n", "", 1);
  for (const DC::PieceTable* pt : {&mapped, &decoded}) {
    const std::string copy = dir + "/copy.csv";
    std::atomic<int> stop{1};
    EXPECT_EQ(WriteTextStoreToTempCsv(*pt, copy, &stop), 0);
    EXPECT_FALSE(std::filesystem::exists(copy));
    stop.store(0);
    ASSERT_EQ(WriteTextStoreToTempCsv(*pt, copy, &stop), 1);
    EXPECT_EQ(QuorvexTest::ReadBytes(copy), ExpectedCopy(*pt));
  }
}

}  // namespace
