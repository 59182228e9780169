// The sidecar beside a CSV file: what is written, when it goes away, and how hostile contents
// are read.
#include "tabular/editor/sidecar/csv_sidecar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/tabular/editor/grid/editor_grid_fixture.h"
#include "view/grid/grid_columns.h"
#include "tabular/state/table_state.h"

namespace {

// Gives each test a directory of its own and a session whose path points at small.csv inside it,
// so the sidecar lands at path_ plus ".qvmeta". Read, Write and Exists go straight to that file on
// disk, which lets a test compare the exact bytes written or plant contents before a load.
class Sidecar : public GridTest::EditorGridFixture {
 protected:
  void SetUp() override {
    EditorGridFixture::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("qv_sidecar_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted run of the same test may have left; a stale sidecar would otherwise
    // be found by Exists or a load.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "small.csv").string();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    EditorGridFixture::TearDown();
  }
  // The default header has four columns, so 0 to 3 are the valid column indexes in the tests
  // below.
  EditorSession* Open(const std::u16string& text = u"id,name,city,score\n1,Alice,x,90") {
    EditorSession* s = Table(text);
    s->path = path_;
    return s;
  }
  std::string Read() const {
    std::ifstream in(path_ + ".qvmeta");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before a load reads it.
  void Write(const std::string& bytes) const { std::ofstream(path_ + ".qvmeta") << bytes; }
  bool Exists() const { return std::filesystem::exists(path_ + ".qvmeta"); }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(Sidecar, AResizedColumnIsWrittenAndTheDefaultDeletesIt) {
  EditorSession* s = Open();
  G_SessionHooks.writeCsvSidecar = WriteCsvSidecar;  // as the program fills it
  EXPECT_EQ(CsvSidecarPath(s), path_ + ".qvmeta");
  // Dragging from x 204 to 260 adds 56 to the default width of 144, giving the 200 expected in the
  // file. The drag back returns to 144; a default width is not stored, and with nothing else to
  // keep the file is removed.
  ASSERT_EQ(BeginCsvColumnResize(s, 204, 800), 1);  // the first separator
  UpdateCsvColumnResize(s, 260);
  FinishCsvColumnResize(s);
  EXPECT_EQ(Read(), R"({"version":3,"column_widths":{"0":200}})");
  ASSERT_EQ(BeginCsvColumnResize(s, 260, 800), 1);  // and back to 144
  UpdateCsvColumnResize(s, 204);
  FinishCsvColumnResize(s);
  EXPECT_FALSE(Exists());
  Write(R"({"version":3,"column_widths":{"0":200}})");  // reopening applies it
  EditorSession* again = Open();
  LoadCsvSidecar(again);
  EXPECT_EQ(GetCsvColumnWidth(again, 0), 200);
}

TEST_F(Sidecar, OrderAndHiddenColumnsRoundTrip) {
  EditorSession* s = Open();
  TableModeOf(s).CsvColumnWidths = {{0, 200}, {3, 60}};
  TableModeOf(s).CsvColumnOrder = {2, 1, 0, 3};
  TableModeOf(s).CsvHiddenColumns = {{3, 1}, {7, 1}};  // 7 is beyond the header: not written
  WriteCsvSidecar(s);
  EXPECT_EQ(Read(), R"({"version":3,"column_widths":{"0":200,"3":60},"column_order":[2,1,0,3],"hidden_columns":[3]})");
  EditorSession* again = Open();
  LoadCsvSidecar(again);
  EXPECT_EQ(TableModeOf(again).CsvColumnWidths, (std::map<int64_t, int64_t>{{0, 200}, {3, 60}}));
  EXPECT_EQ(TableModeOf(again).CsvColumnOrder, (std::vector<int64_t>{2, 1, 0, 3}));
  // The visible list is the stored order without the hidden columns: 2,1,0,3 less 3.
  EXPECT_EQ(TableModeOf(again).CsvVisibleColumns, (std::vector<int64_t>{2, 1, 0}));
}

TEST_F(Sidecar, HostileContentsAreReadSafely) {
  // A bad order is replaced whole by 0,1,2,3, not repaired. Without a version the order is dropped
  // but the hidden list still counts, hence 0,2,3. Of the widths only "2":70 has both a plain
  // column number as key and an integer in range. Hiding every column still leaves column 0
  // visible.
  struct Case {
    const char* what;
    std::string json;
    std::vector<int64_t> order;
    std::map<int64_t, int64_t> widths;
    std::vector<int64_t> visible;
  } cases[] = {
      {"an order that repeats a column", R"({"version":3,"column_order":[0,0,1,2]})", {0, 1, 2, 3}, {}, {0, 1, 2, 3}},
      {"an order out of range", R"({"version":3,"column_order":[0,1,2,9]})", {0, 1, 2, 3}, {}, {0, 1, 2, 3}},
      {"an order of the wrong length", R"({"version":3,"column_order":[1,0]})", {0, 1, 2, 3}, {}, {0, 1, 2, 3}},
      {"an old writer without a version", R"({"column_order":[3,2,1,0],"hidden_columns":[1]})", {0, 1, 2, 3}, {},
       {0, 2, 3}},
      {"widths outside 20..65535 or not integers",
       R"({"version":3,"column_widths":{"0":5,"1":65536,"4":"90","3":99.5,"x":80,"-1":80,"1e3":80,"2":70}})",
       {0, 1, 2, 3},
       {{2, 70}},
       {0, 1, 2, 3}},
      {"every column hidden", R"({"version":3,"hidden_columns":[0,1,2,3]})", {0, 1, 2, 3}, {}, {0}},
      {"not JSON", "{\"version\":3,", {0, 1, 2, 3}, {{1, 50}}, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    Write(c.json);
    EditorSession* s = Open();
    // Readable JSON replaces this width even when it names none, so most cases expect an empty
    // map; the truncated JSON keeps 50 but still gets the default order and visible columns.
    TableModeOf(s).CsvColumnWidths = {{1, 50}};  // left alone only when the file does not read
    LoadCsvSidecar(s);
    EXPECT_EQ(TableModeOf(s).CsvColumnOrder, c.order) << c.what;
    EXPECT_EQ(TableModeOf(s).CsvColumnWidths, c.widths) << c.what;
    EXPECT_EQ(TableModeOf(s).CsvVisibleColumns, c.visible) << c.what;
  }
}

TEST_F(Sidecar, AFileOverOneMebibyteIsIgnored) {
  std::string big = R"({"version":3,"column_widths":{"0":200},"pad":")";
  // The padding alone is as long as the limit, so the text around it pushes the file over. The
  // JSON is valid and names a width, so an empty map shows that the size decided.
  big.append(size_t(kCsvSidecarMaxBytes), 'x');
  big.append("\"}");
  Write(big);
  EditorSession* s = Open();
  LoadCsvSidecar(s);
  EXPECT_TRUE(TableModeOf(s).CsvColumnWidths.empty());
}

TEST_F(Sidecar, ClosingATextTabLeavesTheSidecarAlone) {
  Write(R"({"version":3,"column_widths":{"0":200}})");
  EditorSession* s = Plain(u"id,name\n1,Ann");  // opened as text (live tail refused the table)
  s->path = path_;
  G_SessionHooks.writeCsvSidecar = WriteCsvSidecar;
  // The session is not a table and holds no widths, yet the existing file must be neither
  // rewritten nor deleted.
  WriteCsvSidecar(s);
  EXPECT_EQ(Read(), R"({"version":3,"column_widths":{"0":200}})");
  EditorSession* other = Plain(u"plain text");
  other->path = (dir_ / "notes.txt").string();
  WriteCsvSidecar(other);
  EXPECT_FALSE(std::filesystem::exists(other->path + ".qvmeta"));
}

TEST_F(Sidecar, AnUntitledTabHasNone) {
  EditorSession* s = Table(u"a,b");
  // A width other than the default gives the writer something to save, so the missing path is what
  // stops it.
  TableModeOf(s).CsvColumnWidths[0] = 300;
  EXPECT_EQ(CsvSidecarPath(s), "");
  WriteCsvSidecar(s);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  LoadCsvSidecar(s);  // the default layout; widths stay
  EXPECT_EQ(TableModeOf(s).CsvVisibleColumns, (std::vector<int64_t>{0, 1}));
}

}  // namespace
