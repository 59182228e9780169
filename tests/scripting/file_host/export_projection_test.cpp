// app.exportProjection: the early answers, the format a name or an extension picks, the options
// that reach the export job, and the rows written.
#include <nlohmann/json.hpp>

#include "tabular/editor/export/csv_export_snapshot.h"
#include "tabular/export/export_job.h"
#include "tabular/grid/csv_column_layout.h"
#include "tests/scripting/file_host/file_host_fixture.h"
#include "tabular/state/table_state.h"

using Json = nlohmann::json;

namespace {

// Drives app.exportProjection on a small CSV session shown as a grid, then checks the JSON answer,
// the written bytes, or both. SetUp sets the text before it turns the grid on, and fills the
// snapshot slot that the export takes its rows through. The Parquet slot stays null until a test
// puts its own writer there. Both slots are globals, so TearDown nulls them to keep one test's
// choice from reaching the next. A test that needs another document resets the session and calls
// ShowAsGrid again.
class ExportProjection : public FileHostTest {
 protected:
  void SetUp() override {
    FileHostTest::SetUp();
    SetText(u"a,b\n1,x\n2,y\n3,z\n");
    ShowAsGrid();
    G_WriteParquetExportSlot = nullptr;
    G_SnapshotCsvExportRowsSlot = SnapshotCsvExportRows;
  }
  void TearDown() override {
    G_WriteParquetExportSlot = nullptr;
    G_SnapshotCsvExportRowsSlot = nullptr;
    FileHostTest::TearDown();
  }
  // The tab as a script finds a CSV file: in table mode, its first line the header.
  void ShowAsGrid() {
    TableModeOf(&session_).CsvTableMode = 1;
    TableModeOf(&session_).CsvGridView = 1;
    RebuildCsvVisibleColumns(&session_);
  }
  // Parses with the throwing form, so an answer that is not JSON ends the test with an exception
  // rather than an odd value.
  Json Export(const std::string& options) { return Json::parse(HostExportProjection(&session_, options.c_str())); }
};

TEST_F(ExportProjection, EarlyAnswersAreExact) {
  EXPECT_STREQ(HostExportProjection(&session_, "{}"), "{\"success\":false,\"error\":\"targetPath is required\"}");
  // A targetPath of the wrong type counts as missing and gives the same text as no targetPath.
  EXPECT_STREQ(HostExportProjection(&session_, "{\"targetPath\":5}"),
               "{\"success\":false,\"error\":\"targetPath is required\"}");
  EXPECT_STREQ(HostExportProjection(&session_, nullptr), "{\"success\":false,\"error\":\"No options\"}");
  EXPECT_STREQ(HostExportProjection(&session_, "{"), "{\"success\":false,\"error\":\"Invalid JSON options\"}");
  EXPECT_STREQ(HostExportProjection(&session_, "3"), "{\"success\":false,\"error\":\"Options must be an object\"}");
  // The options are valid here, so the null session is the one reason left to refuse.
  EXPECT_STREQ(HostExportProjection(nullptr, ("{\"targetPath\":\"" + Path("p.csv") + "\"}").c_str()),
               "{\"success\":false,\"error\":\"No active session\"}");
  EXPECT_FALSE(Exists(Path("p.csv")));
}

TEST_F(ExportProjection, TheHeaderAndTheLinesAreWrittenInOrder) {
  const Json r = Export("{\"targetPath\":\"" + Path("out.csv") + "\"}");
  EXPECT_EQ(r["success"], true) << r.dump();
  // The count covers data rows: four lines are written, but the header is not one of the three.
  EXPECT_EQ(r["rowsWritten"], 3);
  EXPECT_EQ(r["format"], "CSV");
  EXPECT_EQ(r["targetPath"], Path("out.csv"));
  EXPECT_EQ(Read(Path("out.csv")), "a,b\n1,x\n2,y\n3,z\n");
}

TEST_F(ExportProjection, TheRowsAndColumnsAreThoseTheGridShowsInItsOrder) {
  ResetEditorSession(&session_);
  SetText(u"id,name,city\n1,ann,rome\n2,bob,oslo\n3,cy,rome\n4,di,lima\n");
  ShowAsGrid();
  // Columns count from zero, so column 1 is name and the expected header is id,city.
  HideCsvColumn(&session_, 1, 1);
  TableState& t = TableModeOf(&session_);
  t.CsvFilterActive = 1;  // rows 1, 3 and 4 pass the filter, shown as 4, 1, 3
  // The letter x occurs in none of the rows. The expected rows follow from the view map set by
  // hand below, not from matching this pattern.
  t.CsvFilterPatterns[0].assign(1, u'x');
  t.CsvFilterViewToDoc = {4, 1, 3};
  t.CsvFilterDocToView.assign(8, -1);
  // The counts are kept apart from the vectors and must be set to agree with them: three shown
  // rows, eight reverse entries.
  t.CsvFilterViewToDocCount = t.CsvFilterRowCount = 3;
  t.CsvFilterDocToViewCount = 8;
  const Json r = Export("{\"targetPath\":\"" + Path("view.csv") + "\"}");
  EXPECT_EQ(r["success"], true) << r.dump();
  EXPECT_EQ(r["rowsWritten"], 3);
  EXPECT_EQ(Read(Path("view.csv")), "id,city\n4,lima\n1,rome\n3,rome\n");
}

TEST_F(ExportProjection, WithoutTheTableToolsNoSnapshotIsTakenAndNothingIsWritten) {
  G_SnapshotCsvExportRowsSlot = nullptr;
  // An empty snapshot slot gives the same answer as a snapshot that could not be allocated, and it
  // comes before the target file is created.
  EXPECT_STREQ(HostExportProjection(&session_, ("{\"targetPath\":\"" + Path("none.csv") + "\"}").c_str()),
               "{\"success\":false,\"error\":\"Out of memory for row projection\"}");
  EXPECT_FALSE(Exists(Path("none.csv")));
}

TEST_F(ExportProjection, AnEmptyTabWritesNoHeaderAndNoRows) {
  ResetEditorSession(&session_);
  ShowAsGrid();
  const Json r = Export("{\"targetPath\":\"" + Path("empty.csv") + "\"}");
  EXPECT_EQ(r["success"], true) << r.dump();
  EXPECT_EQ(r["rowsWritten"], 0);
  EXPECT_EQ(Read(Path("empty.csv")), "");
}

TEST_F(ExportProjection, FormatNamesAnyCaseAndUnknownNamesFallBackToCsv) {
  // The files ending in .out leave the choice to the format name; the row with an empty name has
  // an unknown extension as well and ends at CSV. PK is how a ZIP container, and so an XLSX file,
  // begins.
  const struct {
    const char* name;
    const char* file;
    const char* label;
    const char* starts;
  } kCases[] = {{"CSV", "a.out", "CSV", "a,b\n"},     {"TAB", "b.out", "TSV", "a\tb\n"},
                {"Excel", "c.out", "Excel XLSX", "PK"}, {"nothing-known", "d.out", "CSV", "a,b\n"},
                {"", "e.unknownext", "CSV", "a,b\n"},  {"sql_insert", "f.out", "SQL INSERT", ""}};
  for (const auto& c : kCases) {
    const Json r = Export("{\"targetPath\":\"" + Path(c.file) + "\",\"format\":\"" + c.name + "\"}");
    EXPECT_EQ(r["success"], true) << c.name << r.dump();
    EXPECT_EQ(r["format"], c.label) << c.name;
    // Compares as many bytes as the expected start has. For SQL that is zero bytes, which matches
    // anything, hence the search for INSERT INTO after the loop.
    EXPECT_EQ(Read(Path(c.file)).substr(0, std::string(c.starts).size()), c.starts) << c.name;
  }
  EXPECT_NE(Read(Path("f.out")).find("INSERT INTO"), std::string::npos);
}

ExportJob g_seen;
// Copies the job's fields into g_seen so they can be checked once the export has returned. It
// writes no file; its answer of 1 is what the export reports as success.
int CaptureParquet(ExportJob* job) {
  g_seen.format = job->format;
  g_seen.typeInference = job->typeInference;
  g_seen.sanitizeRules = job->sanitizeRules;
  g_seen.tableName = job->tableName;
  g_seen.delimiter = job->delimiter;
  return 1;
}

TEST_F(ExportProjection, AParquetTargetReachesTheParquetWriterWithTheJobsOptions) {
  // Without the writer the failure names its reason.
  Json r = Export("{\"targetPath\":\"" + Path("t.parquet") + "\"}");
  // No format option is given: the .parquet extension alone picks the format, and the answer names
  // it even though the export fails.
  EXPECT_EQ(r["success"], false);
  EXPECT_EQ(r["format"], "Parquet");
  EXPECT_NE(r["error"].get<std::string>().find("Parquet"), std::string::npos);

  G_WriteParquetExportSlot = CaptureParquet;
  r = Export("{\"targetPath\":\"" + Path("t.parquet") +
             "\",\"inferTypes\":2,\"sanitize\":{\"a\":\"hash\",\"b\":5},\"tableName\":\"t\",\"delimiter\":\";\"}");
  EXPECT_EQ(r["success"], true);
  EXPECT_EQ(g_seen.format, kExportParquet);
  // inferTypes was 2 and arrives as 1, so a nonzero number is reduced to a plain switch.
  EXPECT_EQ(g_seen.typeInference, 1);
  // The object form becomes column:rule text. The entry for b is dropped because its value 5 is
  // not a string.
  EXPECT_EQ(g_seen.sanitizeRules, u"a:hash");
  EXPECT_EQ(g_seen.tableName, u"t");
  EXPECT_EQ(g_seen.delimiter, u";");
  // Given as a string, sanitize reaches the job as written, and inferTypes 0 turns inference off.
  Export("{\"targetPath\":\"" + Path("t.parquet") + "\",\"inferTypes\":0,\"sanitize\":\"b:hash\"}");
  EXPECT_EQ(g_seen.typeInference, 0);
  EXPECT_EQ(g_seen.sanitizeRules, u"b:hash");
}

TEST_F(ExportProjection, ASanitizedColumnIsHashedAndTheOtherKept) {
  const Json r = Export("{\"targetPath\":\"" + Path("s.csv") + "\",\"sanitize\":{\"a\":\"hash\",\"b\":5}}");
  ASSERT_EQ(r["success"], true) << r.dump();
  const std::string text = Read(Path("s.csv"));
  // The first row must no longer read "1,x", while the next check still finds x in column b. The
  // hash text itself is not pinned.
  EXPECT_EQ(text.find("\n1,x\n"), std::string::npos) << text;
  EXPECT_NE(text.find(",x\n"), std::string::npos) << text;
}

TEST_F(ExportProjection, AFailedWriteCarriesNoRowsAndLeavesNoFile) {
  // The export does not create missing parent folders, so opening this target fails.
  const Json r = Export("{\"targetPath\":\"" + Path("no/such/folder/x.csv") + "\"}");
  EXPECT_EQ(r["success"], false);
  EXPECT_EQ(r["rowsWritten"], 0);
  EXPECT_FALSE(Exists(Path("no/such/folder/x.csv")));
}

}  // namespace
