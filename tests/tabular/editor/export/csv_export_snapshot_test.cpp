// The row snapshot of an export of what the grid shows, and the export run over it: which rows
// and columns, in which order, read from a copy that edits and closing the tab do not reach.
#include "tabular/editor/export/csv_export_snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/large/large_file_session.h"
#include "core/document/background/worker_events.h"
#include "tabular/editor/export/export_sanitizer_choices.h"
#include "tabular/export/csv_export_worker.h"
#include "tabular/export/export_pending_rows.h"
#include "tabular/export/export_job.h"
#include "tabular/grid/csv_column_layout.h"
#include "tests/tabular/editor/grid/editor_grid_fixture.h"
#include "tests/support/command_output.h"
#include "tabular/state/table_state.h"

namespace {

using GridTest::EditorGridFixture;

class ExportSnapshotTest : public EditorGridFixture {
 protected:
  void SetUp() override {
    EditorGridFixture::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("qv_export_snapshot_" + std::to_string(::getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    EditorGridFixture::TearDown();
  }
  std::vector<int32_t> Rows(const ExportJob& job) const {
    return std::vector<int32_t>(job.rowList, job.rowList + job.rowCount);
  }
  // The rows the whole snapshot takes, checked against the launch's one, whose rows the writer's
  // thread finishes: the same rows, and none before.
  std::vector<int32_t> SnapshotRows(EditorSession* s, ExportJob& job) const {
    if (SnapshotCsvExportRows(s, &job) != 1) return {-100};
    ExportJob deferred;
    EXPECT_EQ(TakeCsvExportRowSnapshot(s, &deferred), 1);
    EXPECT_EQ(deferred.rowList, nullptr);
    EXPECT_GE(deferred.totalRows.load(), job.rowCount);
    EXPECT_TRUE(FinishExportPendingRows(&deferred));
    EXPECT_EQ(Rows(deferred), Rows(job));
    EXPECT_EQ(deferred.totalRows.load(), job.rowCount);
    EXPECT_NE(deferred.rowList, nullptr);
    return Rows(job);
  }
  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

void InstallSort(TableState& t, CsvRowArray viewToDoc) {
  t.CsvSortActive = 1;
  t.CsvSortViewToDoc = viewToDoc;
  t.CsvSortDocToView.assign(viewToDoc.size() + 1, -1);
  for (size_t v = 0; v < viewToDoc.size(); ++v) t.CsvSortDocToView[size_t(viewToDoc[v])] = int32_t(v);
  t.CsvSortViewToDocCount = t.CsvSortRowCount = int64_t(viewToDoc.size());
  t.CsvSortDocToViewCount = int64_t(t.CsvSortDocToView.size());
}

void InstallFilter(TableState& t, CsvRowArray viewToDoc) {
  t.CsvFilterActive = 1;
  t.CsvFilterPatterns[0] = u"x";
  t.CsvFilterViewToDoc = viewToDoc;
  t.CsvFilterDocToView.assign(8, -1);
  t.CsvFilterViewToDocCount = t.CsvFilterRowCount = int64_t(viewToDoc.size());
  t.CsvFilterDocToViewCount = int64_t(t.CsvFilterDocToView.size());
}

TEST_F(ExportSnapshotTest, RowsFollowWhatTheGridShows) {
  // A final line break adds no row; the header goes once, as the header.
  EditorSession* s = Table(u"h\nb\na\nc\n");
  ExportJob plain;
  EXPECT_EQ(SnapshotRows(s, plain), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(plain.headerFlag, 1);
  EXPECT_EQ(plain.headerLine, u"h");
  EXPECT_EQ(plain.totalRows.load(), 3);

  // A sort whose map holds row 0 and the trailing empty line: both left out.
  InstallSort(TableModeOf(s), {4, 0, 2, 1, 3});
  ExportJob sorted;
  EXPECT_EQ(SnapshotRows(s, sorted), (std::vector<int32_t>{2, 1, 3}));

  // A column filter over the sort keeps the sort's order.
  InstallFilter(TableModeOf(s), {2, 3});
  ExportJob filtered;
  EXPECT_EQ(SnapshotRows(s, filtered), (std::vector<int32_t>{2, 3}));

  // The in-place SQL row map comes first.
  TableModeOf(s).CsvRowMapActive = 1;
  TableModeOf(s).CsvRowMapViewToDoc = {3, 9, -1, 1};
  TableModeOf(s).CsvRowMapRowCount = 4;
  ExportJob mapped;
  EXPECT_EQ(SnapshotRows(s, mapped), (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(CsvHasExportableView(s), 1);

  // Outside table mode: line 0 is a row, every field in its own order.
  EditorSession* text = Plain(u"x,y\n1,2");
  ExportJob lines;
  EXPECT_EQ(SnapshotRows(text, lines), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(lines.headerFlag, 0);
  EXPECT_EQ(lines.columnMap, nullptr);
  EXPECT_EQ(CsvHasExportableView(text), 0);
  EXPECT_EQ(SnapshotCsvExportRows(nullptr, &lines), 0);
  EXPECT_EQ(SnapshotCsvExportRows(text, nullptr), 0);
}

TEST_F(ExportSnapshotTest, HiddenColumnsAreLeftOut) {
  EditorSession* s = Table(u"a,b,c,d,e\n0,1,2,3,4\n");
  HideCsvColumn(s, 1, 1);
  ExportJob job;
  ASSERT_EQ(SnapshotCsvExportRows(s, &job), 1);
  ASSERT_EQ(job.columnCount, 4);
  EXPECT_EQ(std::vector<int32_t>(job.columnMap, job.columnMap + 4), (std::vector<int32_t>{0, 2, 3, 4}));
  job.targetPath = Path("cols.csv");
  job.delimiter = u",";
  ASSERT_EQ(RunCsvExportJob(&job), 1);
  EXPECT_EQ(Read(job.targetPath), "a,c,d,e\n0,2,3,4\n");
}

TEST_F(ExportSnapshotTest, TheExportReadsTheSnapshotNotTheLiveTab) {
  EditorSession* s = Table(u"name,n\nx,1\ny,2\nz,3");
  InstallSort(TableModeOf(s), {0, 3, 1, 2});
  ExportJob* job = new ExportJob;
  ASSERT_EQ(TakeCsvExportRowSnapshot(s, job), 1);  // the rows finished by the writer, as the worker's are
  job->targetPath = Path("out.jsonl");
  job->delimiter = u",";
  // The tab changes and is closed before the worker reads a row.
  Document_Core::InsertText(s->text, 0, u"EDITED\n");
  sessions_.erase(std::find(sessions_.begin(), sessions_.end(), s));
  DestroyEditorSession(s);
  ASSERT_EQ(RunCsvExportJob(job), 1);
  EXPECT_EQ(Read(job->targetPath),
            "{\"name\": \"z\", \"n\": \"3\"}\n{\"name\": \"x\", \"n\": \"1\"}\n{\"name\": \"y\", \"n\": \"2\"}\n");
  EXPECT_EQ(job->rowsWritten.load(), 3);
  delete job;
}

TEST_F(ExportSnapshotTest, ACanceledOrFailedExportLeavesTheTargetAsItWas) {
  EditorSession* s = Table(u"a\n1\n2");
  const std::string target = Path("keep.csv");
  { std::ofstream(target) << "precious"; }
  struct Case {
    int64_t format;
    bool cancel;
    int result;
  } cases[] = {{kExportCsv, true, 2}, {kExportXlsx, true, 2}, {kExportPlugin, false, 0}};
  for (const Case& c : cases) {
    ExportJob job;
    ASSERT_EQ(SnapshotCsvExportRows(s, &job), 1);
    job.targetPath = target;
    job.format = c.format;
    if (c.cancel) MarkCsvExportJobCanceled(&job);
    EXPECT_EQ(RunCsvExportJob(&job), c.result) << c.format;
    EXPECT_EQ(Read(target), "precious") << c.format;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

// The worksheet part of a workbook, as Python's zipfile reads it.
std::string SheetXml(const std::string& workbook) {
  return QuorvexTest::CommandOutput(
      "python3 -c \"import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1])"
      ".read('xl/worksheets/sheet1.xml').decode())\" '" + workbook + "' 2>&1");
}

TEST_F(ExportSnapshotTest, ManyRowsComeOutInTheGridsOrderInEveryFormat) {
  // Enough rows for batches on several helper threads; the sort reverses them.
  constexpr int kRows = 7000;
  std::u16string text = u"id,name,note\n";
  std::string csv = "id,name,note\n", jsonl;
  CsvRowArray order{0};
  for (int i = 0; i < kRows; ++i) {
    const std::string note = i % 3 ? "\"a, b\"" : "caf\xC3\xA9 \xF0\x9F\x98\x80";
    text += Utf8ToUtf16(std::to_string(i) + ",n" + std::to_string(i % 10) + "," + note + "\n");
  }
  for (int i = kRows - 1; i >= 0; --i) {
    order.push_back(i + 1);
    const std::string note = i % 3 ? "a, b" : "caf\xC3\xA9 \xF0\x9F\x98\x80";
    csv += std::to_string(i) + ",n" + std::to_string(i % 10) + "," + (i % 3 ? "\"a, b\"" : note) + "\n";
    jsonl += "{\"id\": \"" + std::to_string(i) + "\", \"name\": \"n" + std::to_string(i % 10) + "\", \"note\": \"" +
             note + "\"}\n";
  }
  EditorSession* s = Table(text);
  InstallSort(TableModeOf(s), order);
  for (const char* name : {"rows.csv", "rows.jsonl", "rows.xlsx"}) {
    ExportJob job;
    ASSERT_EQ(SnapshotCsvExportRows(s, &job), 1);
    job.targetPath = Path(name);
    job.delimiter = u",";
    ASSERT_EQ(RunCsvExportJob(&job), 1) << name;
    EXPECT_EQ(job.rowsWritten.load(), kRows) << name;
  }
  EXPECT_EQ(Read(Path("rows.csv")), csv);
  EXPECT_EQ(Read(Path("rows.jsonl")), jsonl);

  // The same rows picked from a text, one at a time, make the same sheet.
  ExportJob picked;
  ASSERT_EQ(SnapshotCsvExportRows(s, &picked), 1);
  picked.readSnapshot.reset();
  picked.sourceText = text;
  picked.targetPath = Path("picked.xlsx");
  picked.delimiter = u",";
  ASSERT_EQ(RunCsvExportJob(&picked), 1);
  const std::string sheet = SheetXml(Path("rows.xlsx"));
  EXPECT_NE(sheet.find("<row r=\"7001\"><c r=\"A7001\"><v>0</v></c>"), std::string::npos);
  EXPECT_EQ(sheet, SheetXml(Path("picked.xlsx")));
}

// A mapped file of a million rows and more: the rows' byte ranges are filled by several threads
// and start after the byte-order mark, so every row comes out whole.
TEST_F(ExportSnapshotTest, AMappedFileExportsEveryRowWholeAfterItsByteOrderMark) {
  constexpr int kRows = 1100000;
  std::string rows;
  rows.reserve(size_t(kRows) * 12);
  for (int i = 0; i < kRows; ++i) rows += std::to_string(i) + ",v" + std::to_string(i % 10) + "\n";
  const std::string path = Path("mapped.csv");
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBFid,v\n" << rows;
  EditorSession* s = Table(u"");
  ASSERT_EQ(OpenLargeFileInSession(s, path, 0), 1);
  LargeFile_Buffer::GetLineCount(s->largeIndex);  // indexed whole, as the indexing thread leaves it
  ASSERT_TRUE(IsMappedLargeFile(s));
  TableModeOf(s).CsvTableMode = TableModeOf(s).CsvGridView = TableModeOf(s).CsvFreezeHeader = 1;
  ExportJob job;
  ASSERT_EQ(SnapshotCsvExportRows(s, &job), 1);
  ASSERT_EQ(job.rowCount, kRows);
  job.targetPath = Path("out.tsv");
  job.delimiter = u",";
  ASSERT_EQ(RunCsvExportJob(&job), 1);
  std::string tsv = "id\tv\n" + rows;
  std::replace(tsv.begin(), tsv.end(), ',', '\t');
  EXPECT_TRUE(Read(job.targetPath) == tsv);
}

TEST_F(ExportSnapshotTest, TheWorkerReportsToTheTabThroughItsEvents) {
  EditorSession* s = Table(u"a\n1\n2");
  std::vector<std::pair<int, intptr_t>> posted;
  WorkerEvent e;
  while (TakeHeadlessWorkerEvent(e)) {
  }
  struct Case {
    const char* name;
    bool cancel;
    int event;
    int64_t status;
  } cases[] = {{"ok.csv", false, Event_CsvExportWorker_Complete, 0},
               {"gone.csv", true, Event_CsvExportWorker_Complete, 1},
               {"", false, Event_CsvExportFailed, 0}};
  for (const Case& c : cases) {
    posted.clear();
    auto* job = new ExportJob;
    ASSERT_EQ(TakeCsvExportRowSnapshot(s, job), 1);  // as the launch takes it
    job->session = s;
    job->targetPath = *c.name ? Path(c.name) : std::string();
    if (c.cancel) MarkCsvExportJobCanceled(job);
    // What a writer leaves to release runs once, after the result is posted.
    int released = 0;
    size_t postedWhenReleased = 0;
    job->releasesAfterResult.Add([&] {
      ++released;
      postedWhenReleased = HeadlessWorkerEventCount();
    });
    CsvExportWorker(job);
    EXPECT_EQ(released, 1) << c.name;
    EXPECT_GT(postedWhenReleased, 0u) << c.name;
    while (TakeHeadlessWorkerEvent(e)) posted.push_back({e.id, e.data});
    ASSERT_FALSE(posted.empty()) << c.name;
    EXPECT_EQ(posted.back().first, c.event) << c.name;
    EXPECT_EQ(posted.back().second, reinterpret_cast<intptr_t>(job));
    EXPECT_EQ(job->status, c.status);
    EXPECT_TRUE(job->snapshotRows.empty() && !job->readSnapshot && !job->rowList);  // let go after the run
    EXPECT_EQ(std::filesystem::exists(Path("gone.csv")), false);
    FreeCsvExportJob(job);
  }
  EXPECT_EQ(Read(Path("ok.csv")), "a\n1\n2\n");
}

TEST_F(ExportSnapshotTest, SanitizerChoicesSuggestRulesByHeader) {
  EditorSession* s = Table(u"id,email,card_number,full_name\n1,a@b.c,4111,Ann");
  std::vector<ExportSanitizerColumn> columns = ExportSanitizerColumns(s);
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_EQ(columns[1].name, u"email");
  EXPECT_EQ(ExportSanitizerRulesText(columns), u"1:mask_email,2:mask_card,3:synthetic_name");
  for (ExportSanitizerColumn& c : columns) c.rule = 0;
  EXPECT_EQ(ExportSanitizerRulesText(columns), u"");

  TableModeOf(s).CsvFreezeHeader = 0;  // no header row: numbered names and no suggestions
  columns = ExportSanitizerColumns(s);
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_EQ(columns[0].name, u"Column 1");
  EXPECT_EQ(columns[3].name, u"Column 4");
  EXPECT_EQ(ExportSanitizerRulesText(columns), u"");
}

}  // namespace
