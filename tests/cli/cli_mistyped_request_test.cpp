// What the program answers, run as a process, to a request that names no command or no format it
// has: a usage error in plain words (exit 2), never a window started behind a script's back nor a
// CSV file written under the name of another format.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli/cli_test_support.h"
#include "tests/support/command_output.h"

namespace {

using CliTest::WriteFile;


TEST(MistypedRequests, JsonWithoutACommandAnswersWhateverElseIsGiven) {
  const std::string dir = CliTest::TestFolder();
  WriteFile(dir + "/f.csv", "a,b\n1,2\n");
  for (const char* args : {"--json", "--json --in f.csv", "--json f.csv", "--in f.csv --json --out o.csv",
                           "--json --format jsonl --in f.csv", "--json --delimiter ';' --limit 3 --in f.csv",
                           "--json --encoding utf-16le --view f.csv", "--json --tail f.csv", "--json --quiet",
                           "--json --column 2 --invert -- f.csv"}) {
    SCOPED_TRACE(args);
    const std::string out = CliTest::RunQuorvex(dir, args);
    EXPECT_NE(out.find("\"status\": \"error\""), std::string::npos) << out;
    EXPECT_NE(out.find("No command was given; --json needs a command (see --help)."), std::string::npos) << out;
    EXPECT_NE(out.find("exit=2"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir + "/o.csv"));
  }
  // A command, the headless export or a check mode still answers as before.
  const struct {
    const char* args;
    const char* expected;
  } others[] = {
      {"--json --version", "exit=0"},
      {"--json --convert --in f.csv --out o.csv", "\"status\": \"success\""},
      {"--json --export e.csv --file f.csv", "status=PASS"},
  };
  for (const auto& o : others) {
    SCOPED_TRACE(o.args);
    const std::string out = CliTest::RunQuorvex(dir, o.args);
    EXPECT_NE(out.find(o.expected), std::string::npos) << out;
    EXPECT_EQ(out.find("No command was given"), std::string::npos) << out;
  }
}

TEST(MistypedRequests, AnUnknownFormatIsRefusedWithTheFormatsThereAre) {
  const std::string dir = CliTest::TestFolder();
  WriteFile(dir + "/f.csv", "a,b\n1,2\n");
  const std::string sentence = "Unknown output format 'nosuchformat'. The formats are csv, tsv (tab), jsonl (ndjson), "
                               "md (markdown), sql (sqlinsert";
  const struct {
    const char* args;
    const char* output;    // the file that must not be written
    const char* expected;  // besides the sentence
  } refused[] = {
      {"--convert --in f.csv --out o.csv --format nosuchformat", "o.csv", "exit=2"},
      {"--convert --in f.csv --out o.x --export-format nosuchformat --json", "o.x", "\"exit_code\": 2"},
      {"--convert --in f.csv --format nosuchformat", "", "exit=2"},
      {"--sql 'SELECT * FROM current' --in f.csv --out s.csv --format nosuchformat", "s.csv", "exit=2"},
      {"--export e.csv --file f.csv --export-format nosuchformat", "e.csv", "status=FAIL"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.args);
    const std::string out = CliTest::RunQuorvex(dir, r.args);
    EXPECT_NE(out.find(sentence), std::string::npos) << out;
    EXPECT_NE(out.find(r.expected), std::string::npos) << out;
    if (*r.output) {
      EXPECT_FALSE(std::filesystem::exists(dir + "/" + r.output)) << r.output;
    }
  }
  // Every key of the table still writes its format.
  for (const char* key : {"csv", "TSV", "tab", "jsonl", "ndjson", "md", "markdown", "sql", "sqlinsert", "sql_insert",
                          "parquet", "xlsx", "excel"}) {
    SCOPED_TRACE(key);
    const std::string out = CliTest::RunQuorvex(dir, std::string("--convert --in f.csv --out o.out --format ") + key);
    EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
  }
}

// A plugin whose entry script does not run says why on standard error, and the format it would
// have added is then an unknown one, not CSV under its name.
TEST(MistypedRequests, APluginThatDidNotLoadSaysWhy) {
  const std::string dir = CliTest::TestFolder();
  WriteFile(dir + "/f.csv", "a,b\n1,2\n");
  const std::string plugin = dir + "/data/quorvex/plugins/joiner/";
  std::filesystem::create_directories(plugin);
  for (std::string p = plugin; p.size() > dir.size(); p = std::filesystem::path(p).parent_path().string())
    std::filesystem::permissions(p, std::filesystem::perms(0755));
  WriteFile(plugin + "manifest.json", "{\"id\":\"joiner\",\"name\":\"Joiner\",\"main\":\"index.js\"}");
  WriteFile(plugin + "index.js", "plugin.registerExporter({ id: 'joined', label: 'Joined', fileExtension: 'jcsv'");
  const std::string out =
      CliTest::RunQuorvex(dir, "--convert --in f.csv --out o.jcsv --format joined", "XDG_DATA_HOME='" + dir + "/data'");
  EXPECT_NE(out.find("quorvex: a plugin was not loaded: "), std::string::npos) << out;
  EXPECT_NE(out.find("SyntaxError"), std::string::npos) << out;
  EXPECT_NE(out.find("Unknown output format 'joined'"), std::string::npos) << out;
  EXPECT_NE(out.find("exit=2"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dir + "/o.jcsv"));
}

}  // namespace
