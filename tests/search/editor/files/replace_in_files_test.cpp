// Replace in Files through its worker and events: dry run, read-only and locked files, literal
// and regular-expression searches, samples, the summary, binary files, backups, and a run that
// fails at any file call.
#include "search/editor/files/replace_in_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "core/files/search/replace_files_task.h"
#include "core/work/worker_registry.h"
#include "search/editor/files/find_in_files.h"
#include "search/editor/results/search_results.h"
#include "core/text/text_utf.h"
#include "tests/search/editor/search_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_env.h"

namespace {

using SearchTest::SearchFixture;

// Every test works on real files in a directory of its own; the empty tab only holds the find
// options and starts the run.
class ReplaceInFiles : public SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    dir_ = QuorvexTest::TestDir();
    s_ = Tab(u"");
    Activate(s_);
  }
  void TearDown() override {
    // Workers stop before the folder and mask globals are put back and before the base fixture
    // comes down, so no run can still be using them.
    ShutdownWorkers();
    G_FindFilesFolder.clear();
    G_FindFilesMask = u"*.*";
    SearchFixture::TearDown();
  }
  std::string P(const std::string& rel) const { return dir_ + "/" + rel; }
  void File(const std::string& rel, const std::string& bytes) {
    // Makes the parent folders first, so a name such as "deep/z.csv" works on its own; folders
    // that already exist are no error.
    std::filesystem::create_directories(std::filesystem::path(P(rel)).parent_path());
    QuorvexTest::WriteBytes(P(rel), bytes);
  }
  // A run to its end; answers what the start answered.
  int Run(const std::u16string& search, const std::u16string& with, int dryRun, const std::u16string& mask = u"*.*",
          int regex = 0, int matchCase = 1, int wholeWord = 0) {
    // The start call below takes no case, whole-word or regex argument, so these must be in the
    // session before it. The argument order differs too: Run has regex first, Find has it last.
    Find(s_, search, matchCase, wholeWord, regex);
    const int started = StartBackgroundReplaceFiles(s_, search, with, Utf8ToUtf16(dir_), mask, 1, dryRun);
    // Both conditions count: the operation may have ended while its events still wait in the
    // queue, and rows and summary are read only after the loop. The bound of 20000 rounds, at
    // least 4 seconds of sleep, turns a hung run into failed expectations instead of an endless
    // wait.
    for (int k = 0; k < 20000 && (IsBackgroundOpRunning() || HeadlessWorkerEventCount()); ++k) {
      DispatchPendingEvents();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return started;
  }
  std::vector<std::u16string> Rows() const {
    std::vector<std::u16string> out;
    for (const SearchResultEntry& e : G_SearchResults) out.push_back(e.preview);
    return out;
  }
  // Makes the status comparable as a whole string: "... in 37 ms." becomes "... in T ms.", and
  // every count before it is still checked exactly.
  std::string Summary() const {
    // The elapsed time varies; the rest is exact.
    return std::regex_replace(Utf16ToUtf8(G_StatusMessage), std::regex(" in [0-9]+ ms\\."), " in T ms.");
  }
  std::string dir_;
  EditorSession* s_ = nullptr;
};

TEST_F(ReplaceInFiles, ADryRunOnlyCounts) {
  File("a.txt", "cat\ncat cat\nno\n");
  File("b.txt", "dog\n");
  ASSERT_EQ(Run(u"cat", u"cow", 1), 1);
  // One hit on the first line and two on the second give 3. "Across" counts just the files with a
  // match; b.txt has none and is the 1 unchanged.
  EXPECT_EQ(Summary(), "Dry-Run Replace in Files: 3 replacements across 1 files (1 unchanged, 0 errors) in T ms.");
  EXPECT_EQ(QuorvexTest::ReadBytes(P("a.txt")), "cat\ncat cat\nno\n");
  EXPECT_EQ(QuorvexTest::FolderEntries(dir_), std::vector<std::string>({"a.txt", "b.txt"}));  // no .bak, no temp
  EXPECT_EQ(panelVisible_, 1);
}

