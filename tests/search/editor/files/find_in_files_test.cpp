// Find in Files through its worker and events: masks, archives, the cap, an empty folder, Esc,
// and the prompts.
#include "search/editor/files/find_in_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>
#include <thread>

#include "core/buffer/buffer_find.h"
#include "core/document/background/worker_results.h"
#include "core/files/search/find_files_task.h"
#include "core/text/regex/regex.h"
#include "core/work/worker_registry.h"
#include "core/text/text_utf.h"
#include "tests/search/editor/search_fixture.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"
#include "search/state/find_texts_state.h"

namespace {

using SearchTest::SearchFixture;

class FindInFiles : public SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    dir_ = QuorvexTest::TestDir();
    G_FindFilesFolder = Utf8ToUtf16(dir_);
    G_FindFilesMask = u"*.*";
    G_FindFilesRecursive = 1;
    s_ = Tab(u"");
    Activate(s_);
    Find(s_, u"needle");
  }
  void TearDown() override {
    ShutdownWorkers();
    G_FindFilesFolder.clear();
    G_FindFilesMask = u"*.*";
    G_FindFilesThreads = 0;
    G_FindInFilesProgress.active = 0;
    G_ReplacePreview = ReplacePreviewState{};
    G_FindFilesWorkerHold = nullptr;
    RegexSetLimits(RegexLimits{});
    SearchFixture::TearDown();
  }
  void File(const std::string& rel, const std::string& bytes) {
    const std::string path = dir_ + "/" + rel;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    QuorvexTest::WriteBytes(path, bytes);
  }
  // Runs a search to its end, handing the worker's events to the handler.
  void Run(const std::u16string& mask) {
    G_FindFilesMask = mask;
    ASSERT_EQ(StartBackgroundFindFiles(s_, FindTextsOf(s_).SearchText), 1);
    Drain();
  }
  static void Drain() {
    for (int k = 0; k < 20000 && (IsBackgroundOpRunning() || HeadlessWorkerEventCount()); ++k) {
      DispatchPendingEvents();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> out;
    for (const SearchResultEntry& e : G_SearchResults) out.push_back(e.displayName.substr(Utf8ToUtf16(dir_).size() + 1));
    return out;
  }
  std::string dir_;
  EditorSession* s_ = nullptr;
};

TEST_F(FindInFiles, MaskListsParse) {
  struct Case {
    std::u16string mask;
    std::vector<std::u16string> includes, excludeMasks, excludeDirs;
  };
  const std::vector<Case> cases = {
      {u"a.txt,b.txt", {u"a.txt", u"b.txt"}, {u""}, {u""}},
      {u"!*.log", {u"*.*"}, {u"*.log"}, {u""}},
      {u"   ", {u"*.*"}, {u""}, {u""}},
      {u"*.csv;!Node_Modules/", {u"*.csv"}, {u""}, {u"node_modules"}},
  };
  for (const Case& c : cases) {
    FindInFilesTask t;
    t.mask = c.mask;
    t.folder = u"/x";
    ParseFileMaskList(t);
    EXPECT_EQ(t.includes, c.includes);
    EXPECT_EQ(t.excludeMasks, c.excludeMasks);
    EXPECT_EQ(t.excludeDirs, c.excludeDirs);
    EXPECT_EQ(t.root, u"/x/");
  }
}

TEST_F(FindInFiles, MasksArchivesAndPreviews) {
  File("a.csv", "one needle\n\nneedle\n");
  File("node_modules/x.csv", "needle\n");
  File("b.log", "needle\n");
  File("pack.zip", QuorvexTest::ZipBytes({{"a.txt", "zip needle\n"}, {"b.log", "needle\n"}}));
  File("notes.txt.gz", QuorvexTest::GzipBytes("gz needle\n"));
  File("skip.tar", "needle\n");
  File("skip.7z", "needle\n");
  Run(u"*.csv;!node_modules/");
  // The zip's entries go by the mask too; a .gz is searched whatever it is called.
  EXPECT_EQ(Names(), std::vector<std::u16string>({u"a.csv", u"a.csv", u"notes.txt.gz"}));
  EXPECT_EQ(G_SearchResults[0].line, 0);
  EXPECT_EQ(G_SearchResults[0].column, 4);
  EXPECT_EQ(G_SearchResults[1].line, 2);
  EXPECT_EQ(G_SearchResults[1].preview, u"needle");
  EXPECT_EQ(panelVisible_, 1);
  ClearResultsForNewOperation();
  Run(u"*.txt");  // a zip's entries by the mask; a .gz whatever it is called; never .tar or .7z
  EXPECT_EQ(Names(), std::vector<std::u16string>({u"pack.zip -> a.txt", u"notes.txt.gz"}));
  EXPECT_EQ(G_SearchResults[0].entryKey, u"a.txt");
  ClearResultsForNewOperation();
  Run(u"*.*;!*.log;!node_modules/");
  for (const std::u16string& n : Names()) EXPECT_EQ(n.find(u".log"), std::u16string::npos) << std::string(n.begin(), n.end());
}

