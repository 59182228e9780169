// The Parquet grid and the SQL road in the real main window: a .parquet file opens as a
// read-only grid whose cells come from the model, and a query's result opens as the new active
// tab in grid mode. With QUORVEX_SHOT_DIR set the grids are saved there as parquet_grid.png and
// sql_result.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/document/document_open.h"
#include "core/text/text_utf.h"
#include "logtools/duckdb_api.h"
#include "logtools/duckdb_memory.h"
#include "logtools/sqlrun/sql_run.h"
#include "platform/ui/ui_drawing.h"
#include "tabular/csv_cells.h"
#include "tests/app/main_window_fixture.h"
#include "tests/logtools/engine_test_support.h"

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
  EXPECT_EQ(s->table.ParquetGridMode, 1);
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

}  // namespace