// A line with two hits is two replacements, in the summary and in the file's row, on the plain
// and the regular-expression roads, dry or not.
TEST_F(ReplaceInFiles, EveryMatchIsAReplacementNotEveryLine) {
  struct Case {
    std::u16string search;
    int regex, dryRun;
    std::string title, after;
  };
  const std::vector<Case> cases = {
      {u"cat", 0, 1, "Dry-Run Replace in Files", "cat\ncat cat\nno cat\n"},
      {u"cat", 0, 0, "Replace in Files", "cow\ncow cow\nno cow\n"},
      {u"c[a]t", 1, 1, "Dry-Run Replace in Files", "cat\ncat cat\nno cat\n"},
      {u"c[a]t", 1, 0, "Replace in Files", "cow\ncow cow\nno cow\n"},
  };
  const std::u16string d = Utf8ToUtf16(dir_);
  for (const Case& c : cases) {
    // Written anew for each case, because a case that is not a dry run leaves "cow" behind and the
    // next one would find nothing.
    File("a.txt", "cat\ncat cat\nno cat\n");
    // The mask names the one file, so a backup left by an earlier real run cannot enter the
    // counts. The hits are 1 + 2 + 1 = 4, although only three lines change.
    ASSERT_EQ(Run(c.search, u"cow", c.dryRun, u"a.txt", c.regex), 1);
    EXPECT_EQ(Summary(), c.title + ": 4 replacements across 1 files (0 unchanged, 0 errors) in T ms.") << c.regex;
    const std::u16string status = c.dryRun ? u"[DRY_RUN] " : u"[OK] ";
    EXPECT_EQ(Rows().at(0), PrepareSearchPreview(status + d + u"/a.txt (4 replacements)", false)) << c.regex;
    EXPECT_EQ(QuorvexTest::ReadBytes(P("a.txt")), c.after) << c.regex;
  }
}

