// Wildcards, the comparison form, file URLs, tree removal and the Find in Files collection.
#include "core/files/search/find_files_task.h"
#include "core/files/path_masks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "core/work/background_op.h"
#include "core/text/text_utf.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// "?" takes exactly one character and "*" takes any number, none included. Case counts here, as
// "A.TXT" against "*.txt" shows, so a caller that wants to ignore case has to fold both sides
// first. In "mississippi" the first "si" is followed by "s", and the matcher must go back and try
// the later "sip".
TEST(Wildcards, MatchWholeTextAgainstWholeMask) {
  struct Case {
    const char16_t* text;
    const char16_t* mask;
    int expected;
  } cases[] = {
      {u"a.txt", u"*.txt", 1}, {u".txt", u"*.txt", 1},  {u"a.txt.bak", u"*.txt", 0}, {u"abc", u"a?c", 1},
      {u"ac", u"a?c", 0},      {u"abbc", u"a?c", 0},    {u"", u"*", 1},              {u"", u"", 1},
      {u"x", u"", 0},          {u"axbxc", u"a*b*c", 1}, {u"abc", u"a*b*c", 1},       {u"acb", u"a*b*c", 0},
      {u"aaab", u"*ab", 1},    {u"mississippi", u"*sip*", 1}, {u"A.TXT", u"*.txt", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.text, c.mask), c.expected) << Utf16ToUtf8(c.text) << " ~ " << Utf16ToUtf8(c.mask);
}

TEST(Wildcards, PathMasksTestTheRelativePath) {
  EXPECT_EQ(MatchPathWildcard(u"x.log", u"logs/x.log", u"logs/*"), 1);
  EXPECT_EQ(MatchPathWildcard(u"x.log", u"logs/deep/x.log", u"logs/*"), 1);
  EXPECT_EQ(MatchPathWildcard(u"x.log", u"other/logs/x.log", u"logs/*"), 0);
  EXPECT_EQ(MatchPathWildcard(u"x.log", u"deep/down/x.log", u"*.log"), 1);
  EXPECT_EQ(MatchPathWildcard(u"x.log", u"x.log", u""), 0);
}

// The result is lower-cased, beyond ASCII too, so it serves for comparing paths and not for
// opening them on a file system that tells case apart.
TEST(Paths, ComparisonFormCollapsesSlashesAndKeepsBackslashes) {
  EXPECT_EQ(NormalizePathSeparators(u"/Dir//Sub///File.TXT"), u"/dir/sub/file.txt");
  EXPECT_EQ(NormalizePathSeparators(u"a\\B"), u"a\\b");
  EXPECT_EQ(NormalizePathSeparators(u"/\u00C4RGER/\u0416.TXT"), u"/\u00E4rger/\u0436.txt");
}

// The file exclusion test of the folder walks: no options, an empty list, a name mask and a
// path mask below the root.
TEST(Paths, FileExcludeMasksMatchNamesAndPathsBelowTheRoot) {
  FolderFilesTask empty;
  FolderFilesTask masks;
  masks.folder = u"/data/root";
  masks.mask = u"*.*;!*.LOG;!sub/*;!node_modules/";
  // Parsing fills the lists that the exclusion test reads, so folder and mask must be set before
  // it. The task named empty is never parsed and excludes nothing.
  ParseFileMaskList(masks);
  struct Case {
    const FolderFilesTask* options;
    const char16_t* name;
    const char16_t* relative;
    int excluded;
  };
  const Case cases[] = {
      {nullptr, u"a.log", u"a.log", 0},
      {&empty, u"a.log", u"a.log", 0},
      {&masks, u"a.log", u"a.log", 1},
      {&masks, u"B.Log", u"deep/B.Log", 1},
      {&masks, u"a.txt", u"a.txt", 0},
      {&masks, u"c.txt", u"sub/c.txt", 1},
      {&masks, u"c.txt", u"SUB//c.txt", 1},
      {&masks, u"c.txt", u"other/sub/c.txt", 0},
      {&masks, u"x.txt", u"node_modules/x.txt", 0},  // a folder exclusion, not a file one
      {&masks, u"sub\\c.txt", u"sub\\c.txt", 0},      // a backslash is a name character here
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesFileExcludeMask(c.options, c.name, c.relative), c.excluded)
        << Utf16ToUtf8(c.name) << " " << Utf16ToUtf8(c.relative);
  EXPECT_EQ(IsFindFileExcluded(masks, u"a.log", u"a.log"), 1);
}

