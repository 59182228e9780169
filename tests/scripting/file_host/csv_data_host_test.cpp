// csv.query, csv.profile / csv.profileColumn and csv.diff through the bridge: the values as
// strings, the refusals, the column filter of the profile and the diff's counts and schema.
#include <nlohmann/json.hpp>

#include "tests/scripting/file_host/file_host_fixture.h"

using Json = nlohmann::json;

namespace {

using CsvDataHost = FileHostTest;

// Ordering is numeric although the results are strings: 42 comes before 7 in descending order,
// where text order would put 7 first. Likewise n + 1 gives "43".
TEST_F(CsvDataHost, QueryValuesComeBackWholeAsStrings) {
  SetText(u"name,n\n\"Doe, Jane\",42\nBob,7\n");
  EXPECT_EQ(Eval(&session_,
                 "var r = csv.query(\"select name, n, n + 1 as \\\"next one\\\" from current order by n desc\");"
                 "JSON.stringify(r)"),
            "[{\"name\":\"Doe, Jane\",\"n\":\"42\",\"next one\":\"43\"},{\"name\":\"Bob\",\"n\":\"7\",\"next one\":\"8\"}]");
  EXPECT_EQ(Eval(&session_, "JSON.stringify(csv.query('select * from current where n > 100'))"), "[]");
  // A query that fails answers like one that matches no rows, so a script cannot tell the two
  // apart by the result.
  EXPECT_EQ(Eval(&session_, "JSON.stringify(csv.query('select no_such_column from current'))"), "[]");
  // With a null session even a query that reads no table gets the empty answer.
  EXPECT_EQ(Eval(nullptr, "JSON.stringify(csv.query('select 1'))"), "[]");
}

// The rows reach the script built directly from the answer; they must be what JSON.parse makes
// of that answer, for names and values the build decodes itself.
TEST_F(CsvDataHost, RowsAreTheParsedAnswerForLineBreaksQuotesAndNonAscii) {
  // The rows hold a line break inside quotes, a doubled quote with an empty second field, and a
  // backslash followed by the letter t, which is not a tab.
  SetText(u"\"na,me\",v\n\"line\nbreak\",\u00e9\u2713\n\"q\"\"uote\",\n1,\"\\t\"\n");
  // The aliases are names where building an object by hand can differ from JSON.parse: "__proto__"
  // could set the prototype instead of a property, "1" is an integer key that JavaScript lists
  // first, and the last query uses one name twice.
  const char* queries[] = {
      "select * from current",
      "select \"na,me\" as \"\u00fc\", v as \"__proto__\", v as \"1\" from current",
      "select v as a, \"na,me\" as a from current",
  };
  for (const char* query : queries) {
    const std::string answer = HostCsvQuery(&session_, query);
    // An empty answer would make the comparison pass without checking a row, since every() is true
    // for an empty array.
    ASSERT_NE(answer, "[]") << query;
    // dump() writes the query and the answer as quoted, escaped literals that the script can hold.
    // Prototype and key order are compared besides the JSON text, because a changed prototype need
    // not show in stringify.
    EXPECT_EQ(Eval(&session_, "var q = " + Json(query).dump() + ", t = " + Json(answer).dump() +
                                  "; var r = csv.query(q), p = JSON.parse(t);"
                                  "JSON.stringify(r) === JSON.stringify(p) && r.every(function (o, i) {"
                                  "  return Object.getPrototypeOf(o) === Object.prototype &&"
                                  "         Reflect.ownKeys(o).join('\\u0000') === Reflect.ownKeys(p[i]).join('\\u0000'); })"),
              "true")
        << query << " " << answer;
  }
  // The split accepts both kinds of line end, so the check does not depend on which one the query
  // returns.
  EXPECT_EQ(Eval(&session_, "var r = csv.query('select * from current'); r.length + ' ' + r[0]['na,me'].split(/\\r?\\n/).join('|') + ' ' +"
                            "r[0].v + ' ' + r[2].v"),
            "3 line|break \u00e9\u2713 \\t");
}

TEST_F(CsvDataHost, ASecondStatementNeverRuns) {
  SetText(u"a\n1\n");
  const std::string target = Path("written.csv");
  EXPECT_EQ(Eval(&session_, "JSON.stringify(csv.query(\"select a from current; copy (select 2) to '" + target + "'\"))"),
            "[]");
  // This text closes a parenthesis and opens another at the end, so it would still balance if
  // placed between a pair of them. It has to be refused as well.
  EXPECT_EQ(Eval(&session_, "JSON.stringify(csv.query(\"select 1 as a); copy (select 2) to '" + target + "'; (select 1\"))"),
            "[]");
  // One check covers both queries, as they name the same target.
  EXPECT_FALSE(Exists(target));
}

TEST_F(CsvDataHost, TheResultReaderKeepsQuotesLineBreaksAndItsLimit) {
  // The input has a byte order mark, a quoted comma and line break, doubled quotes, a blank line
  // that yields no row, and a short row whose missing field becomes an empty string.
  const std::string path = Write("result.csv", "\xEF\xBB\xBF\"a b\",\"c\"\"d\"\r\n\"x,\ny\",\"q\"\"\"\r\n\r\nshort\r\n");
  std::string out;
  EXPECT_EQ(CsvResultFileToJson(path, 1 << 20, out), 1);
  EXPECT_EQ(out, "[{\"a b\":\"x,\\ny\",\"c\\\"d\":\"q\\\"\"},{\"a b\":\"short\",\"c\\\"d\":\"\"}]");
  // The file is 40 bytes, so a limit of 30 is passed before any conversion. With 45 the file fits,
  // but its 56-byte answer does not. Both return 0, while a file that is not there returns -1.
  EXPECT_EQ(CsvResultFileToJson(path, 30, out), 0);  // the file alone is larger
  // The text from the earlier success must not remain after a failure.
  EXPECT_EQ(out, "");
  EXPECT_EQ(CsvResultFileToJson(path, 45, out), 0);  // the answer grows past it
  EXPECT_EQ(CsvResultFileToJson(Path("none.csv"), 1 << 20, out), -1);
  // Extra fields are dropped, a backslash and a tab are escaped.
  EXPECT_EQ(CsvResultFileToJson(Write("extra.csv", "a\n1,2,3\nx\\y\tz\n"), 1 << 20, out), 1);
  EXPECT_EQ(out, "[{\"a\":\"1\"},{\"a\":\"x\\\\y\\tz\"}]");
}

// Adds a sample of five rows whose dirty_val column mixes three numbers with N/A and a dash.
class CsvProfileHost : public FileHostTest {
 protected:
  void SetUp() override {
    FileHostTest::SetUp();
    csv_ = Write("sample.csv", "id,dirty_val,category,score\r\n1,100,Alpha,95.5\r\n2,200,Beta,80.0\r\n3,N/A,Alpha,70.0\r\n"
                               "4,400,Gamma,85.0\r\n5,-,Alpha,90.0\r\n");
  }
  std::string csv_;
};

TEST_F(CsvProfileHost, AColumnIsKeptByPositionOrByNameInAnyCase) {
  session_.path = csv_;
  // Positions count from 1: 2 gives dirty_val, where counting from 0 would give category.
  Json r = Json::parse(Eval(&session_, "JSON.stringify(csv.profileColumn(2))"));
  EXPECT_EQ(r["success"], true) << r.dump();
  EXPECT_EQ(r["columnCount"], 1);
  EXPECT_EQ(r["columns"][0]["name"], "dirty_val");
  // The two conflicts are N/A and the dash among 100, 200 and 400.
  EXPECT_EQ(r["columns"][0]["typeConflictCount"], 2);
  r = Json::parse(Eval(&session_, "JSON.stringify(csv.profileColumn('CATEGORY'))"));
  EXPECT_EQ(r["columns"][0]["name"], "category");
  r = Json::parse(Eval(&session_, "JSON.stringify(csv.profileColumn('nothing'))"));
  // An unknown name leaves no columns, yet the rows of the file are still counted.
  EXPECT_EQ(r["columnCount"], 0);
  EXPECT_TRUE(r["columns"].empty());
  EXPECT_EQ(r["totalRows"], 5);
}

// A hasHeader of 0 does not turn the header off: the first line still names the columns, and the
// total is 5 rows, not 6.
TEST_F(CsvProfileHost, AWholeFileProfileIgnoresANumericHeaderFlag) {
  const Json r = Json::parse(Eval(&session_, "JSON.stringify(csv.profile({filePath: '" + csv_ + "', hasHeader: 0}))"));
  EXPECT_EQ(r["success"], true) << r.dump();
  EXPECT_EQ(r["columnCount"], 4);
  EXPECT_EQ(r["totalRows"], 5);
  EXPECT_EQ(r["columns"][0]["name"], "id");
}

TEST_F(CsvProfileHost, NoPathAndNoSavedFileGiveTheFixedAnswer) {
  EXPECT_EQ(Eval(&session_, "JSON.stringify(csv.profile())"),
            "{\"success\":false,\"errorMessage\":\"Input file path is required or must have active document on disk\"}");
  EXPECT_EQ(Eval(&session_, "csv.profile({path: '" + dir_ + "'}).success"), "false");  // a folder is no file
}

// Between the two tables, id 1 changes its score from 90 to 95, id 2 is the same, id 3 is only on
// the left and id 4 only on the right. The columns extra and city each exist on one side.
class CsvDiffHost : public FileHostTest {
 protected:
  void SetUp() override {
    FileHostTest::SetUp();
    left_ = Write("left.csv", "id,name,score,status,extra\r\n1,Avrel,90,Active,E1\r\n2,Bix,80,Active,E2\r\n"
                              "3,Cadmoro,70,Pending,E3\r\n");
    right_ = Write("right.csv", "id,name,score,status,city\r\n1,Avrel,95,Active,NYC\r\n2,Bix,80,Active,LA\r\n"
                                "4,Dorvi,85,Active,CHI\r\n");
  }
  std::string left_, right_;
};

TEST_F(CsvDiffHost, CountsAndTheSchemaDifferenceComeBack) {
  const std::string out = Path("diff.csv");
  const Json r = Json::parse(Eval(&session_, "JSON.stringify(csv.diff({leftPath: '" + left_ + "', rightPath: '" +
                                                 right_ + "', keys: ['id', 'name'], outPath: '" + out + "'}))"));
  EXPECT_EQ(r["success"], true) << r.dump();
  // The total counts each key once over both tables: ids 1 to 4.
  EXPECT_EQ(r["totalRows"], 4);
  EXPECT_EQ(r["added"], 1);
  EXPECT_EQ(r["removed"], 1);
  EXPECT_EQ(r["modified"], 1);
  // Id 2 has E2 in extra on the left and LA in city on the right and still counts as unchanged, so
  // columns found on one side do not make a row modified.
  EXPECT_EQ(r["unchanged"], 1);
  EXPECT_EQ(r["schemaDiff"]["leftOnly"], Json::array({"extra"}));
  EXPECT_EQ(r["schemaDiff"]["rightOnly"], Json::array({"city"}));
  EXPECT_EQ(r["file"], out);
  EXPECT_NE(Read(out).find("_diff_status"), std::string::npos);
}

TEST_F(CsvDiffHost, WithoutAnOutputPathTheDiffGoesToANewFileThatStays) {
  session_.path = left_;  // the left table is the session's file
  const Json r = Json::parse(Eval(&session_, "JSON.stringify(app.diffTables({right: '" + right_ + "', key: 'id'}))"));
  // Stops the test on failure, since the const lookup of "file" below needs the key to be present.
  ASSERT_EQ(r["success"], true) << r.dump();
  const std::string file = r["file"];
  EXPECT_NE(file.find("/js_diff_"), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - 4), ".csv");
  EXPECT_NE(Read(file).find("_diff_status"), std::string::npos);
  // The call leaves its file in place, so the test removes it.
  std::remove(file.c_str());
}

