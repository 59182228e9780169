// The level and time index jobs of log documents: their scheduling after a load, publication,
// the time job's gaps and figures, the worker road against the sliced road, and what an edit
// that moves line numbers does to a published index.
#include "logs/index/log_index_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "core/buffer/buffer_io.h"
#include "core/buffer/scan_parts.h"
#include "core/document/background/deferred_jobs.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/large/large_file_session.h"
#include "core/work/background_op.h"
#include "logs/index/log_index_publish.h"
#include "logs/index/log_index_workers.h"
#include "logs/index/log_level_index.h"
#include "logs/index/log_template_index.h"
#include "tests/logs/log_session_support.h"
#include "tests/support/file_bytes.h"
#include "tests/support/held_index_thread.h"
#include "tests/support/test_env.h"
#include "logs/levels/session_log_levels.h"

namespace {

CivilDate FixedToday() { return {2026, 8, 21}; }

class LogIndexJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    G_ActiveTab = &tab_;
    RegisterLogTemplateIndex();
    RegisterLogIndexJobs();
    G_TimestampToday = &FixedToday;
    session_ = NewSession();
  }
  void TearDown() override {
    LogTest::ResetLogSessionGlobals();
    G_DeferredJobClockUs = SteadyMicroseconds;
    G_TimestampToday = &LocalToday;
    G_LogIndexWorkerRoad = true;
    LargeFile_Buffer::G_ScanPartMinBytes = int64_t(4) << 20;
  }
  EditorSession* NewSession() { return CreateEditorSession(&tab_); }
  static void Text(EditorSession* s, const std::string& ascii) { LogTest::AppendText(s, ascii); }
  // Pumps until the queue is empty; worker runs need real time between the polls.
  static void Pump() {
    for (int pump = 0; DeferredJobCount() > 0 && pump < 200000; ++pump) {
      PumpDeferredJobs();
      if (DeferredJobCount() > 0 && pump > 1000) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(DeferredJobCount(), 0);
  }
  static void Run(EditorSession* s, int64_t kind) {
    EnqueueDeferredJob(s, kind, 1);
    Pump();
  }
  static std::shared_ptr<LogLevelIndex> Index(EditorSession* s) { return SessionLogLevelsOf(s).levelIndex; }
  static std::vector<int64_t> Gaps(const LogLevelIndex& index) {
    return index.GapLines ? *index.GapLines : std::vector<int64_t>{};
  }
  // Timestamped lines one second apart from 10:00:00, with `pauseSeconds` more before line
  // `pauseAt` (-1 none).
  static std::string Ticks(int lines, int pauseAt, int pauseSeconds) {
    std::string text;
    int64_t second = 0;
    for (int i = 0; i < lines; ++i) {
      second += i == pauseAt ? pauseSeconds : (i > 0 ? 1 : 0);
      char stamp[64];
      std::snprintf(stamp, sizeof stamp, "2026-08-21 %02d:%02d:%02d,000", int(10 + second / 3600),
                    int(second / 60 % 60), int(second % 60));
      text += std::string(stamp) + (i % 7 == 3 ? " ERROR failed " : " INFO tick ") + std::to_string(i) + "\n";
    }
    return text;
  }

  TabContext tab_;
  EditorSession* session_ = nullptr;
};

TEST_F(LogIndexJobs, OneEmptyLineGivesOneLevelByteAndEmptyLists) {
  Run(session_, kJobLogLevelIndex);
  const auto index = Index(session_);
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(index->LevelMap);
  EXPECT_EQ(*index->LevelMap, (std::vector<uint8_t>{0}));
  for (const LevelLineList& list : index->LevelLines) {
    EXPECT_EQ(list.Count, 0);
    EXPECT_TRUE(list.lines().empty());
  }
  EXPECT_TRUE(HasLevelIndex(session_));
  EXPECT_EQ(SessionLogLevelsOf(session_).logIndexJobFlags, 0);
}

TEST_F(LogIndexJobs, ASecondJobOfAKindWhileOneRunsEndsAtOnce) {
  Text(session_, "ERROR a\nINFO b\n");
  for (int64_t flag : {kLevelJobRunning, kTimeJobRunning}) {
    ASSERT_EQ(SetLogIndexJobFlag(session_, flag), 1);  // one runs already
    Run(session_, flag == kLevelJobRunning ? kJobLogLevelIndex : kJobLogTimeIndex);
    EXPECT_EQ(Index(session_), nullptr);
    EXPECT_EQ(SessionLogLevelsOf(session_).reservedIndexMemory, 0);
    ClearLogIndexJobFlag(session_, flag);
  }
}

