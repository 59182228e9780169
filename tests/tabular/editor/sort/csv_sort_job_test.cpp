// The sort command end to end (worker, completion, staging, publication), its refusals, the
// cached orders and the publication rules of staged results.
#include "tabular/editor/sort/csv_sort_job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>

#include "core/buffer/buffer_io.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/large/large_file_session.h"
#include "core/document/background/worker_events.h"
#include "core/work/worker_registry.h"
#include "tabular/editor/sort/csv_sort_record.h"
#include "tests/tabular/editor/grid/editor_grid_fixture.h"
#include "view/wiring/view_slots.h"
#include "tabular/state/table_state.h"
#include "search/state/line_filter_state.h"

namespace {

using GridTest::EditorGridFixture;

class CsvSortJob : public EditorGridFixture {
 protected:
  void SetUp() override {
    EditorGridFixture::SetUp();
    ResetAsyncCsvSort(0);
    G_ActiveTab = &tab_;
  }
  void TearDown() override {
    RegisterWorkerEventHandler(Event_CsvSortProgress, nullptr);
    ShutdownWorkers();
    DiscardHeadlessWorkerEvents();
    G_WorkerEventHooks = WorkerEventHooks{};
    ResetAsyncCsvSort(0);
    ClearBackgroundOpState();
    G_ActiveTab = nullptr;
    G_RunningBackgroundKind = kOpNone;
    EditorGridFixture::TearDown();
  }
  EditorSession* Active(const std::u16string& text) {
    EditorSession* s = Table(text);
    tab_.activeSession = s;
    return s;
  }
  // Pumps worker events until the job is done (bounded, so a lost event fails instead of hanging).
  static void WaitForSort() {
    for (int i = 0; i < 20000 && G_CsvSortProgress.active; ++i) {
      DispatchPendingEvents();
      if (G_CsvSortProgress.active) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(G_CsvSortProgress.active, 0);
  }
  static std::vector<int64_t> ViewRows(EditorSession* s) {
    std::vector<int64_t> rows;
    for (int64_t v = 0; v < GetCsvVisibleRowCount(s); ++v) rows.push_back(Tabular::CsvViewRowToDocRow(s, v));
    return rows;
  }
};

const std::u16string kScores = u"name,score\nb,10\na,9\nc,-2.5\nd,9";

TEST_F(CsvSortJob, ASortIsStagedThenPublishedWithItsStatus) {
  EditorSession* s = Active(kScores);
  ASSERT_EQ(BeginAsyncCsvSort(s, 1, 1, 0), 1);
  EXPECT_EQ(G_CsvSortProgress.headerKept, 1);
  WaitForSort();
  EXPECT_EQ(TableModeOf(s).PendingSortReady, 1);
  EXPECT_FALSE(Tabular::IsCsvSortProjectionActive(s));  // staged, not yet installed
  EXPECT_EQ(status_.rfind(u"CSV sort: column 2 ascending in ", 0), 0u) << std::string(status_.begin(), status_.end());
  EXPECT_NE(status_.find(u"(collect "), std::u16string::npos);
  // Installing it weighs the commands again (Export Filtered Rows needs a projection).
  const std::function<void()> saved = G_ViewShellSlots.updateCommandStates;
  bool projectionSeen = false;
  G_ViewShellSlots.updateCommandStates = [&] { projectionSeen = Tabular::IsCsvSortProjectionActive(s) != 0; };
  EXPECT_EQ(PublishStagedSessionResults(s), 1);
  G_ViewShellSlots.updateCommandStates = saved;
  EXPECT_TRUE(projectionSeen);
  EXPECT_EQ(ViewRows(s), (std::vector<int64_t>{0, 3, 2, 4, 1}));  // numbers: -2.5, 9, 9, 10
  EXPECT_EQ(TableModeOf(s).CsvSortNumeric, 1);
  EXPECT_EQ(TableModeOf(s).PendingResults, 0);

  // An explicit mode reverses the installed order at once, the header kept in place.
  ASSERT_EQ(BeginAsyncCsvSort(s, 1, 0, 2), 1);
  EXPECT_EQ(G_CsvSortProgress.active, 0);
  EXPECT_EQ(ViewRows(s), (std::vector<int64_t>{0, 1, 4, 2, 3}));
  EXPECT_NE(status_.find(u"descending (cached) in "), std::u16string::npos);
  for (int64_t v = 0; v < 5; ++v) EXPECT_EQ(CsvSortDocRowToViewRow(s, ViewRows(s)[size_t(v)]), v);

  // A menu sort (mode 0) never takes the cached paths: it runs again.
  ASSERT_EQ(BeginAsyncCsvSort(s, 1, 1, 0), 1);
  EXPECT_EQ(G_CsvSortProgress.active, 1);
  WaitForSort();
}

// The sort's progress events reach the job through the core's dispatch once it registered: the
// percent its worker posts gives the phase and the rows done (collecting keys, sorting, applying).
TEST_F(CsvSortJob, ProgressEventsSetThePhaseAndTheRowsDone) {
  RegisterCsvSortEvents();
  CsvSortProgress& p = G_CsvSortProgress;
  struct Case {
    intptr_t data;
    int64_t phase, rowsDone, percent;
  } cases[] = {{50, 0, 742, 50}, {80, 1, 1000, 80}, {95, 2, 1000, 95}, {250, 2, 1000, 100}, {-5, 0, 100, 0}};
  for (const Case& c : cases) {
    p.active = 1;
    p.totalRows = 1000;
    p.rowsAtStart = 100;
    p.rowsDone = 0;
    EXPECT_EQ(HandleWorkerEvent({Event_CsvSortProgress, 0, c.data}), 1);
    EXPECT_EQ(p.phase, c.phase) << c.data;
    EXPECT_EQ(p.rowsDone, c.rowsDone) << c.data;
    EXPECT_EQ(p.percent, c.percent) << c.data;
  }
  RegisterWorkerEventHandler(Event_CsvSortProgress, nullptr);
  p.active = 1;
  p.phase = 7;
  EXPECT_EQ(HandleWorkerEvent({Event_CsvSortProgress, 0, 50}), 0) << "nobody takes it once unregistered";
  EXPECT_EQ(p.phase, 7);
}

TEST_F(CsvSortJob, TheCacheKeepsTheOrderAfterTheProjectionIsDropped) {
  EditorSession* s = Active(u"k\nb\na\nc");
  ASSERT_EQ(BeginAsyncCsvSort(s, 0, 1, 0), 1);
  WaitForSort();
  PublishStagedSessionResults(s);
  EXPECT_EQ(TableModeOf(s).CsvSortCacheShared, 1);
  EXPECT_TRUE(TableModeOf(s).CsvSortCacheViewToDoc.empty());  // shared, not copied
  ResetCsvSortState(s);  // e.g. a line filter applied and cleared again
  EXPECT_FALSE(Tabular::IsCsvSortProjectionActive(s));
  ASSERT_EQ(TableModeOf(s).CsvSortCacheValid, 1);
  ASSERT_EQ(BeginAsyncCsvSort(s, 0, 0, 1), 1);
  EXPECT_EQ(G_CsvSortProgress.active, 0);  // taken from the cache
  EXPECT_EQ(ViewRows(s), (std::vector<int64_t>{0, 3, 1, 2}));
  // After an edit the cache is not used.
  ResetCsvSortState(s);
  ++s->serials.textRevision;
  EXPECT_EQ(TryApplyCachedCsvSort(s, 0, 1, 1), 0);
}

TEST_F(CsvSortJob, RefusalsLeaveEverythingAsItWas) {
  EditorSession* s = Active(kScores);
  TableModeOf(s).CsvFilterActive = 1;
  EXPECT_EQ(BeginAsyncCsvSort(s, 1, 1, 0), 0);
  EXPECT_EQ(status_, kCsvSortClearFilterFirst);
  TableModeOf(s).CsvFilterActive = 0;

  LineFilterOf(s).filterAsYouType = 1;
  LineFilterOf(s).filterText = u"a";
  LineFilterOf(s).filterState[1] = 1;
  EXPECT_EQ(BeginAsyncCsvSort(s, 1, 1, 0), 0);
  EXPECT_EQ(status_, kCsvSortWaitForIndexing);
  LineFilterOf(s) = SessionLineFilter{};

  // Another tab's sort runs: refused, and its job is untouched.
  G_CsvSortProgress.active = 1;
  G_CsvSortProgress.token = 12345;
  EXPECT_EQ(BeginAsyncCsvSort(s, 1, 1, 2), 0);
  EXPECT_EQ(status_, kCsvSortWaitForSort);
  EXPECT_EQ(G_CsvSortProgress.active, 1);
  EXPECT_EQ(G_CsvSortProgress.token, 12345);
  ResetAsyncCsvSort(0);

  TableModeOf(s).CsvTableMode = 0;
  status_.clear();
  EXPECT_EQ(BeginAsyncCsvSort(s, 1, 1, 0), 0);
  EXPECT_TRUE(status_.empty());
}

TEST_F(CsvSortJob, AnEditWhileSortingCancelsIt) {
  EditorSession* s = Active(kScores);
  ASSERT_EQ(BeginAsyncCsvSort(s, 1, 1, 0), 1);
  ResetCsvSortState(s);  // what an edit does
  WaitForSort();
  EXPECT_EQ(TableModeOf(s).PendingResults, 0);
  PublishStagedSessionResults(s);
  EXPECT_FALSE(Tabular::IsCsvSortProjectionActive(s));
  EXPECT_TRUE(status_ == u"CSV sort: canceled." || status_ == u"CSV sort: background worker canceled.")
      << std::string(status_.begin(), status_.end());
  // The next sort may start.
  EXPECT_EQ(BeginAsyncCsvSort(s, 1, 1, 0), 1);
  WaitForSort();
}

TEST_F(CsvSortJob, TheWorkerReadsItsOwnCopyOfTheRows) {
  // Enough rows that the worker is still busy while the tab changes under it.
  std::u16string text = u"k";
  for (int i = 0; i < 30000; ++i) text += u"\n" + std::u16string(1, char16_t(u'a' + (i * 7) % 26));
  EditorSession* s = Active(text);
  ASSERT_EQ(BeginAsyncCsvSort(s, 0, 1, 1), 1);
  // The text store changes (no reset reaches the job): the sort still orders what it was given.
  Document_Core::DeleteRange(s->text, 0, Document_Core::GetLength(s->text));
  Document_Core::InsertText(s->text, 0, u"k\nz\ny");
  WaitForSort();
  ASSERT_EQ(PublishStagedSessionResults(s), 1);
  EXPECT_EQ(TableModeOf(s).CsvSortRowCount, 30001);
  const CsvRowArray& order = TableModeOf(s).CsvSortViewToDoc;
  EXPECT_EQ(order[0], 0);
  EXPECT_EQ(order[1], 1);  // the first "a" (i = 0)
  for (size_t v = 2; v < order.size(); ++v) {
    const auto key = [&](int32_t row) { return ((row - 1) * 7) % 26; };
    ASSERT_LE(key(order[v - 1]), key(order[v])) << v;
    if (key(order[v - 1]) == key(order[v])) {
      ASSERT_LT(order[v - 1], order[v]) << v;
    }
  }
}

TEST_F(CsvSortJob, ClosingTheTabWhileItSortsEndsTheJob) {
  EditorSession* s = Active(kScores);
  ASSERT_EQ(BeginAsyncCsvSort(s, 1, 1, 0), 1);
  sessions_.clear();
  tab_.activeSession = nullptr;
  DestroyEditorSession(s);  // the worker keeps its snapshot; its result finds no session
  WaitForSort();
  EditorSession* next = Active(kScores);
  EXPECT_EQ(BeginAsyncCsvSort(next, 1, 1, 0), 1);  // no job is left behind to refuse it
  WaitForSort();
  EXPECT_EQ(PublishStagedSessionResults(next), 1);
}

TEST_F(CsvSortJob, AMappedLargeFileSortsItsBytesAfterTheWarning) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / "csv_sort_mapped";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "scores.csv").string();
  std::ofstream(path, std::ios::binary) << "name,score\r\nb,10\r\n\"a\",9\r\nc,-2.5\r\nd,9\r\n";
  EditorSession* s = Active(u"");
  ASSERT_EQ(OpenLargeFileInSession(s, path, 0), 1);
  LargeFile_Buffer::GetLineCount(s->largeIndex);  // indexed whole, as the indexing thread leaves it
  TableModeOf(s).CsvTableMode = TableModeOf(s).CsvGridView = 1;
  ASSERT_TRUE(IsMappedLargeFile(s));

