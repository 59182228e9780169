// The tabular diff run: counts by status, the output path written only on success, the default
// output in the private temp folder, and the faults of typed reading and side detection.
#include "sql/diff/tabular_diff_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sql/engine/duckdb_memory.h"
#include "platform/os/folders.h"
#include "tabular/fields/csv_table_info.h"
#include "tests/sql/engine_test_support.h"

namespace {

// Runs whole diffs on files through the engine and checks the counts, the written output and what
// stays on disk after success and failure. Each test gets its folder in SetUp, writes its inputs
// there and hands their paths to RunTabularDiff. The answer comes back in a TabularDiffResult and
// an error text, and the tests compare the counts as one string. Two tests also call a part of the
// run directly: the status count on a finished result file, and the peek at one side's columns.
class TabularDiffRun : public testing::Test {
 protected:
  void SetUp() override {
    EngineTest::UseBuiltLibrary();
    dir_ = EngineTest::TestFolder();
  }
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    EngineTest::WriteBytes(path, text);
    return path;
  }
  // All five numbers go into one string, so a failed comparison shows the whole result and not
  // just the first wrong field.
  static std::string Counts(const TabularDiffResult& r) {
    return "total=" + std::to_string(r.TotalRows) + " added=" + std::to_string(r.Added) + " removed=" +
           std::to_string(r.Removed) + " changed=" + std::to_string(r.Changed) + " unchanged=" +
           std::to_string(r.Unchanged);
  }
  // Counts the entries of the private temp folder whose names start with diff_res_; rfind with
  // position 0 is a prefix test. If the folder cannot be opened, the error code form gives an
  // empty iteration and the count is 0.
  static int DiffResFolders() {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(Platform_Folders::EnsurePrivateTempDir(), ec)) {
      if (e.path().filename().string().rfind("diff_res_", 0) == 0) ++n;
    }
    return n;
  }
  std::string dir_;
};