TEST_F(ReplaceInFiles, ReadOnlyAndLockedFilesAreListedWhileTheRestIsRewritten) {
  File("a.txt", "one x\n");
  File("readonly.txt", "x\n");
  File("locked.txt", "x\n");
  chmod(P("readonly.txt").c_str(), 0444);
  // Opened for writing as well, since a write lock is refused on a descriptor that is open for
  // reading only.
  const int fd = open(P("locked.txt").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // The braces zero the rest: start 0 and length 0 cover the whole file, and F_OFD_SETLK demands a
  // process id of 0.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // The lock belongs to this open file description, not to the process. A classic F_SETLK lock
  // would not conflict with the run, which lives in the same process, and the file would not count
  // as locked.
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
  ASSERT_EQ(Run(u"x", u"y", 0), 1);
  // Closing drops the lock, so the descriptor has to stay open until the run has ended.
  close(fd);
  EXPECT_EQ(QuorvexTest::ReadBytes(P("a.txt")), "one y\n");
  EXPECT_EQ(QuorvexTest::ReadBytes(P("a.txt.bak")), "one x\n");
  EXPECT_EQ(QuorvexTest::ReadBytes(P("readonly.txt")), "x\n");
  EXPECT_EQ(QuorvexTest::ReadBytes(P("locked.txt")), "x\n");
  std::vector<std::u16string> rows = Rows();
  // Sorting frees the check from the order in which files are handled. Blanks sort before "[", so
  // the sample line comes first, then the two errors, then "[OK]".
  std::sort(rows.begin(), rows.end());
  const std::u16string d = Utf8ToUtf16(dir_);
  // Rows are stored as previews: in a deep test folder the long ones end in "...".
  EXPECT_EQ(rows, std::vector<std::u16string>(
                      {u"  Line 1: one x -> one y",
                       PrepareSearchPreview(u"[ERROR_LOCKED] " + d +
                                                u"/locked.txt (0 replacements) - Could not open file (sharing "
                                                u"violation or access denied)",
                                            false),
                       PrepareSearchPreview(
                           u"[ERROR_READONLY] " + d + u"/readonly.txt (0 replacements) - File is marked read-only",
                           false),
                       PrepareSearchPreview(u"[OK] " + d + u"/a.txt (1 replacements)", false)}));
  // The two refused files count as errors only; they are neither among the changed files nor among
  // the unchanged.
  EXPECT_EQ(Summary(), "Replace in Files: 1 replacements across 1 files (0 unchanged, 2 errors) in T ms.");
  chmod(P("readonly.txt").c_str(), 0644);
}

TEST_F(ReplaceInFiles, TheFindOptionsHold) {
  struct Case {
    std::u16string search, with;
    int regex, matchCase, wholeWord;
    std::string before, after;
  };
  // In the literal cases "$" is no anchor in the search and no group reference in the replacement,
  // and "." matches only a dot, so "axb" stays. Whole word leaves the "id" inside "identity". In
  // the regex case $1 is "12" and \s+ takes both blanks.
  const std::vector<Case> cases = {
      {u"$5.00", u"$6.00", 0, 1, 0, "price $5.00\n", "price $6.00\n"},   // literal both ways
      {u"a.b", u"X", 0, 1, 0, "axb a.b\n", "axb X\n"},
      {u"id", u"ID", 0, 1, 1, "id = identity id\n", "ID = identity ID\n"},
      {u"(\\d+)\\s+ms", u"$1 s", 1, 0, 0, "took 12  MS\n", "took 12 s\n"},  // regex, ignoring case
      {u"CAT", u"dog", 0, 0, 0, "Cat cat\n", "dog dog\n"},
  };
  for (const Case& c : cases) {
    File("t.txt", c.before);
    // The mask "*.txt" keeps the t.txt.bak of the previous case out of the run.
    ASSERT_EQ(Run(c.search, c.with, 0, u"*.txt", c.regex, c.matchCase, c.wholeWord), 1);
    EXPECT_EQ(QuorvexTest::ReadBytes(P("t.txt")), c.after) << c.before;
  }
  // An expression that does not compile is refused before the run.
  EXPECT_EQ(Run(u"(", u"x", 0, u"*.txt", 1), 0);
  EXPECT_EQ(G_StatusMessage, u"Replace in files: invalid regex.");
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
}

TEST_F(ReplaceInFiles, SamplesBackupsBinaryAndManyReplacements) {
  File("four.txt", "x1\nx2\nkeep\nx3\nx4\n");
  // The length is given because the text holds zero bytes and would otherwise end at the first:
  // seven written bytes and the closing zero make 8. It contains an "x", so a file treated as text
  // would be changed.
  File("image.png", std::string("\x89PNG\0x\0", 8));
  std::string many;
  for (int k = 0; k < 10500; ++k) many += "x\n";
  File("many.txt", many);
  // It holds no "x", so the run has nothing to replace in it even where the mask takes it in; it
  // can only be moved aside to .bak.prev.
  File("four.txt.bak", "older backup");
  ASSERT_EQ(Run(u"x", u"y", 0), 1);
  const std::u16string d = Utf8ToUtf16(dir_);
  // Four changed lines give three samples.
  int samples = 0;
  // The path is tested as well, because many.txt changes in the same run and its sample rows must
  // not be counted here.
  for (const SearchResultEntry& e : G_SearchResults)
    if (e.path == d + u"/four.txt" && e.preview.rfind(u"  Line ", 0) == 0) ++samples;
  EXPECT_EQ(samples, 3);
  EXPECT_EQ(QuorvexTest::ReadBytes(P("four.txt.bak.prev")), "older backup");
  EXPECT_EQ(QuorvexTest::ReadBytes(P("four.txt.bak")), "x1\nx2\nkeep\nx3\nx4\n");
  EXPECT_EQ(QuorvexTest::ReadBytes(P("image.png")), std::string("\x89PNG\0x\0", 8));
  std::string want;
  for (int k = 0; k < 10500; ++k) want += "y\n";
  EXPECT_EQ(QuorvexTest::ReadBytes(P("many.txt")), want);
  bool binaryListed = false;
  for (const std::u16string& r : Rows())
    binaryListed = binaryListed || r == u"[UNCHANGED] " + d + u"/image.png (0 replacements) - Binary file skipped";
  EXPECT_TRUE(binaryListed);
}

TEST_F(ReplaceInFiles, EveryFailingFileCallLeavesOldOrNewWhole) {
  File("a.txt", "x\n");
  File("b.txt", "x x\n");
  const std::string a = "x\n", b = "x x\n";
  TestFaults::SweepFileCallFaults(
      Platform_Files::kCallAny, EIO,
      [&] {
        // Every round of the sweep starts from the same two files, whatever the failure before it
        // left on disk.
        QuorvexTest::WriteBytes(P("a.txt"), a);
        QuorvexTest::WriteBytes(P("b.txt"), b);
        // A backup surviving from an earlier round would hold the right bytes and let the backup
        // check below pass without one having been made. Most rounds lack some of these names, so
        // the result of unlink is ignored.
        for (const char* leftover : {"a.txt.bak", "b.txt.bak", "a.txt.bak.prev", "b.txt.bak.prev"})
          unlink(P(leftover).c_str());
        return Run(u"x", u"y", 0, u"*.txt");
      },
      [&](int64_t step, int) {
        const std::string nowA = QuorvexTest::ReadBytes(P("a.txt")), nowB = QuorvexTest::ReadBytes(P("b.txt"));
        EXPECT_TRUE(nowA == a || nowA == "y\n") << "call " << step;
        // Half a replacement, such as "y x", fails here just as a cut or empty file does.
        EXPECT_TRUE(nowB == b || nowB == "y y\n") << "call " << step;
        // A rewritten file always has its backup.
        if (nowA != a) {
          EXPECT_EQ(QuorvexTest::ReadBytes(P("a.txt.bak")), a) << "call " << step;
        }
        for (const std::string& name : QuorvexTest::FolderEntries(dir_))
          EXPECT_EQ(name.find(".tmp"), std::string::npos) << name << " after call " << step;
      });
}

TEST_F(ReplaceInFiles, TheCollectionFollowsTheMasks) {
  File("a.csv", "");
  File("b.CSV", "");
  File("c.log", "");
  File("node_modules/x.csv", "");
  File("deep/Node_Modules/y.csv", "");
  File("deep/z.csv", "");
  ReplaceInFilesTask task;
  task.folder = Utf8ToUtf16(dir_);
  // Commas and semicolons both separate, and "!" excludes. c.log fits "*.log" but falls to "!c.*";
  // "!node_modules/" drops that folder at any depth. Case is ignored, so b.CSV is in and
  // deep/Node_Modules is out, which leaves three files.
  task.mask = u"*.csv, *.log;!c.*;!node_modules/";
  task.token = BeginBackgroundOp(kOpReplaceInFiles);
  ASSERT_EQ(CollectReplaceFiles(&task, task.token), 3);
  std::vector<std::string> rel;
  for (const std::string& f : task.files) rel.push_back(f.substr(dir_.size() + 1));
  std::sort(rel.begin(), rel.end());
  EXPECT_EQ(rel, std::vector<std::string>({"a.csv", "b.CSV", "deep/z.csv"}));
  EXPECT_EQ(task.includes, std::vector<std::u16string>({u"*.csv", u"*.log"}));
  // The doubled slash becomes one and the capitals become small.
  EXPECT_EQ(FindRelativePath(&task, Utf8ToUtf16(dir_) + u"/Deep//Z.csv"), u"deep/z.csv");
  RequestBackgroundCancel(task.token);  // a cancelled walk leaves the list as it was
  EXPECT_EQ(CollectReplaceFiles(&task, task.token), -1);
  EXPECT_EQ(task.files.size(), 3u);
  // The operation was begun by hand for its token, without a worker to finish it, so it is ended
  // by hand too.
  EndBackgroundOp(task.token);
}

}  // namespace

