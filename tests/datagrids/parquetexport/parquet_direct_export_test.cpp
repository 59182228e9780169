// The Parquet export's direct road against the intermediate road, on a tab that shows its file
// unchanged: the same Parquet (names, cells, empty texts, order) for the whole view, a filtered
// and a sorted row list and picked columns; the road declined for what the engine would read
// otherwise (a quoted line break, CR, a ragged line), for an edited tab, and for a file changed
// since the snapshot; a canceled export leaves the target as it was.
#include "datagrids/parquetexport/parquet_direct_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/buffer/buffer_io.h"
#include "core/document/io/document_open.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/large/large_file_session.h"
#include "sql/engine/duckdb_memory.h"
#include "datagrids/parquetexport/parquet_export.h"
#include "tabular/editor/export/csv_export_snapshot.h"
#include "tabular/export/export_job.h"
#include "tests/sql/engine_test_support.h"
#include "tests/tabular/editor/grid/editor_grid_fixture.h"
#include "tabular/state/table_state.h"

namespace {

using EngineTest::Lit;
using EngineTest::ReadBytes;
using EngineTest::WriteBytes;

class ParquetDirectExport : public GridTest::EditorGridFixture {
 protected:
  void SetUp() override {
    EditorGridFixture::SetUp();
    EngineTest::UseBuiltLibrary();
    dir_ = EngineTest::TestFolder();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    EditorGridFixture::TearDown();
  }

