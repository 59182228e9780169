// The Parquet grid and the SQL road in the real main window: a .parquet file opens as a
// read-only grid whose cells come from the model, and a query's result opens as the new active
// tab in grid mode. With QUORVEX_SHOT_DIR set the grids are saved there as parquet_grid.png and
// sql_result.png (and a result opened through the open road as sql_large_result.png).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "core/document/io/document_open.h"
#include "core/document/background/progress_records.h"
#include "core/document/recent_files.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_api.h"
#include "sql/engine/duckdb_memory.h"
#include "sql/run/sql_run.h"
#include "platform/os/folders.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "tabular/fields/csv_cells.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/sql/engine_test_support.h"
#include "view/open/session_utilities.h"
#include "view/open/time_sliced_open.h"
#include "tabular/state/table_state.h"

namespace {

namespace fs = std::filesystem;

class ParquetSqlWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    UnloadDuckDbLibrary();
    EngineTest::UseBuiltLibrary();
    MainWindowFixture::SetUp();
    dir_ = EngineTest::TestFolder();
  }
  void Shot(const char* name) {
    if (const char* shots = std::getenv("QUORVEX_SHOT_DIR")) {
      const int window = Ui::GrabWindowImage(1, Ui::Any);
      Ui::SaveImagePng(window, Utf8ToUtf16(std::string(shots) + "/" + name));
    }
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    G_SqlResultReadWholeBytes = 32LL << 20;
    Document_Core::G_TimeSlicedThresholdBytes = 33554432;
    G_TimeSlicedMappedMinimumBytes = 33554432;
    Document_Core::G_LargeViewThresholdBytes = 1073741824;
  }
  // The entries of the private temp folder the SQL runner makes ("qv_sql_*"): folders and files.
  static void SqlTempEntries(int* folders, std::vector<std::string>* files) {
    *folders = 0;
    files->clear();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Platform_Folders::EnsurePrivateTempDir(), ec)) {
      if (!e.path().filename().string().starts_with("qv_sql_")) continue;
      if (e.is_directory()) ++*folders;
      else files->push_back(e.path().string());
    }
  }
  // The timer's steps of a time-sliced open until it ends (its scan runs on workers).
  static void StepUntilOpened(EditorSession* s) {
    for (int i = 0; i < 5000 && G_AsyncOpenProgress.active; ++i) {
      RunAsyncOpenStep(s);
      if (G_AsyncOpenProgress.active) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Pump();
  }
  std::string dir_;
};

TEST_F(ParquetSqlWindow, AParquetFileOpensAsAGridAndAQueryResultAsANewTab) {
  const std::string path = dir_ + "/sales.parquet";
  std::u16string error;
  ASSERT_EQ(DuckDbExecuteInMemory(u"COPY (SELECT i AS id, ['north','south'][1 + i % 2] AS region, i * 2.5 AS amount, "
                                  u"{'a': i} AS extra FROM range(1000) t(i)) TO '" + EngineTest::Lit(path) +
                                      u"' (FORMAT PARQUET);",
                                  &error, nullptr, 0),
            1)
      << Utf16ToUtf8(error);
  EditorSession* blank = Session(u"", 0);
  ASSERT_EQ(Document_Core::OpenFileInNewSession(blank, path), 1);
  Pump();
  EditorSession* s = tab_.activeSession;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(TableModeOf(s).ParquetGridMode, 1);
  EXPECT_EQ(s->source.readOnlyReason, u"Parquet Dataset (Read-Only)");
  EXPECT_EQ(GetCsvCellText(s, 0, 1), u"region [BYTE_ARRAY]");
  EXPECT_EQ(GetCsvCellText(s, 0, 3), u"extra");
  EXPECT_EQ(GetCsvCellText(s, 2, 1), u"south");
  EXPECT_EQ(GetCsvCellText(s, 600, 0), u"599");
  Shot("parquet_grid.png");

  EditorSession* result = nullptr;
  ASSERT_EQ(RunSqlOnSession(s, u"SELECT region, count(*) AS n, sum(amount) AS total FROM current GROUP BY region "
                               u"ORDER BY region",
                            &error, &result, true, nullptr, 1024, nullptr, nullptr, nullptr),
            1)
      << Utf16ToUtf8(error);
  Pump();
  EXPECT_EQ(tab_.activeSession, result);
  EXPECT_EQ(G_SessionList.back(), result);
  EXPECT_EQ(GetCsvCellText(result, 1, 0), u"north");
  EXPECT_EQ(GetCsvCellText(result, 2, 1), u"500");
  Shot("sql_result.png");
}

