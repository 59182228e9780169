// Find Files: the bounds parsers, the walk with its filters, the content test in every encoding,
// windows of large files, catastrophic patterns, files cut short, and the worker's events.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "core/document/background/worker_events.h"
#include "filemanager/panels/fm_entry.h"
#include "filemanager/tools/find_files.h"
#include "filemanager/tools/find_parse.h"
#include "filemanager/tools/find_text.h"
#include "tests/filemanager/fm_tree.h"

namespace {

using FmTree::FreshDir;
using FmTree::MakeDir;
using FmTree::WriteBytes;

// The search worker, its event queue and the window hook are global, so each test starts and ends
// with no hook and an empty queue. An event left over from one test would be counted by the next.
struct FindFilesTest : ::testing::Test {
  void SetUp() override {
    DiscardHeadlessWorkerEvents();
    G_FindWindowHook = nullptr;
  }
  void TearDown() override {
    // Cancel, wait, and only then clear the hook and the queue: a worker still running could call
    // the hook or post another event after the cleanup.
    CancelFindFiles();
    WaitFindFilesEnded();
    G_FindWindowHook = nullptr;
    DiscardHeadlessWorkerEvents();
  }
};

// Runs a search to its end, fetching progress as a window would; the names found, relative.
std::set<std::string> RunSearch(const FindFilesOptions& o, FindFilesResults* out = nullptr) {
  EXPECT_EQ(StartFindFiles(o), 1);
  WaitFindFilesEnded();
  int done = 0;
  WorkerEvent e;
  while (TakeHeadlessWorkerEvent(e)) done += e.id == Event_FindFilesDone;
  // Exactly one done event for each run, whether completed or cancelled. This counts on the queue
  // being empty before the start, so a test that starts searches by itself must drain it first.
  EXPECT_EQ(done, 1);
  FindFilesResults r;
  GetFindFilesResults(r);
  std::set<std::string> names;
  // The set drops order and folds duplicates; a test that cares about either looks at the full
  // results through out.
  for (const FindFilesResult& item : r.Items) names.insert(item.RelPath);
  if (out) *out = r;
  return names;
}

bool Contains(const std::string& bytes, std::u16string_view text, bool cs = false, bool ww = false, bool re = false) {
  FindTextMatcher m;
  PrepareFindText(text, cs, ww, re, m);
  return BufferContainsText(m, reinterpret_cast<const unsigned char*>(bytes.data()), int64_t(bytes.size()));
}

// The low byte comes first: U+041F becomes 1F 04. With bom the text is preceded by the mark FF FE.
std::string Utf16Le(std::u16string_view t, bool bom) {
  std::string s = bom ? std::string("\xFF\xFE") : std::string();
  for (char16_t u : t) {
    s.push_back(char(u & 0xFF));
    s.push_back(char(u >> 8));
  }
  return s;
}

// Takes the same calendar values that ParseDateText returns, so a file can be placed exactly on a
// date bound; utimes wants Unix seconds, hence the conversion from local time.
void SetModified(const std::string& path, int64_t calendar) {
  const int64_t unix = UnixFromLocalCalendar(calendar);
  struct timeval tv[2] = {{unix, 0}, {unix, 0}};
  utimes(path.c_str(), tv);
}

TEST(FindFilesParse, SizesAndDates) {
  struct SizeCase {
    std::u16string_view text;
    int64_t bytes;
  };
  // Units are powers of 1024 and may be in either case, with or without a space. The fraction is
  // dropped: "1.5 MB" gives 1 * 1048576, not 1572864. A negative number and an empty text both
  // give -1, text without a number gives 0, and a value too large for 64 bits stops at INT64_MAX.
  for (const SizeCase& c : std::initializer_list<SizeCase>{{u"1.5 MB", 1048576}, {u"1K", 1024}, {u" 2 kb ", 2048},
                                                           {u"-3", -1}, {u"abc", 0}, {u"", -1}, {u"300", 300},
                                                           {u"7b", 7}, {u"1g", 1073741824},
                                                           {u"99999999999999999999G", INT64_MAX}})
    EXPECT_EQ(ParseSizeText(c.text), c.bytes) << std::string(c.text.begin(), c.text.end());
  // An empty text gives 0 and a refused one -1, so the two can be told apart. Refused here are
  // years on either side of the accepted range, a day the month does not have, hour 24 and a date
  // without its day.
  EXPECT_EQ(ParseDateText(u"", false), 0);
  EXPECT_EQ(ParseDateText(u"1969-12-31", false), -1);
  EXPECT_EQ(ParseDateText(u"2024-02-30", false), -1);
  EXPECT_EQ(ParseDateText(u"2100-01-01", false), -1);
  EXPECT_EQ(ParseDateText(u"2024-01-31 24:00", false), -1);
  EXPECT_EQ(ParseDateText(u"2024-01", false), -1);
  // The flag moves a date without a time to the last second of its day. Where a time is given it
  // changes nothing: 7:05 stays 7:05:00.
  EXPECT_EQ(ParseDateText(u"2024-01-31", true), CalendarFromFields(2024, 1, 31, 23, 59, 59));
  EXPECT_EQ(ParseDateText(u" 2024-01-31 ", false), CalendarFromFields(2024, 1, 31, 0, 0, 0));
  EXPECT_EQ(ParseDateText(u"2024-01-31 7:05", true), CalendarFromFields(2024, 1, 31, 7, 5, 0));
}

TEST_F(FindFilesTest, MasksDepthSizesAndDatesFilterTheWalk) {
  const std::string root = FreshDir("find-walk");
  MakeDir(root + "/a");
  MakeDir(root + "/a/b");
  MakeDir(root + "/x.log");  // a folder matching the mask is a hit like a file
  // The sizes sit on the bounds used further down, 1024 and 2048, and one byte outside them, 1023
  // and 2049, so an exclusive comparison or one that is off by one shows.
  WriteBytes(root + "/top.log", std::string(1024, 'x'));
  WriteBytes(root + "/top.txt", std::string(2048, 'x'));
  WriteBytes(root + "/top.csv", "x");
  WriteBytes(root + "/a/mid.log", std::string(2049, 'x'));
  WriteBytes(root + "/a/b/deep.txt", std::string(1023, 'x'));
  WriteBytes(root + "/a/b/empty.log", "");
  symlink((root + "/a").c_str(), (root + "/link").c_str());  // a linked folder is not entered

  FindFilesOptions o;
  o.Roots = {root};
  o.Mask = "*.log;*.txt";
  EXPECT_EQ(RunSearch(o), (std::set<std::string>{"x.log", "top.log", "top.txt", "a/mid.log", "a/b/deep.txt", "a/b/empty.log"}));
  // Depth 1 is the root's own entries. Depth 2 adds what lies directly in a, so a/mid.log appears
  // and a/b/deep.txt, at depth 3, does not.
  o.MaxDepth = 1;
  EXPECT_EQ(RunSearch(o), (std::set<std::string>{"x.log", "top.log", "top.txt"}));
  o.MaxDepth = 2;
  EXPECT_EQ(RunSearch(o).count("a/mid.log"), 1u);
  EXPECT_EQ(RunSearch(o).count("a/b/deep.txt"), 0u);
  // With Recursive off the larger MaxDepth has no effect.
  o.Recursive = false;
  o.MaxDepth = 5;
  EXPECT_EQ(RunSearch(o), (std::set<std::string>{"x.log", "top.log", "top.txt"}));

  o = FindFilesOptions{};
  // The trailing slash must not alter the relative names, and the FTP address and the missing
  // folder add no hits without spoiling the search of the first root.
  o.Roots = {root + "/", "ftp://127.0.0.1/pub/", root + "/missing"};
  o.MinSize = ParseSizeText(u"1K");
  o.MaxSize = ParseSizeText(u"2 KB");
  // Both size bounds are inclusive, and they apply to files alone: the folders a, a/b and x.log
  // stay in. So does link, which is listed itself though nothing below it is.
  EXPECT_EQ(RunSearch(o), (std::set<std::string>{"a", "a/b", "x.log", "link", "top.log", "top.txt"}));

  // Dates: inclusive from the first second of the first day to the last of the second.
  o = FindFilesOptions{};
  o.Roots = {root};
  o.Mask = "top.*";
  SetModified(root + "/top.log", CalendarFromFields(2024, 1, 1, 0, 0, 0));
  SetModified(root + "/top.txt", CalendarFromFields(2024, 1, 31, 23, 59, 59));
  SetModified(root + "/top.csv", CalendarFromFields(2024, 2, 1, 0, 0, 0));
  o.DateFrom = ParseDateText(u"2024-01-01", false);
  o.DateTo = ParseDateText(u"2024-01-31", true);
  EXPECT_EQ(RunSearch(o), (std::set<std::string>{"top.log", "top.txt"}));
  o.DateTo = ParseDateText(u"2024-02-30", true);  // invalid: no bound
  EXPECT_EQ(RunSearch(o).size(), 3u);

  // A content text: folders and empty files are never hits.
  o = FindFilesOptions{};
  o.Roots = {root};
  o.Text = u"x";
  FindFilesResults r;
  EXPECT_EQ(RunSearch(o, &r), (std::set<std::string>{"top.log", "top.txt", "top.csv", "a/mid.log", "a/b/deep.txt"}));
  EXPECT_EQ(r.Status, FindFiles_Complete);
  EXPECT_EQ(r.Matches, 5);
  EXPECT_EQ(r.Scanned, 10);  // a, a/b, its two files, mid.log, x.log, link, three top files
  for (const FindFilesResult& item : r.Items) EXPECT_EQ(item.FullPath, root + "/" + item.RelPath);
  // Listed by path, a folder's entries together, whatever order the walk met them in.
  std::vector<std::string> order;
  // Taken from the results and not from the returned set, which would sort the names by itself and
  // hide a wrong order.
  for (const FindFilesResult& item : r.Items) order.push_back(item.RelPath);
  EXPECT_EQ(order, (std::vector<std::string>{"a/b/deep.txt", "a/mid.log", "top.csv", "top.log", "top.txt"}));
}

TEST(FindFilesText, PlainWholeWordEncodingsAndZeroBytes) {
  struct Case {
    std::string bytes;
    std::u16string_view text;
    bool ww, found;
  };
  // Not valid UTF-8: the lead byte cf needs a continuation byte and f0 is none. The text can
  // therefore only be found by reading the bytes in the single-byte code page.
  const std::string cp1251 = "\xcf\xf0\xe8\xe2\xe5\xf2 \xec\xe8\xf0";  // "Привет мир"
  // For whole words, an underscore, a digit or an accented letter next to the text counts as part
  // of the word, so "log_2" is no hit for "log". The rows with "head" and a zero byte differ by
  // that flag alone: the plain search goes through the raw bytes and finds "needle" behind the
  // zero, while the whole-word search reads decoded text, which ends there. Case folding maps
  // single characters, so "STRASSE" does not find the sharp s.
  for (const Case& c : std::initializer_list<Case>{
           {"a log file", u"log", true, true},
           {"(log)", u"log", true, true},
           {"catalog", u"log", true, false},
           {"log_2", u"log", true, false},
           {"log\xc3\xa9", u"log", true, false},
           {"catalog", u"log", false, true},
           {"A LOG", u"log", false, true},
           {"xxNEEDLE", u"needle", false, true},
           {"NeedleXx", u"needle", false, true},
           {"xxNEEDL", u"needle", false, false},
           {"\xe2\x84\xaa" "ey", u"key", false, true},  // the Kelvin sign lowers to "k"
           {Utf16Le(u"a log file", true), u"LOG", true, true},
           {Utf16Le(u"a log file", false), u"log", true, true},
           {Utf16Le(u"Привет", false), u"привет", false, true},
           {Utf16Le(u"Привет", true), u"привет", true, true},
           {cp1251, u"привет", true, true},
           {cp1251, u"ПРИВЕТ", false, true},
           {"\xef\xbb\xbfstra\xc3\x9f" "e", u"STRASSE", false, false},
           {"\xef\xbb\xbf\xd0\x9f\xd1\x80\xd0\xb8", u"при", false, true},
           {std::string("head\0 the needle", 16), u"needle", false, true},
           {std::string("head\0 the needle", 16), u"needle", true, false},
           {"", u"x", false, false},
       })
    EXPECT_EQ(Contains(c.bytes, c.text, false, c.ww), c.found) << c.bytes;
  // Case-sensitive: the raw literal scan answers what the decoded texts would, to the buffer's edges.
  for (const Case& c : std::initializer_list<Case>{
           {"needle", u"needle", false, true},
           {"needlexx", u"needle", false, true},
           {"xxneedle", u"needle", false, true},
           {"xxneedl", u"needle", false, false},
           {"a Needle", u"needle", false, false},
           {"\xfd\xfe\xff needle", u"needle", false, true},
           {"\xd0\xb6\xd1\x91\xd0\xbb\xd1\x82\xd1\x8b\xd0\xb9", u"жёлтый", false, true},
           {"\xd0\xb6\xd1\x91\xd0\xbb\xd1\x82\xd1\x8b\xd0\xb9", u"Жёлтый", false, false},
           {Utf16Le(u"Привет", false), u"Привет", false, true},
           {Utf16Le(u"Привет", false), u"привет", false, false},
           {Utf16Le(u"a Log", true), u"Log", false, true},
           {cp1251, u"Привет", false, true},
           {cp1251, u"привет", false, false},
           {std::string("head\0 the needle", 16), u"needle", false, true},
           {"\xFF\xFElog", u"log", false, false},
       })
    EXPECT_EQ(Contains(c.bytes, c.text, true, c.ww), c.found) << c.bytes;
  // A UTF-16 file with its mark answers from its UTF-16 text alone.
  EXPECT_FALSE(Contains("\xFF\xFElog", u"log"));
  EXPECT_TRUE(Contains("Case", u"Case", true));
  EXPECT_FALSE(Contains("case", u"Case", true));
  // A regular expression does not reach past a zero byte either.
  EXPECT_FALSE(Contains(std::string("head\0 needle", 12), u"ne+dle", false, false, true));
  EXPECT_TRUE(Contains("log: error 42", u"error \\d+$", false, false, true));
  EXPECT_TRUE(Contains(Utf16Le(u"ERROR 7", false), u"error \\d", false, false, true));
  EXPECT_TRUE(Contains(cp1251, u"^привет", false, false, true));
  // A pattern that does not compile matches nothing; it neither throws nor falls back to a literal
  // search.
  EXPECT_FALSE(Contains("anything", u"(unclosed", false, false, true));
  // The regular expression reads invalid UTF-8 as decoded (a stray byte becomes U+FFFD).
  EXPECT_TRUE(Contains("\xff \xd0\xb6\xd1\x91\xd0\xbb\xd1\x82\xd1\x8b\xd0\xb9", u"ЖЁЛТЫЙ$", false, false, true));
  EXPECT_FALSE(Contains("\xff \xd0\xb6\xd1\x91\xd0\xbb\xd1\x82\xd1\x8b\xd0\xb9", u"ЖЁЛТЫЙ$", true, false, true));
  EXPECT_TRUE(Contains("anything", u""));

  EXPECT_TRUE(FindIsValidUtf8(reinterpret_cast<const unsigned char*>(""), 0));
  // In order: overlong forms of two, three and four bytes, a sequence cut short, a continuation
  // byte alone, and a five-byte form. None holds a zero byte, so strlen gives the full length.
  for (const char* bad : {"\xc1\x81", "\xe0\x80\x80", "\xf0\x80\x80\x80", "\xe2\x82", "\x80", "\xf8\x88\x80\x80\x80"})
    EXPECT_FALSE(FindIsValidUtf8(reinterpret_cast<const unsigned char*>(bad), int64_t(strlen(bad)))) << bad;
  const std::string hay = "xxAbCxx";
  auto at = [&](const char* n, bool cs) {
    return FindBytes(reinterpret_cast<const unsigned char*>(hay.data()), int64_t(hay.size()),
                     reinterpret_cast<const unsigned char*>(n), int64_t(strlen(n)), cs);
  };
  EXPECT_EQ(at("abc", false), 2);
  EXPECT_EQ(at("abc", true), -1);
  EXPECT_EQ(at("AbC", true), 2);
  // This text has eight bytes against the buffer's seven, so the search must give up without
  // reading past the end. An empty text gives -1 here, although Contains answers true for one.
  EXPECT_EQ(at("xxAbCxxx", false), -1);
  EXPECT_EQ(at("", false), -1);
  EXPECT_EQ(FindWindowOverlap(u"abc", false), 12);
  EXPECT_EQ(FindWindowOverlap(u"abc", true), 64);
  EXPECT_TRUE(FindTextTooLong(std::u16string(1024 * 1024, u'a'), false));
  EXPECT_FALSE(FindTextTooLong(std::u16string(1024 * 1024, u'a'), true));
}

// The raw searches step through a buffer in 64 KiB pieces: a text across a piece edge, and a
// UTF-16 text whose buffer holds its first zero byte pieces later, are still found.
TEST(FindFilesText, RawSearchesReachAcrossTheirInnerSteps) {
  for (bool caseSensitive : {false, true}) {
    // The first and the second inner edge. With before at 1, 3 and 5 the six bytes of "needle" are
    // split 1+5, 3+3 and 5+1 across it.
    for (int64_t edge : {int64_t(64 * 1024), int64_t(128 * 1024)}) {
      for (int64_t before : {int64_t(1), int64_t(3), int64_t(5)}) {
        std::string bytes(200 * 1024, 'x');
        bytes.replace(size_t(edge - before), 6, "needle");
        EXPECT_TRUE(Contains(bytes, u"needle", caseSensitive)) << edge << " " << before;
        // Spoils the last letter in the same place, which proves that the hit above came from this
        // text and nothing else in the buffer.
        bytes.replace(size_t(edge - before), 6, "needl.");
        EXPECT_FALSE(Contains(bytes, u"needle", caseSensitive)) << edge << " " << before;
      }
    }
    // The first zero byte comes just after 150 KiB, in the third 64 KiB piece, so a judgement on
    // UTF-16 made from the first piece alone would miss the text.
    std::string wide(200 * 1024, 'x');
    const std::string text = Utf16Le(u"wide", false);
    wide.replace(size_t(150 * 1024), text.size(), text);
    EXPECT_TRUE(Contains(wide, u"wide", caseSensitive));
  }
}

// A sparse file with `bytes` written at `offset`.
std::string SparseFile(const std::string& dir, int64_t size, int64_t offset, const std::string& bytes) {
  const std::string path = dir + "/big.bin";
  const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  // Extending the file this way leaves a hole that reads as zeros, so a size of 100 MB takes up
  // hardly any disk space.
  EXPECT_EQ(ftruncate(fd, size), 0);
  EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), offset), ssize_t(bytes.size()));
  close(fd);
  return path;
}