TEST_F(FindInFiles, TheFirstTenThousandAreKeptAtAnyThreadCount) {
  // 21 files of 500 matches: 10,500 in all.
  for (int f = 0; f < 21; ++f) {
    std::string text;
    for (int k = 0; k < 500; ++k) text += "needle " + std::to_string(f) + "\n";
    File("f" + std::string(f < 10 ? "0" : "") + std::to_string(f) + ".txt", text);
  }
  for (int threads : {1, 4}) {
    G_FindFilesThreads = threads;
    ClearResultsForNewOperation();
    Run(u"*.txt");
    ASSERT_EQ(G_SearchResults.size(), 10000u);
    EXPECT_EQ(G_StatusMessage, u"Find in files: showing first 10000 of 10500 matches.");
    // The completed search leaves its counts and inputs as the pending Replace in Files preview.
    const ReplacePreviewState expected{1, u"needle", 0, Utf8ToUtf16(dir_), u"*.txt", 1, 10000, 10500, 1};
    EXPECT_TRUE(G_ReplacePreview == expected) << G_ReplacePreview.stored << " " << G_ReplacePreview.total;
    // Whatever the listing order, the kept matches are those of the first 20 files collected.
    std::set<std::u16string> files;
    for (const SearchResultEntry& e : G_SearchResults) files.insert(e.path);
    EXPECT_EQ(files.size(), 20u);
  }
}

// Past the cap the files are searched in bigger batches: every match is still counted, and the
// kept ones are the same at every thread count.
TEST_F(FindInFiles, MatchesPastTheCapAreCountedWhateverTheBatches) {
  // 21 files of 500 matches and 300 of 3: 11,400 in all.
  for (int f = 0; f < 21; ++f) {
    std::string text;
    for (int k = 0; k < 500; ++k) text += "needle " + std::to_string(f) + "\n";
    File("big" + std::to_string(f) + ".txt", text);
  }
  for (int f = 0; f < 300; ++f) File("small" + std::to_string(f) + ".txt", "needle\nhay\nneedle needle\n");
  std::vector<std::tuple<std::u16string, int64_t, int64_t, int64_t>> first;
  for (int threads : {1, 2, 4}) {
    G_FindFilesThreads = threads;
    ClearResultsForNewOperation();
    Run(u"*.txt");
    ASSERT_EQ(G_SearchResults.size(), 10000u) << threads;
    EXPECT_EQ(G_StatusMessage, u"Find in files: showing first 10000 of 11400 matches.") << threads;
    std::vector<std::tuple<std::u16string, int64_t, int64_t, int64_t>> kept;
    for (const SearchResultEntry& e : G_SearchResults) kept.emplace_back(e.path, e.position, e.line, e.column);
    if (threads == 1) first = kept;
    else EXPECT_TRUE(kept == first) << threads;
  }
}