  int answer = Document_Core::kAnswerNo;
  std::u16string asked;
  Document_Core::G_DocumentHooks.messageBox = [&](const std::u16string& title, const std::u16string&, int) {
    asked = title;
    return answer;
  };
  EXPECT_EQ(BeginAsyncCsvSort(s, 1, 1, 0), 0);
  EXPECT_EQ(asked, u"CSV sort");
  EXPECT_EQ(status_, u"CSV sort: canceled in large-file mode.");
  EXPECT_EQ(G_CsvSortProgress.active, 0);

  answer = Document_Core::kAnswerYes;
  ASSERT_EQ(BeginAsyncCsvSort(s, 1, 1, 0), 1);
  EXPECT_EQ(G_CsvSortProgress.mappedKeys, 1);
  WaitForSort();
  ASSERT_EQ(PublishStagedSessionResults(s), 1);
  // Numbers (the empty line after the last line break first), ties by row; the file is let go
  // by the sort, so closing it afterwards works as ever.
  EXPECT_EQ(ViewRows(s), (std::vector<int64_t>{0, 5, 3, 2, 4, 1}));
  EXPECT_EQ(TableModeOf(s).CsvSortNumeric, 1);
  ReleaseSessionLargeFile(s);
  std::filesystem::remove_all(dir);
}

