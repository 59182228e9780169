// Message templates of log lines, the template index job and the publication of log indexes.
#include "logs/index/log_template_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/background/deferred_jobs.h"
#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "logs/index/log_level_index.h"
#include "core/document/io/document_open.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/open/session_utilities.h"
#include "logs/levels/session_log_levels.h"

namespace {

std::string Template(const std::string& line) {
  std::string out;
  NormalizeLogTemplate(reinterpret_cast<const unsigned char*>(line.data()), int64_t(line.size()), out);
  return out;
}

const unsigned char* U(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

TEST(LogTemplates, VariantsShareATemplate) {
  const char* groups[][4] = {
      {"2024-05-01T12:00:00.123Z [worker-1] user 7 logged in from 10.0.0.1 after 12 ms",
       "2024-06-30 23:59:59,9+02:00 (w2) user 12345 logged in from 192.168.100.254 after 0x1F ms",
       "2025/01/02T01:02:03 {x} user 0 logged in from 1.2.3.4 after 7 ms",
       "user 8 logged in from 10.0.0.2 after 99 ms"},
      {"request 550e8400-e29b-41d4-a716-446655440000 done", "request 123E4567-E89B-12D3-A456-426614174000 done",
       "[a] request 00000000-0000-0000-0000-000000000000 done", "- request ffffffff-ffff-ffff-ffff-ffffffffffff done"},
      {"Jan 12 10:00:00 host sshd: session opened", "feb  3 23:01:59 host sshd: session opened",
       "DEC 31 00:00:00 host sshd: session opened", "Oct 1 12:12:12 host sshd: session opened"},
  };
  for (const auto& group : groups)
    for (const char* line : group) EXPECT_EQ(Template(line), Template(group[0])) << line;
  EXPECT_EQ(Template(groups[0][0]), "user ? logged in from [IP] after ? ms");
  EXPECT_EQ(Template(groups[1][0]), "request [UUID] done");
}

TEST(LogTemplates, NumbersWordsAndStatusCodes) {
  struct Case {
    const char* line;
    const char* expected;
  } cases[] = {
      {"status 404", "status 404"},
      {"status 500", "status 500"},
      {"took 1404 and 99 ms", "took ? and ? ms"},
      {"got 404 here", "got 404 here"},       // 100 to 599 is kept anywhere
      {"got 099 and 600", "got ? and ?"},
      {"user42 left", "user? left"},          // a word ends at a digit
      {"failed 123456 times", "failed 123456 times"},
      {"ErrorCode 77, errors 88 then 99", "ErrorCode 77, errors 88 then ?"},
      {"exit 1 code 2", "exit 1 code 2"},
      {"1.2.3.4.5 and 1.2.3 and 1234.1.1.1", "?.[IP] and ?.?.? and ?.?.?.?"},  // a fourth dot: a number
      {"", ""},
      {"2024-05-01 12:00:00", ""},            // only a timestamp: an empty template
      {"[unclosed group 5", "[unclosed group ?"},
      {"  |:- spaced", "spaced"},
      {"caf\xC3\xA9 7", "caf\xC3\xA9 ?"},     // other bytes are copied
  };
  for (const Case& c : cases) EXPECT_EQ(Template(c.line), c.expected) << c.line;
  EXPECT_NE(Template("status 404"), Template("status 500"));
}

TEST(LogTemplates, Hashes) {
  EXPECT_EQ(Fnv1aHash64(U("a"), 1), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(Fnv1aHash64(U(""), 0), 0xcbf29ce484222325ULL);
  EXPECT_EQ(TemplateHash64(U(""), 0, 0), 0x0ULL);
  EXPECT_EQ(TemplateHash64(U("a"), 1, 0), 0x228931fa5521202dULL);
  EXPECT_EQ(TemplateHash64(U("status 404"), 10, 0), 0x2546baf35d8f76a0ULL);
  const char* longer = "user? logged in from [IP] after ? ms";
  EXPECT_EQ(TemplateHash64(U(longer), int64_t(std::char_traits<char>::length(longer)), 0), 0x4481911840620a8eULL);
}

class TemplateJob : public ::testing::Test {
 protected:
  void SetUp() override {
    G_ActiveTab = &tab_;
    RegisterLogTemplateIndex();
    session_ = CreateEditorSession(&tab_);
  }
  void TearDown() override {
    ClearDeferredJobs();
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
    G_ActiveTab = nullptr;
    G_DeferredJobHandlers = DeferredJobHandlers{};
    G_DeferredJobClockUs = SteadyMicroseconds;
  }
  void Text(const std::string& utf8) {
    std::u16string t;
    for (unsigned char c : utf8) t += char16_t(c);
    Document_Core::InsertText(session_->text, 0, t);
  }
  void RunJob() {
    EnqueueDeferredJob(session_, kJobLogChunkScan, 3);
    for (int pump = 0; DeferredJobCount() > 0 && pump < 100000; ++pump) PumpDeferredJobs();
    ASSERT_EQ(DeferredJobCount(), 0);
  }
  const TemplateTable* Table() {
    const auto& index = SessionLogLevelsOf(session_).levelIndex;
    return index ? index->Templates.get() : nullptr;
  }

  TabContext tab_;
  EditorSession* session_ = nullptr;
};

TEST_F(TemplateJob, GroupsLinesAndPublishesTheTopThree) {
  Text("a 1\nb 1\na 2\nc 1\nb 2\na 3\n\n\nd 1\nc 2\nb 3\nc 3\nc 4\n");
  RunJob();
  const TemplateTable* t = Table();
  ASSERT_NE(t, nullptr);
  const int64_t lines = 14;  // the last is empty
  EXPECT_EQ(t->templateOfLine, (std::vector<int64_t>{0, 1, 0, 3, 1, 0, 6, 7, 8, 3, 1, 3, 3, 13}));
  EXPECT_EQ(t->countByFirstLine[0], 3);
  EXPECT_EQ(t->countByFirstLine[3], 4);
  EXPECT_EQ(t->countByFirstLine[6], 1);  // empty lines never match each other
  EXPECT_EQ(t->templateCount, 7);
  EXPECT_EQ(t->firstLineByNumber, (std::vector<int64_t>{0, 1, 3, 6, 7, 8, 13}));
  const LogLevelIndex& index = *SessionLogLevelsOf(session_).levelIndex;
  // "c" has 4 lines; "a" and "b" 3 each, the earlier first line ahead.
  EXPECT_EQ(std::vector<int64_t>(index.TopTemplateLines, index.TopTemplateLines + 3), (std::vector<int64_t>{3, 0, 1}));
  EXPECT_EQ(std::vector<int64_t>(index.TopTemplateCounts, index.TopTemplateCounts + 3), (std::vector<int64_t>{4, 3, 3}));
  EXPECT_EQ(index.Generation, SessionContentGeneration(session_));
  // After the job only the table's share of the index memory is in use, and the flag is clear.
  EXPECT_EQ(SessionLogLevelsOf(session_).reservedIndexMemory, lines * 24);
  EXPECT_EQ(SessionLogLevelsOf(session_).logIndexJobFlags & kTemplateJobRunning, 0);
}

TEST_F(TemplateJob, FewerThanThreeRepeatedTemplatesLeaveEmptyPlaces) {
  Text("x 1\ny\nx 2\n");
  RunJob();
  const LogLevelIndex& index = *SessionLogLevelsOf(session_).levelIndex;
  EXPECT_EQ(std::vector<int64_t>(index.TopTemplateLines, index.TopTemplateLines + 3), (std::vector<int64_t>{0, -1, -1}));
  EXPECT_EQ(std::vector<int64_t>(index.TopTemplateCounts, index.TopTemplateCounts + 3), (std::vector<int64_t>{2, 0, 0}));
}

TEST_F(TemplateJob, OldTemplatesLeaveTheRing) {
  // 70,000 templates of letters only (digits would be masked), then the first and the last again.
  auto word = [](int64_t i) {
    std::string w = "t";
    for (int k = 0; k < 4; ++k, i /= 26) w += char('a' + i % 26);
    return w;
  };
  std::string text;
  for (int64_t i = 0; i < 70000; ++i) text += word(i) + "\n";
  text += word(0) + "\n" + word(69999) + "\n";
  Text(text);
  RunJob();
  const TemplateTable* t = Table();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->templateOfLine[70000], 70000);  // evicted: a new template
  EXPECT_EQ(t->templateOfLine[70001], 69999);  // still in the ring
  EXPECT_EQ(t->templateCount, 70002);  // the 70,000, the first again and the empty last line
}

TEST_F(TemplateJob, OneJobPerSessionAndRefusedBudgets) {
  Text("a\nb\n");
  ASSERT_EQ(SetLogIndexJobFlag(session_, kTemplateJobRunning), 1);  // one runs already
  RunJob();
  EXPECT_EQ(Table(), nullptr);
  EXPECT_EQ(SessionLogLevelsOf(session_).reservedIndexMemory, 0);
  ClearLogIndexJobFlag(session_, kTemplateJobRunning);

  SessionLogLevelsOf(session_).indexMemoryBudget = 1000;  // not even the ring fits
  SessionLogLevelsOf(session_).levelFilterActive = 1;
  SessionLogLevelsOf(session_).levelFilterLines = {1, 2, 3};
  SessionLogLevelsOf(session_).recordExpandMap["0"] = 1;
  RunJob();
  EXPECT_EQ(Table(), nullptr);
  // RecordExpandMap was emptied to make room, in vain; the level filter's rows stay as they were.
  EXPECT_TRUE(SessionLogLevelsOf(session_).recordExpandMap.empty());
  EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterLines, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(SessionLogLevelsOf(session_).reservedIndexMemory, 0);
  EXPECT_EQ(SessionLogLevelsOf(session_).logIndexJobFlags, 0);
}

// A log loaded into the session while the job for the previous document runs (the session keeps
// its serials through a load): the job ends without publishing, gives its memory back and clears
// its flag; a record built for the previous document that arrives late is refused; the next job
// indexes the new document.
TEST_F(TemplateJob, ADocumentLoadedMidJobGetsNothingOfThePreviousOne) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "old line " + std::to_string(i) + "\n";
  Text(text);
  const int64_t before = SessionContentGeneration(session_);
  const SessionSerials serials = session_->serials;
  static int64_t now = 0;
  G_DeferredJobClockUs = [] { return now += 1000; };  // a few lines per slice
  EnqueueDeferredJob(session_, kJobLogChunkScan, 3);
  for (int pump = 0; pump < 3; ++pump) PumpDeferredJobs();
  ASSERT_EQ(DeferredJobCount(), 1) << "the job is still running";
  ASSERT_NE(SessionLogLevelsOf(session_).logIndexJobFlags & kTemplateJobRunning, 0);
  ASSERT_GT(SessionLogLevelsOf(session_).reservedIndexMemory, 0);

  const std::string path = QuorvexTest::TestDir() + "/new.log";
  QuorvexTest::WriteBytes(path, "new 1\nnew 2\nnew 3\n");
  ASSERT_EQ(Document_Core::LoadDocumentFromPath(session_, path), 1);
  EXPECT_EQ(session_->serials.serialA, serials.serialA);
  EXPECT_EQ(session_->serials.serialB, serials.serialB);
  EXPECT_GT(SessionContentGeneration(session_), before);

  for (int pump = 0; DeferredJobCount() > 0 && pump < 10000; ++pump) PumpDeferredJobs();
  G_DeferredJobClockUs = SteadyMicroseconds;
  EXPECT_EQ(SessionLogLevelsOf(session_).levelIndex, nullptr);
  EXPECT_EQ(SessionLogLevelsOf(session_).logIndexJobFlags, 0);
  EXPECT_EQ(SessionLogLevelsOf(session_).reservedIndexMemory, 0);

  auto late = std::make_shared<LogLevelIndex>();  // built for the previous document
  late->Generation = before;
  late->LevelMap = MakeIndexBlock(std::vector<uint8_t>(500, 4));
  EXPECT_EQ(MergeLevelIndex(session_, late), 0);
  EXPECT_EQ(SessionLogLevelsOf(session_).levelIndex, nullptr);

  RunJob();
  const TemplateTable* t = Table();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->templateOfLine, (std::vector<int64_t>{0, 0, 0, 3}));
  EXPECT_EQ(SessionLogLevelsOf(session_).levelIndex->Generation, SessionContentGeneration(session_));
}