TEST_F(TabularDiffRun, CountsEveryStatus) {
  // Keys and values compare as text: 007 and 7 are two keys, which gives one removed and one added
  // row. In the composite case 1,2020 is equal, 1,2021 goes from b to x and 1,2022 is new, so the
  // total is 3. In the last case the left file has a _diff_status column of its own, and the count
  // still follows the status the diff gives, UNCHANGED, as the sides share no column but the key.
  const struct {
    const char* what;
    std::string left, right;
    const char16_t* keys;
    const char* counts;
  } cases[] = {
      {"identical", "id,v\n1,a\n2,b\n", "id,v\n1,a\n2,b\n", u"id",
       "total=2 added=0 removed=0 changed=0 unchanged=2"},
      {"added, removed, changed", "id,v\n1,a\n2,b\n3,c\n", "id,v\n2,b\n3,C\n4,d\n", u"id",
       "total=4 added=1 removed=1 changed=1 unchanged=1"},
      {"composite key", "id,year,v\n1,2020,a\n1,2021,b\n", "id,year,v\n1,2020,a\n1,2021,x\n1,2022,c\n", u"id,year",
       "total=3 added=1 removed=0 changed=1 unchanged=1"},
      {"numbers against n/a, 007 against 7", "id,v\n1,10\n2,20\n007,5\n", "id,v\n1,n/a\n2,20\n7,5\n", u"id",
       "total=4 added=1 removed=1 changed=1 unchanged=1"},
      {"an empty key only on the left", "id,v\n,a\n1,b\n", "id,v\n1,b\n", u"id",
       "total=2 added=0 removed=1 changed=0 unchanged=1"},
      {"values holding quotes, commas and line breaks that start like records",
       "id,v\n1,\"a\nADDED,b\"\n2,\"x,y\"\n3,\"q\"\"\"\n", "id,v\n1,\"a\nADDED,b\"\n2,\"x,z\"\n4,\"new\nREMOVED,\"\n", u"id",
       "total=4 added=1 removed=1 changed=1 unchanged=1"},
      {"a lower-case status counts to the total only", "id,_diff_status\n1,x\n", "id,other\n1,y\n", u"id",
       "total=1 added=0 removed=0 changed=0 unchanged=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string left = File("left.csv", c.left), right = File("right.csv", c.right);
    TabularDiffResult r;
    std::u16string error;
    ASSERT_EQ(RunTabularDiff(left, right, c.keys, u"", u"", dir_ + "/out.csv", false, &r, &error, 1024), 1)
        << Utf16ToUtf8(error);
    EXPECT_EQ(Counts(r), c.counts);
    // The query text comes back with the counts.
    EXPECT_FALSE(r.SqlText.empty());
  }
}

TEST_F(TabularDiffRun, StatusCaseIsExact) {
  // A result file made by hand: only exact statuses fill their fields.
  const std::string path = File("statuses.csv", "_diff_status,id\nADDED,1\nadded,2\nCHANGED,3\nUNCHANGED,4\n");
  TabularDiffResult r;
  ASSERT_EQ(CountTabularDiffStatuses(path, &r), 1);
  // The total is 4 while the four fields add up to 3: the record with the lower-case status is
  // counted but belongs to no field.
  EXPECT_EQ(Counts(r), "total=4 added=1 removed=0 changed=1 unchanged=1");
}

TEST_F(TabularDiffRun, OutputFileAndColumns) {
  const std::string left = File("l.tsv", "id\tname\tscore\n1\tann\t10\n2\tbob\t20\n");
  const std::string right = File("r.tsv", "id\tname\tcity\n2\tbob\tOslo\n3\tcid\tRome\n");
  const std::string out = dir_ + "/sub/diff.csv";  // the folder is made
  std::u16string error;
  TabularDiffResult r;
  // The delimiters are passed empty although the files are tab-separated, so the run has to find
  // them itself.
  ASSERT_EQ(RunTabularDiff(left, right, u"id", u"", u"", out, false, &r, &error, 1024), 1) << Utf16ToUtf8(error);
  const std::string text = EngineTest::ReadBytes(out);
  // A shared column gives an orig_ and new_ pair; score is on the left only and city on the right
  // only, so each gives one column.
  EXPECT_EQ(text.substr(0, text.find('\n')), "_diff_status,id,orig_name,new_name,orig_score,new_city");
  // The side without a row leaves its fields empty: new_name and new_city here, orig_name and
  // orig_score for the added row.
  EXPECT_NE(text.find("REMOVED,1,ann,,10,\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ADDED,3,,cid,,Rome\n"), std::string::npos) << text;
  for (const auto& e : std::filesystem::directory_iterator(dir_ + "/sub")) {
    EXPECT_EQ(e.path().filename().string(), "diff.csv");  // no temp left beside it
  }
}

TEST_F(TabularDiffRun, ParquetSideByItsSchema) {
  const std::string left = File("l.csv", "id,v\n1,a\n2,b\n3,c\n");
  const std::string right = dir_ + "/r.Parquet";
  std::u16string error;
  // The engine writes the Parquet fixture itself. Its ids are integers, while the CSV side's are
  // text, so the keys meet only if both sides are compared as text.
  ASSERT_EQ(DuckDbExecuteInMemory(u"COPY (SELECT * FROM (VALUES (1, 'a'), (2, 'B'), (4, 'd')) AS t(id, v)) TO '" +
                                      EngineTest::Lit(right) + u"' (FORMAT PARQUET);",
                                  &error, nullptr, 0),
            1)
      << Utf16ToUtf8(error);
  TabularDiffResult r;
  ASSERT_EQ(RunTabularDiff(left, right, u"id", u"", u"", dir_ + "/out.csv", false, &r, &error, 1024), 1)
      << Utf16ToUtf8(error);
  EXPECT_EQ(Counts(r), "total=4 added=1 removed=1 changed=1 unchanged=1");
  CsvTableInfo info;
  ASSERT_EQ(PeekTabularDiffSide(right, &info), 1);
  // The names come from the Parquet schema, in its order.
  EXPECT_EQ(info.columns, (std::vector<std::u16string>{u"id", u"v"}));
}

TEST_F(TabularDiffRun, FailuresLeaveTheOutputAlone) {
  const std::string left = File("l.csv", "id,v\n1,a\n"), right = File("r.csv", "id,v\n1,b\n");
  // A file that already stands at the output path. A failed run must not empty or replace it, so
  // the output may be put there only after the diff has succeeded.
  const std::string out = File("keep.csv", "precious bytes\n");
  std::u16string error;
  TabularDiffResult r;
  EXPECT_EQ(RunTabularDiff(left, right, u"nope", u"", u"", out, false, &r, &error, 1024), 0);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(EngineTest::ReadBytes(out), "precious bytes\n");
  EXPECT_EQ(Counts(r), "total=0 added=0 removed=0 changed=0 unchanged=0");

  // A key list of blanks and commas names no column, so the failure is the missing query and has
  // its own fixed message.
  EXPECT_EQ(RunTabularDiff(left, right, u" , ", u"", u"", out, false, &r, &error, 1024), 0);
  EXPECT_EQ(error, u"Failed to build Tabular Diff SQL query (check key columns).");
  EXPECT_EQ(EngineTest::ReadBytes(out), "precious bytes\n");
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) entries += e.is_regular_file();
  // The two inputs and keep.csv; a temp file left by a failed run would be a fourth.
  EXPECT_EQ(entries, 3u);
}

TEST_F(TabularDiffRun, DefaultOutputLeavesNothingBehind) {
  const std::string left = File("l.csv", "id,v\n1,a\n2,b\n"), right = File("r.csv", "id,v\n2,c\n");
  // Compared with the count after each run and not with 0, since the private temp folder may
  // already hold such entries.
  const int before = DiffResFolders();
  TabularDiffResult r;
  std::u16string error;
  // An empty output path selects the default output. The counts must be taken before that output
  // is removed, for they are still right afterwards.
  ASSERT_EQ(RunTabularDiff(left, right, u"id", u",", u",", "", false, &r, &error, 1024), 1) << Utf16ToUtf8(error);
  EXPECT_EQ(Counts(r), "total=2 added=0 removed=1 changed=1 unchanged=0");
  EXPECT_EQ(DiffResFolders(), before);
  EXPECT_EQ(RunTabularDiff(left, right, u"missing", u",", u",", "", false, &r, &error, 1024), 0);
  // The failing run must clean up as well.
  EXPECT_EQ(DiffResFolders(), before);
}

}  // namespace