TEST_F(LogIndexJobs, LevelsAndTheirLists) {
  Text(session_, "boom ERROR\nTerrible\ncritical\nINFO and DEBUG\n\nwarn\ntrace me\nnothing\n");
  Run(session_, kJobLogLevelIndex);
  const auto index = Index(session_);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(*index->LevelMap, (std::vector<uint8_t>{16, 16, 32, 4, 0, 8, 1, 0, 0}));
  EXPECT_EQ(index->LevelLines[4].lines().ToVector(), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(index->LevelLines[5].lines().ToVector(), (std::vector<int64_t>{2}));
  EXPECT_EQ(index->LevelLines[0].Count, 1);
  EXPECT_EQ(index->Generation, SessionContentGeneration(session_));
}

// Line numbers are kept in four bytes while they fit; past 2^32 - 1 the list keeps eight, and
// both answer the same searches.
TEST(LineNumberLists, NarrowAndWideAnswerAlike) {
  const int64_t top = int64_t(UINT32_MAX);
  struct Case {
    std::vector<int64_t> lines;
    bool wide;
  };
  for (const Case& c : {Case{{0, 3, 4, top}, false}, Case{{0, 3, 4, top + 5}, true}, Case{{}, false}}) {
    const LineNumberList list(std::vector<int64_t>(c.lines));
    EXPECT_EQ(list.ToVector(), c.lines);
    ASSERT_EQ(list.size(), int64_t(c.lines.size()));
    for (int64_t line : {int64_t(-1), int64_t(0), int64_t(2), int64_t(3), int64_t(4), top - 1, top, top + 5,
                         top + 9}) {
      const auto below = std::lower_bound(c.lines.begin(), c.lines.end(), line) - c.lines.begin();
      const auto upTo = std::upper_bound(c.lines.begin(), c.lines.end(), line) - c.lines.begin();
      EXPECT_EQ(list.CountBelow(line), below) << line << (c.wide ? " wide" : " narrow");
      EXPECT_EQ(list.CountUpTo(line), upTo) << line << (c.wide ? " wide" : " narrow");
    }
  }
  EXPECT_TRUE(LineNumbersFitNarrow(top + 1));
  EXPECT_FALSE(LineNumbersFitNarrow(top + 2));
}

// A newer index wins; one of the same generation shares what it lacks with the published one,
// whose reader keeps all of its record.
TEST_F(LogIndexJobs, MergeRefusesOlderAndSharesWithTheSameGeneration) {
  const int64_t base = SessionContentGeneration(session_);
  auto six = std::make_shared<LogLevelIndex>();
  six->Generation = base + 6;
  six->LevelMap = MakeIndexBlock(std::vector<uint8_t>{16, 4});
  six->LevelLines[4] = MakeLevelLineList({0});
  six->RecordBlock = std::make_shared<LogRecordBlock>();
  ASSERT_EQ(MergeLevelIndex(session_, six), 1);
  auto five = std::make_shared<LogLevelIndex>();
  five->Generation = base + 5;
  EXPECT_EQ(MergeLevelIndex(session_, five), 0);
  EXPECT_EQ(Index(session_), six);

  std::shared_ptr<LogLevelIndex> reader = Index(session_);
  auto same = std::make_shared<LogLevelIndex>();
  same->Generation = base + 6;
  same->LevelLines[2] = MakeLevelLineList({1});
  ASSERT_EQ(MergeLevelIndex(session_, same), 1);
  EXPECT_EQ(same->RecordBlock, six->RecordBlock);
  EXPECT_EQ(same->LevelMap.data, six->LevelMap.data);
  EXPECT_EQ(same->LevelLines[4].lines().ToVector(), (std::vector<int64_t>{0}));
  EXPECT_EQ(same->LevelLines[2].lines().ToVector(), (std::vector<int64_t>{1}));
  // The reader's record lost nothing.
  ASSERT_TRUE(reader->LevelMap);
  EXPECT_EQ(*reader->LevelMap, (std::vector<uint8_t>{16, 4}));
  EXPECT_NE(reader->RecordBlock, nullptr);
}

TEST_F(LogIndexJobs, ALoadOfALogQueuesTheThreeJobsInOrderAndAllPublish) {
  struct Case {
    const char* path;
    std::string text;
    int64_t kind;
  } cases[] = {
      {"/x/events.txt", "{\"a\": 1}\n{\"a\": 2}\n", 2},
      {"/x/notes.txt", "Aug 21 10:00:00 host [sshd] accepted\n    at somewhere\nAug 21 10:00:01 x ERROR\n", 3},
      {"/x/app.log", "2024-03-01 10:15:02,007 [main] INFO started 1\n2024-03-01 10:15:03,007 [main] WARN slow 2\n", 5},
      {"/x/app.log", "10:15:02.007 [ERROR] boom\n10:15:02.008 [INFO] ok\n", 6},
  };
  for (const Case& c : cases) {
    EditorSession* s = NewSession();
    s->path = c.path;
    Text(s, c.text);
    ScheduleLogIndexingJobs(s);
    EXPECT_EQ(SessionLogLevelsOf(s).detectedLogKind, c.kind) << c.path;
    std::vector<int64_t> kinds;
    for (const DeferredJob* j = G_DeferredJobs; j; j = j->next) kinds.push_back(j->kind);
    EXPECT_EQ(kinds, (std::vector<int64_t>{kJobLogLevelIndex, kJobLogChunkScan, kJobLogTimeIndex})) << c.path;
    Pump();
    const auto index = Index(s);
    ASSERT_NE(index, nullptr) << c.path;
    EXPECT_NE(index->Templates, nullptr) << c.path;  // the merged index holds all three
    EXPECT_TRUE(index->LevelMap) << c.path;
    EXPECT_EQ(SessionLogLevelsOf(s).logIndexJobFlags, 0);
  }
  // Syslog month and bracketed tag score 65: not a log, nothing is queued.
  EditorSession* notes = NewSession();
  notes->path = "/x/notes.txt";
  Text(notes, "Aug 21 10:00:00 host [sshd] accepted\nAug 21 10:00:01 host [sshd] closed\n");
  ScheduleLogIndexingJobs(notes);
  EXPECT_EQ(DeferredJobCount(), 0);
}

TEST_F(LogIndexJobs, TheTimeJobFindsGapsOutsideTheTailZone) {
  struct Case {
    int lines, pauseAt;
    std::vector<int64_t> gaps;
  } cases[] = {
      {50, 20, {20}},     // the line after the pause
      {200, 100, {100}},
      {200, 195, {}},     // among the last 10 of 200 lines: the tail zone
      {60, -1, {}},
  };
  for (const Case& c : cases) {
    EditorSession* s = NewSession();
    Text(s, Ticks(c.lines, c.pauseAt, 30));
    Run(s, kJobLogTimeIndex);
    const auto index = Index(s);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(Gaps(*index), c.gaps) << c.lines << " " << c.pauseAt;
    EXPECT_EQ(index->GapCount, int64_t(c.gaps.size()));
    EXPECT_EQ(bool(index->GapFlags), !c.gaps.empty());
    if (!c.gaps.empty()) {
      EXPECT_EQ((*index->GapFlags)[size_t(c.gaps[0])], 1);
    }
    EXPECT_EQ(int64_t(index->LevelMap->size()), c.lines + 1);  // and the empty last line
    EXPECT_GT(index->FirstTimestamp, 0);
    EXPECT_LT(index->FirstTimestamp, index->LastTimestamp);
    EXPECT_EQ(index->BucketCount, 24);  // a few minutes: the least number of buckets
    // Every ERROR line is counted in the histogram but one at the last timestamp, whose bucket
    // is the one past the end.
    int64_t counted = 0;
    for (int64_t n : index->ErrorHistogram) counted += n;
    EXPECT_EQ(counted, index->LevelLines[4].Count - ((c.lines - 1) % 7 == 3 ? 1 : 0));
    // What stays reserved is what the published record holds.
    EXPECT_EQ(SessionLogLevelsOf(s).reservedIndexMemory, IndexReservedBytes(*index));
    EXPECT_EQ(SessionLogLevelsOf(s).logIndexJobFlags, 0);
  }
}

TEST_F(LogIndexJobs, WithoutTimestampsTheTimeJobStillPublishesLevels) {
  Text(session_, "ERROR a\nINFO b\nplain\n");
  Run(session_, kJobLogTimeIndex);
  const auto index = Index(session_);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->BucketCount, 0);
  EXPECT_EQ(index->GapCount, 0);
  EXPECT_EQ(*index->LevelMap, (std::vector<uint8_t>{16, 4, 0, 0}));
  EXPECT_EQ(index->LevelLines[4].lines().ToVector(), (std::vector<int64_t>{0}));
  EXPECT_EQ(index->LevelLines[2].lines().ToVector(), (std::vector<int64_t>{1}));
}