TEST_F(CsvDiffHost, FailuresAnswerValidJsonAndPluginsAreRefused) {
  // No leftPath is given and the test sets no session path that could stand in for it.
  EXPECT_EQ(Eval(&session_, "csv.diff({rightPath: '" + right_ + "', keyColumns: 'id'}).errorMessage"),
            "leftPath, rightPath, and keyColumns are required");
  // The backslashes pass through a C++ and a JavaScript literal, so the path ends up with single
  // ones. The answer must still parse as JSON.
  const Json r = Json::parse(Eval(&session_, "JSON.stringify(csv.diff({leftPath: '" + left_ +
                                                 "', rightPath: 'C:\\\\no\\\\such.csv', keyColumns: 'id'}))"));
  EXPECT_EQ(r["success"], false);
  EXPECT_FALSE(r["errorMessage"].get<std::string>().empty());
  const std::string out = Path("plugin_diff.csv");
  // All arguments are complete here, so the null session alone causes the refusal, and no output
  // file may appear.
  EXPECT_EQ(Eval(nullptr, "csv.diff({leftPath: '" + left_ + "', rightPath: '" + right_ + "', keyColumns: 'id', outPath: '" +
                              out + "'}).errorMessage"),
            "Not available in plugin scripts");
  EXPECT_FALSE(Exists(out));
}

}  // namespace