TEST_F(TemplateJob, MergeKeepsWhatANewIndexOfTheSameGenerationLacks) {
  Text("a 1\na 2\n");
  RunJob();
  const int64_t generation = SessionContentGeneration(session_);
  const TemplateTable* table = Table();
  ASSERT_NE(table, nullptr);
  // A publication makes the folded lines follow the new index (which has no record block).
  SessionLogLevels& l = SessionLogLevelsOf(session_);
  const auto stale = [&l] {
    l.recordFoldingActive = 1;
    l.foldedVisibleLines = {5, 6};
  };
  const auto followed = [&l] { return l.recordFoldingActive == 0 && l.foldedVisibleLines == std::vector<int64_t>{0}; };
  stale();

  auto levels = std::make_shared<LogLevelIndex>();  // what a level job publishes
  levels->Generation = generation;
  levels->LevelMap = MakeIndexBlock(std::vector<uint8_t>{4, 4, 0});
  ASSERT_EQ(MergeLevelIndex(session_, levels), 1);
  EXPECT_EQ(SessionLogLevelsOf(session_).levelIndex, levels);
  EXPECT_EQ(levels->Templates.get(), table);  // taken over with its top three
  EXPECT_EQ(levels->TopTemplateLines[0], 0);
  EXPECT_EQ(levels->TopTemplateCounts[0], 2);
  EXPECT_EQ(SessionLogLevelsOf(session_).reservedIndexMemory, 3 * 24);  // the share moved with the table
  EXPECT_TRUE(followed());
  stale();

  auto older = std::make_shared<LogLevelIndex>();
  older->Generation = generation - 1;
  EXPECT_EQ(MergeLevelIndex(session_, older), 0);  // a newer one is published
  EXPECT_EQ(SessionLogLevelsOf(session_).levelIndex, levels);
  EXPECT_FALSE(followed()) << "a refused record changes nothing";

  auto newer = std::make_shared<LogLevelIndex>();
  newer->Generation = generation + 1;
  ASSERT_EQ(MergeLevelIndex(session_, newer), 1);
  EXPECT_EQ(newer->Templates, nullptr);  // nothing is carried across generations
  EXPECT_FALSE(newer->LevelMap);
  EXPECT_EQ(SessionLogLevelsOf(session_).reservedIndexMemory, 0);  // the old table's share went with it
  EXPECT_TRUE(followed());
  EXPECT_EQ(MergeLevelIndex(nullptr, newer), 0);
  EXPECT_EQ(MergeLevelIndex(session_, nullptr), 0);
}

}  // namespace