// A plain search leaves the files whose bytes never hold its text before scanning their lines;
// what it finds is what the decoding search finds: in plain, byte-order-marked, UTF-16, CR LF
// and not-UTF-8 files, with and without case, as whole words.
TEST_F(FindInFiles, SkippingFilesWithoutTheTextChangesNoResult) {
  File("plain.txt", "a gr\xC3\xB6\xC3\x9F" "e here\nnone\ngr\xC3\xB6\xC3\x9F" "er\n");
  File("upper.txt", "GR\xC3\x96\xC3\x9F" "E and GR\xC3\x96SSE\n");
  File("bom.txt", "\xEF\xBB\xBF" "Gr\xC3\xB6\xC3\x9F" "e\n");
  File("crlf.txt", "x\r\n\r\nthe gr\xC3\xB6\xC3\x9F" "e\r\n");
  File("utf16.txt", std::string("\xFF\xFE" "G\0r\0\xF6\0\xDF\0" "e\0\n\0", 14));
  File("latin1.txt", "Gr\xF6\xDF" "e\n");
  File("nothing.txt", "hay and straw\n");
  File("empty.txt", "");
  auto results = [&] {
    std::vector<std::tuple<std::u16string, int64_t, int64_t, int64_t, int64_t, std::u16string>> out;
    for (const SearchResultEntry& e : G_SearchResults)
      out.emplace_back(e.path, e.encoding, e.position, e.line, e.column, e.preview);
    std::sort(out.begin(), out.end());
    return out;
  };
  const struct {
    const char16_t* text;
    int matchCase, wholeWord;
    size_t found;
  } cases[] = {{u"Gr\u00f6\u00dfe", 0, 0, 6}, {u"gr\u00f6\u00dfe", 1, 0, 3}, {u"Gr\u00f6\u00dfe", 0, 1, 5},
               {u"straw", 1, 0, 1}, {u"absent", 0, 0, 0}};
  for (const auto& c : cases) {
    std::vector<std::tuple<std::u16string, int64_t, int64_t, int64_t, int64_t, std::u16string>> byRoad[2];
    for (int road : {0, 1}) {
      Document_Core::G_FindByteRoad = road;  // 0: the decoding search, no file skipped
      Find(s_, c.text, c.matchCase, c.wholeWord);
      ClearResultsForNewOperation();
      Run(u"*.txt");
      byRoad[road] = results();
    }
    Document_Core::G_FindByteRoad = 1;
    EXPECT_EQ(byRoad[1].size(), c.found) << Utf16ToUtf8(c.text) << " " << c.matchCase << c.wholeWord;
    EXPECT_TRUE(byRoad[0] == byRoad[1]) << Utf16ToUtf8(c.text) << " " << c.matchCase << c.wholeWord;
  }
}

// A small file is read into memory and a big one mapped: the same text gives the same matches
// either way (positions, lines, columns and line texts past a byte-order mark, CR LF and lone
// CR breaks, a four-byte character and bytes that are not UTF-8), on both search roads.
TEST_F(FindInFiles, SmallAndBigFilesGiveTheSameMatches) {
  const std::string head = "\xEF\xBB\xBF" "x\r\nthe needle \xF0\x9F\x98\x80 needle\r\nGr\xF6\xDF needle\rlone needle\n";
  std::string filler;
  while (filler.size() <= size_t(512) << 10) filler += "hay and straw and nothing else at all\n";
  File("small.txt", head);
  File("big.txt", head + filler);
  using Match = std::tuple<int64_t, int64_t, int64_t, int64_t, std::u16string>;
  for (int road : {0, 1}) {
    SCOPED_TRACE(road);
    Document_Core::G_FindByteRoad = road;
    ClearResultsForNewOperation();
    Run(u"*.txt");
    std::map<std::u16string, std::vector<Match>> byFile;
    for (const SearchResultEntry& e : G_SearchResults)
      byFile[e.path.substr(e.path.find_last_of(u'/') + 1)].emplace_back(e.encoding, e.position, e.line, e.column,
                                                                         e.preview);
    ASSERT_EQ(byFile.size(), 2u);
    EXPECT_EQ(byFile[u"small.txt"].size(), 4u);
    EXPECT_TRUE(byFile[u"small.txt"] == byFile[u"big.txt"]);
  }
  Document_Core::G_FindByteRoad = 1;
}

TEST_F(FindInFiles, EmptyFolderCancelAndRefusals) {
  panelVisible_ = 1;
  Run(u"*.*");
  EXPECT_EQ(G_StatusMessage, u"Find in files: no matches.");
  EXPECT_EQ(panelVisible_, 0);
  EXPECT_EQ(G_ReplacePreview.pending, 1);
  EXPECT_EQ(G_ReplacePreview.stored, 0);
  EXPECT_EQ(G_ReplacePreview.truncated, 0);
  // Esc before the worker gets going: no rows, the canceled message.
  File("a.txt", "needle\n");
  ASSERT_EQ(StartBackgroundFindFiles(s_, u"needle"), 1);
  RequestBackgroundCancel(G_FindInFilesProgress.token);  // what Esc does
  CancelFindInFiles();
  Drain();
  EXPECT_EQ(G_StatusMessage, u"Find in files: background worker canceled.");
  EXPECT_TRUE(G_SearchResults.empty());
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
  EXPECT_EQ(G_ReplacePreview.pending, 0);  // the new run replaced the old preview; a canceled one leaves none
  G_FindFilesFolder = Utf8ToUtf16(dir_ + "/missing");
  EXPECT_EQ(StartBackgroundFindFiles(s_, u"needle"), 0);
  EXPECT_EQ(G_StatusMessage, u"Find in files: folder does not exist.");
}