// Reload after reload, the session's index memory holds only what the published record does.
TEST_F(LogIndexJobs, ReloadsDoNotPileUpReservations) {
  for (int load = 0; load < 6; ++load) {
    Document_Core::Reset(session_->text);
    Text(session_, Ticks(300, 150, 40));
    Run(session_, kJobLogTimeIndex);
    const auto index = Index(session_);
    ASSERT_NE(index, nullptr) << load;
    EXPECT_EQ(index->Generation, SessionContentGeneration(session_));
    EXPECT_EQ(Gaps(*index), (std::vector<int64_t>{150}));
    EXPECT_EQ(SessionLogLevelsOf(session_).reservedIndexMemory, 301 * 2 + 8);
  }
}

// The document is replaced while a job runs: it ends without publishing, and what it built is
// never taken for the new document.
TEST_F(LogIndexJobs, AJobWhoseDocumentWasReplacedPublishesNothing) {
  G_LogIndexWorkerRoad = false;
  Text(session_, Ticks(3000, -1, 0));
  static int64_t now = 0;
  G_DeferredJobClockUs = [] { return now += 1000; };  // a few lines per step
  EnqueueDeferredJob(session_, kJobLogLevelIndex, 1);
  EnqueueDeferredJob(session_, kJobLogTimeIndex, 3);
  for (int pump = 0; pump < 4; ++pump) PumpDeferredJobs();
  ASSERT_EQ(DeferredJobCount(), 2);
  Document_Core::Reset(session_->text);
  Text(session_, "ERROR new\n");
  for (int pump = 0; DeferredJobCount() > 0 && pump < 100000; ++pump) PumpDeferredJobs();
  EXPECT_EQ(Index(session_), nullptr);
  EXPECT_EQ(SessionLogLevelsOf(session_).reservedIndexMemory, 0);
  EXPECT_EQ(SessionLogLevelsOf(session_).logIndexJobFlags, 0);
}

