// The one-source rewrite (the FROM table replaced, or a FROM clause inserted) and the GROUP BY
// columns read as text.
#include <gtest/gtest.h>

#include <fstream>

#include "core/text/text_utf.h"
#include "sql/run/sql_single_source.h"
#include "sql/run/sql_temp_files.h"

namespace {

// The source path can never name a file (its folder is a device), so no header is read from it
// and every text column asked for is kept, whatever other runs leave in the shared temp folder.
std::string Rewrite(const std::u16string& query, const std::vector<std::u16string>& textColumns = {},
                    const std::u16string& delimiter = u",", SqlSourceKind kind = SqlSourceKind::Csv, bool header = true) {
  return Utf16ToUtf8(RewriteSqlSources(query, u"/dev/null/t.csv", delimiter, header, textColumns, kind));
}

std::string GroupBy(const std::u16string& query) {
  std::vector<std::u16string> columns{u"stale"};
  CollectGroupByColumns(query, columns);
  std::string joined;
  for (const std::u16string& c : columns) joined += (joined.empty() ? "" : "|") + Utf16ToUtf8(c);
  return joined;
}

const std::string kSource = "read_csv('/dev/null/t.csv', auto_detect=true, null_padding=true, header=1";

TEST(SqlSingleSource, RewritesOfTheExamples) {
  EXPECT_EQ(Rewrite(u"SELECT dept, count(*) AS cnt, sum(amount) AS total GROUP BY dept HAVING count(*) >= 2 ORDER BY dept",
                    {u"dept"}),
            "SELECT dept, count(*) AS cnt, sum(amount) AS total FROM read_csv('/dev/null/t.csv', auto_detect=true, "
            "null_padding=true, header=1, types={'dept': 'VARCHAR'}) GROUP BY dept HAVING count(*) >= 2 ORDER BY dept");
  EXPECT_EQ(Rewrite(u"SELECT count(DISTINCT dept) AS uniq_dept, count(*) AS total_rows"),
            "SELECT count(DISTINCT dept) AS uniq_dept, count(*) AS total_rows FROM " + kSource + ")");
  EXPECT_EQ(Rewrite(u"SELECT code, count(*) AS cnt, sum(amount) AS total FROM active_table GROUP BY code ORDER BY code",
                    {u"code"}),
            "SELECT code, count(*) AS cnt, sum(amount) AS total FROM " + kSource +
                ", types={'code': 'VARCHAR'}) GROUP BY code ORDER BY code");
  EXPECT_EQ(Rewrite(u"SELECT * FROM data WHERE a > 1", {u"a"}, u",", SqlSourceKind::Parquet), "SELECT * FROM read_parquet('/dev/null/t.csv') WHERE a > 1");
  EXPECT_EQ(Rewrite(u"SELECT * FROM t", {}, u";"), "SELECT * FROM " + kSource + ", delim=';')");
  EXPECT_EQ(Rewrite(u"SELECT * FROM t", {}, u"\t"), "SELECT * FROM " + kSource + ", delim='\t')");
  EXPECT_EQ(Rewrite(u"SELECT * FROM t", {}, u",", SqlSourceKind::Csv, false),
            "SELECT * FROM read_csv('/dev/null/t.csv', auto_detect=true, null_padding=true, header=0)");
  EXPECT_EQ(Utf16ToUtf8(RewriteSqlSources(u"SELECT * FROM t", u"/d/o'neil.csv", u",", true, {}, SqlSourceKind::Csv)),
            "SELECT * FROM read_csv('/d/o''neil.csv', auto_detect=true, null_padding=true, header=1)");
}

TEST(SqlSingleSource, LiteralsSubqueriesAndLineBreaks) {
  // Text inside literals is neither a FROM nor a table.
  EXPECT_EQ(Rewrite(u"SELECT 'a FROM b' AS x FROM current"), "SELECT 'a FROM b' AS x FROM " + kSource + ")");
  EXPECT_EQ(Rewrite(u"SELECT * FROM 'my file.csv' WHERE a = 1"), "SELECT * FROM " + kSource + ") WHERE a = 1");
  EXPECT_EQ(Rewrite(u"SELECT x WHERE note = ' GROUP BY '"), "SELECT x FROM " + kSource + ") WHERE note = ' GROUP BY '");
  // A subquery stays; the FROM inside it names the table.
  EXPECT_EQ(Rewrite(u"SELECT s.a FROM (SELECT a FROM current WHERE a > 1) s"),
            "SELECT s.a FROM (SELECT a FROM " + kSource + ") WHERE a > 1) s");
  EXPECT_EQ(Rewrite(u"SELECT * FROM (SELECT * FROM tab1) s"), "SELECT * FROM (SELECT * FROM " + kSource + ")) s");
  EXPECT_EQ(Rewrite(u"SELECT * FROM (SELECT 1 AS a) s"), "SELECT * FROM (SELECT 1 AS a) s");
  // Line breaks are read as spaces but kept, so a "--" comment still ends at its line.
  EXPECT_EQ(Rewrite(u"SELECT a -- the key\nFROM\ttab1\nWHERE a = 1"),
            "SELECT a -- the key\nFROM\t" + kSource + ")\nWHERE a = 1");
}

TEST(SqlSingleSource, GroupByColumns) {
  EXPECT_EQ(GroupBy(u"SELECT dept, count(*) FROM t GROUP BY dept, \"Region\" ORDER BY dept"), "dept|Region");
  EXPECT_EQ(GroupBy(u"SELECT * FROM t GROUP BY 1, 2"), "");
  EXPECT_EQ(GroupBy(u"SELECT * FROM t GROUP BY upper(city), e.dept LIMIT 3"), "e.dept");
  EXPECT_EQ(GroupBy(u"SELECT * FROM t GROUP BY 2019_sales, 'code' HAVING count(*) > 1"), "code");
  EXPECT_EQ(GroupBy(u"SELECT * FROM t WHERE a = 'GROUP BY x'"), "");
  EXPECT_EQ(GroupBy(u"SELECT * FROM t"), "");
}

// The text columns keep only what the file's header has, in its spelling, however the header is
// written: a short UTF-8 line (with a mark, a CR), one longer than the first read, UTF-16, a file
// of one line without a line end, one that is no regular file.
TEST(SqlSingleSource, TextColumnsFollowTheFilesHeader) {
  const std::string folder = MakeSqlTempFolder("qv_test_header_");
  ASSERT_FALSE(folder.empty());
  const std::string longName(20000, 'x');
  const struct {
    std::string bytes;
    std::string types;  // what follows header=1 in the source
  } cases[] = {
      {"Dept,amount\n1,2\n", ", types={'Dept': 'VARCHAR'})"},
      {"\xEF\xBB\xBF" "DEPT,amount\n1,2\n", ", types={'DEPT': 'VARCHAR'})"},
      {"amount,DEPT\r\n1,2\r\n", ", types={'DEPT': 'VARCHAR'})"},
      {"amount,region\n1,2\n", ")"},  // no such column: no types entry
      {longName + ",dept\n1,2\n", ", types={'dept': 'VARCHAR'})"},
      {std::string("\xFF\xFE" "d\0e\0p\0t\0,\0a\0\n\0", 16), ", types={'dept': 'VARCHAR'})"},
      {"a,dept", ", types={'dept': 'VARCHAR'})"},
      {"caf\xC3\xA9,dept\n", ", types={'dept': 'VARCHAR'})"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = folder + "/t" + std::to_string(n++) + ".csv";
    std::ofstream(path, std::ios::binary) << c.bytes;
    const std::u16string source = Utf8ToUtf16(path);
    const std::string rewritten = Utf16ToUtf8(RewriteSqlSources(u"SELECT dept, count(*) GROUP BY dept", source, u",",
                                                                true, {u"dept"}, SqlSourceKind::Csv));
    const std::string expected = "SELECT dept, count(*) FROM read_csv('" + path +
                                 "', auto_detect=true, null_padding=true, header=1" + c.types + " GROUP BY dept";
    EXPECT_EQ(rewritten, expected) << "case " << n - 1;
  }
  // A folder under the name is no file to read: the list stays as given.
  EXPECT_EQ(Utf16ToUtf8(RewriteSqlSources(u"SELECT dept GROUP BY dept", Utf8ToUtf16(folder), u",", true, {u"dept"}, SqlSourceKind::Csv)),
            "SELECT dept FROM read_csv('" + folder +
                "', auto_detect=true, null_padding=true, header=1, types={'dept': 'VARCHAR'}) GROUP BY dept");
  RemoveSqlTempFolder(folder);
}

}  // namespace