// One budget of matching steps for the whole run: each file alone is affordable, together they
// are not, and the run stops with the limit's error instead of "no matches"; what was found
// before stays listed (the files come in folder order: a.txt may come after the stop).
TEST_F(FindInFiles, TheRunsOneStepBudgetStopsItWithTheLimitError) {
  RegexSetLimits({2'000'000, 100000, 64 * 1024});
  File("a.txt", "needle\n");
  std::string heavy;
  for (int k = 0; k < 3; ++k) heavy.append(16, 'a').append("b\n");  // most of the budget
  for (const char* name : {"b.txt", "c.txt", "d.txt", "e.txt"}) File(name, heavy);
  Find(s_, u"(a+)+$|needle", 1, 0, 1);
  Run(u"b.txt");
  EXPECT_EQ(G_StatusMessage, u"Find in files: no matches.");
  for (int threads : {1, 4}) {
    G_FindFilesThreads = threads;
    ClearResultsForNewOperation();
    Run(u"*.txt");
    EXPECT_EQ(G_StatusMessage, u"Find in files: search stopped: PCRE2 match error -47: match limit exceeded")
        << threads;
    for (const std::u16string& name : Names()) EXPECT_EQ(name, u"a.txt") << threads;
  }
}

// Archive entries that cannot be read are counted and named after the outcome, under the names
// the user knows; the entries after them are still searched, and a clean archive adds nothing.
TEST_F(FindInFiles, UnreadableArchiveEntriesAreCountedInTheStatus) {
  using QuorvexTest::ZipDamage;
  std::string zip = QuorvexTest::ZipBytes({{"a/b.log", "needle b\n"}, {"good.log", "the needle\n"}, {"c.log", "needle c\n"}});
  QuorvexTest::DamageZipEntry(zip, 0, ZipDamage::UnknownMethod);
  QuorvexTest::DamageZipEntry(zip, 2, ZipDamage::BrokenData);
  File("logs.zip", zip);
  const std::u16string twoOfLogs =
      u"2 entries of logs.zip could not be read (the first: a/b.log: unsupported compression method).";
  Run(u"*.*");
  EXPECT_EQ(Names(), std::vector<std::u16string>({u"logs.zip -> good.log"}));
  EXPECT_EQ(G_StatusMessage, u"Find in files: " + twoOfLogs);
  ClearResultsForNewOperation();
  Find(s_, u"absent");
  Run(u"*.*");
  EXPECT_EQ(G_StatusMessage, u"Find in files: no matches. " + twoOfLogs);
  ClearResultsForNewOperation();
  Run(u"*.*;!c.log");  // an entry the masks leave out is not counted
  EXPECT_EQ(G_StatusMessage,
            u"Find in files: no matches. 1 entry of logs.zip could not be read (a/b.log: unsupported compression method).");

  // A compressed file cut short: what came before the damage is listed, and the file is named.
  std::string lines;
  for (int k = 0; k < 4000; ++k) lines += "needle " + std::to_string(k) + "\n";
  const std::string gz = QuorvexTest::GzipBytes(lines);
  File("notes.log.gz", gz.substr(0, gz.size() / 2));
  ClearResultsForNewOperation();
  Run(u"*.*");
  EXPECT_EQ(G_StatusMessage.rfind(u"Find in files: no matches. 3 entries in 2 archives could not be read (the first: ", 0),
            0u)
      << Utf16ToUtf8(G_StatusMessage);
  std::filesystem::remove(dir_ + "/logs.zip");
  Find(s_, u"needle");
  ClearResultsForNewOperation();
  Run(u"*.*");
  EXPECT_GT(G_SearchResults.size(), 0u);
  EXPECT_LT(G_SearchResults.size(), 4000u);
  EXPECT_EQ(G_StatusMessage, u"Find in files: notes.log.gz could not be read to its end (damaged data).");

  // Clean archives: the status stays as it was.
  std::filesystem::remove(dir_ + "/notes.log.gz");
  File("clean.zip", QuorvexTest::ZipBytes({{"a.log", "needle\n"}, {"b.log", "needle\n"}}));
  File("clean.log.gz", QuorvexTest::GzipBytes("needle\n"));
  G_StatusMessage.clear();
  ClearResultsForNewOperation();
  Run(u"*.*");
  EXPECT_EQ(G_SearchResults.size(), 3u);
  EXPECT_EQ(G_StatusMessage, u"");
  for (const SearchResultEntry& e : G_SearchResults) EXPECT_EQ(e.path.find(u"qv_archive_decomp_"), std::u16string::npos);
}