TEST_F(CsvSortJob, AnUneditedMappedFileSortsWithItsOwnLineBreaks) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "csv_sort_mapped_cr";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int64_t> rows;
  } cases[] = {
      {"lone CR", "name,score\rb,10\ra,9\rc,-2.5", {0, 3, 2, 1}},
      {"mixed", "name,score\rb,10\r\na,9\nc,-2.5\rd,3", {0, 3, 4, 2, 1}},
  };
  // The text store's mapped original, and the mapped large-file view (whose sort asks first).
  Document_Core::G_DocumentHooks.messageBox = [](const std::u16string&, const std::u16string&, int) {
    return int(Document_Core::kAnswerYes);
  };
  for (const Case& c : cases) {
    for (const bool large : {false, true}) {
      const std::string what = std::string(c.what) + (large ? ", large-file view" : ", text store");
      const std::string path = (dir / "scores.csv").string();
      std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
      EditorSession* s = Active(u"");
      if (large) {
        ASSERT_EQ(OpenLargeFileInSession(s, path, 0), 1) << what;
        LargeFile_Buffer::GetLineCount(s->largeIndex);
        TableModeOf(s).CsvTableMode = TableModeOf(s).CsvGridView = 1;
        ASSERT_TRUE(IsMappedLargeFile(s)) << what;
      } else {
        ASSERT_EQ(Document_Core::InitFromMappedFile(s->text, path), 1) << what;
        ASSERT_EQ(s->text.mapped, 1) << what;
        ++s->serials.textRevision;
      }
      RebuildCsvVisibleColumns(s);
      ASSERT_EQ(BeginAsyncCsvSort(s, 1, 1, 0), 1) << what;
      WaitForSort();
      ASSERT_EQ(PublishStagedSessionResults(s), 1) << what << ": " << std::string(status_.begin(), status_.end());
      EXPECT_EQ(ViewRows(s), c.rows) << what;
      EXPECT_EQ(TableModeOf(s).CsvSortNumeric, 1) << what;
      if (large) ReleaseSessionLargeFile(s);
    }
  }
  std::filesystem::remove_all(dir);
}

