// app.batchConvert, app.splitFile and app.mergeFiles: the options as scripts give them, the
// tools' outcome as scripts read it, and plugin contexts refused.
#include <nlohmann/json.hpp>

#include "tests/scripting/file_host/file_host_fixture.h"

using Json = nlohmann::json;

namespace {

// Passes JSON options to HostBatchConvert, HostSplitFile and HostMergeFiles as a script would,
// then compares the JSON they answer with the files found on disk. Parse turns a null answer into
// JSON null and malformed text into a discarded value instead of throwing. Input comes from Write
// and Table in the test's own folder. Plugin contexts are tried by passing a null session directly
// or by running a script through Eval with a null host.
Json Parse(const char* text) { return Json::parse(text ? text : "null", nullptr, false); }

using FileTools = FileHostTest;

TEST_F(FileTools, BatchConvertWithoutAFilesArrayAnswersAnEmptyList) {
  const std::string a = Write("a.txt", "x\n");
  // A missing key, a string in place of the array, options that are no object and text that is no
  // JSON all give the same empty list, without an error.
  for (const char* options : {"{}", "{\"files\":\"a.txt\"}", "[1]", "not json"})
    EXPECT_STREQ(HostBatchConvert(&session_, options), "[]") << options;
  EXPECT_STREQ(HostBatchConvert(&session_, nullptr), "[]");
  // A plugin context converts nothing.
  EXPECT_STREQ(HostBatchConvert(nullptr, ("{\"files\":[\"" + a + "\"],\"targetLineEnding\":\"crlf\"}").c_str()), "[]");
  // A conversion to crlf would have left "x\r\n" here.
  EXPECT_EQ(Read(a), "x\n");
}

TEST_F(FileTools, BatchConvertResolvesEncodingsLineEndsAndTheDryRunSwitch) {
  const std::string a = Write("a.txt", "one\ntwo\n");
  const std::string b = Write("b.txt", "one\ntwo\n");
  // "auto" and an unknown name give UTF-8; crlf in any case picks CR LF; the number 1 is no dry run.
  Json r = Parse(HostBatchConvert(
      &session_, ("{\"files\":[\"" + a + "\", 5, \"\"],\"targetEncoding\":\"auto\",\"targetLineEnding\":\"crlf\","
                  "\"dryRun\":1}").c_str()));
  // The number 5 and the empty string in files are skipped without a record, so three entries give
  // one result.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["path"], a);
  EXPECT_EQ(r[0]["status"], "OK");
  EXPECT_EQ(r[0]["targetEncoding"], "UTF-8");
  EXPECT_EQ(Read(a), "one\r\ntwo\r\n");
  // After C++ and JSON unescaping the line ending is two characters, a backslash and the letter r,
  // not a carriage return. It still picks a lone CR, as the last check shows.
  r = Parse(HostBatchConvert(&session_, ("{\"files\":[\"" + b + "\"],\"targetEncoding\":\"klingon\","
                                         "\"targetLineEnding\":\"\\\\r\",\"dryRun\":true}").c_str()));
  EXPECT_EQ(r[0]["targetEncoding"], "UTF-8");
  EXPECT_EQ(Read(b), "one\ntwo\n");  // a real dry run
  // The same line ending without dryRun, which shows that the switch alone kept the file unchanged
  // above.
  r = Parse(HostBatchConvert(&session_, ("{\"files\":[\"" + b + "\"],\"targetLineEnding\":\"\\\\r\"}").c_str()));
  EXPECT_EQ(Read(b), "one\rtwo\r");
}

TEST_F(FileTools, AnUnreadableFileAfterALossyOneStartsFromAFreshRecord) {
  // The bytes are UTF-8 for an accented e and a snowman, neither of which exists in Windows-1251.
  // With allowLossy the file is converted all the same and its losses are counted.
  const std::string lossy = Write("lossy.txt", "caf\xC3\xA9 \xE2\x98\x83\n");
  const Json r = Parse(HostBatchConvert(
      &session_, ("{\"files\":[\"" + lossy + "\",\"" + Path("missing.txt") +
                  "\"],\"targetEncoding\":\"windows-1251\",\"allowLossy\":true}").c_str()));
  ASSERT_EQ(r.size(), 2u) << r.dump();
  EXPECT_EQ(r[0]["status"], "OK_LOSSY");
  EXPECT_GT(r[0]["lostCharsCount"].get<int64_t>(), 0);
  EXPECT_NE(r[0]["warnings"], "");
  EXPECT_EQ(r[0]["targetEncoding"], "Windows-1251 (Cyrillic)");
  EXPECT_EQ(r[1]["status"], "FAILED_IO");
  // The warnings and the count of the lossy file before it must not show up in this record.
  EXPECT_EQ(r[1]["warnings"], "");
  EXPECT_EQ(r[1]["lostCharsCount"], 0);
}

// Builds a header and the given number of rows with CR LF ends; row 5 is "5,City_2,500". Amounts
// are all distinct while city has at most three values, so the number of parts tells which column
// a split used.
std::string Table(int rows) {
  std::string text = "id,city,amount\r\n";
  for (int i = 1; i <= rows; ++i)
    text += std::to_string(i) + ",City_" + std::to_string(i % 3) + "," + std::to_string(i * 100) + "\r\n";
  return text;
}

TEST_F(FileTools, SplitTakesTheSessionsFileWhenNoPathStringIsGiven) {
  session_.path = Write("src.csv", Table(30));
  const std::string out = Path("parts");
  // A number under the first alias hides the later one: the session's file is split.
  Json r = Parse(HostSplitFile(&session_, ("{\"filePath\":5,\"file\":\"/nowhere.csv\",\"lines\":10,\"outDir\":\"" +
                                           out + "\"}").c_str()));
  EXPECT_EQ(r["success"], true) << r.dump();
  EXPECT_EQ(r["canceled"], false);
  EXPECT_EQ(r["totalFiles"], 3);
  // Data rows are counted, without the header that is repeated in the parts.
  EXPECT_EQ(r["totalLines"], 30);
  ASSERT_EQ(r["files"].size(), 3u);
  // Parts are named after the source file and numbered from 0001; 30 rows at 10 a part give three.
  EXPECT_EQ(r["files"][0]["path"], out + "/src_part_0001.csv");
  EXPECT_EQ(r["files"][0]["lines"], 10);
  EXPECT_FALSE(r.contains("errorMessage"));
  // The header with its CR LF is 16 bytes long, and the last part must open with it too.
  EXPECT_EQ(Read(out + "/src_part_0003.csv").substr(0, 16), "id,city,amount\r\n");

  // By the column numbered 2 (amount): 30 distinct values.
  r = Parse(HostSplitFile(&session_, ("{\"column\":2,\"outDir\":\"" + Path("bycol") + "\"}").c_str()));
  EXPECT_EQ(r["success"], true) << r.dump();
  // Columns count from zero. Counting from one would pick city and give three files.
  EXPECT_EQ(r["totalFiles"], 30);
}

TEST_F(FileTools, SplitFailuresComeBackInTheFullObject) {
  Json r = Parse(HostSplitFile(&session_, "{\"lines\":10}"));  // an unsaved session
  EXPECT_EQ(r["success"], false);
  EXPECT_EQ(r["errorMessage"], "Input file not found: ");
  EXPECT_EQ(r["totalFiles"], 0);
  EXPECT_TRUE(r["files"].is_array() && r["files"].empty());

  session_.path = Write("src.csv", Table(3));
  // The path is valid now, so the refusal comes from giving both lines and sizeMb, two split modes
  // at once.
  r = Parse(HostSplitFile(&session_, "{\"lines\":10,\"sizeMb\":1}"));
  EXPECT_EQ(r["success"], false);
  EXPECT_EQ(r["errorMessage"],
            "Exactly one split mode must be specified: --lines <N>, --size <MB>, or --by-col <column>");

  // Options that cannot be used are answered under the key "error", while failures of the tool
  // itself use "errorMessage" in the full object.
  EXPECT_STREQ(HostSplitFile(&session_, "{nope"), "{\"success\":false,\"error\":\"Invalid options JSON\"}");
  EXPECT_STREQ(HostMergeFiles(&session_, "[]"), "{\"success\":false,\"error\":\"Options must be an object\"}");
}

TEST_F(FileTools, APluginContextSplitsAndMergesNothing) {
  const std::string src = Write("src.csv", Table(30));
  const std::string out = Path("plugin_parts");
  EXPECT_EQ(Eval(nullptr, "JSON.stringify(app.splitFile({filePath: '" + src + "', lines: 10, outDir: '" + out + "'}))"),
            "{\"success\":false,\"error\":\"Not available in plugin scripts\"}");
  // The refusal comes before any work on disk: not even the output folder is made.
  EXPECT_FALSE(Exists(out));
  EXPECT_EQ(Eval(nullptr, "app.mergeFiles({files: ['" + src + "'], outPath: '" + Path("m.csv") + "'}).error"),
            "Not available in plugin scripts");
  EXPECT_FALSE(Exists(Path("m.csv")));
}

TEST_F(FileTools, MergeTakesAFilesStringOverThePatternAndNeedsAnOutput) {
  const std::string a = Write("a.csv", "id,v\r\n1,x\r\n");
  const std::string b = Write("b.csv", "id,v\r\n2,y\r\n");
  // This file fits the pattern but is not in the files string, so its row 3,z would show up if the
  // pattern were used.
  Write("c.csv", "id,v\r\n3,z\r\n");
  const std::string out = Path("merged.csv");
  Json r = Parse(HostMergeFiles(&session_, ("{\"pattern\":\"" + Path("*.csv") + "\",\"files\":\"" + a + "," + b +
                                            "\",\"outPath\":\"" + out + "\",\"schemaMode\":\"strict\"}").c_str()));
  EXPECT_EQ(r["success"], true) << r.dump();
  EXPECT_EQ(r["totalFiles"], 2);
  EXPECT_EQ(r["outPath"], out);
  // The header of the second file is left out, and the rows follow in the order the files were
  // listed.
  EXPECT_EQ(Read(out), "id,v\r\n1,x\r\n2,y\r\n");

  // An array is accepted as well as a comma-separated string; what stops this call is the missing
  // outPath.
  r = Parse(HostMergeFiles(&session_, ("{\"files\":[\"" + a + "\",\"" + b + "\"]}").c_str()));
  EXPECT_EQ(r["success"], false);
  EXPECT_EQ(r["errorMessage"], "Missing required output option --out <file>");
  EXPECT_EQ(r["outPath"], "");
  EXPECT_EQ(r["totalLines"], 0);
}

}  // namespace