// An edit that adds a line drops the published index and queues the jobs, which start once no
// edit came for half a second; one that keeps the line count keeps the index.
TEST_F(LogIndexJobs, AnEditThatMovesLinesDropsTheIndexAndQueuesTheJobsAgain) {
  G_LogIndexWorkerRoad = false;
  session_->path = "/x/app.log";
  Text(session_, "10:15:02.007 [ERROR] boom\n10:15:02.008 [INFO] ok\n");
  ScheduleLogIndexingJobs(session_);
  Pump();
  ASSERT_NE(Index(session_), nullptr);

  Document_Core::InsertText(session_->text, 0, u"x");  // same line count
  OnLogTextChanged(session_);
  EXPECT_NE(Index(session_), nullptr);
  EXPECT_EQ(DeferredJobCount(), 0);

  static int64_t now = 0;
  now = SteadyMicroseconds();
  G_DeferredJobClockUs = [] { return now; };
  Document_Core::InsertText(session_->text, 0, u"10:15:01.000 [WARN] first\n");
  OnLogTextChanged(session_);
  EXPECT_EQ(Index(session_), nullptr);  // readers use the text meanwhile
  EXPECT_EQ(DeferredJobCount(), 3);
  now += 400000;
  PumpDeferredJobs();
  EXPECT_EQ(Index(session_), nullptr);  // still waiting for the edits to pause
  now += 200000;
  G_DeferredJobClockUs = SteadyMicroseconds;
  Pump();
  const auto index = Index(session_);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(*index->LevelMap, (std::vector<uint8_t>{8, 16, 4, 0}));
  EXPECT_NE(index->Templates, nullptr);
}

// --- The worker road against the sliced road ------------------------------------------------

struct Record {
  std::vector<uint8_t> levels, gapFlags;
  std::vector<int64_t> gaps, lists[6], histogram;
  int64_t first = 0, last = 0, buckets = 0, span = 0;
  bool operator==(const Record&) const = default;
};

Record RecordOf(const LogLevelIndex& index) {
  Record r;
  if (index.LevelMap) r.levels = *index.LevelMap;
  if (index.GapFlags) r.gapFlags = *index.GapFlags;
  if (index.GapLines) r.gaps = *index.GapLines;
  for (int k = 0; k < 6; ++k) r.lists[k] = index.LevelLines[k].lines().ToVector();
  r.histogram.assign(std::begin(index.ErrorHistogram), std::end(index.ErrorHistogram));
  r.first = index.FirstTimestamp;
  r.last = index.LastTimestamp;
  r.buckets = index.BucketCount;
  r.span = index.SpanMinutes;
  return r;
}

