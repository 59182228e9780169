// The sql and join commands: the query the user's text becomes, the engine run over files and
// standard input, conversions, the replaced output, and every failure leaving nothing behind.
#include "cli/data/cli_join.h"
#include "cli/data/cli_sql.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/console/cli_console.h"
#include "cli/cli_public.h"
#include "tests/cli/cli_test_support.h"
#include "tests/sql/engine_test_support.h"

namespace {

using namespace CliTest;

// Covers the sql and join commands, first as text and then as real runs of the engine. Two tests
// without a fixture check how a row limit is added to a query and how a --on clause becomes a
// join. The fixture then registers both commands and runs them through RunPublicCli over a small
// sales file; a join is carried out as a sql command, which its envelope names. The failure tests
// check that an output already there keeps its bytes and that no temp file remains.
TEST(SqlCommandText, LimitGoesAfterTheQueryOnlyWhenItHasNone) {
  // The word limit stops the addition only where it is a clause: in time_limit, in a quoted string
  // or as a quoted column name it does not count. A closing semicolon and the blanks after it are
  // dropped before the limit goes on, but a limit of 0 or less returns the query as it was,
  // semicolon included.
  const struct {
    const char* query;
    int64_t limit;
    // The limit is expected on a line of its own, since after a closing -- comment on the same
    // line it would become part of that comment.
    const char* expected;
  } cases[] = {
      {"select * from current", 10, "select * from current\nLIMIT 10"},
      {"SELECT * FROM current;  \n", 3, "SELECT * FROM current\nLIMIT 3"},
      {"SELECT * FROM current WHERE time_limit > 5", 10, "SELECT * FROM current WHERE time_limit > 5\nLIMIT 10"},
      {"SELECT 'no limit' AS a, \"LIMIT\" FROM current", 2,
       "SELECT 'no limit' AS a, \"LIMIT\" FROM current\nLIMIT 2"},
      {"SELECT * FROM current -- first rows", 5, "SELECT * FROM current -- first rows\nLIMIT 5"},
      {"select * from current limit 4", 10, "select * from current limit 4"},
      {"SELECT * FROM current\nLimit\n4", 10, "SELECT * FROM current\nLimit\n4"},
      {"SELECT * FROM current;", 0, "SELECT * FROM current;"},
      {"SELECT * FROM current;", -1, "SELECT * FROM current;"},
  };
  for (const auto& c : cases) EXPECT_EQ(CliSqlWithLimit(c.query, c.limit), c.expected) << c.query;
}

TEST(JoinCommandText, ColumnsQuotedPathDoubleQuotedKindsInAnyCase) {
  // The clause is cut at its first "=" and the blanks around each side are dropped, so "id=x=y"
  // joins id with a column called x=y. A side with a dot, such as a.id, is taken over as written;
  // a plain name gets t1 or t2 in front and double quotes, which also lets a word like select
  // serve as a column.
  const struct {
    const char* path;
    const char* on;
    const char* type;
    const char* expected;
  } cases[] = {
      {"/d/r.csv", "id = user_id", "inner",
       "SELECT * FROM current AS t1 INNER JOIN \"/d/r.csv\" AS t2 ON t1.\"id\" = t2.\"user_id\""},
      {"/d/r.csv", "a.id=b.uid", "LEFT", "SELECT * FROM current AS t1 LEFT JOIN \"/d/r.csv\" AS t2 ON a.id = b.uid"},
      {"/d/r.csv", "id=x=y", "Full", "SELECT * FROM current AS t1 FULL JOIN \"/d/r.csv\" AS t2 ON t1.\"id\" = t2.\"x=y\""},
      {"/d/r.csv", "user id=select", "right",
       "SELECT * FROM current AS t1 RIGHT JOIN \"/d/r.csv\" AS t2 ON t1.\"user id\" = t2.\"select\""},
      {"/d/my \"q\".csv", "a\"b=c", "outer",
       "SELECT * FROM current AS t1 INNER JOIN \"/d/my \"\"q\"\".csv\" AS t2 ON t1.\"a\"\"b\" = t2.\"c\""},
  };
  // A double quote inside the path or a column name is doubled, the SQL way to keep it within a
  // quoted name. A kind outside the known ones, here outer, becomes INNER.
  for (const auto& c : cases) EXPECT_EQ(CliBuildJoinQuery(c.path, c.on, c.type), c.expected) << c.on;
}

class SqlJoinCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    Cli_RegisterCommand("sql", CliCommandSql);
    Cli_RegisterCommand("join", CliCommandJoin);
    EngineTest::UseBuiltLibrary();
    dir_ = TestFolder();
    sales_ = dir_ + "/sales.csv";
    WriteFile(sales_, "id,region,amount\n1,north,10\n2,south,5\n3,north,7\n4,east,1\n");
  }
  void TearDown() override {
    Cli_RegisterCommand("sql", {});
    Cli_RegisterCommand("join", {});
  }
  int Run(const std::string& word, std::vector<std::string> args, CliOutputCapture& capture) {
    (void)capture;
    args.insert(args.begin(), "--" + word);
    CliOptions o = Options(args);
    return RunPublicCli(o);
  }
  // Both commands may use these temp files, for the engine's result and for a copy of standard
  // input; each fixture test ends by expecting 0.
  int LeftOvers() { return CountTempFiles("qv_sql_") + CountTempFiles("qv_stdin_"); }
  std::string dir_, sales_;
};

