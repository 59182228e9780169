// The Parquet grid: pages of 256 rows, the header of nested columns, cell text and quoting, and
// the model's life in a session.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "sql/engine/duckdb_api.h"
#include "sql/engine/duckdb_memory.h"
#include "datagrids/parquet/parquet_grid.h"
#include "datagrids/parquet/parquet_grid_mode.h"
#include "sql/run/sql_direct_read.h"
#include "tests/sql/engine_test_support.h"

namespace {

using EngineTest::Lit;

// Each test runs in a session fixture that supplies dir_, the folder where its Parquet files are
// written. The models are made and freed by hand: each successful ParquetGrid_Open needs its
// ParquetGrid_Free, except where an EditorSession holds the model.
class ParquetGridTest : public EngineTest::SessionFixture {
 protected:
  // Has the engine itself write the file, with a COPY run in memory, so the grid is checked
  // against real Parquet output. A failed COPY is recorded as a test failure, yet the path is
  // still returned, and the test then goes on to open whatever is there.
  std::string MakeParquet(const std::string& name, const std::string& select) {
    const std::string path = dir_ + "/" + name;
    std::u16string error;
    EXPECT_EQ(DuckDbExecuteInMemory(u"COPY (" + Utf8ToUtf16(select) + u") TO '" + Lit(path) + u"' (FORMAT PARQUET);",
                                    &error, nullptr, 0),
              1)
        << Utf16ToUtf8(error);
    return path;
  }
};

// Row 0 is the header, so 300 data rows give a count of 301, and grid row r shows data row r - 1.
// Pages count data rows: grid row 256 is data row 255, the last of the first page, while grid row
// 257 is data row 256, the first of the second.
TEST_F(ParquetGridTest, PagesOf256Rows) {
  const std::string path = MakeParquet(
      "rows.parquet", "SELECT i AS id, CASE WHEN i % 3 = 0 THEN NULL ELSE 'v' || i END AS name FROM range(300) t(i)");
  ParquetGrid* m = nullptr;
  ASSERT_EQ(ParquetGrid_Open(path, &m), 1);
  EXPECT_EQ(ParquetGrid_RowCount(m), 301);
  EXPECT_EQ(ParquetGrid_ColumnCount(m), 2);
  EXPECT_EQ(ParquetGrid_GetRowText(m, 0), u"id [INT64],name [BYTE_ARRAY]");
  // Reading the header leaves the first page in place, so both fields still describe data rows 0
  // to 255.
  EXPECT_EQ(m->pageFirstRow, 0);
  EXPECT_EQ(m->pageRowCount, 256);
  EXPECT_EQ(ParquetGrid_GetRowText(m, 1), u"0,");  // a NULL name is an empty field
  EXPECT_EQ(ParquetGrid_GetRowText(m, 2), u"1,v1");

  EXPECT_EQ(ParquetGrid_GetRowText(m, 257), u"256,v256");
  EXPECT_EQ(m->pageFirstRow, 256);
  // The last page is short: 300 - 256 = 44 rows.
  EXPECT_EQ(m->pageRowCount, 44);
  EXPECT_EQ(ParquetGrid_GetRowText(m, 300), u"299,v299");
  EXPECT_EQ(ParquetGrid_GetRowText(m, 301), u"");
  EXPECT_EQ(ParquetGrid_GetRowText(m, -1), u"");
  // Stepping back over the page edge loads the first page again. 255 divides by 3, so the name is
  // NULL and the text ends at the comma.
  EXPECT_EQ(ParquetGrid_GetRowText(m, 256), u"255,");
  EXPECT_EQ(m->pageFirstRow, 0);
  // A page past the end is no error: the load succeeds and holds zero rows.
  EXPECT_EQ(ParquetGrid_LoadPage(m, 400), 1);
  EXPECT_EQ(m->pageRowCount, 0);
  ParquetGrid_Free(m);
  // Both readers accept a null model and answer as for an empty grid.
  EXPECT_EQ(ParquetGrid_RowCount(nullptr), 0);
  EXPECT_EQ(ParquetGrid_GetRowText(nullptr, 0), u"");
}

// The values fall while the rows rise, so a row number shown in place of the column, or rows
// sorted by the column, would change the texts. Data row 256 holds 1000 - 256 = 744 and sits at
// grid row 257, the start of the second page.
TEST_F(ParquetGridTest, AColumnNamedFileRowNumberIsShownAndKeepsTheFileOrder) {
  // The engine's own row-number column has this name; the file's column must not give way to it.
  const std::string path = MakeParquet(
      "own.parquet", "SELECT 1000 - i AS file_row_number, 'r' || i AS name FROM range(300) t(i) ORDER BY i");
  ParquetGrid* m = nullptr;
  ASSERT_EQ(ParquetGrid_Open(path, &m), 1);
  EXPECT_EQ(ParquetGrid_ColumnCount(m), 2);
  EXPECT_EQ(ParquetGrid_GetRowText(m, 1), u"1000,r0");
  EXPECT_EQ(ParquetGrid_GetRowText(m, 300), u"701,r299");
  EXPECT_EQ(ParquetGrid_GetRowText(m, 257), u"744,r256");
  ParquetGrid_Free(m);
}

// The fetcher is started after the open and reads pages in the background. The reader without
// waiting returns at once and tells through pending whether the row is still to come, which sets
// an empty answer apart from an empty row.
TEST_F(ParquetGridTest, PaintingWaitsForNoPage) {
  const std::string path = MakeParquet("rows.parquet", "SELECT i AS id, 'v' || i AS name FROM range(2000) t(i)");
  ParquetGrid* m = nullptr;
  ASSERT_EQ(ParquetGrid_Open(path, &m), 1);
  ASSERT_EQ(ParquetGrid_StartFetcher(m), 1);
  bool pending = true;
  EXPECT_EQ(ParquetGrid_GetRowTextNoWait(m, 0, &pending), u"id [INT64],name [BYTE_ARRAY]");
  EXPECT_FALSE(pending);
  EXPECT_EQ(ParquetGrid_GetRowTextNoWait(m, 5, &pending), u"4,v4");  // the first page is read at open
  EXPECT_FALSE(pending);
  // A row of another page draws empty, and is there once its page landed (one redraw).
  EXPECT_EQ(ParquetGrid_GetRowTextNoWait(m, 1801, &pending), u"");
  EXPECT_TRUE(pending);
  bool landed = false;
  // Polls up to 500 times with 10 ms between, about five seconds, so a page that never lands fails
  // the test and does not hang it.
  for (int i = 0; i < 500 && !landed; ++i) {
    landed = ParquetGrid_TakeLanded(m);
    if (!landed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(landed);
  // Taking the landed mark clears it, so one page causes one redraw.
  EXPECT_FALSE(ParquetGrid_TakeLanded(m));
  EXPECT_EQ(ParquetGrid_GetRowTextNoWait(m, 1801, &pending), u"1800,v1800");
  EXPECT_FALSE(pending);
  EXPECT_EQ(ParquetGrid_GetRowTextNoWait(m, 5, &pending), u"4,v4");  // the page before is kept
  // The exact reader never waits on the worker, and the worker stops with the model.
  EXPECT_EQ(ParquetGrid_GetRowText(m, 1000), u"999,v999");
  // Data row 1499 lies in the page from 1280, which nothing has read yet, so the model is freed
  // right after a page was asked for. Free has to cope with a fetch that may still be running.
  ParquetGrid_GetRowTextNoWait(m, 1500, &pending);
  ParquetGrid_Free(m);
}

TEST_F(ParquetGridTest, NestedColumnsQuotingAndEmptyFiles) {
  const std::string nested = MakeParquet(
      "nested.parquet",
      "SELECT 1 AS id, {'a': 1, 'b': 'x'} AS s, [1, 2] AS l, 'say \"hi\", then go' AS note");
  ParquetGrid* m = nullptr;
  ASSERT_EQ(ParquetGrid_Open(nested, &m), 1);
  ASSERT_EQ(ParquetGrid_ColumnCount(m), 4);
  EXPECT_EQ(m->columns[0].name, u"id");
  EXPECT_EQ(m->columns[1].name, u"s");
  EXPECT_EQ(m->columns[2].name, u"l");
  EXPECT_EQ(m->columns[3].name, u"note");
  EXPECT_EQ(m->columns[1].type, u"");  // a group has no type of its own: its name alone
  EXPECT_TRUE(ParquetGrid_GetRowText(m, 0).starts_with(u"id [INT32],s,l,note")) << Utf16ToUtf8(ParquetGrid_GetRowText(m, 0));
  // A field holding a comma or a quote is wrapped in quotes and its inner quotes are doubled, so
  // the struct and the list each stay one field although their texts contain commas.
  EXPECT_EQ(ParquetGrid_GetRowText(m, 1), u"1,\"{'a': 1, 'b': x}\",\"[1, 2]\",\"say \"\"hi\"\", then go\"");
  ParquetGrid_Free(m);

  const std::string empty = MakeParquet("empty.parquet", "SELECT 1 AS a, 'x' AS b WHERE false");
  ASSERT_EQ(ParquetGrid_Open(empty, &m), 1);
  // Without data rows the header still counts as one row, and row 1 is already past the end.
  EXPECT_EQ(ParquetGrid_RowCount(m), 1);
  EXPECT_EQ(ParquetGrid_GetRowText(m, 1), u"");
  ParquetGrid_Free(m);

  const std::string notParquet = dir_ + "/bad.parquet";
  EngineTest::WriteBytes(notParquet, "a,b\n1,2\n");
  // m still holds the address of the model freed above. Cleared here, it can show that neither
  // failed open stores a pointer.
  m = nullptr;
  EXPECT_EQ(ParquetGrid_Open(notParquet, &m), 0);
  EXPECT_EQ(ParquetGrid_Open(dir_ + "/missing.parquet", &m), 0);
  EXPECT_EQ(m, nullptr);

  // A CR or an LF alone is enough to need quotes. Empty text stays bare, so in a row it looks the
  // same as a NULL.
  EXPECT_EQ(ParquetGrid_QuoteField(u"plain"), u"plain");
  EXPECT_EQ(ParquetGrid_QuoteField(u"a\rb"), u"\"a\rb\"");
  EXPECT_EQ(ParquetGrid_QuoteField(u"a\nb"), u"\"a\nb\"");
  EXPECT_EQ(ParquetGrid_QuoteField(u""), u"");
}

TEST_F(ParquetGridTest, ModelLifeInASession) {
  const std::string first = MakeParquet("a.parquet", "SELECT 1 AS x");
  const std::string second = MakeParquet("b.parquet", "SELECT 2 AS y, 3 AS z");
  // Gives the table state the function that closes this kind of grid, before any session exists.
  G_TableStateHooks.freeGrids = CloseParquetGrid;
  TabContext tab;
  EditorSession* s = CreateEditorSession(&tab);

  ASSERT_EQ(OpenParquetAsGrid(s, first), 1);
  ParquetGrid* a = SessionParquetGrid(s);
  ASSERT_NE(a, nullptr);
  // A copy of the path, since the model that owns it is gone after the second open.
  const std::string firstSpill = a->instance.tempDir;
  EXPECT_EQ(TableModeOf(s).ParquetGridMode, 1);
  EXPECT_EQ(s->source.readOnly, 1);
  EXPECT_EQ(s->source.readOnlyReason, u"Parquet Dataset (Read-Only)");
  EXPECT_EQ(s->path, first);
  // The Parquet grid runs on the table mode of CSV, with the comma that also joins the fields of
  // its row texts.
  EXPECT_EQ(TableModeOf(s).CsvTableMode, 1);
  EXPECT_EQ(TableModeOf(s).CsvDelimiter, u",");
  EXPECT_EQ(TableModeOf(s).CsvGridColumnCount, 1);
  EXPECT_EQ(CanQuerySessionFileDirectly(s), 1);

  // A second open frees the first model (its database closes: the spill folder goes with it).
  ASSERT_EQ(OpenParquetAsGrid(s, second), 1);
  EXPECT_FALSE(std::filesystem::exists(firstSpill));
  EXPECT_EQ(TableModeOf(s).CsvGridColumnCount, 2);
  const std::string secondSpill = SessionParquetGrid(s)->instance.tempDir;
  // An empty path would make the later check that the folder is gone pass without proving
  // anything.
  ASSERT_FALSE(secondSpill.empty());

  // A failed open leaves no grid behind.
  EXPECT_EQ(OpenParquetAsGrid(s, dir_ + "/missing.parquet"), 0);
  EXPECT_EQ(TableModeOf(s).ParquetGridMode, 0);
  EXPECT_EQ(SessionParquetGrid(s), nullptr);
  EXPECT_FALSE(std::filesystem::exists(secondSpill));

  ASSERT_EQ(OpenParquetAsGrid(s, second), 1);
  const std::string thirdSpill = SessionParquetGrid(s)->instance.tempDir;
  DestroyEditorSession(s);  // freeing the session closes its database
  EXPECT_FALSE(std::filesystem::exists(thirdSpill));
}

TEST_F(ParquetGridTest, OpenProbe) {
  const std::string path = MakeParquet("p.parquet", "SELECT i FROM range(2000) t(i)");
  // Starting at -1, the checks below hold only if the probe really stored its times.
  int64_t median = -1, p95 = -1;
  EXPECT_GE(ProbeParquetFile(path, 3, &median, &p95), 1);
  EXPECT_GE(median, 1);
  EXPECT_GE(p95, median);
  int64_t fetched = 0, freezes = 0, longest = 0;
  EXPECT_GE(ParquetGrid_ScrollProbe(path, 10, &fetched, &freezes, &longest), 0);
  EXPECT_EQ(fetched, 10);
  // A file that only starts like Parquet opens nothing, so there is no open time.
  const std::string fake = dir_ + "/fake.parquet";
  // Parquet files carry the PAR1 mark at both ends, with the footer before the last one. This text
  // has only the first.
  EngineTest::WriteBytes(fake, "PAR1 and no more");
  EXPECT_EQ(ProbeParquetFile(fake, 1, &median, &p95), -1);
  EXPECT_EQ(ProbeParquetFile(dir_ + "/missing.parquet", 1, &median, &p95), -1);
}

// In a fresh process: a library once loaded stays mapped, where the system's search finds it.
TEST_F(ParquetGridTest, WithoutTheEngineTheProbeAnswersMinusOne) {
  // This style runs the test program again for the child, so the child has not loaded the engine
  // through earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code, as a failed expectation inside it would not reach the
  // parent. It exits with 0 only if the probe answers -1, leaves median at 0 and the open fails
  // too.
  EXPECT_EXIT(
      {
        G_DuckDbLibrarySetting = [this] { return dir_ + "/missing.so"; };
        setenv("QUORVEX_DUCKDB_LIB", (dir_ + "/missing").c_str(), 1);
        int64_t median = 0;
        ParquetGrid* m = nullptr;
        const bool ok = ProbeParquetFile(dir_ + "/p.parquet", 3, &median, nullptr) == -1 && median == 0 &&
                        ParquetGrid_Open(EngineTest::kBuiltLibrary, &m) == 0;
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
