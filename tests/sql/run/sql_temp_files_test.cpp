// The temporary copy of a tab's text: the bytes written (UTF-8, the document's line breaks, no
// row of NULLs from a final line break), and a failed write leaving no file behind.
#include <gtest/gtest.h>

#include <errno.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "sql/run/sql_temp_files.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/folders.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_env.h"

namespace {

TEST(SqlTempFiles, SessionTextAsCsv) {
  const std::string dir = QuorvexTest::TestDir();
  struct Case {
    std::u16string text;
    std::string bytes;    // of a CR LF document
    std::string lfBytes;  // of an LF one
  };
  // Slices of 1 Mi units: a text just longer puts a CR LF and a surrogate pair on the seam.
  std::u16string seam(1 << 20, u'x');
  seam[(1 << 20) - 1] = u'\r';
  seam += u"\n\U0001F600\n";
  std::string seamBytes((1 << 20) - 1, 'x');
  seamBytes.append("\r\n\xF0\x9F\x98\x80\r\n");
  std::string seamLfBytes((1 << 20) - 1, 'x');
  seamLfBytes.append("\r\n\xF0\x9F\x98\x80\n");
  // Line breaks, non-ASCII units and lone surrogates at every place in and between runs of 16
  // units (how much plain ASCII is narrowed at once).
  std::u16string mixed;
  std::string mixedBytes, mixedLfBytes;
  auto add = [&](std::u16string_view text, std::string_view bytes, std::string_view lfBytes = {}) {
    mixed += text;
    mixedBytes += bytes;
    mixedLfBytes += lfBytes.empty() ? bytes : lfBytes;
  };
  for (int k = 0; k < 40; ++k) {
    add(std::u16string(size_t(k), u'a'), std::string(size_t(k), 'a'));
    add(u"\n", "\r\n", "\n");
    if (k % 3 == 0) add(u"\u00E9", "\xC3\xA9");
    if (k % 5 == 0) add(u"\r\n", "\r\n");
    if (k % 7 == 0) add(std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD");
    if (k % 4 == 0) add(u"\U0001F600", "\xF0\x9F\x98\x80");
  }
  add(u"end", "end\r\n", "end\n");
  const Case cases[] = {
      {u"", "\r\n", "\n"},
      {u"a,b\n1,2", "a,b\r\n1,2\r\n", "a,b\n1,2\n"},
      {u"a,b\n1,2\n", "a,b\r\n1,2\r\n", "a,b\n1,2\n"},
      {u"a\r\nb\r\n", "a\r\nb\r\n", "a\r\nb\r\n"},
      {u"caf\u00E9\n\n", "caf\xC3\xA9\r\n\r\n", "caf\xC3\xA9\n\n"},
      {seam, seamBytes, seamLfBytes},
      {mixed, mixedBytes, mixedLfBytes},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (const int64_t kind : {2, 1}) {
      EditorSession s;
      ResetEditorSession(&s);
      Document_Core::SetText(s.text, c.text, "", kind);
      const std::string path = dir + "/copy" + std::to_string(n++) + ".csv";
      ASSERT_EQ(WriteSessionToTempCsv(&s, path), 1);
      EXPECT_EQ(QuorvexTest::ReadBytes(path), kind == 2 ? c.bytes : c.lfBytes) << n;
      Document_Core::Free(s.text);
    }
  }
  EXPECT_EQ(WriteSessionToTempCsv(nullptr, dir + "/x.csv"), 0);
}

TEST(SqlTempFiles, AFailedWriteLeavesNoFile) {
  const std::string dir = QuorvexTest::TestDir();
  EditorSession s;
  ResetEditorSession(&s);
  std::u16string text;
  for (int i = 0; i < 200000; ++i) text += u"row,with,some,text\n";
  Document_Core::SetText(s.text, text, "", 2);
  const std::string path = dir + "/copy.csv";
  const int64_t calls = TestFaults::SweepFileCallFaults(
      Platform_Files::kCallAny, ENOSPC, [&] { return WriteSessionToTempCsv(&s, path); },
      [&](int64_t step, int answer) {
        EXPECT_EQ(answer, 0) << step;
        EXPECT_FALSE(std::filesystem::exists(path)) << step;
      });
  EXPECT_GT(calls, 1);
  EXPECT_EQ(std::filesystem::file_size(path), 19u * 200000 + 200000);
  Document_Core::Free(s.text);

  // Folders are made new and private, under the prefix given.
  const std::string folder = MakeSqlTempFolder("qv_sql_test_");
  ASSERT_FALSE(folder.empty());
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::path(folder).filename().string().starts_with("qv_sql_test_"));
  const std::string second = MakeSqlTempFolder("qv_sql_test_");
  EXPECT_NE(second, folder);
  RemoveSqlTempFolder(folder);
  RemoveSqlTempFolder(second);
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_FALSE(std::filesystem::exists(second));
}

}  // namespace