TEST_F(SqlJoinCommands, QueryToFileThenLimitWarningInTheEnvelope) {
  const std::string out = dir_ + "/out.csv";
  {
    CliOutputCapture capture;
    ASSERT_EQ(Run("sql", {"--sql", "SELECT region, sum(amount) AS total FROM current GROUP BY region ORDER BY region",
                          "--in", sales_, "--out", out},
                  capture),
              0)
        << capture.lines;
    // The two north rows add up, 10 + 7 = 17.
    EXPECT_EQ(ReadFile(out), "region,total\neast,1\nnorth,17\nsouth,5\n");
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);  // a new output, as every command makes one (not the private temp's 0600)
    ::chmod(out.c_str(), 0600);  // a replaced output keeps its mode
    EXPECT_EQ(capture.lines.rfind("SQL query executed in ", 0), 0u) << capture.lines;
    EXPECT_NE(capture.lines.find(" ms -> '" + out + "'.\n"), std::string::npos);
  }
  {
    CliOutputCapture capture;
    // Three rows have an amount above 1 (ids 1, 2 and 3), so the limit of 2 really cuts the
    // result. The semicolon must go before the limit is added, or the engine would get text after
    // the end of the statement.
    ASSERT_EQ(Run("sql", {"--sql", "SELECT id FROM current WHERE amount > 1 ORDER BY id;", "--in", sales_, "--out",
                          out, "--limit", "2", "--json"},
                  capture),
              0);
    EXPECT_EQ(ReadFile(out), "id\n1\n2\n");
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(capture.lines.find("\"warnings\": [\"Query results capped by --limit 2\"]"), std::string::npos)
        << capture.lines;
    // The bytes of "id", "1" and "2" with their line breaks: 3 + 2 + 2 = 7.
    EXPECT_NE(capture.lines.find("\"bytes_out\": 7}"), std::string::npos) << capture.lines;
  }
  EXPECT_EQ(LeftOvers(), 0);
}