// A result too big to read whole opens through the open road (whole, mapped in time slices, or
// read in slices), untitled: its folder goes at once, the file stays while the tab reads it and
// goes with the tab (or with a cancelled open); a save asks for a path, the recent list stays.
TEST_F(ParquetSqlWindow, ALargeResultOpensUntitledAndTakesItsFileAlongWhenClosed) {
  const std::string source = dir_ + "/n.csv";
  {
    std::ofstream out(source, std::ios::binary);
    out << "n,label\n";
    for (int i = 0; i < 3000; ++i) out << i << ",row" << i << "\n";
  }
  struct Road {
    const char* name;
    int64_t slicedFrom, mappedFrom, largeViewFrom;
    bool cancel;
  } roads[] = {
      {"whole", int64_t(1) << 40, int64_t(1) << 40, int64_t(1) << 40, false},
      {"mapped in time slices", 64, 64, int64_t(1) << 40, false},
      {"read in slices", 64, int64_t(1) << 40, int64_t(1) << 40, false},
      {"cancelled", 64, 64, int64_t(1) << 40, true},
      {"the mapped large-file view", 64, 64, 64, false},
  };
  EditorSession* blank = Session(u"", 0);
  ASSERT_EQ(Document_Core::OpenFileInNewSession(blank, source), 1);
  Pump();
  EditorSession* s = tab_.activeSession;
  const std::string recentBefore = Document_Core::GetRecentFilesText();
  G_SqlResultReadWholeBytes = 64;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    Document_Core::G_TimeSlicedThresholdBytes = road.slicedFrom;
    G_TimeSlicedMappedMinimumBytes = road.mappedFrom;
    Document_Core::G_LargeViewThresholdBytes = road.largeViewFrom;
    std::u16string error;
    EditorSession* result = nullptr;
    ASSERT_EQ(RunSqlOnSession(s, u"SELECT n * 2 AS twice, label FROM current WHERE n % 3 = 0 ORDER BY n", &error,
                              &result, true, nullptr, 1024, nullptr, nullptr, nullptr),
              1)
        << Utf16ToUtf8(error);
    EXPECT_EQ(tab_.activeSession, result) << "a result read over time is activated as a small one is";
    int folders = -1;
    std::vector<std::string> files;
    SqlTempEntries(&folders, &files);
    EXPECT_EQ(folders, 0) << "the result's folder stays";
    ASSERT_EQ(files.size(), 1u);
    const std::string backing = files[0];
    EXPECT_EQ(result->source.tempDecompressedPath, backing);
    if (road.cancel) {
      ASSERT_TRUE(G_AsyncOpenProgress.active);
      CancelAsyncOpen(result, 1);
      EXPECT_FALSE(fs::exists(backing));
      EXPECT_EQ(result->source.opensUntitled, 0);
      EXPECT_EQ(Document_Core::GetLength(result->text), 0);
    } else {
      StepUntilOpened(result);
      ASSERT_FALSE(G_AsyncOpenProgress.active);
      EXPECT_TRUE(result->path.empty());
      EXPECT_EQ(result->stamp.stampKnown, 0);
      EXPECT_EQ(result->text.modified, 0);
      EXPECT_EQ(TableModeOf(result).CsvTableMode, 1);
      EXPECT_EQ(TableModeOf(result).CsvFreezeHeader, 1);
      EXPECT_EQ(GetCsvCellText(result, 0, 0), u"twice");
      EXPECT_EQ(GetCsvCellText(result, 2, 0), u"6");
      EXPECT_EQ(GetCsvCellText(result, 1000, 1), u"row2997");
      EXPECT_EQ(Document_Core::GetRecentFilesText(), recentBefore);
      EXPECT_TRUE(fs::exists(backing)) << "the tab still reads it";
      EXPECT_EQ(result->largeFile.largeFileMode, road.largeViewFrom == 64 ? 1 : 0);
      EXPECT_EQ(result->largeFile.chunkEditingAllowed, 0);
      if (road.slicedFrom == 64 && road.largeViewFrom != 64) Shot("sql_large_result.png");
    }
    DestroyEditorSession(result);
    EXPECT_FALSE(fs::exists(backing));
  }
}

}  // namespace