// The hold seam sees every scanned file, after its scan and before the token is looked at again:
// a cancel made while the worker is held stops the run with nothing listed.
TEST_F(FindInFiles, AWorkerHeldAfterItsScanStopsOnACancelMadeMeanwhile) {
  File("big.txt", "needle\nneedle\n");
  static std::atomic<int> held, release;
  static std::string seen;
  held = 0;
  release = 0;
  seen.clear();
  G_FindFilesWorkerHold = [](const std::string& path) {
    seen = path;
    held = 1;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  ASSERT_EQ(StartBackgroundFindFiles(s_, u"needle"), 1);
  for (int k = 0; k < 5000 && !held; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(held.load(), 1);
  RequestBackgroundCancel(G_FindInFilesProgress.token);
  CancelFindInFiles();
  release = 1;
  Drain();
  EXPECT_EQ(seen, dir_ + "/big.txt");
  EXPECT_TRUE(G_SearchResults.empty());
  EXPECT_EQ(G_StatusMessage, u"Find in files: background worker canceled.");
}

TEST(FindInFilesSummary, UnreadableEntriesMakeOneSentence) {
  struct Case {
    int64_t archives;
    bool zip;
    int64_t entries;
    const char16_t* first;
    const char16_t* expected;
  };
  const Case cases[] = {
      {0, true, 0, u"a/b.log", u""},
      {1, true, 1, u"a/b.log", u"1 entry of logs.zip could not be read (a/b.log: encrypted)."},
      {1, true, 2, u"a/b.log", u"2 entries of logs.zip could not be read (the first: a/b.log: encrypted)."},
      {1, true, 2, u"", u"2 entries of logs.zip could not be read (encrypted)."},
      {1, false, 1, u"logs", u"logs.zip could not be read to its end (encrypted)."},
      {3, true, 5, u"a/b.log", u"5 entries in 3 archives could not be read (the first: logs.zip -> a/b.log: encrypted)."},
      {3, true, 5, u"", u"5 entries in 3 archives could not be read (the first: logs.zip: encrypted)."},
      {2, false, 2, u"logs", u"2 entries in 2 archives could not be read (the first: logs.zip: encrypted)."},
  };
  for (const Case& c : cases) {
    UnreadableInArchives u;
    u.archives = c.archives;
    u.firstArchive = u"/var/log/logs.zip";
    u.firstIsZip = c.zip;
    u.entries.count = c.entries;
    u.entries.first = c.first;
    u.entries.reason = u"encrypted";
    EXPECT_EQ(UnreadableEntriesSentence(u), c.expected);
  }
}

TEST_F(FindInFiles, ThePromptsLeadToARun) {
  File("a.txt", "needle\n");
  G_FindScope = kFindInFolder;
  std::vector<std::u16string> asked;
  G_SearchPrompts.pickFolder = [&](const std::u16string& title, const std::u16string&) {
    asked.push_back(title);
    return Utf8ToUtf16(dir_);
  };
  G_SearchPrompts.inputText = [&](const std::u16string& title, const std::u16string& prompt, const std::u16string&,
                                  std::u16string* answer) {
    asked.push_back(title + u"|" + prompt);
    *answer = u"";
    return true;
  };
  G_SearchPrompts.askYesNo = [&](const std::u16string&, const std::u16string& text, bool) {
    asked.push_back(text);
    return false;
  };
  ASSERT_EQ(ShowFindInFilesDialog(s_), 1);
  Drain();
  EXPECT_EQ(asked, std::vector<std::u16string>({u"Find in Files: folder",
                                                u"Find in Files|File mask (semicolon-separated):",
                                                u"Search subfolders recursively?"}));
  EXPECT_EQ(G_FindFilesMask, u"*.*");
  EXPECT_EQ(G_FindFilesRecursive, 0);
  EXPECT_EQ(G_SearchResults.size(), 1u);
  Find(s_, u"(", 0, 0, 1);
  EXPECT_EQ(ShowFindInFilesDialog(s_), 0);
  EXPECT_EQ(G_StatusMessage, u"Find in files: invalid regex.");
}

}  // namespace