class LogIndexRoads : public LogIndexJobs {
 protected:
  // Small parts, so a few MiB are cut into several chunks.
  void SetUp() override {
    LogIndexJobs::SetUp();
    LargeFile_Buffer::G_ScanPartMinBytes = 64 << 10;
  }
  void TearDown() override {
    QuorvexTest::HeldIndexThread::Restore();  // a held indexing thread finishes before its tab closes
    LogIndexJobs::TearDown();
  }
  // The fixture: CR LF and lone CR lines, a 5 MiB line in the middle, gaps on both sides of it,
  // and ERROR lines without timestamps after a pause; no break after the last line. With
  // `jumpingTimes` every other line is stamped from the far end of the span, so the buckets
  // change at every line.
  static std::string Fixture(bool loneCr, bool jumpingTimes = false) {
    std::string text;
    int64_t second = 0;
    auto stamp = [&](int64_t s) {
      char b[64];
      std::snprintf(b, sizeof b, "2026-08-21 %02d:%02d:%02d,250", int(10 + s / 3600), int(s / 60 % 60), int(s % 60));
      return std::string(b);
    };
    for (int i = 0; i < 60000; ++i) {
      second += (i % 9000 == 4500) ? 90 : (i % 3 == 0 ? 1 : 0);
      const char* end = loneCr && i % 5 == 1 ? "\r" : (i % 2 ? "\r\n" : "\n");
      const int64_t at = jumpingTimes && i % 2 ? 40000 - second : second;
      if (i == 30000) text += stamp(at) + " ERROR " + std::string(5 << 20, 'q') + end;
      else if (i % 11 == 5) text += std::string("  at ERROR frame ") + std::to_string(i) + end;
      else text += stamp(at) + (i % 13 == 0 || i % 7 == 2 ? " FATAL x " : " INFO y ") + std::to_string(i) + end;
    }
    text += stamp(second + 1) + " WARN last";
    return text;
  }
  Record RunRoad(EditorSession* s, int64_t kind, bool workers) {
    G_LogIndexWorkerRoad = workers;
    SessionLogLevelsOf(s).levelIndex.reset();
    SessionLogLevelsOf(s).indexGeneration = 0;
    SessionLogLevelsOf(s).reservedIndexMemory = 0;
    SessionLogLevelsOf(s).indexMemoryBudget = int64_t(256) << 20;
    Run(s, kind);
    const auto index = Index(s);
    EXPECT_NE(index, nullptr);
    return index ? RecordOf(*index) : Record{};
  }
};

TEST_F(LogIndexRoads, AMappedPieceTableGivesTheSlicedRecord) {
  const std::string path = QuorvexTest::TestDir() + "/mixed.log";
  QuorvexTest::WriteBytes(path, Fixture(true));
  ASSERT_EQ(Document_Core::InitFromMappedFile(session_->text, path), 1);
  ASSERT_TRUE(session_->text.mapped);
  for (int64_t kind : {kJobLogLevelIndex, kJobLogTimeIndex}) {
    const Record workers = RunRoad(session_, kind, true);
    const Record sliced = RunRoad(session_, kind, false);
    EXPECT_EQ(int64_t(workers.levels.size()), GetSessionLineCount(session_));
    EXPECT_TRUE(workers == sliced) << "kind " << kind;
    if (kind == kJobLogTimeIndex) {
      EXPECT_GE(workers.gaps.size(), 5u);
      EXPECT_GT(workers.buckets, 0);
    }
  }
  // Behind a published level record the time job takes its levels, and shares them.
  const Record sliced = RunRoad(session_, kJobLogTimeIndex, false);
  RunRoad(session_, kJobLogLevelIndex, true);
  const auto levels = Index(session_)->LevelMap.data;
  Run(session_, kJobLogTimeIndex);
  ASSERT_NE(Index(session_), nullptr);
  EXPECT_TRUE(RecordOf(*Index(session_)) == sliced);
  EXPECT_EQ(Index(session_)->LevelMap.data, levels);
  EXPECT_EQ(SessionLogLevelsOf(session_).reservedIndexMemory, IndexReservedBytesNotIn(*Index(session_), nullptr));
}