TEST_F(CsvSortJob, ReversingAMillionRowsKeepsTheHeaderAndTheInverse) {
  const int64_t n = 1000003;  // above the size that reverses in parts, and an odd count
  std::u16string text = u"h";
  for (int64_t i = 1; i < n; ++i) text += u"\nx";
  EditorSession* s = Active(text);
  TableState& t = TableModeOf(s);
  CsvRowArray order(static_cast<size_t>(n)), inverse(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) order[size_t(i)] = inverse[size_t(i)] = int32_t(i);
  t.CsvSortActive = 1;
  t.CsvSortColumn = 0;
  t.CsvSortNumeric = 1;
  t.CsvSortViewToDoc = order;
  t.CsvSortDocToView = inverse;
  t.CsvSortViewToDocCount = t.CsvSortDocToViewCount = t.CsvSortRowCount = n;
  // Reversed on the sort worker, not in the call: the arrays leave the session at once and come
  // back through the staged results.
  ASSERT_EQ(ApplyCsvSortOrder(s, 0, 0, 2), 1);
  EXPECT_EQ(G_CsvSortProgress.active, 1);
  EXPECT_TRUE(t.CsvSortViewToDoc.empty());
  WaitForSort();
  ASSERT_EQ(PublishStagedSessionResults(s), 1);
  EXPECT_NE(status_.find(u"CSV sort: column 1 descending (cached) in "), std::u16string::npos)
      << std::string(status_.begin(), status_.end());
  EXPECT_EQ(t.CsvSortAscending, 0);
  EXPECT_EQ(t.CsvSortNumeric, 1);
  ASSERT_EQ(int64_t(t.CsvSortViewToDoc.size()), n);
  EXPECT_EQ(t.CsvSortViewToDoc[0], 0);
  for (int64_t p = 1; p < n; ++p) ASSERT_EQ(t.CsvSortViewToDoc[size_t(p)], n - p) << p;
  for (int64_t d = 0; d < n; ++d) ASSERT_EQ(t.CsvSortViewToDoc[size_t(t.CsvSortDocToView[size_t(d)])], d) << d;
  ASSERT_EQ(BeginAsyncCsvSort(s, 0, 1, 2), 1);  // and back, through the command
  WaitForSort();
  ASSERT_EQ(PublishStagedSessionResults(s), 1);
  EXPECT_EQ(t.CsvSortViewToDoc, order);
  EXPECT_EQ(t.CsvSortDocToView, inverse);
  // An edit while it reverses drops the order: nothing is installed.
  ASSERT_EQ(ApplyCsvSortOrder(s, 0, 0, 2), 1);
  ResetCsvSortState(s);
  WaitForSort();
  EXPECT_EQ(PublishStagedSessionResults(s), 0);
  EXPECT_FALSE(Tabular::IsCsvSortProjectionActive(s));
}