namespace {

// A link to a file is rewritten where it points only while that stays inside the chosen folder:
// once through its real path (the backup beside the real file), however many links lead there;
// a link out of the folder is listed and its target left alone.
TEST_F(ReplaceInFiles, LinksAreReplacedThroughTheirRealPathOnlyInsideTheFolder) {
  // A sibling whose path begins with the folder's own path: comparing the two as bare string
  // prefixes, without a separator, would take it for inside.
  const std::string outside = QuorvexTest::TestDir() + "_outside";
  std::filesystem::create_directories(outside);
  QuorvexTest::WriteBytes(outside + "/target.txt", "x out\n");
  File("real.txt", "x in\n");
  std::filesystem::create_symlink(outside + "/target.txt", P("out_link.txt"));
  std::filesystem::create_symlink(P("real.txt"), P("in_link.txt"));
  std::filesystem::create_directories(P("sub"));
  // A relative target is resolved from the folder of the link, so "../real.txt" in sub leads to
  // the same real.txt as in_link.txt.
  std::filesystem::create_symlink("../real.txt", P("sub/rel_link.txt"));
  ASSERT_EQ(Run(u"x", u"y", 0, u"*.txt"), 1);
  EXPECT_EQ(QuorvexTest::ReadBytes(outside + "/target.txt"), "x out\n");
  EXPECT_EQ(QuorvexTest::FolderEntries(outside), std::vector<std::string>({"target.txt"}));  // no backup there
  EXPECT_EQ(QuorvexTest::ReadBytes(P("real.txt")), "y in\n");  // once: a second pass would find no "x"
  EXPECT_EQ(QuorvexTest::ReadBytes(P("real.txt.bak")), "x in\n");
  // Writing a new file over the link's own name would have turned it into a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(P("in_link.txt")));
  EXPECT_TRUE(std::filesystem::is_symlink(P("out_link.txt")));
  // Three names lead to real.txt, yet it counts once; the 1 unchanged is out_link.txt.
  EXPECT_EQ(Summary(), "Replace in Files: 1 replacements across 1 files (1 unchanged, 0 errors) in T ms.");
  const std::vector<std::u16string> rows = Rows();
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      u"[UNCHANGED] " + Utf8ToUtf16(P("out_link.txt")) +
                          u" (0 replacements) - Link to a file outside the folder skipped"),
            rows.end());
  std::filesystem::remove_all(outside);
}

}  // namespace