// A time scan that gets going while the level job still runs counts that job's ERROR and FATAL
// lines into the buckets it kept; when the level job publishes nothing, it reads the levels itself.
// Rising times keep few bucket runs; jumping times keep a bucket per line.
TEST_F(LogIndexRoads, ATimeScanAheadOfTheLevelJobGivesTheSlicedRecord) {
  for (const bool jumping : {false, true}) {
    SCOPED_TRACE(jumping ? "jumping times" : "rising times");
    const std::string path = QuorvexTest::TestDir() + (jumping ? "/jumping.log" : "/ahead.log");
    QuorvexTest::WriteBytes(path, Fixture(true, jumping));
    ASSERT_EQ(Document_Core::InitFromMappedFile(session_->text, path), 1);
    const Record sliced = RunRoad(session_, kJobLogTimeIndex, false);
    RunRoad(session_, kJobLogLevelIndex, true);
    const std::shared_ptr<LogLevelIndex> levels = Index(session_);
    ASSERT_NE(levels, nullptr);
    for (const bool published : {true, false}) {
      SessionLogLevelsOf(session_).levelIndex.reset();
      SessionLogLevelsOf(session_).indexGeneration = 0;
      SessionLogLevelsOf(session_).reservedIndexMemory = 0;
      G_LogIndexWorkerRoad = true;
      ASSERT_EQ(SetLogIndexJobFlag(session_, kLevelJobRunning), 1);  // the level job is at work
      EnqueueDeferredJob(session_, kJobLogTimeIndex, 1);
      for (int pump = 0; SessionLogLevelsOf(session_).reservedIndexMemory == 0 && pump < 50000; ++pump) {
        PumpDeferredJobs();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      ASSERT_GT(SessionLogLevelsOf(session_).reservedIndexMemory, 0) << "the scan starts without the levels";
      if (published) {
        ASSERT_EQ(MergeLevelIndex(session_, levels), 1);
      }
      ClearLogIndexJobFlag(session_, kLevelJobRunning);
      Pump();
      ASSERT_NE(Index(session_), nullptr);
      EXPECT_TRUE(RecordOf(*Index(session_)) == sliced) << "published " << published;
      if (published) {
        EXPECT_EQ(Index(session_)->LevelMap.data, levels->LevelMap.data);
      }
    }
    EXPECT_GT(std::accumulate(sliced.histogram.begin(), sliced.histogram.end(), int64_t(0)), 0);
  }
}

// With lone CRs among the breaks too: the index breaks lines there, and so do the workers. The
// level job runs while the index is held near the file's start, so the workers cannot ask it
// whether a lone CR comes further on (in "far on" one does), then the index is let go.
TEST_F(LogIndexRoads, AMappedLargeFileGivesTheSlicedRecord) {
  std::string farOn = Fixture(false);
  for (size_t at = farOn.size() * 4 / 5, n = 0; n < 50 && (at = farOn.find('\n', at + 1000)) != std::string::npos; ++n)
    if (farOn[at - 1] != '\r') farOn[at] = '\r';
  const struct {
    const char* name;
    std::string text;
    int knownWhileHeld;  // what the held index says of lone CRs
  } files[] = {{"LF and CR LF", Fixture(false), -1}, {"lone CRs", Fixture(true), 0}, {"lone CRs far on", farOn, -1}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = QuorvexTest::TestDir() + "/large.log";
    QuorvexTest::WriteBytes(path, f.text);
    QuorvexTest::HeldIndexThread::Install(65536);
    ASSERT_EQ(OpenLargeFileInSession(session_, path, 0), 1);
    ASSERT_TRUE(IsMappedLargeFile(session_));
    ASSERT_EQ(DeferredJobCount(), 3);  // the open queued the jobs; each road runs alone below
    ClearDeferredJobs();
    for (int64_t kind : {kJobLogLevelIndex, kJobLogTimeIndex}) {
      if (kind == kJobLogLevelIndex) {
        EXPECT_EQ(LargeFile_Buffer::BreaksAreLineFeedsOnly(session_->largeIndex), f.knownWhileHeld);
      }
      const Record workers = RunRoad(session_, kind, true);
      QuorvexTest::HeldIndexThread::Release();
      LargeFile_Buffer::IndexTo(session_->largeIndex, session_->largeIndex.view.size);  // the sliced road counts on it
      const Record sliced = RunRoad(session_, kind, false);
      EXPECT_EQ(GetSessionLineCount(session_), 60001);
      EXPECT_EQ(int64_t(workers.levels.size()), GetSessionLineCount(session_));
      EXPECT_TRUE(workers == sliced) << "kind " << kind;
      for (int k = 0; k < 6; ++k) EXPECT_EQ(workers.lists[k].size(), sliced.lists[k].size()) << k;
      EXPECT_EQ(workers.gaps.size(), sliced.gaps.size());
      EXPECT_EQ(workers.first, sliced.first);
      EXPECT_EQ(workers.buckets, sliced.buckets);
      if (workers.levels.size() == sliced.levels.size()) {
        for (size_t i = 0; i < workers.levels.size(); ++i)
          if (workers.levels[i] != sliced.levels[i]) {
            ADD_FAILURE() << "line " << i << ": " << int(workers.levels[i]) << " vs " << int(sliced.levels[i]);
            break;
          }
      } else {
        ADD_FAILURE() << workers.levels.size() << " vs " << sliced.levels.size();
      }
    }
    ReleaseSessionLargeFile(session_);
    QuorvexTest::HeldIndexThread::Restore();
  }
}

// The worker road reads the lines of a mapped large file in blocks (levels, and which lines may
// hold an epoch value): lines of time-of-day stamps, epoch values at every offset (ten digits,
// nine, thirteen, one across a block end), bytes that are not ASCII, level words across block
// ends, a line past the line cap with a word and an epoch value beyond it, CR LF ends, and a
// last line without a break. Both roads give the same records.
TEST_F(LogIndexRoads, AMappedLargeFileOfMixedFormsGivesTheSlicedRecord) {
  std::string text;
  constexpr int64_t kTen = 1787306400;  // today at 10:00:00, in epoch seconds
  for (int i = 0; i < 40000; ++i) {
    const int s = i + (i >= 30000 ? 600 : 0);  // a pause of ten minutes before line 30000
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d", 10 + s / 3600, s / 60 % 60, s % 60, i % 1000);
    const std::string pad(size_t(i % 37), 'p');
    const char* end = i % 4 == 1 ? "\r\n" : "\n";
    switch (i % 9) {
      case 0: text += std::string(stamp) + " INFO " + pad + " ts=" + std::to_string(kTen + s + 5) + end; break;
      case 1: text += std::string(stamp) + " WARN " + pad + " id=" + std::to_string(100000000 + i) + end; break;
      case 2: text += pad + " [" + std::to_string((kTen + s) * 1000 + i % 1000) + "] ERRO" + pad + "R" + end; break;
      case 3: text += std::string(stamp) + " D\xc3\xa9" "bug caf\xc3\xa9 " + pad + "debug" + end; break;
      case 4: text += std::string(stamp) + pad + "fat" + pad + "al x=" + std::to_string(kTen + s) + "1" + end; break;
      case 5: text += "  at frame " + pad + "criTICAL" + end; break;
      default: text += std::string(stamp) + " TRACE " + pad + std::to_string(i) + "x" + pad + end; break;
    }
    if (i == 20000)  // past the cap: neither the word nor the epoch value counts
      text += std::string(stamp) + " INFO " + std::string(size_t(kLineBytesLimit), 'q') + " FATAL 1767225600\n";
  }
  text += "23:00:00.000 last ERROR";
  const std::string path = QuorvexTest::TestDir() + "/forms.log";
  QuorvexTest::WriteBytes(path, text);
  ASSERT_EQ(OpenLargeFileInSession(session_, path, 0), 1);
  ASSERT_TRUE(IsMappedLargeFile(session_));
  ClearDeferredJobs();
  LargeFile_Buffer::IndexTo(session_->largeIndex, session_->largeIndex.view.size);
  for (int64_t kind : {kJobLogLevelIndex, kJobLogTimeIndex}) {
    const Record workers = RunRoad(session_, kind, true);
    const Record sliced = RunRoad(session_, kind, false);
    EXPECT_EQ(int64_t(workers.levels.size()), GetSessionLineCount(session_));
    EXPECT_TRUE(workers == sliced) << "kind " << kind;
    for (int k = 0; k < 6; ++k) EXPECT_GT(workers.lists[k].size(), 0u) << k;
    if (kind == kJobLogTimeIndex) {
      EXPECT_GT(workers.gaps.size(), 0u);
      EXPECT_EQ(workers.gaps, sliced.gaps);
      EXPECT_GT(workers.buckets, 0);
    }
  }
}

// The sampling reads the same pairs of lines on both roads (the worker road skips to them in
// blocks): a pair that starts on an odd line is 3 s apart, one on an even line 0 s, so reading
// every pair one line off turns the median, the gap threshold and the gaps around.
TEST_F(LogIndexRoads, TheSamplingReadsTheSameLinesOnBothRoads) {
  std::string text;
  int64_t ms = 0;
  for (int i = 0; i < 200001; ++i) {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "2026-08-21 %02d:%02d:%02d,%03d", int(10 + ms / 3600000),
                  int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000));
    text += std::string(stamp) + " INFO n\n";
    ms += i % 2 ? 3000 : 0;
  }
  const std::string path = QuorvexTest::TestDir() + "/pairs.log";
  QuorvexTest::WriteBytes(path, text);
  ASSERT_EQ(OpenLargeFileInSession(session_, path, 0), 1);
  ClearDeferredJobs();
  LargeFile_Buffer::IndexTo(session_->largeIndex, session_->largeIndex.view.size);
  const Record workers = RunRoad(session_, kJobLogTimeIndex, true);
  const Record sliced = RunRoad(session_, kJobLogTimeIndex, false);
  EXPECT_EQ(workers.gaps.size(), sliced.gaps.size());
  EXPECT_TRUE(workers == sliced);
}

