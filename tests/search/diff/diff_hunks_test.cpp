// The background line diff on the GUI thread: hunk rows, completion texts, navigation, Esc, a file
// that cannot be opened and a result whose session went away, on the real worker.
#include "tests/search/diff_fixture.h"

#include <filesystem>
#include <future>

namespace {

using DiffHunks = DiffFixture;

TEST_F(DiffHunks, TwelveLinesGiveTwoHunksAndNavigationWraps) {
  const std::string a = File("diff_a.txt", Lines(12)), b = File("diff_b.txt", Lines(12, 2, 9));
  ASSERT_EQ(BeginAsyncLargeDiff(a, b), 1);
  EXPECT_EQ(panelVisible, 0);
  ASSERT_TRUE(WaitForDiff());
  EXPECT_EQ(entries, (std::vector<std::u16string>{u"HUNK A:1-5  B:1-5  changes:1", u"HUNK A:8-12  B:8-12  changes:1"}));
  EXPECT_EQ(Status(), u"Diff: changed lines 2, hunks 2. Showing 2.");
  EXPECT_EQ(panelVisible, 1);
  EXPECT_EQ(G_CurrentDiffHunk, 0);
  EXPECT_EQ(selectedRow, 1);
  ASSERT_EQ(anchors.size(), 2u);
  EXPECT_EQ(anchors[0].line, 2);
  EXPECT_EQ(anchors[0].position, 6);  // "L0\nL1\n"
  EXPECT_EQ(anchors[0].length, 2);    // "L2" (anchors are in file A)
  EXPECT_EQ(NavigateDiffHunk(1), 1);
  EXPECT_EQ(Status(), u"Diff hunk 2/2  A:8-12  B:8-12");
  EXPECT_EQ(NavigateDiffHunk(1), 1);
  EXPECT_EQ(Status(), u"Diff hunk 1/2  A:1-5  B:1-5");
  // Previous with no hunk current (and no row selected) starts at the last.
  G_CurrentDiffHunk = -1;
  selectedRow = -1;
  EXPECT_EQ(NavigateDiffHunk(-1), 1);
  EXPECT_EQ(Status(), u"Diff hunk 2/2  A:8-12  B:8-12");
}

// One pair of file contents with the expected hunk rows and completion text; empty rows mean that
// the panel stays hidden.
struct HunkCase {
  const char* name;
  std::string a, b;
  std::vector<std::u16string> rows;
  std::u16string status;
};

TEST_F(DiffHunks, GroupsBlocksIntoHunksWithTwoLinesOfContext) {
  const HunkCase cases[] = {
      {"changes at 2 and 5 of 20", Lines(20), Lines(20, 2, 5), {u"HUNK A:1-8  B:1-8  changes:2"},
       u"Diff: changed lines 2, hunks 1. Showing 1."},
      {"changes at 2 and 6 share line 5", Lines(20), Lines(20, 2, 6),
       {u"HUNK A:1-5  B:1-5  changes:1", u"HUNK A:5-9  B:5-9  changes:1"}, u"Diff: changed lines 2, hunks 2. Showing 2."},
      {"inserted lines align", "AAAAAAAAAA\nBBBBBBBBBB\nCCCCCCCCCC",
       "AAAAAAAAAA\naaaaaaa\nBBBBBBBBBB\nzzzzzzzzzzzzzzzzzz\nq\nCCCCCCCCCC", {u"HUNK A:1-3  B:1-6  changes:3"},
       u"Diff: changed lines 3, hunks 1. Showing 1."},
      {"one line inserted near the top", "a\nb\nc\nd\ne\nf\ng\nh\n", "a\nX\nb\nc\nd\ne\nf\ng\nh\n",
       {u"HUNK A:1-3  B:1-4  changes:1"}, u"Diff: changed lines 1, hunks 1. Showing 1."},
      {"B gains a trailing empty line", Lines(4) + "\n", Lines(4) + "\n\n", {u"HUNK A:4-5  B:4-6  changes:1"},
       u"Diff: changed lines 1, hunks 1. Showing 1."},
      {"identical files", Lines(30), Lines(30), {}, u"Diff: files are identical."},
  };
  // The cases run one after another in the same fixture, so each result must replace the one
  // before. The identical files come after a case that showed the panel, so the panel must also be
  // hidden again.
  for (const HunkCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(BeginAsyncLargeDiff(File("a.txt", c.a), File("b.txt", c.b)), 1);
    ASSERT_TRUE(WaitForDiff());
    EXPECT_EQ(entries, c.rows);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(panelVisible, c.rows.empty() ? 0 : 1);
    EXPECT_EQ(DiffHunkCount(), int64_t(c.rows.size()));
  }
}

TEST_F(DiffHunks, AnchorsCountUtf16UnitsOfFileA) {
  // "é" is one unit in two bytes, "😀" two units in four; the mark is not part of the text.
  const std::string a = File("a.txt", "\xEF\xBB\xBF\xC3\xA9\n\xF0\x9F\x98\x80x\nsame\nold\n");
  // This file has no byte order mark, yet the first lines must compare equal, so the only hunk is
  // the last line.
  const std::string b = File("b.txt", "\xC3\xA9\n\xF0\x9F\x98\x80x\nsame\nnew\n");
  ASSERT_EQ(BeginAsyncLargeDiff(a, b), 1);
  ASSERT_TRUE(WaitForDiff());
  ASSERT_EQ(anchors.size(), 1u);
  EXPECT_EQ(anchors[0].line, 3);
  // The units before "old" are "é\n" with 2, "😀x\n" with 4 and "same\n" with 5, so 11; counting
  // the mark would give 12.
  EXPECT_EQ(anchors[0].position, 2 + 4 + 5);
  EXPECT_EQ(anchors[0].length, 3);
}

TEST_F(DiffHunks, EscCancelsTheWorkerAndKeepsNoHunks) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Keeps the worker waiting until the promise is set. The lambda holds its own copy of the shared
  // future, which a plain future would not allow.
  G_DiffWorkerHold = [released] { released.wait(); };
  ASSERT_EQ(BeginAsyncLargeDiff(File("a.txt", Lines(12)), File("b.txt", Lines(12, 3))), 1);
  EXPECT_EQ(BeginAsyncLargeDiff(File("c.txt", "c"), File("d.txt", "d")), 0) << "one diff at a time";
  // Requested while the worker is still held, so the cancel always comes before the comparison and
  // the outcome does not depend on timing.
  RequestBackgroundCancel(G_DiffProgress.token);
  release.set_value();
  ASSERT_TRUE(WaitForDiff());
  EXPECT_EQ(Status(), u"Diff: background worker canceled.");
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(DiffHunkCount(), 0);
  EXPECT_EQ(G_DiffProgress.active, 0);
}