  // A grid tab over `bytes` written to a file, as if opened from it: no edit, its stamp taken.
  EditorSession* TabOfFile(const std::string& bytes, const std::u16string& text) {
    path_ = dir_ + "/source.csv";
    WriteBytes(path_, bytes);
    EditorSession* s = Table(text);
    TableModeOf(s).CsvFreezeHeader = 1;
    s->path = path_;
    s->text.modified = 0;
    s->stamp.modified = 0;
    s->encoding.decodedEncoding = 1;
    struct stat st {};
    ::stat(path_.c_str(), &st);
    Document_Core::RememberFileStampOf(s, int64_t(st.st_size), int64_t(st.st_mtime));
    return s;
  }
  void Snapshot(EditorSession* s, ExportJob& job, const std::vector<int32_t>& rows, const std::vector<int32_t>& cols,
                const char* name) {
    ASSERT_EQ(SnapshotCsvExportRows(s, &job), 1);
    job.delimiter.assign(1, delimiter_);
    job.format = kExportParquet;
    job.targetPath = dir_;
    job.targetPath += '/';
    job.targetPath += name;
    if (!rows.empty()) {
      job.snapshotRows = rows;
      job.rowList = job.snapshotRows.data();
      job.rowCount = int64_t(rows.size());
    }
    if (!cols.empty()) {
      job.snapshotColumns = cols;
      job.columnMap = job.snapshotColumns.data();
      job.columnCount = int64_t(cols.size());
    }
  }
  // The Parquet file as JSON lines written by the engine: names, texts and NULLs in row order.
  std::string Json(const std::string& parquet) {
    const std::string out = dir_ + "/rows.json";
    const std::string sql = "COPY (SELECT * FROM read_parquet('" + Utf16ToUtf8(Lit(parquet)) + "')) TO '" +
                            Utf16ToUtf8(Lit(out)) + "' (FORMAT JSON)";
    std::u16string error;
    if (!DuckDbExecuteInMemory(Utf8ToUtf16(sql), &error, nullptr, 0)) return "<error> " + Utf16ToUtf8(error);
    std::string text = ReadBytes(out);
    std::filesystem::remove(out);
    return text;
  }
  // Both roads over the same view: the direct one's result code, and whether the files agree.
  void ExpectSameParquet(EditorSession* s, const std::vector<int32_t>& rows, const std::vector<int32_t>& cols,
                         int directResult, const std::string& expected = "") {
    ExportJob direct, viaCsv;
    Snapshot(s, direct, rows, cols, "direct.parquet");
    Snapshot(s, viaCsv, rows, cols, "csv.parquet");
    EXPECT_FALSE(direct.unchangedSourcePath.empty());
    viaCsv.unchangedSourcePath.clear();
    EXPECT_EQ(WriteParquetFromSourceFile(&direct), directResult);
    if (directResult != 1) {
      EXPECT_EQ(ConvertCsvToParquet(&direct), 1);
    }
    EXPECT_EQ(ConvertCsvToParquet(&viaCsv), 1);
    const std::string a = Json(direct.targetPath), b = Json(viaCsv.targetPath);
    EXPECT_EQ(a, b);
    if (!expected.empty()) {
      EXPECT_EQ(a, expected);
    }
    EXPECT_EQ(direct.rowsWritten.load(), direct.rowCount);
    std::filesystem::remove(direct.targetPath);
    std::filesystem::remove(viaCsv.targetPath);
    // Nothing left beside the targets but the source.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
  }
  // The same over its file's mapped bytes (an unedited text store of the mapped original).
  EditorSession* MappedStoreTabOfFile(const std::string& bytes) {
    EditorSession* s = TabOfFile(bytes, Utf8ToUtf16(bytes));
    if (Document_Core::InitFromMappedFile(s->text, path_) != 1 || !s->text.mapped) return nullptr;
    s->text.modified = 0;
    return s;
  }
  // A grid tab over `bytes` opened as a mapped large file, indexed whole.
  EditorSession* MappedTabOfFile(const std::string& bytes) {
    path_ = dir_ + "/source.csv";
    WriteBytes(path_, bytes);
    EditorSession* s = Table(u"");
    if (OpenLargeFileInSession(s, path_, 0) != 1) return nullptr;
    LargeFile_Buffer::GetLineCount(s->largeIndex);
    if (!IsMappedLargeFile(s)) return nullptr;
    TableModeOf(s).CsvTableMode = TableModeOf(s).CsvGridView = TableModeOf(s).CsvFreezeHeader = 1;
    return s;
  }
  // The grid shows these document rows (a sort projection), so the snapshot takes their bytes.
  static void ShowRows(EditorSession* s, const std::vector<int32_t>& rows) {
    TableState& t = TableModeOf(s);
    const int64_t lines = GetSessionLineCount(s);
    t.CsvSortActive = 1;
    t.CsvSortViewToDoc.assign(rows.begin(), rows.end());
    t.CsvSortDocToView.assign(size_t(lines), -1);
    for (size_t v = 0; v < rows.size(); ++v) t.CsvSortDocToView[size_t(rows[v])] = int32_t(v);
    t.CsvSortViewToDocCount = t.CsvSortRowCount = int64_t(rows.size());
    t.CsvSortDocToViewCount = lines;
  }
  std::string dir_, path_;
  char16_t delimiter_ = u',';
};

// Quotes, doubled quotes, empty fields quoted and not, "NULL", non-ASCII, a byte-order mark and a
// header naming one column twice.
constexpr char kTricky[] =
    "\xEF\xBB\xBFid,name,id\n007,\"x\"\"y\",NULL\n,\"\",\n3,M\xC3\xBCller \xF0\x9F\x98\x80,\"a,b\"\n4,plain,z\n";
const std::u16string kTrickyText =
    u"id,name,id\n007,\"x\"\"y\",NULL\n,\"\",\n3,M\u00fcller \U0001F600,\"a,b\"\n4,plain,z\n";

TEST_F(ParquetDirectExport, BothRoadsWriteTheSameParquetForEveryView) {
  EditorSession* s = TabOfFile(kTricky, kTrickyText);
  {
    SCOPED_TRACE("whole");
    ExpectSameParquet(s, {}, {}, 1,
                      "{\"id\":\"007\",\"name\":\"x\\\"y\",\"id_1\":\"NULL\"}\n"
                      "{\"id\":\"\",\"name\":\"\",\"id_1\":\"\"}\n"
                      "{\"id\":\"3\",\"name\":\"M\xC3\xBCller \xF0\x9F\x98\x80\",\"id_1\":\"a,b\"}\n"
                      "{\"id\":\"4\",\"name\":\"plain\",\"id_1\":\"z\"}\n");
  }
  {
    SCOPED_TRACE("filtered");
    ExpectSameParquet(s, {2, 4}, {}, 1);
  }
  {
    SCOPED_TRACE("sorted, columns picked and reordered");
    ExpectSameParquet(s, {4, 1, 3}, {2, 0}, 1,
                      "{\"id\":\"z\",\"id_1\":\"4\"}\n{\"id\":\"NULL\",\"id_1\":\"007\"}\n"
                      "{\"id\":\"a,b\",\"id_1\":\"3\"}\n");
  }
}

// A file without a final line break: its last line, exported among others, ends with the file
// (rows found by a line index of the file, by the mapped text store's and by a mapped large
// file's snapshot).
TEST_F(ParquetDirectExport, TheLastLineWithoutABreakEndsWithTheFile) {
  const std::string bytes = "a,b\n1,x\n2,\"y,z\"";
  const std::string expected = "{\"a\":\"2\",\"b\":\"y,z\"}\n{\"a\":\"1\",\"b\":\"x\"}\n";
  ExpectSameParquet(TabOfFile(bytes, Utf8ToUtf16(bytes)), {2, 1}, {}, 1, expected);
  EditorSession* store = MappedStoreTabOfFile(bytes);
  ASSERT_NE(store, nullptr);
  ExpectSameParquet(store, {2, 1}, {}, 1, expected);
  ExpectSameParquet(store, {1}, {1}, 1, "{\"b\":\"x\"}\n");
  EditorSession* mapped = MappedTabOfFile(bytes);
  ASSERT_NE(mapped, nullptr);
  ShowRows(mapped, {2, 1});
  ExpectSameParquet(mapped, {}, {}, 1, expected);
}

// Other delimiters: a tab, and a quote of SQL's own.
TEST_F(ParquetDirectExport, TabsAndApostrophesDelimitFieldsOnBothRoads) {
  for (const char16_t d : {u'\t', u'\''}) {
    std::string bytes = "a,x|b\n\"1,p\"|\"q\"\n\"2\"\"\"|\n";
    for (char& c : bytes) if (c == '|') c = char(d);
    delimiter_ = d;
    EditorSession* s = TabOfFile(bytes, Utf8ToUtf16(bytes));
    ExpectSameParquet(s, {}, {}, 1);
    ExpectSameParquet(s, {2}, {1, 0}, 1);
  }
}

// Enough rows for the copy to be written by several threads, each at its place: the order holds.
TEST_F(ParquetDirectExport, ManyRowsKeepTheViewsOrder) {
  std::string bytes = "n,text\n";
  for (int i = 1; i <= 300000; ++i) bytes += std::to_string(i) + (i % 7 ? ",plain\n" : ",\"quoted, \"\"x\"\"\"\n");
  EditorSession* s = TabOfFile(bytes, Utf8ToUtf16(bytes));
  std::vector<int32_t> rows;
  for (int32_t d = 300000; d >= 1; d -= 2) rows.push_back(d);
  ExpectSameParquet(s, rows, {}, 1);
}

// A mapped file's snapshot knows its rows' bytes (after the byte-order mark): the copy of a sorted
// view's rows is taken from them.
TEST_F(ParquetDirectExport, AMappedFileGivesTheSameParquetFromItsSnapshotsRowBytes) {
  const std::string path = dir_ + "/mapped.csv";
  WriteBytes(path, kTricky);
  EditorSession* s = Table(u"");
  ASSERT_EQ(OpenLargeFileInSession(s, path, 0), 1);
  LargeFile_Buffer::GetLineCount(s->largeIndex);  // indexed whole, as the indexing thread leaves it
  ASSERT_TRUE(IsMappedLargeFile(s));
  TableModeOf(s).CsvTableMode = TableModeOf(s).CsvGridView = TableModeOf(s).CsvFreezeHeader = 1;
  const std::string whole =
      "{\"id\":\"007\",\"name\":\"x\\\"y\",\"id_1\":\"NULL\"}\n"
      "{\"id\":\"\",\"name\":\"\",\"id_1\":\"\"}\n"
      "{\"id\":\"3\",\"name\":\"M\xC3\xBCller \xF0\x9F\x98\x80\",\"id_1\":\"a,b\"}\n"
      "{\"id\":\"4\",\"name\":\"plain\",\"id_1\":\"z\"}\n";
  {
    SCOPED_TRACE("whole");
    ExpectSameParquet(s, {}, {}, 1, whole);
  }
  TableState& t = TableModeOf(s);
  t.CsvSortActive = 1;
  t.CsvSortViewToDoc = {0, 4, 1, 3};
  t.CsvSortDocToView = {0, 2, -1, 3, 1, -1};
  t.CsvSortViewToDocCount = t.CsvSortRowCount = 4;
  t.CsvSortDocToViewCount = 6;
  {
    SCOPED_TRACE("sorted");
    ExportJob job;
    ASSERT_EQ(SnapshotCsvExportRows(s, &job), 1);
    ASSERT_EQ(job.rowCount, 3);
    ExpectSameParquet(s, {}, {2, 0}, 1,
                      "{\"id\":\"z\",\"id_1\":\"4\"}\n{\"id\":\"NULL\",\"id_1\":\"007\"}\n"
                      "{\"id\":\"a,b\",\"id_1\":\"3\"}\n");
  }
}

// A view holding a line the engine would read otherwise takes the intermediate road; a view that
// leaves such lines out is read directly, as its rows are all that reach the engine. Both for a
// tab of text (its rows found by a line index of the file) and a mapped file (the snapshot's
// row bytes).
TEST_F(ParquetDirectExport, FilesTheEngineWouldReadOtherwiseTakeTheIntermediateRoad) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
    int32_t bad, good;  // a line out of the form, and one in it (0: none)
  };
  const Case cases[] = {
      {"a quoted line break", "a,b\n1,\"x\ny\"\n2,z\n", u"a,b\n1,\"x\ny\"\n2,z\n", 1, 3},
      {"CR LF", "a,b\r\n1,x\r\n", u"a,b\r\n1,x\r\n", 1, 0},
      {"a ragged line", "a,b\n1\n2,z\n", u"a,b\n1\n2,z\n", 1, 2},
      {"a quote inside a field", "a,b\n1,x\"y\n2,z\n", u"a,b\n1,x\"y\n2,z\n", 1, 2},
      {"an empty line", "a,b\n1,x\n\n2,z\n", u"a,b\n1,x\n\n2,z\n", 2, 3},
      {"invalid UTF-8", "a,b\n1,\xFF\xFE\n", u"a,b\n1,\uFFFD\uFFFD\n", 1, 0},
  };
  for (const Case& c : cases) {
    for (const bool mapped : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (mapped ? ", mapped" : ", text"));
      EditorSession* s = mapped ? MappedTabOfFile(c.bytes) : TabOfFile(c.bytes, c.text);
      ASSERT_NE(s, nullptr);
      if (!mapped) ExpectSameParquet(s, {}, {}, -1);
      for (const int32_t row : {c.bad, c.good}) {
        if (row == 0) continue;
        SCOPED_TRACE(row == c.bad ? "the line out of the form" : "a line in the form");
        if (mapped) ShowRows(s, {row});
        ExpectSameParquet(s, mapped ? std::vector<int32_t>{} : std::vector<int32_t>{row}, {}, row == c.bad ? -1 : 1);
      }
    }
  }
}

