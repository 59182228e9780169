// The status count of a diff result read from its bytes: records whose fields hold quotes,
// commas and line breaks (a status word at the start of a line inside a quoted field is not a
// record), parts of a large file that start inside such a field, and the shapes it leaves to the
// engine. The engine's own reading of each file is the reference.
#include "sql/diff/diff_status_count.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "sql/diff/tabular_diff_run.h"
#include "tests/sql/engine_test_support.h"

namespace {

class DiffStatusCount : public testing::Test {
 protected:
  void SetUp() override {
    EngineTest::UseBuiltLibrary();
    dir_ = EngineTest::TestFolder();
  }
  static std::string Counts(const TabularDiffResult& r) {
    return "total=" + std::to_string(r.TotalRows) + " added=" + std::to_string(r.Added) + " removed=" +
           std::to_string(r.Removed) + " changed=" + std::to_string(r.Changed) + " unchanged=" +
           std::to_string(r.Unchanged);
  }
  // The count of the file at path, read through a descriptor opened before the file is renamed
  // away (as the diff counts its temp while it is put in place); "refused" when it answers 0.
  std::string CountOpenedThenRenamed(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    const std::string moved = path + ".moved";
    EXPECT_EQ(std::rename(path.c_str(), moved.c_str()), 0);
    TabularDiffResult r;
    r.Added = -7;  // a refusal leaves the result untouched
    const int ok = CountDiffStatusesInOpenFile(fd, &r);
    ::close(fd);
    std::rename(moved.c_str(), path.c_str());
    if (!ok) return r.Added == -7 ? "refused" : "refused, but the result was changed";
    return Counts(r);
  }
  static std::string EngineCounts(const std::string& path) {
    TabularDiffResult r;
    if (!CountTabularDiffStatuses(path, &r)) return "the engine could not read it";
    return Counts(r);
  }
  std::string dir_;
};

TEST_F(DiffStatusCount, RecordsAreFoundAsTheEngineFindsThem) {
  const std::string header = "_diff_status,id,orig_v,new_v\n";
  const struct {
    const char* what;
    std::string body;
    const char* counts;
  } cases[] = {
      {"plain records", "ADDED,1,,a\nREMOVED,2,b,\nCHANGED,3,c,C\nUNCHANGED,4,d,d\n",
       "total=4 added=1 removed=1 changed=1 unchanged=1"},
      {"a status word after a line break inside quotes",
       "CHANGED,1,\"one\nADDED,2,x\nREMOVED,3\",two\nUNCHANGED,4,\"\n\",\"\n\"\n",
       "total=2 added=0 removed=0 changed=1 unchanged=1"},
      {"doubled quotes and commas inside quotes", "CHANGED,1,\"say \"\"hi\"\"\nADDED,\",\"a,b\"\nADDED,2,,\"\"\"\"\n",
       "total=2 added=1 removed=0 changed=1 unchanged=0"},
      {"a quoted key and a CR LF inside a field", "REMOVED,\"k,1\",\"line\r\nADDED,x\",\nADDED,\"\",,y\n",
       "total=2 added=1 removed=1 changed=0 unchanged=0"},
      {"no final line break", "UNCHANGED,1,a,a\nADDED,2,,b", "total=2 added=1 removed=0 changed=0 unchanged=1"},
      {"the header alone", "", "total=0 added=0 removed=0 changed=0 unchanged=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_ + "/result.csv";
    EngineTest::WriteBytes(path, header + c.body);
    EXPECT_EQ(CountOpenedThenRenamed(path), c.counts);
    EXPECT_EQ(EngineCounts(path), c.counts);
  }
}

TEST_F(DiffStatusCount, ShapesItDoesNotKnowAreLeftToTheEngine) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a status in lower case", "_diff_status,id\nADDED,1\nadded,2\n"},
      {"a quoted status", "_diff_status,id\n\"ADDED\",1\n"},
      {"a status without the field after it", "_diff_status\nADDED\n"},
      {"an empty file", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_ + "/result.csv";
    EngineTest::WriteBytes(path, c.text);
    EXPECT_EQ(CountOpenedThenRenamed(path), "refused");
  }
}

TEST_F(DiffStatusCount, PartsThatStartInsideAQuotedFieldAreChained) {
  // Some 40 MB, read in several parts where the machine has the processors: nearly every byte
  // lies inside a quoted field of many lines, each line of which starts like a record, so a part
  // boundary falls inside a field and a part that took itself to start outside would count them.
  std::string text = "_diff_status,id,orig_note,new_note\n";
  std::string field;
  for (int line = 0; line < 60; ++line) field += "REMOVED,\"\"quoted\"\",and, commas\n";
  const char* statuses[] = {"ADDED", "REMOVED", "CHANGED", "UNCHANGED"};
  int64_t expected[4] = {};
  for (int i = 0; text.size() < (size_t(40) << 20); ++i) {
    const int s = (i * 7) % 4;
    ++expected[s];
    text += std::string(statuses[s]) + "," + std::to_string(i) + ",\"" + field + "\",";
    text += (i % 3 == 0) ? "\"ADDED,x\"\n" : "plain\n";
  }
  const std::string path = dir_ + "/large.csv";
  EngineTest::WriteBytes(path, text);
  const std::string counts = "total=" + std::to_string(expected[0] + expected[1] + expected[2] + expected[3]) +
                             " added=" + std::to_string(expected[0]) + " removed=" + std::to_string(expected[1]) +
                             " changed=" + std::to_string(expected[2]) + " unchanged=" + std::to_string(expected[3]);
  EXPECT_EQ(CountOpenedThenRenamed(path), counts);
  EXPECT_EQ(EngineCounts(path), counts);
}

}  // namespace