TEST_F(DiffHunks, AFileThatCannotBeOpenedIsNamed) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  G_DiffWorkerHold = [released] { released.wait(); };
  const std::string b = File("b.txt", "b");
  ASSERT_EQ(BeginAsyncLargeDiff(File("a.txt", "a"), b), 1);
  // Both files exist when the diff starts, so it is accepted; removing one while the worker is
  // held makes the opening fail on the worker instead.
  std::filesystem::remove(b);
  release.set_value();
  ASSERT_TRUE(WaitForDiff());
  EXPECT_EQ(Status(), u"Diff: could not open " + std::u16string(b.begin(), b.end()) + u".");
  EXPECT_EQ(panelVisible, 0);
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
  // Missing paths are refused before any worker starts.
  EXPECT_EQ(BeginAsyncLargeDiff(dir + "/missing.txt", b), 0);
  EXPECT_EQ(BeginAsyncLargeDiff("", File("c.txt", "c")), 0);
}

TEST_F(DiffHunks, AResultForAnotherRequestEndsTheRunSilently) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  G_DiffWorkerHold = [released] { released.wait(); };
  ASSERT_EQ(BeginAsyncLargeDiff(File("a.txt", "a\nb\n"), File("b.txt", "a\nc\n")), 1);
  // Makes the running diff's result out of date before the worker may finish.
  BeginSessionRequest(session);  // the session moved on to another request
  release.set_value();
  ASSERT_TRUE(WaitForDiff());
  EXPECT_EQ(Status(), u"") << "the progress text goes, no completion text comes";
  EXPECT_TRUE(entries.empty());
  // The run still has to be closed, or the next diff would be refused as a second one.
  EXPECT_EQ(G_DiffProgress.active, 0);
}

TEST_F(DiffHunks, NavigationWithoutHunksSaysSo) {
  EXPECT_EQ(NavigateDiffHunk(1), 0);
  EXPECT_EQ(Status(), u"Diff: no hunks.");
}

}  // namespace