// The time job's one pass works from guesses: the first and last timestamp of the edge chunks,
// and a gap threshold from pairs of lines at evenly spaced bytes. Where a guess is wrong the
// chunks are read again and the record is still the sliced road's: a first chunk without
// timestamps, and pauses after lines that follow long ones, among many short lines a second
// apart (the bytes' guess is far above the lines' threshold).
TEST_F(LogIndexRoads, TheTimeJobsGuessesGoneWrongGiveTheSlicedRecord) {
  auto stamp = [](int64_t s) {
    char b[32];
    std::snprintf(b, sizeof b, "2026-08-21 %02d:%02d:%02d.000", int(s / 3600 % 24), int(s / 60 % 60), int(s % 60));
    return std::string(b);
  };
  struct Case {
    const char* name;
    std::string text;
  } cases[2];
  cases[0].name = "a first chunk without timestamps";
  for (int i = 0; i < 60000; ++i) cases[0].text += "  at frame " + std::to_string(i) + (i % 7 ? " ERROR\n" : "\n");
  for (int i = 0; i < 60000; ++i)
    cases[0].text += stamp(i + (i % 5000 == 2500 ? 120 : 0)) + (i % 3 ? " INFO x\n" : " ERROR y\n");
  cases[1].name = "long lines far apart among short ones";
  int64_t second = 0;
  for (int i = 0; i < 80000; ++i) {
    const bool longLine = i % 8 == 0;
    second += i % 8 == 2 ? 60 : 1;  // a pair read from a byte in a long line starts after it
    cases[1].text += stamp(second) + (longLine ? " WARN " + std::string(2000, 'w') : std::string(" ERROR e")) + "\n";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = QuorvexTest::TestDir() + "/guess.log";
    QuorvexTest::WriteBytes(path, c.text);
    ASSERT_EQ(OpenLargeFileInSession(session_, path, 0), 1);
    ClearDeferredJobs();
    LargeFile_Buffer::IndexTo(session_->largeIndex, session_->largeIndex.view.size);
    const Record sliced = RunRoad(session_, kJobLogTimeIndex, false);
    RunRoad(session_, kJobLogLevelIndex, true);  // the pass counts on the level job's record
    Run(session_, kJobLogTimeIndex);
    ASSERT_NE(Index(session_), nullptr);
    const Record workers = RecordOf(*Index(session_));
    EXPECT_GT(sliced.gaps.size(), 0u);
    EXPECT_GT(std::accumulate(sliced.histogram.begin(), sliced.histogram.end(), int64_t(0)), 0);
    EXPECT_EQ(workers.gaps, sliced.gaps);
    EXPECT_TRUE(workers == sliced);
  }
}

