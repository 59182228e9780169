// The texts of the operation dialogs: sizes, progress and ETA, prompts, questions, item lists,
// the summary and the recovery notice.
#include "filemanager/ops/fm_texts.h"

#include <gtest/gtest.h>

#include "core/text/text_utf.h"

namespace {

// Holds the wording of the dialogs to exact strings: a test calls a formatter with plain values,
// turns its UTF-16 result into UTF-8 through this helper and compares it with the text expected.
// Tables cover sizes and progress, where rounding and missing values matter; single checks cover
// the sentences, where counts, empty names and long lists change the wording. The tests share no
// state, so they can run in any order.
std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

TEST(FmTexts, ByteSizes) {
  // The unit is chosen before the number is rounded: 1048575 bytes, one short of a megabyte, stay
  // in KB and print as 1024.0. A negative size shows as 0 B, and GB is the last unit, so 5 << 40
  // bytes give 5120.00 GB.
  const struct {
    int64_t n;
    const char* text;
  } cases[] = {{-5, "0 B"},          {0, "0 B"},          {1023, "1023 B"},        {1024, "1.0 KB"},
               {1536, "1.5 KB"},      {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {1073741823, "1024.0 MB"},
               {1073741824, "1.00 GB"}, {int64_t(5) << 40, "5120.00 GB"}};
  for (const auto& c : cases) EXPECT_EQ(U8(FormatByteSize(c.n)), c.text) << c.n;
}

TEST(FmTexts, ProgressAndEta) {
  // The ETA is the bytes left over the average rate: 1 of 3601 bytes after 1000 ms is 1 B/s, so
  // 3600 seconds remain, "01:00:00". Without a total, a byte done or elapsed time there is no rate
  // to divide by and the ETA is dashes, but a finished transfer says 00:00 even at 0 ms. Overshoot
  // (200 of 100) is held at 100%.
  const struct {
    int64_t done, total, elapsed;
    int64_t percent;
    const char* bytes;
    const char* eta;
  } cases[] = {
      {100, 100, 0, 100, "100 B / 100 B (100%)", "00:00"},
      {5, 0, 1000, 0, "5 B", "--:--"},
      {0, 100, 1000, 0, "0 B / 100 B (0%)", "--:--"},
      {50, 100, 0, 50, "50 B / 100 B (50%)", "--:--"},
      {1, 3601, 1000, 0, "1 B / 3.5 KB (0%)", "01:00:00"},
      {1, 3600, 1000, 0, "1 B / 3.5 KB (0%)", "59:59"},
      {1, 360001, 1000, 0, "1 B / 351.6 KB (0%)", "100:00:00"},
      {1, 100, 5000, 1, "1 B / 100 B (1%)", "--:--"},  // under a byte a second
      {200, 100, 10, 100, "200 B / 100 B (100%)", "00:00"},
  };
  for (const auto& c : cases) {
    // No case expects -1, so a percent the function left unwritten would fail.
    int64_t percent = -1;
    std::u16string bytes, eta;
    ComputeTransferProgress(c.done, c.total, c.elapsed, percent, bytes, eta);
    EXPECT_EQ(percent, c.percent) << c.done << "/" << c.total;
    EXPECT_EQ(U8(bytes), c.bytes) << c.done << "/" << c.total;
    EXPECT_EQ(U8(eta), c.eta) << c.done << "/" << c.total;
  }
  FmProgress p;
  p.CurrentPath = "/src/dir/file.bin";
  p.ItemsDone = 3;
  p.ItemsTotal = 10;
  p.BytesDone = 2048;
  p.BytesTotal = 4096;
  // 2048 bytes in 1000 ms make 2.0 KB/s, and the 2048 bytes left then take one second.
  FmProgressLabels l = FmProgressLabelTexts(p, u"work", 1000);
  EXPECT_EQ(U8(l.item), "Item: file.bin (work)");
  EXPECT_EQ(U8(l.files), "Files: 3 of 10");
  EXPECT_EQ(U8(l.bytes), "2.0 KB / 4.0 KB (50%) (2.0 KB/s)");
  EXPECT_EQ(U8(l.eta), "ETA: 00:01");
  EXPECT_EQ(l.percent, 50);
  l = FmProgressLabelTexts(p, u"", 500);  // a rate only after half a second
  EXPECT_EQ(U8(l.item), "Item: file.bin");
  EXPECT_EQ(U8(l.bytes), "2.0 KB / 4.0 KB (50%)");
  p.BytesDone = 0;
  EXPECT_EQ(U8(FmProgressLabelTexts(p, u"", 5000).bytes), "0 B / 4.0 KB (0%)");  // and a byte
  EXPECT_EQ(U8(FmProgressTitle(kFmMove, u"ftp-work")), "Moving... [ftp-work]");
  // A kind without a title of its own gets the general one, and an empty session name adds no
  // brackets.
  EXPECT_EQ(U8(FmProgressTitle(kFmSync, u"")), "File Operation Progress");
}

TEST(FmTexts, PromptsQuestionsAndLists) {
  EXPECT_EQ(U8(CopyMoveTargetPrompt(kFmCopy, 1, FmDialogItemName("/a/notes/"))), "Copy 'notes' to:");
  // The name is used only for a single item; if it is empty, or there are several items, the count
  // takes its place.
  EXPECT_EQ(U8(CopyMoveTargetPrompt(kFmMove, 1, u"")), "Move 1 item to:");
  EXPECT_EQ(U8(CopyMoveTargetPrompt(kFmCopy, 5, u"x")), "Copy 5 items to:");
  EXPECT_EQ(U8(DeleteQuestionText(1, false, u"x", false)), "Delete 'x' to the Trash?");
  EXPECT_EQ(U8(DeleteQuestionText(3, false, u"x", false)), "Delete 3 items to the Trash?");
  EXPECT_EQ(U8(DeleteQuestionText(1, true, u"", false)), "Delete 1 item PERMANENTLY? This cannot be undone.");
  // The last flag selects the server wording even though the permanent flag before it is false.
  EXPECT_EQ(U8(DeleteQuestionText(2, false, u"x", true)),
            "Delete 2 items permanently from the server? This cannot be undone.");
  std::vector<std::string> twelve;
  for (int i = 1; i <= 12; ++i) twelve.push_back("/d/item" + std::to_string(i));
  // Ten names are listed and the rest counted: 12 - 10 = 2.
  EXPECT_EQ(U8(DeleteItemListText(twelve)),
            "item1\r\nitem2\r\nitem3\r\nitem4\r\nitem5\r\nitem6\r\nitem7\r\nitem8\r\nitem9\r\nitem10\r\n... and 2 more");
  EXPECT_EQ(U8(DeleteItemListText({"/only"})), "only");
  EXPECT_EQ(CountOverlongPaths({"/nothing/here/at-all", std::string(getenv("HOME"))}), 1);
  EXPECT_EQ(U8(DeleteTrashWarningText(2)), "2 item(s) cannot be moved to the Trash and will be deleted permanently.");
  // The second argument wins unless it is blank. Both are trimmed and end in one slash, but two
  // empty ones stay empty instead of becoming the root.
  EXPECT_EQ(U8(ResolveTargetFolder(u" /fallback ", u"  ")), "/fallback/");
  EXPECT_EQ(U8(ResolveTargetFolder(u"/fallback", u" /other/ ")), "/other/");
  EXPECT_EQ(U8(ResolveTargetFolder(u"", u"")), "");
  // 1704164645 seconds since 1970, read without a zone shift, are 2024-01-02 03:04:05. A size of
  // -1 or a time of 0 leaves its part out.
  EXPECT_EQ(U8(FmConflictLine(u"Source: ", "/a/b", 1536, 1704164645)), "Source: /a/b (1.5 KB) [2024-01-02 03:04:05]");
  EXPECT_EQ(U8(FmConflictLine(u"Target: ", "/a/b", -1, 0)), "Target: /a/b");
}

TEST(FmTexts, SummaryAndRecoveryNotice) {
  FmResult r;
  r.Status = kFmFailed;
  r.Message = "headline";
  for (int i = 1; i <= 12; ++i)
    r.Items.push_back({"/src/f" + std::to_string(i), "/dst/f", false, 5, "Copy failed: reason " + std::to_string(i)});
  r.Items.push_back({"/src/ok", "/dst/ok", true, 0, ""});
  // The count covers the 12 failed items, not the successful 13th, and the first failure's reason
  // is quoted in place of Message.
  EXPECT_EQ(U8(FmSummaryHeading(r)), "Operation finished with errors. 12 item(s) failed: Copy failed: reason 1");
  const std::string lines = U8(FmSummaryLines(r));
  EXPECT_EQ(lines.substr(0, 27), "f1: Copy failed: reason 1\r\n");
  EXPECT_NE(lines.find("f10: Copy failed: reason 10\r\n... and 2 more failed items."), std::string::npos);
  EXPECT_EQ(lines.find("f11"), std::string::npos);
  // With no items to quote, both the heading and the lines fall back to Message.
  FmResult none;
  none.Message = "Transfers with an FTP server are not available in this build.";
  EXPECT_EQ(U8(FmSummaryHeading(none)),
            "Operation finished with errors. Transfers with an FTP server are not available in this build.");
  EXPECT_EQ(U8(FmSummaryLines(none)), none.Message);

  FmRecoveryNotice n = FmRecoveryNoticeTexts(3, "");
  EXPECT_EQ(U8(n.label), "Quorvex recovered from a previous interrupted operation.\nCleaned up 3 incomplete target "
                         "file(s).\nSource files were left intact.");
  EXPECT_TRUE(n.remote.empty());
  // Remote leftovers change the label too: it now speaks of local targets, while the remote text
  // puts a header before the list and keeps the list's own line breaks.
  n = FmRecoveryNoticeTexts(1, "ftp://a/x\nftp://b/y");
  EXPECT_EQ(U8(n.label), "Quorvex recovered from an interrupted operation. Cleaned up 1 incomplete local target file(s).");
  EXPECT_EQ(U8(n.remote), "Remote partial upload targets detected (check on the server):\r\nftp://a/x\nftp://b/y");
}

}  // namespace