TEST_F(ParquetDirectExport, AnEditedOrChangedFileIsNotReadDirectlyAndACancelKeepsTheTarget) {
  EditorSession* s = TabOfFile(kTricky, kTrickyText);
  for (const std::vector<int32_t>& rows : {std::vector<int32_t>{}, std::vector<int32_t>{3, 1}}) {
    ExportJob canceled;
    Snapshot(s, canceled, rows, {}, "keep.parquet");
    WriteBytes(canceled.targetPath, "precious");
    canceled.cancelFlag.store(1);
    EXPECT_EQ(WriteParquetFromSourceFile(&canceled), 2);
    EXPECT_EQ(ReadBytes(canceled.targetPath), "precious");
    std::filesystem::remove(canceled.targetPath);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
  }

  s->stamp.modified = 1;
  ExportJob edited;
  ASSERT_EQ(SnapshotCsvExportRows(s, &edited), 1);
  EXPECT_TRUE(edited.unchangedSourcePath.empty());
  EXPECT_EQ(WriteParquetFromSourceFile(&edited), -1);

  s->stamp.modified = 0;
  ExportJob changed;
  Snapshot(s, changed, {}, {}, "changed.parquet");
  ASSERT_FALSE(changed.unchangedSourcePath.empty());
  std::string grown = kTricky;
  grown += "5,more,rows\n";
  WriteBytes(path_, grown);  // after the snapshot
  EXPECT_EQ(WriteParquetFromSourceFile(&changed), -1);
  EXPECT_FALSE(std::filesystem::exists(changed.targetPath));
}

}  // namespace
