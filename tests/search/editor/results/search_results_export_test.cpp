// Exporting a result set: the CSV byte for byte, the text lines, the clipboard cap, and a file
// export that fails at any file call leaving the old file whole.
#include "search/editor/results/search_results_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/buffer/clipboard_slot.h"
#include "search/editor/results/search_panel.h"
#include "search/editor/results/search_results.h"
#include "tests/search/editor/search_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_env.h"

namespace {

using SearchTest::SearchFixture;

// Puts matches into the results panel, exports them through ExportSearchResultsCsv and compares
// what reaches the file or the clipboard hook with exact text or size limits. Fill supplies three
// results; a test with other needs adds its own matches. An answer of 1 means done, which includes
// having nothing to export, and 0 means failure. TearDown clears the clipboard hook, which the
// base fixture's Reset does not touch.
class ResultsExport : public SearchFixture {
 protected:
  void TearDown() override {
    // The tests' hooks capture locals by reference, so a hook left set would refer to variables
    // that are gone.
    Document_Core::G_SetClipboardText = nullptr;
    SearchFixture::TearDown();
  }
  void Fill() {
    // Line and column go in counted from 0 and come out counted from 1: 4 and 2 are exported as 5
    // and 3.
    AddSearchResult(u"/tmp/we\"ird.txt", 0, 0, 3, 4, 2, u"say \"hi\"", 0, u"", u"");
    AddSearchResult(u"/tmp/we\"ird.txt", 0, 9, 3, 6, 0, u"", 0, u"", u"");
    // The label "/z.zip -> a.txt" is exported in place of the path "/z.zip".
    AddSearchResult(u"/z.zip", 0, 0, 1, 0, 0, u"caf\u00e9", 0, u"/z.zip -> a.txt", u"a.txt");
  }
};

TEST_F(ResultsExport, CsvIsByteExact) {
  Fill();
  const std::string path = QuorvexTest::TestDir() + "/out.csv";
  ASSERT_EQ(ExportSearchResultsCsv(-1, path, kExportCsv), 1);
  EXPECT_EQ(QuorvexTest::ReadBytes(path),
            "File,Line,Column,Preview\r\n"
            "\"/tmp/we\"\"ird.txt\",5,3,\"say \"\"hi\"\"\"\r\n"
            "\"/tmp/we\"\"ird.txt\",7,1,\"(empty)\"\r\n"
            "\"/z.zip -> a.txt\",1,1,\"caf\xc3\xa9\"\r\n");
  const std::string lines = QuorvexTest::TestDir() + "/out.txt";
  ASSERT_EQ(ExportSearchResultsCsv(-1, lines, kExportTextLines), 1);
  EXPECT_EQ(QuorvexTest::ReadBytes(lines),
            "/tmp/we\"ird.txt:5:3: say \"hi\"\r\n/tmp/we\"ird.txt:7:1: (empty)\r\n/z.zip -> a.txt:1:1: caf\xc3\xa9\r\n");
  // The filter and the collapsed flags do not apply.
  SearchPanel_RebuildRows(-1, u"nothing at all");
  SearchPanel_CollapseAll(-1);
  ASSERT_EQ(ExportSearchResultsCsv(-1, path, kExportCsv), 1);
  const std::string again = QuorvexTest::ReadBytes(path);
  // The header and three results make four line ends; had the filter applied, only the header
  // could remain.
  EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 4);
}

TEST_F(ResultsExport, EmptySetWritesNothingAndAFolderFails) {
  const std::string path = QuorvexTest::TestDir() + "/none.csv";
  EXPECT_EQ(ExportSearchResultsCsv(-1, path, kExportCsv), 1);
  EXPECT_TRUE(QuorvexTest::FolderEntries(QuorvexTest::TestDir()).empty());
  bool copied = false;
  Document_Core::G_SetClipboardText = [&](std::u16string&&) { return copied = true; };
  EXPECT_EQ(ExportSearchResultsCsv(-1, "", kExportClipboard), 1);
  EXPECT_FALSE(copied);
  Fill();
  // Needs the results from Fill, because an empty set answers 1 without writing.
  EXPECT_EQ(ExportSearchResultsCsv(-1, QuorvexTest::TestDir(), kExportCsv), 0);
}

TEST_F(ResultsExport, ClipboardStopsPastTheCap) {
  const std::u16string preview(200, u'x');
  for (int k = 0; k < 12000; ++k)
    SearchPanel_AddMatch(-1, u"/p", u"", u"", 0, 0, 1, k, 0, preview, kGroupFile, nullptr, -1);
  std::u16string got;
  Document_Core::G_SetClipboardText = [&](std::u16string&& t) {
    got = std::move(t);
    return true;
  };
  ASSERT_EQ(ExportSearchResultsCsv(-1, "", kExportClipboard), 1);
  const size_t lineLength = std::u16string(u"/p:1:1: ").size() + 200 + 2;
  EXPECT_GE(got.size(), kClipboardExportLimit);
  EXPECT_LT(got.size(), kClipboardExportLimit + 2 * lineLength);  // at most one line past the cap
  EXPECT_EQ(got.substr(got.size() - 2), u"\r\n");
}

TEST_F(ResultsExport, AFailedWriteLeavesTheOldFile) {
  Fill();
  const std::string path = QuorvexTest::TestDir() + "/keep.csv";
  { std::ofstream(path) << "old"; }
  TestFaults::SweepFileCallFaults(
      Platform_Files::kCallAny, EIO, [&] { return ExportSearchResultsCsv(-1, path, kExportCsv); },
      [&](int64_t step, int answer) {
        const std::string now = QuorvexTest::ReadBytes(path);
        // New only when done, or when just the folder's flush after the rename failed.
        const bool renamed = answer == 1 || Platform_Files::FileFaultHitAFolderForTest();
        // rfind from position 0 is a prefix test: the file is either still the old one or already
        // starts with the CSV header.
        EXPECT_TRUE(now == "old" || (renamed && now.rfind("File,Line", 0) == 0)) << "call " << step;
        // Puts the old text back so that the next step starts from the same file.
        std::ofstream(path) << "old";
      });
  // No temporary file may stay beside the target, whichever call failed.
  for (const std::string& name : QuorvexTest::FolderEntries(QuorvexTest::TestDir())) EXPECT_EQ(name, "keep.csv");
}

}  // namespace