TEST_F(FindFilesTest, MatchesAcrossWindowEdgesOfALargeFile) {
  const std::string dir = FreshDir("find-big");
  struct Case {
    std::u16string_view text;
    std::string bytes;
    bool wholeWord;
  };
  for (const Case& c : std::initializer_list<Case>{{u"straddle", "straddle", false},
                                                   {u"жёлтый", "\xd0\xb6\xd1\x91\xd0\xbb\xd1\x82\xd1\x8b\xd0\xb9", true},
                                                   {u"wide", Utf16Le(u"wide", false), false}}) {
    // The text starts this many bytes ahead of the window edge: 1, 4 and 7 for the eight bytes of
    // "straddle", 1, 6 and 11 for the twelve of the Cyrillic word. There 1 and 11 also cut a
    // two-byte letter in half, which a window decoded on its own could not read.
    for (int64_t before : {int64_t(1), int64_t(c.bytes.size() / 2), int64_t(c.bytes.size()) - 1}) {
      // Spaces around the text (decoded texts end at a zero byte), zeros elsewhere.
      std::string around(128 * 1024, ' ');
      around.replace(size_t(64 * 1024 - before), c.bytes.size(), c.bytes);
      // The block is written 64 KiB ahead of the edge and holds the text at 64 KiB - before, so
      // the text begins at kFindWindowBytes - before.
      const std::string path = SparseFile(dir, 100LL << 20, kFindWindowBytes - 64 * 1024, around);
      for (bool caseSensitive : {false, true}) {
        FindTextMatcher m;
        PrepareFindText(c.text, caseSensitive, c.wholeWord, false, m);
        EXPECT_TRUE(FileContainsText(m, path, -1)) << c.bytes << " " << before << " " << caseSensitive;
      }
    }
  }
  FindTextMatcher m;
  PrepareFindText(u"absent", false, false, false, m);
  EXPECT_FALSE(FileContainsText(m, dir + "/big.bin", -1));
  EXPECT_FALSE(FileContainsText(m, dir + "/none.bin", -1));
}