TEST_F(SqlJoinCommands, StandardInputToStandardOutputAndConversions) {
  {
    CliOutputCapture capture;
    WithStdinFrom(sales_, [&] {
      // Without --out the result goes to standard output, and then no summary is printed.
      EXPECT_EQ(Run("sql", {"--sql", "SELECT id FROM current WHERE region = 'north'", "--in", "-"}, capture), 0);
    });
    EXPECT_EQ(capture.data, "id\n1\n3\n");
    EXPECT_EQ(capture.lines, "");
  }
  {
    CliOutputCapture capture;
    EXPECT_EQ(Run("sql", {"--sql", "SELECT * FROM current ORDER BY id", "--in", sales_, "--format", "TAB"}, capture), 0);
    EXPECT_EQ(capture.data, "id\tregion\tamount\n1\tnorth\t10\n2\tsouth\t5\n3\tnorth\t7\n4\teast\t1\n");
  }
  {
    CliOutputCapture capture;
    const std::string out = dir_ + "/o.jsonl";
    EXPECT_EQ(Run("sql", {"--sql", "SELECT id, region FROM current WHERE id < 3 ORDER BY id", "--in", sales_, "--out",
                          out, "--format", "jsonl"},
                  capture),
              0);
    // The numbers come out as JSON strings: the values are written as text, without a type of
    // their own.
    EXPECT_EQ(ReadFile(out), "{\"id\": \"1\", \"region\": \"north\"}\n{\"id\": \"2\", \"region\": \"south\"}\n");
  }
  EXPECT_EQ(LeftOvers(), 0);
}