// The percent sign has to be escaped as well, or a name that holds "%20" would be read back as a
// blank. Letters beyond ASCII stay as they are.
TEST(Paths, FileUrlsEscapeTheReservedCharacters) {
  EXPECT_EQ(PathToFileUrl(u"/home/me/My Docs/a#1.html"), u"file:///home/me/My%20Docs/a%231.html");
  EXPECT_EQ(PathToFileUrl(u"/t/100%?.md"), u"file:///t/100%25%3F.md");
  EXPECT_EQ(PathToFileUrl(u"/t/back\\slash.md"), u"file:///t/back%5Cslash.md");
  EXPECT_EQ(PathToFileUrl(u"/t/Gr\u00FC\u00DFe.md"), u"file:///t/Gr\u00FC\u00DFe.md");
  EXPECT_EQ(PathToFileUrl(u"  "), u"");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(PathToFileUrl(u"rel.html"), u"file://" + Utf8ToUtf16(cwd) + u"/rel.html");
}

// Missing parent folders are made too, so one call sets up a nested file. An existing file is
// overwritten.
void Touch(const fs::path& p, const std::string& content = "x") {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << content;
}

TEST(Paths, DeleteDirectoryTreeRemovesLinksNotTheirTargets) {
  const fs::path root = QuorvexTest::TempDir();
  const fs::path keep = root / "keep";
  Touch(keep / "precious.txt");
  const fs::path tree = root / "tree";
  Touch(tree / "a" / "b" / "c.txt");
  Touch(tree / "ro.txt");
  chmod((tree / "ro.txt").c_str(), 0444);
  // The removal must unlink this entry and not walk into it, or it would delete precious.txt
  // outside the tree.
  fs::create_directory_symlink(keep, tree / "link_to_keep");
  // Removing an entry needs write permission on the folder that holds it, so without root rights
  // c.txt can go only after the mode of "b" is changed. The read-only mode of ro.txt does not
  // stand in the way of its removal.
  chmod((tree / "a" / "b").c_str(), 0500);  // a folder without write permission
  DeleteDirectoryTree(tree.string() + "/");
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_TRUE(fs::exists(keep / "precious.txt"));

  Touch(root / "plain.txt");
  // A path that names a plain file is left alone, since only folders are removed.
  DeleteDirectoryTree((root / "plain.txt").string());
  EXPECT_TRUE(fs::exists(root / "plain.txt"));
  fs::create_directory_symlink(keep, root / "dirlink");
  DeleteDirectoryTree((root / "dirlink").string());
  EXPECT_TRUE(fs::exists(keep / "precious.txt"));
}

class FindFilesCollection : public ::testing::Test {
 protected:
  // The token from BeginBackgroundOp goes into the walks, which is how a cancel reaches them. The
  // active tab is set before the operation begins.
  void SetUp() override {
    G_ActiveTab = &tab_;
    token_ = BeginBackgroundOp(kOpFindInFiles);
    root_ = fs::path(QuorvexTest::TempDir()) / "search";
    for (const char* f : {"app.log", "app.log.gz", "bundle.zip", "data.bz2", "notes.txt", "sub/deep.log",
                          "sub/node_modules/skip.log", "node_modules/skip2.log", "sub/x.tmp.log"})
      Touch(root_ / f);
  }
  // The operation ends while the tab is still set. The global pointer is then cleared, because
  // tab_ dies with the fixture.
  void TearDown() override {
    EndBackgroundOp(0);
    G_ActiveTab = nullptr;
  }
  // The order of the files is kept, so a test can also check which ones were collected first.
  std::vector<std::string> Names(const FindInFilesTask& task) {
    std::vector<std::string> out;
    for (const std::string& f : task.files) out.push_back(fs::relative(f, root_).string());
    return out;
  }
  FindInFilesTask Task(const char16_t* mask, int recursive) {
    FindInFilesTask t;
    t.folder = Utf8ToUtf16(root_.string());
    t.mask = mask;
    t.recursive = recursive;
    return t;
  }
  TabContext tab_;
  int64_t token_ = 0;
  fs::path root_;
};

TEST_F(FindFilesCollection, IncludesFirstThenArchivesOncePerFile) {
  FindInFilesTask t = Task(u"*.log", 0);
  // Only app.log fits the mask. The .zip and .gz files are added after it whatever the mask says,
  // while data.bz2 is not, which makes 3.
  EXPECT_EQ(CollectFindFiles(t, token_), 3);
  EXPECT_EQ(Names(t), (std::vector<std::string>{"app.log", "bundle.zip", "app.log.gz"}));

  // app.log.gz fits this mask and is also one of the added archives, but must be listed once. With
  // bundle.zip that makes 2.
  FindInFilesTask gz = Task(u"*.gz", 0);
  EXPECT_EQ(CollectFindFiles(gz, token_), 2);
  EXPECT_EQ(std::count(gz.files.begin(), gz.files.end(), (root_ / "app.log.gz").string()), 1);
}