TEST_F(FindFilesTest, CatastrophicPatternEndsAndCancelStopsWithinAWindow) {
  const std::string dir = FreshDir("find-regex");
  // 10 MB of lines of "a" that "$" cannot follow: every line backtracks past any limit.
  std::string as;
  // The nested repeats can divide forty letters in a vast number of ways, and the "!" makes each
  // of them fail at "$".
  const std::string line = std::string(40, 'a').append("!\n");
  while (as.size() < 10 * 1000 * 1000) as += line;
  WriteBytes(dir + "/a.txt", as);
  FindTextMatcher m;
  PrepareFindText(u"(a+)+$", true, false, true, m);
  // Without this check the false below could just as well come from a pattern that never compiled.
  ASSERT_TRUE(m.Regex);
  EXPECT_FALSE(FileContainsText(m, dir + "/a.txt", -1));

  // Cancel set while the second window is met: no third window is read.
  std::atomic<bool> cancel{false};
  std::vector<int64_t> offsets;
  // The hook is called with the offset of each window. A count of exactly two shows both that the
  // file needs more than one and that the flag is obeyed before the next.
  G_FindWindowHook = [&](const std::string&, int64_t offset) {
    offsets.push_back(offset);
    if (offsets.size() == 2) cancel.store(true);
  };
  EXPECT_FALSE(FileContainsText(m, dir + "/a.txt", -1, &cancel));
  EXPECT_EQ(offsets.size(), 2u);
}