// The worker runs wake the main loop for every hand-over (the reservation, the levels, the
// result): pumped only when woken, both jobs publish. A hand-over without its wake hangs here.
std::mutex g_wakeMutex;
std::condition_variable g_wakeSignal;
int g_wakes = 0;

TEST_F(LogIndexRoads, WorkerRunsWakeTheLoopForEveryHandOver) {
  const std::string path = QuorvexTest::TestDir() + "/woken.log";
  QuorvexTest::WriteBytes(path, Fixture(false));
  ASSERT_EQ(OpenLargeFileInSession(session_, path, 0), 1);
  ClearDeferredJobs();
  LargeFile_Buffer::IndexTo(session_->largeIndex, session_->largeIndex.view.size);  // the sliced road counts on it
  const Record sliced = RunRoad(session_, kJobLogTimeIndex, false);
  G_DeferredJobClockUs = [] { return int64_t(0); };  // every job gets its slice in every pump
  SessionLogLevelsOf(session_).levelIndex.reset();
  SessionLogLevelsOf(session_).indexGeneration = 0;
  SessionLogLevelsOf(session_).reservedIndexMemory = 0;
  G_LogIndexWorkerRoad = true;
  g_wakes = 0;
  SetDeferredJobPumpWake([] {
    {
      std::lock_guard<std::mutex> lock(g_wakeMutex);
      ++g_wakes;
    }
    g_wakeSignal.notify_all();
  });
  EnqueueDeferredJob(session_, kJobLogLevelIndex, 1);
  EnqueueDeferredJob(session_, kJobLogTimeIndex, 2);
  int seen = 0;
  bool hung = false;
  for (PumpDeferredJobs(); DeferredJobCount() > 0 && !hung; PumpDeferredJobs()) {
    std::unique_lock<std::mutex> lock(g_wakeMutex);
    hung = !g_wakeSignal.wait_for(lock, std::chrono::seconds(20), [&] { return g_wakes > seen; });
    seen = g_wakes;
  }
  SetDeferredJobPumpWake(nullptr);
  ASSERT_FALSE(hung) << "a job waited for a pump without waking the loop";
  ASSERT_NE(Index(session_), nullptr);
  EXPECT_TRUE(RecordOf(*Index(session_)) == sliced);
  EXPECT_GE(g_wakes, 3);  // the time job's reservation, the level result and the time result at least
}

}  // namespace
