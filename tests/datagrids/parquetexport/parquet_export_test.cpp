// The Parquet export writer read back through the engine: every cell as it was (empty texts,
// "NULL", quotes, commas, long and non-ASCII texts), inferred types, paths with quotes, and the
// existing target kept when the export fails or is canceled.
#include "datagrids/parquetexport/parquet_export.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sql/engine/duckdb_memory.h"
#include "tabular/export/export_job.h"
#include "tests/sql/engine_test_support.h"

namespace {

using EngineTest::Lit;
using EngineTest::ReadBytes;
using EngineTest::WriteBytes;

// Tests fill an ExportJob by hand, with no editor session, and read the written file back through
// the engine. Query turns a result into plain text, so one string comparison covers both the cells
// and their order.
class ParquetExport : public EngineTest::SessionFixture {
 protected:
  // The rows of a query as "a|b" lines (NULL as <null>), written by the engine to a CSV file.
  std::string Query(const std::string& select) {
    const std::string out = dir_ + "/query.txt";
    // All columns are joined into one field a line. The delimiter is a tab because the cells under
    // test hold commas.
    const std::string sql = "COPY (SELECT concat_ws('|', *COLUMNS(*)) FROM (" + select + ")) TO '" +
                            Utf16ToUtf8(Lit(out)) + "' (HEADER false, QUOTE '', DELIMITER '\\t')";
    std::u16string error;
    // The error comes back as the result, so a failed query shows its message in the comparison.
    if (!DuckDbExecuteInMemory(Utf8ToUtf16(sql), &error, nullptr, 0)) return "<error> " + Utf16ToUtf8(error);
    std::string text = ReadBytes(out);
    // Tests count the entries of dir_, so the helper's own file must not stay.
    std::filesystem::remove(out);
    return text;
  }
  // The column list goes into the SQL as it is, so callers can pass expressions such as
  // length(text).
  std::string Cells(const std::string& parquet, const std::string& what = "*") {
    return Query("SELECT " + what + " FROM read_parquet('" + Utf16ToUtf8(Lit(parquet)) + "')");
  }
};

TEST_F(ParquetExport, CellsComeBackAsTheGridShowsThem) {
  const std::string longText(40000, 'x');
  // The code is empty in two rows, once quoted and once bare, and the first row's text is the four
  // letters NULL. All must come back as text, none as a missing value.
  const std::u16string text = u"007,NULL\n\"\",\"a,b\"\n,\"x\"\"y\"\n" + Utf8ToUtf16(longText) +
                              u",M\u00fcller \U0001F600";
  ExportJob job;
  job.sourceText = text;
  job.headerLine = u"code,text";
  job.headerFlag = 1;
  // The apostrophe has to survive being placed in a quoted SQL path.
  job.targetPath = dir_ + "/it's.parquet";
  job.format = kExportParquet;
  ASSERT_EQ(ConvertCsvToParquet(&job), 1);
  // The header is passed apart from sourceText, so only the four data rows count.
  EXPECT_EQ(job.rowsWritten.load(), 4);
  EXPECT_EQ(Cells(job.targetPath, "code IS NULL OR text IS NULL"), "false\nfalse\nfalse\nfalse\n");
  // Lengths count characters, not bytes: the last text has 6 letters, a space and one emoji, which
  // makes 8.
  EXPECT_EQ(Cells(job.targetPath, "code, length(text)"), "007|4\n|3\n|3\n" + longText + "|8\n");
  EXPECT_EQ(Cells(job.targetPath, "text"), "NULL\na,b\nx\"y\nM\u00fcller \U0001F600\n");
  EXPECT_EQ(Cells(job.targetPath, "length(code)"), "3\n0\n0\n40000\n");
  // Nothing left beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

TEST_F(ParquetExport, InferenceTypesAnIntegerColumn) {
  ExportJob job;
  job.sourceText = u"1,a\n22,b";
  job.headerLine = u"n,s";
  job.headerFlag = 1;
  job.targetPath = dir_ + "/typed.parquet";
  job.typeInference = 1;
  ASSERT_EQ(ConvertCsvToParquet(&job), 1);
  EXPECT_EQ(Cells(job.targetPath, "typeof(n), typeof(s), n + 1"), "BIGINT|VARCHAR|2\nBIGINT|VARCHAR|23\n");
  // The same job runs again over its own target: the old file is replaced, and without inference
  // even whole numbers stay text.
  job.typeInference = 0;
  ASSERT_EQ(ConvertCsvToParquet(&job), 1);
  EXPECT_EQ(Cells(job.targetPath, "typeof(n)"), "VARCHAR\nVARCHAR\n");
}

// The result codes differ: 2 for a canceled export, 0 for a failed one. The flag is set before the
// call, so the job is canceled from the start.
TEST_F(ParquetExport, AFailingOrCanceledExportKeepsTheExistingTarget) {
  const std::string target = dir_ + "/keep.parquet";
  WriteBytes(target, "precious");
  ExportJob canceled;
  canceled.sourceText = u"a\n1";
  canceled.targetPath = target;
  canceled.cancelFlag.store(1);
  EXPECT_EQ(ConvertCsvToParquet(&canceled), 2);
  EXPECT_EQ(ReadBytes(target), "precious");

  ExportJob failing;  // the folder of the engine's temp does not exist
  failing.sourceText = u"a\n1";
  failing.targetPath = dir_ + "/missing/out.parquet";
  EXPECT_EQ(ConvertCsvToParquet(&failing), 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);

  // Without the engine: 0 and no file.
  setenv("QUORVEX_DUCKDB_LIB", (dir_ + "/no-such-library.so").c_str(), 1);
  // Drops the loaded engine, so the next use has to look for the library again.
  UnloadDuckDbLibrary();
  G_DuckDbLibrarySetting = [this] { return dir_ + "/no-such-library.so"; };
  // The system may still supply an engine of its own, and then these checks are skipped.
  if (DuckDbAvailable() == 0) {
    ExportJob none;
    none.sourceText = u"a\n1";
    none.targetPath = dir_ + "/none.parquet";
    EXPECT_EQ(ConvertCsvToParquet(&none), 0);
    EXPECT_FALSE(std::filesystem::exists(none.targetPath));
  }
  // The function captured this test object, so it must not outlive the test. Unloading lets later
  // tests look the library up afresh.
  G_DuckDbLibrarySetting = nullptr;
  UnloadDuckDbLibrary();
}

// Compares the whole statement, so a change to one option must be made here too. all_varchar keeps
// 007 from becoming 7, and allow_quoted_nulls=false keeps a quoted empty field as empty text. The
// apostrophe in the source path is doubled.
TEST_F(ParquetExport, TheStatementReadsOurOwnFileWithoutSniffing) {
  EXPECT_EQ(Utf16ToUtf8(ParquetExportStatement(u"/t/a'b.csv", u"/t/o.parquet", true, false)),
            "COPY (SELECT * FROM read_csv('/t/a''b.csv', header=true, all_varchar=true, null_padding=true, "
            "delim=',', quote='\"', escape='\"', allow_quoted_nulls=false)) TO '/t/o.parquet' (FORMAT PARQUET, "
            "COMPRESSION ZSTD)");
}

}  // namespace