TEST_F(FindFilesTest, AFileCutShortDuringItsSearchIsNoMatch) {
  const std::string dir = FreshDir("find-cut");
  const std::string path = SparseFile(dir, 20LL << 20, (20LL << 20) - 10, "needle");
  FindTextMatcher m;
  PrepareFindText(u"needle", false, false, false, m);
  // Cuts the file at the first window after the start, so the "needle" in its last ten bytes is
  // gone before the search gets there. The size known at the start no longer holds, and the short
  // read has to end as no match.
  G_FindWindowHook = [&](const std::string& p, int64_t offset) {
    if (offset > 0) {
      ASSERT_EQ(truncate(p.c_str(), 4096), 0);
    }
  };
  EXPECT_FALSE(FileContainsText(m, path, -1));
}

TEST_F(FindFilesTest, ProgressWaitsOnceAndDoneAlwaysArrives) {
  const std::string root = FreshDir("find-events");
  for (int i = 0; i < 50; ++i) WriteBytes(root + "/f" + std::to_string(i) + ".txt", "hit");
  FindFilesOptions o;
  o.Roots = {root};
  o.Text = u"hit";
  ASSERT_EQ(StartFindFiles(o), 1);
  EXPECT_EQ(StartFindFiles(o), IsFindFilesRunning() ? 0 : 1);
  WaitFindFilesEnded();
  WorkerEvent e;
  int progress = 0, done = 0;
  while (TakeHeadlessWorkerEvent(e)) {
    progress += e.id == Event_FindFilesProgress;
    done += e.id == Event_FindFilesDone;
  }
  EXPECT_LE(progress, 2);  // one per run, nobody fetched the snapshot
  // The second start above is accepted if the first search had already ended, so there may be one
  // run or two, and as many done events.
  EXPECT_GE(done, 1);
  FindFilesProgress p;
  GetFindFilesProgress(p);
  EXPECT_EQ(p.Matches, 50);
  EXPECT_EQ(p.Scanned, 50);

  // Cancelled: status 1 and the done event.
  for (int i = 0; i < 5; ++i) MakeDir(root + "/d" + std::to_string(i));
  CancelFindFiles();
  FindFilesResults r;
  // Cancels from inside the search, at the first window it opens, so CancelFindFiles must not wait
  // for the worker to end. RunSearch still expects its one done event.
  G_FindWindowHook = [](const std::string&, int64_t) { CancelFindFiles(); };
  RunSearch(o, &r);
  EXPECT_EQ(r.Status, FindFiles_Cancelled);
  EXPECT_LT(r.Matches, 50);
  // Options without a root are refused: the start returns 0.
  FindFilesOptions none;
  EXPECT_EQ(StartFindFiles(none), 0);
}

}  // namespace