TEST_F(SqlJoinCommands, FailuresKeepAnExistingOutputAndLeaveNoTemp) {
  const std::string out = dir_ + "/keep.csv";
  // The old content ends in CR LF, so even a rewrite that changed only the line ends would be
  // noticed.
  WriteFile(out, "old bytes\r\n");
  const struct {
    // The cases fail at different stages: a bad option list, an input that cannot be used, a query
    // that does not parse, a cast that breaks on "north", and a conversion after a query that
    // works. The output must outlive each of them.
    std::vector<std::string> args;
    int code;
    std::string start;
  } cases[] = {
      {{"--sql", "SELEC nonsense", "--in", sales_, "--out", out}, 1, "SQL Error: "},
      // Fails while the engine writes the rows.
      {{"--sql", "SELECT CAST(region AS INTEGER) AS r FROM current", "--in", sales_, "--out", out}, 1, "SQL Error: "},
      {{"--sql", "SELECT * FROM current", "--in", sales_, "--out", out, "--format", "parquet"}, 1,
       "Error: Export / conversion failed"},
      {{"--sql", "SELECT 1", "--in", dir_ + "/none.csv", "--out", out}, 1,
       "Error: Input file not found: " + dir_ + "/none.csv"},
      {{"--in", sales_, "--out", out}, 2, "Error: Missing required --sql <query> or --in <file>"},
      {{"--sql", "SELECT 1", "--in", dir_ + "/a.tar.gz", "--out", out}, 1, "Error: "},
  };
  // The archive has to exist before the loop, so that the last case is not merely a missing input.
  WriteFile(dir_ + "/a.tar.gz", "x");
  for (const auto& c : cases) {
    CliOutputCapture capture;
    EXPECT_EQ(Run("sql", c.args, capture), c.code) << c.args[1];
    EXPECT_EQ(capture.lines.rfind(c.start, 0), 0u) << capture.lines;
    EXPECT_EQ(ReadFile(out), "old bytes\r\n");
  }
  // Nothing is left beside the output either.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
  // A directory iterator gives no fixed order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.tar.gz", "keep.csv", "sales.csv"}));
  CliOutputCapture capture;
  // Here the output did not exist before, and a failed run must not create it. The envelope is
  // still printed, with the command and its time.
  EXPECT_EQ(Run("sql", {"--sql", "SELEC x", "--in", sales_, "--out", dir_ + "/never.csv", "--json"}, capture), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/never.csv"));
  EXPECT_NE(capture.lines.find("\"command\": \"sql\""), std::string::npos);
  EXPECT_NE(capture.lines.find("\"metrics\": {\"elapsed_ms\": "), std::string::npos);
  EXPECT_EQ(LeftOvers(), 0);
}

// A big output is replaced while the engine closes (another road): a failed run still keeps it,
// a run that works replaces it whole. Sparse, so that nothing is written to make it.
TEST_F(SqlJoinCommands, ABigExistingOutputIsKeptByAFailureAndReplacedWhole) {
  const std::string out = dir_ + "/big.csv";
  // 80 MiB, or 83886080 bytes; the cast comes before the shift, so the shift is done in off_t.
  constexpr off_t kBig = off_t(80) << 20;
  WriteFile(out, "old");
  // Lengthening the file this way leaves a hole after "old", which reads as zeros and takes next
  // to no disk space.
  ASSERT_EQ(::truncate(out.c_str(), kBig), 0);
  {
    CliOutputCapture capture;
    EXPECT_EQ(Run("sql", {"--sql", "SELECT CAST(region AS INTEGER) AS r FROM current", "--in", sales_, "--out", out},
                  capture),
              1);
    EXPECT_EQ(capture.lines.rfind("SQL Error: ", 0), 0u) << capture.lines;
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    // The size alone is compared here, which spares reading 80 MiB.
    EXPECT_EQ(st.st_size, kBig);
  }
  {
    CliOutputCapture capture;
    ASSERT_EQ(Run("sql", {"--sql", "SELECT id FROM current WHERE region = 'north' ORDER BY id", "--in", sales_, "--out",
                          out},
                  capture),
              0)
        << capture.lines;
    // An exact match also proves the length: a new result written over the old file without
    // cutting it would be followed by the old zeros.
    EXPECT_EQ(ReadFile(out), "id\n1\n3\n");
  }
  EXPECT_EQ(LeftOvers(), 0);
  // Only sales.csv and big.csv may be in the folder, so a temp file under any name would be
  // counted.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 2);
}

TEST_F(SqlJoinCommands, JoinsTwoFilesEvenWhenTheRightPathHoldsAQuote) {
  // The quote in the name ends up inside a quoted name in the query, so the join works only if it
  // is doubled there.
  const std::string right = dir_ + "/us\"ers.csv";
  WriteFile(right, "user_id,city\n1,NYC\n3,LA\n9,Oslo\n");
  const std::string out = dir_ + "/joined.csv";
  {
    CliOutputCapture capture;
    ASSERT_EQ(Run("join", {"--in", sales_, "--file2", right, "--on", "id = user_id", "--out", out}, capture), 0)
        << capture.lines;
    // Sales 1 and 3 have a matching user; sales 2 and 4 and user 9 drop out of an inner join. Both
    // key columns stay in the result.
    EXPECT_EQ(ReadFile(out), "id,region,amount,user_id,city\n1,north,10,1,NYC\n3,north,7,3,LA\n");
  }
  {
    CliOutputCapture capture;
    ASSERT_EQ(Run("join", {"--in", sales_, "--file2", right, "--on", "id=user_id", "--type", "FULL", "--out", out,
                           "--json"},
                  capture),
              0);
    EXPECT_NE(capture.lines.find("\"command\": \"sql\""), std::string::npos);
    // A full join keeps user 9 although no sale matches, with the sales columns empty before it.
    EXPECT_NE(ReadFile(out).find(",9,Oslo"), std::string::npos) << ReadFile(out);
  }
  // The third case has both a missing file and a bad clause and reports the file, so the inputs
  // are looked up before the clause is parsed. The second shows that join takes "-" as a file
  // name, not as standard input.
  const struct {
    std::vector<std::string> args;
    int code;
    std::string line;
  } failures[] = {
      {{"--in", sales_, "--file2", right}, 2, "Error: Missing required --in <file1>, --file2 <file2>, or --on <col1=col2>"},
      {{"--in", "-", "--file2", right, "--on", "id=user_id"}, 1, "Error: Input file 1 not found: -"},
      {{"--in", sales_, "--file2", dir_ + "/no.csv", "--on", "id"}, 1, "Error: Input file 2 not found: " + dir_ + "/no.csv"},
      {{"--in", sales_, "--file2", right, "--on", "id"}, 2, "Error: Invalid --on clause format; expected col1=col2"},
  };
  for (const auto& f : failures) {
    CliOutputCapture capture;
    EXPECT_EQ(Run("join", f.args, capture), f.code);
    EXPECT_EQ(capture.lines, f.line + "\n");
  }
  EXPECT_EQ(LeftOvers(), 0);
}

}  // namespace