TEST_F(FindFilesCollection, RecursionAndExcludes) {
  // Semicolons and commas both separate entries, and blanks around them are dropped. sub/x.tmp.log
  // fits "*.log", so only the exclude keeps it out.
  FindInFilesTask t = Task(u"*.log; !node_modules/ , !*.tmp.log", 1);
  EXPECT_GT(CollectFindFiles(t, token_), 0);
  auto names = Names(t);
  EXPECT_NE(std::find(names.begin(), names.end(), "sub/deep.log"), names.end());
  for (const std::string& n : names) {
    EXPECT_EQ(n.find("node_modules"), std::string::npos) << n;
    EXPECT_EQ(n.find(".tmp.log"), std::string::npos) << n;
  }
}

TEST_F(FindFilesCollection, ACancelStopsTheWalkAndKeepsTheList) {
  FindInFilesTask t = Task(u"*.*", 1);
  // The cancel comes before the walk starts, so the result is the same on every run. -1 tells a
  // cancelled walk from one that found nothing.
  RequestBackgroundCancel(token_);
  EXPECT_EQ(CollectFindFiles(t, token_), -1);
  EXPECT_TRUE(t.files.empty());

  FindInFilesTask preset = Task(u"*.*", 1);
  preset.files = {"a", "b", "c"};
  // The token is still cancelled here, and the preset list is counted all the same.
  EXPECT_EQ(CollectFindFiles(preset, token_), 3);  // no walk
}

TEST_F(FindFilesCollection, AListOfOneEmptyEntryWalksTheFolder) {
  FindInFilesTask t = Task(u"*.log", 0);
  t.files = {""};
  EXPECT_EQ(CountFindTaskFiles(&t), 0);
  EXPECT_EQ(CollectFindFiles(t, token_), 3);
  EXPECT_EQ(Names(t), (std::vector<std::string>{"app.log", "bundle.zip", "app.log.gz"}));

  // Only a list of exactly one empty entry counts as no list. Two empty entries count as 2, and an
  // empty entry after "a" is counted too.
  struct Case {
    std::vector<std::string> files;
    int64_t count;
  } cases[] = {{{}, 0}, {{""}, 0}, {{"", ""}, 2}, {{"a"}, 1}, {{"a", ""}, 2}};
  for (const Case& c : cases) {
    FindInFilesTask listed;
    listed.files = c.files;
    EXPECT_EQ(CountFindTaskFiles(&listed), c.count) << c.files.size();
  }
  EXPECT_EQ(CountFindTaskFiles(nullptr), 0);
}

TEST_F(FindFilesCollection, ASymlinkLoopDoesNotHang) {
  // The link leads from a subfolder back to the root, so a walk that followed it without a check
  // would meet the same folders again and again.
  fs::create_directory_symlink(root_, root_ / "sub" / "loop");
  FindInFilesTask t = Task(u"*.log", 1);
  EXPECT_GT(CollectFindFiles(t, token_), 0);
}

TEST(FileMaskGrammar, SplitsIncludesFileAndFolderExcludes) {
  FindInFilesTask t;
  t.folder = u"/Data//Logs";
  // "sub/" has no "!" and becomes an include without its slash. Includes keep their case while
  // excludes are lower-cased. The empty entry and the lone "!" are dropped.
  t.mask = u" *.CSV ; !Node_Modules/ ,!*.LOG;;! ;sub/ ";
  ParseFileMaskList(t);
  EXPECT_EQ(t.includes, (std::vector<std::u16string>{u"*.CSV", u"sub"}));
  EXPECT_EQ(t.excludeMasks, (std::vector<std::u16string>{u"*.log"}));
  EXPECT_EQ(t.excludeDirs, (std::vector<std::u16string>{u"node_modules"}));
  EXPECT_EQ(t.root, u"/data/logs/");

  // Parsing again replaces the earlier lists. An empty mask means every file, and the one empty
  // exclude is harmless under the path test above, where an empty mask matches nothing.
  t.mask = u"";
  ParseFileMaskList(t);
  EXPECT_EQ(t.includes, (std::vector<std::u16string>{u"*.*"}));
  EXPECT_EQ(t.excludeMasks, (std::vector<std::u16string>{u""}));
  // The path is folded to "/data/logs/a/b.txt" first, and then the root "/data/logs/" is cut from
  // its front.
  EXPECT_EQ(FindRelativePath(&t, u"/Data/Logs//a/B.txt"), u"a/b.txt");
}

}  // namespace