TEST_F(CsvSortJob, ASmallOrderIsReversedInTheCall) {
  EditorSession* s = Active(u"h\nb\na\nc");
  TableState& t = TableModeOf(s);
  t.CsvSortActive = 1;
  t.CsvSortColumn = 0;
  t.CsvSortNumeric = 0;
  t.CsvSortViewToDoc = {0, 2, 1, 3};
  t.CsvSortDocToView = {0, 2, 1, 3};
  t.CsvSortViewToDocCount = t.CsvSortDocToViewCount = t.CsvSortRowCount = 4;
  ASSERT_EQ(ApplyCsvSortOrder(s, 0, 0, 1), 1);
  EXPECT_EQ(G_CsvSortProgress.active, 0);
  EXPECT_EQ(t.CsvSortViewToDoc, (CsvRowArray{0, 3, 1, 2}));
  EXPECT_EQ(t.CsvSortDocToView, (CsvRowArray{0, 2, 3, 1}));
}

void StageSort(TableState& t, int64_t generation) {
  t.PendingResults = 1;
  t.PendingResultsGeneration = generation;
  t.PendingSortReady = t.PendingSortActive = 1;
  t.PendingSortViewToDoc = {0, 2, 1};
  t.PendingSortDocToView = {0, 2, 1};
  t.PendingSortViewToDocCount = t.PendingSortDocToViewCount = t.PendingSortRowCount = 3;
}

TEST_F(CsvSortJob, StagedResultsArePublishedOnlyForTheirRequestInTableMode) {
  struct Case {
    const char* what;
    int64_t staged, current;
    int tableMode;
    int published;
  } cases[] = {
      {"current generation", 5, 5, 1, 1},
      {"a newer request started", 5, 6, 1, 0},
      {"table mode left meanwhile", 5, 5, 0, 0},
  };
  for (const Case& c : cases) {
    EditorSession* s = Table(u"h\nb\na");
    s->language.requestGeneration = c.current;
    StageSort(TableModeOf(s), c.staged);
    TableModeOf(s).CsvTableMode = c.tableMode;
    EXPECT_EQ(PublishStagedSessionResults(s), c.published) << c.what;
    EXPECT_EQ(TableModeOf(s).PendingResults, 0) << c.what;
    EXPECT_TRUE(TableModeOf(s).PendingSortViewToDoc.empty()) << c.what;
    EXPECT_EQ(TableModeOf(s).CsvSortActive, c.published) << c.what;
  }
  // A sort and a filter of one request: both go in, the sort first.
  EditorSession* s = Table(u"h\nb\na");
  s->language.requestGeneration = 7;
  StageSort(TableModeOf(s), 7);
  TableState& t = TableModeOf(s);
  t.PendingFilterReady = t.PendingFilterActive = 1;
  t.PendingFilterViewToDoc = {0, 2};
  t.PendingFilterDocToView = {0, -1, 1};
  t.PendingFilterViewToDocCount = t.PendingFilterRowCount = 2;
  t.PendingFilterDocToViewCount = 3;
  t.CsvFilterPatterns[0] = u"a";
  EXPECT_EQ(PublishStagedSessionResults(s), 1);
  EXPECT_EQ(t.CsvSortViewToDoc, (CsvRowArray{0, 2, 1}));
  EXPECT_EQ(t.CsvFilterViewToDoc, (CsvRowArray{0, 2}));
  EXPECT_EQ(Tabular::CsvViewRowToDocRow(s, 1), 2);  // the filter's rows, read over the sort
}

}  // namespace
