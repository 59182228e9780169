// The program itself on the command line: exit codes and output of the public road and the mode
// selection, through the executable and its quorvex-fm / quorvex-db links.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "tests/cli/cli_test_support.h"
#include "tests/support/test_env.h"
#include "generated/program_version_number.h"

namespace {

using CliTest::ReadFile;
using CliTest::WriteFile;

struct ProgramRun {
  int code = -1;
  std::string out, err;
};

// Runs the executable at `path` with the arguments in the working folder `cwd`.
ProgramRun RunProgramAt(const std::string& path, const std::string& args, const std::string& cwd,
                        const std::string& envPrefix = "") {
  const std::string out = cwd + "/.stdout", err = cwd + "/.stderr";
  const std::string cmd = "cd '" + cwd + "' && " + envPrefix + "'" + path + "' " + args + " > '" + out + "' 2> '" + err +
                          "' < /dev/null";
  const int status = std::system(cmd.c_str());
  ProgramRun r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

// Runs bin/<program> with the arguments in a fresh working folder.
ProgramRun RunProgram(const std::string& program, const std::string& args, const std::string& cwd,
                      const std::string& envPrefix = "") {
  return RunProgramAt(std::string(QUORVEX_BIN_DIR) + "/" + program, args, cwd, envPrefix);
}

TEST(Program, PublicRoadAndModeSelection) {
  const std::string cwd = QuorvexTest::TempDir();
  const struct {
    const char* program;
    const char* args;
    int code;
    const char* out;  // exact standard output, or a part of it when it starts with "..."
  } cases[] = {
      {"quorvex", "--version", 0, "Quorvex CLI v1.0.0 (Contract v1.0)\nQuorvex " QUORVEX_VERSION "\n"},
      {"quorvex", "--version --json", 0,
       "...\"data\": {\"cli_version\": \"1.0.0\", \"app_name\": \"Quorvex\", \"app_version\": \"" QUORVEX_VERSION "\"},\n"},
      {"quorvex", "--bogus --also-bad --json", 2, "...\"errors\": [\"Unknown or unsupported option: --bogus\"]\n}\n"},
      {"quorvex", "--convert --bogus", 2, "Error: Unknown or unsupported option: --bogus\n"},
      {"quorvex", "--help", 0, "...Usage: quorvex <command> [options] [--in <file>] [--out <file>]\n"},
      {"quorvex", "--sql 'SELECT 1'", 2, "Error: Missing required --sql <query> or --in <file>\n"},
      {"quorvex", "--test-mode-select --mode=fm --cli-log=m.log", 0, "mode=fm\n"},
      {"quorvex-fm", "--test-mode-select", 0, "mode=fm\n"},
      {"quorvex-db", "--test-mode-select", 0, "mode=db\n"},
      {"quorvex", "--test-mode-select", 0, "mode=editor\n"},
      {"quorvex", "--test-ai-config-prefs", 0, "...Results: 5 Passed, 0 Failed ("},
      {"quorvex", "--run-core-tests --cli-log=c.log", 0, "mode=run-core-tests\nstatus=PASS\n\ncli_log=c.log\n"},
      {"quorvex", "--test-csv-export-cancel-stress", 1,
       "Usage: quorvex --test-csv-export-cancel-stress --file <in_file> --csv-export-path <out_file> [--repeats <count>]\n"},
      {"quorvex", "--export out.tsv --file missing.csv", 1, "...\nexport_format=TSV\n\n"},
      {"quorvex", "--export out.tsv", 1, "Usage: quorvex --export <out_file> --file <in_file> [--export-format <csv|tsv|jsonl|markdown|sql>] [--export-delimiter <char>] [--export-table <name>]\n"},
      {"quorvex", "--uninstall --export out.tsv", 0, ""},
      {"quorvex", "--test-startup-visibility --cli-log=v.log", 0,
       "mode=test-startup-visibility\nstatus=PASS\nwas_created_invisible=1\nis_revealed_visible=1\n\ncli_log=v.log\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    const ProgramRun r = RunProgram(c.program, c.args, cwd);
    EXPECT_EQ(r.code, c.code);
    const std::string want = c.out;
    if (want.rfind("...", 0) == 0) {
      EXPECT_NE(r.out.find(want.substr(3)), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out, want);
    }
  }
  EXPECT_EQ(ReadFile(cwd + "/m.log"), "mode=fm\r\n");
  EXPECT_EQ(ReadFile(cwd + "/c.log"), "mode=run-core-tests\r\nstatus=PASS\r\n");
  // Without a display the file manager says that its window cannot open.
  const ProgramRun fm = RunProgram("quorvex-fm", "", cwd, "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY ");
  EXPECT_EQ(fm.code, 1);
  EXPECT_EQ(fm.err, "The file manager window could not be opened.\n");
  // A display platform named by the user whose display is not there: the editor's own line.
  const ProgramRun editor =
      RunProgram("quorvex", "", cwd, "env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb DISPLAY=:987 ");
  EXPECT_EQ(editor.code, 1);
  EXPECT_NE(editor.err.find("FATAL: OpenWindow() failed."), std::string::npos) << editor.err;
}

TEST(Program, TailWithoutAFileSaysHowAndTheEditorOpens) {
  const std::string cwd = QuorvexTest::TempDir();
  // The editor runs until the close request that a terminate signal becomes.
  const std::string cmd = "cd '" + cwd + "' && timeout --preserve-status -s TERM 3 '" + std::string(QUORVEX_BIN_DIR) +
                          "/quorvex' --tail > out.txt 2>/dev/null < /dev/null";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(cwd + "/out.txt"), "Usage: quorvex --tail <file>\n");
}

// Under --json standard output holds exactly one JSON document: a command whose data would go
// there refuses with the error envelope (exit 2) — the filter counts instead — and --json
// without a command says so instead of starting the editor (there is no display here).
TEST(Program, UnderJsonStandardOutputHoldsOneJsonDocument) {
  const std::string cwd = QuorvexTest::TempDir() + "/json_stdout";
  std::filesystem::remove_all(cwd);
  std::filesystem::create_directories(cwd);
  WriteFile(cwd + "/a.csv", "id,v\n1,x\n2,y\n");
  WriteFile(cwd + "/b.csv", "id,v\n1,x\n3,z\n");
  WriteFile(cwd + "/x.log", "2026-08-21 10:00:00.000 x1\n");
  WriteFile(cwd + "/y.log", "2026-08-21 10:00:01.000 y1\n");
  const struct {
    const char* args;
    int code;
    const char* status;
    const char* error;  // a part of the first error, or "" for none
  } cases[] = {
      {"--json --convert --in a.csv", 2, "error", "give --out <file> for the data"},
      {"--json --convert --in a.csv --out -", 2, "error", "give --out <file> for the data"},
      {"--json --sql 'SELECT * FROM current' --in a.csv", 2, "error", "give --out <file> for the data"},
      {"--json --join --in a.csv --file2 b.csv --on id=id", 2, "error", "give --out <file> for the data"},
      {"--json --diff --left a.csv --right b.csv --key id", 2, "error", "give --out <file> for the data"},
      {"--json --correlate-logs --in x.log,y.log", 2, "error", "give --out <file> for the data"},
      {"--json --filter x --in a.csv", 0, "success", ""},  // a count of the lines kept, the lines unprinted
      {"--json --convert --in a.csv --out out.jsonl", 0, "success", ""},
      {"--json", 2, "error", "No command was given"},
      {"--json a.csv", 2, "error", "No command was given"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const ProgramRun r = RunProgram("quorvex", c.args, cwd, "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb ");
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    nlohmann::json doc;
    ASSERT_NO_THROW(doc = nlohmann::json::parse(r.out)) << r.out;  // one document, nothing after it
    EXPECT_EQ(doc.value("status", ""), c.status);
    if (*c.error) {
      ASSERT_TRUE(doc["errors"].is_array() && !doc["errors"].empty()) << r.out;
      EXPECT_NE(doc["errors"][0].get<std::string>().find(c.error), std::string::npos) << r.out;
    }
  }
  EXPECT_EQ(ReadFile(cwd + "/out.jsonl"), "{\"id\": \"1\", \"v\": \"x\"}\n{\"id\": \"2\", \"v\": \"y\"}\n");
}

// convert reads its input as the editor reads a file: UTF-16 by its mark, 8-bit text that is not
// UTF-8 as Windows-1252; what is no text (a Parquet file named .csv) is refused with a sentence,
// and so is a sanitizing rule that names no column or no rule. The rule "none" (also written off,
// false or 0) is a rule: it keeps its column, also over an earlier rule for it.
TEST(Program, ConvertReadsTheInputAsTheEditorDoesAndRefusesWhatItCannot) {
  const std::string cwd = QuorvexTest::TempDir() + "/convert_inputs";
  std::filesystem::remove_all(cwd);
  std::filesystem::create_directories(cwd);
  const std::string text = "id,name\n1,Caf\xC3\xA9 \xE2\x82\xAC\n";  // "Café €" in UTF-8
  WriteFile(cwd + "/utf16le.csv", std::string("\xFF\xFEi\0d\0,\0n\0a\0m\0e\0\n\0" "1\0,\0C\0a\0f\0\xE9\0 \0\xAC\x20\n\0", 36));
  WriteFile(cwd + "/utf16be.csv", std::string("\xFE\xFF\0i\0d\0,\0n\0a\0m\0e\0\n\0" "1\0,\0C\0a\0f\0\xE9\0 \x20\xAC\0\n", 36));
  WriteFile(cwd + "/cp1252.csv", "id,name\n1,Caf\xE9 \x80\n");
  WriteFile(cwd + "/utf8.csv", text);
  ASSERT_EQ(RunProgram("quorvex", "--convert --in utf8.csv --out data.parquet", cwd).code, 0);
  std::filesystem::copy_file(cwd + "/data.parquet", cwd + "/named.csv");
  const struct {
    const char* args;
    int code;
    const char* said;  // a part of what the command printed
  } cases[] = {
      {"--convert --in utf16le.csv --out le.csv", 0, "Converted"},
      {"--convert --in utf16be.csv --out be.csv", 0, "Converted"},
      {"--convert --in cp1252.csv --out cp.csv", 0, "Converted"},
      {"--convert --in named.csv --out never.csv", 1, "is a Parquet file, not delimited text"},
      {"--convert --in utf8.csv --out never.csv --export-sanitize nosuchcol:bogusrule", 1,
       "Unknown sanitization rule 'bogusrule' for column 'nosuchcol'"},
      {"--convert --in utf8.csv --out never.csv --export-sanitize nosuchcol:hash", 1,
       "names no column of the data: 'nosuchcol'"},
      {"--convert --in utf8.csv --out never.csv --export-sanitize name", 1, "is not of the form column:rule"},
      {"--convert --in utf8.csv --out never.csv --export-sanitize 7:hash", 1, "names no column of the data"},
      {"--convert --in utf8.csv --out hashed.csv --export-sanitize name:hash --export-salt s", 0, "Converted"},
      {"--convert --in utf8.csv --out kept.csv --export-sanitize 'name:hash, NAME : None' --export-salt s", 0,
       "Converted"},
      {"--convert --in utf8.csv --out kept2.csv --export-sanitize 'id:off,name:0,1:FALSE'", 0, "Converted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const ProgramRun r = RunProgram("quorvex", c.args, cwd);
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << r.out << r.err;
  }
  for (const char* out : {"le.csv", "be.csv", "cp.csv", "kept.csv", "kept2.csv"})
    EXPECT_EQ(ReadFile(cwd + "/" + out), text) << out;
  EXPECT_FALSE(std::filesystem::exists(cwd + "/never.csv"));
  const std::string hashed = ReadFile(cwd + "/hashed.csv");
  EXPECT_EQ(hashed.find("Caf"), std::string::npos) << hashed;
}

// convert into an 8-bit code page writes what iconv reads back as the UTF-8 conversion's text;
// data the code page cannot hold is refused with a sentence, and the output already there stays
// as it was, instead of "?" in its place reported as converted.
TEST(Program, ConvertIntoACodePageWritesItsTextOrRefusesWhatItCannotHold) {
  const std::string cwd = QuorvexTest::TempDir() + "/convert_code_pages";
  std::filesystem::remove_all(cwd);
  std::filesystem::create_directories(cwd);
  const struct {
    const char* encoding;  // the option's name
    const char* iconv;     // iconv's name for it
    const char* format;
    const char* text;  // UTF-8
    bool holds;        // the code page holds every character of the text
  } cases[] = {
      {"cp1252", "CP1252", "csv", "id,name\n1,\"Stra\xC3\x9F" "e, \xE2\x82\xAC 5\"\n", true},
      {"latin1", "ISO-8859-1", "tsv", "id,name\n1,caf\xC3\xA9\n", true},
      {"cp1251", "CP1251", "jsonl", "id,name\n1,\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\n", true},
      {"ansi", "CP1252", "md", "id,name\n1,na\xC3\xAFve\n", true},
      {"cp1252", "CP1252", "csv", "id,name\n1,\xE4\xB8\xAD\xE6\x96\x87\n", false},
      {"latin1", "ISO-8859-1", "jsonl", "id,name\n1,\xE2\x82\xAC 5\n", false},
      {"cp1251", "CP1251", "sql", "id,name\n1,Stra\xC3\x9F" "e\n", false},
      {"ascii", "CP1252", "tsv", "id,name\n1,\xF0\x9F\x98\x80\n", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string in = "in" + std::to_string(n) + ".csv", out = "out" + std::to_string(n) + "." + c.format;
    const std::string utf8 = "utf8_" + std::to_string(n++) + "." + c.format;
    SCOPED_TRACE(std::string(c.encoding) + " " + c.format + ": " + c.text);
    WriteFile(cwd + "/" + in, c.text);
    WriteFile(cwd + "/" + out, "the old output");
    ASSERT_EQ(RunProgram("quorvex", "--convert --in " + in + " --out " + utf8, cwd).code, 0);
    const ProgramRun r =
        RunProgram("quorvex", "--convert --in " + in + " --out " + out + " --encoding " + c.encoding, cwd);
    if (c.holds) {
      EXPECT_EQ(r.code, 0) << r.out << r.err;
      const ProgramRun back = RunProgramAt("/usr/bin/iconv", std::string("-f ") + c.iconv + " -t UTF-8 " + out, cwd);
      EXPECT_EQ(back.code, 0) << back.err;
      EXPECT_EQ(back.out, ReadFile(cwd + "/" + utf8));
    } else {
      EXPECT_EQ(r.code, 1) << r.out << r.err;
      EXPECT_NE(r.out.find("cannot hold"), std::string::npos) << r.out << r.err;
      EXPECT_EQ(ReadFile(cwd + "/" + out), "the old output");
    }
  }
}

// The second file of a join is the file its path names, even when it bears the first file's name.
TEST(Program, JoinReadsTheSecondFileByItsPathEvenWithTheFirstFilesName) {
  const std::string cwd = QuorvexTest::TempDir() + "/join_same_name";
  std::filesystem::remove_all(cwd);
  std::filesystem::create_directories(cwd + "/a");
  WriteFile(cwd + "/a/data.csv", "id,left\n1,L1\n2,L2\n");
  WriteFile(cwd + "/data.csv", "id,right\n2,R2\n3,R3\n");
  const ProgramRun r = RunProgram("quorvex", "--join --in a/data.csv --file2 data.csv --on id=id --out out.csv", cwd);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(ReadFile(cwd + "/out.csv"), "id,left,id_1,right\n2,L2,2,R2\n");
}

// A line break inside a quoted field is part of the value: its bytes come through as they were.
TEST(Program, ConvertKeepsTheLineBreaksInsideQuotedFields) {
  const std::string cwd = QuorvexTest::TempDir() + "/convert_quoted_breaks";
  std::filesystem::remove_all(cwd);
  std::filesystem::create_directories(cwd);
  WriteFile(cwd + "/crlf.csv", "id,text\r\n1,\"Once upon \r\na time\"\r\n2,\"two\nlines\"\r\n");
  WriteFile(cwd + "/lf.csv", "id,text\n1,\"Once upon \na time\"\n");
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"crlf.csv", "{\"id\": \"1\", \"text\": \"Once upon \\r\\na time\"}\n{\"id\": \"2\", \"text\": \"two\\nlines\"}\n"},
      {"lf.csv", "{\"id\": \"1\", \"text\": \"Once upon \\na time\"}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const ProgramRun r = RunProgram("quorvex", std::string("--convert --in ") + c.input + " --out out.jsonl", cwd);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(ReadFile(cwd + "/out.jsonl"), c.expected);
  }
}

// An NDJSON file is read as JSON records, whichever road the query takes.
TEST(Program, SqlReadsAnNdjsonFileAsJsonRecords) {
  const std::string cwd = QuorvexTest::TempDir() + "/sql_ndjson";
  std::filesystem::remove_all(cwd);
  std::filesystem::create_directories(cwd);
  WriteFile(cwd + "/log.ndjson", "{\"level\":\"info\",\"ms\":5}\n{\"level\":\"error\",\"ms\":7}\n{\"level\":\"error\",\"ms\":9}\n");
  const ProgramRun r = RunProgram(
      "quorvex", "--sql 'SELECT level, sum(ms) AS total FROM current GROUP BY level ORDER BY level' --in log.ndjson --out out.csv",
      cwd);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(ReadFile(cwd + "/out.csv"), "level,total\nerror,16\ninfo,5\n");
}

// A query over a table that does not exist is an error, never the rows of the input file.
TEST(Program, SqlOverATableThatDoesNotExistIsAnError) {
  const std::string cwd = QuorvexTest::TempDir() + "/sql_missing_table";
  std::filesystem::remove_all(cwd);
  std::filesystem::create_directories(cwd);
  WriteFile(cwd + "/data.csv", "id,v\n1,a\n2,b\n");
  const ProgramRun missing = RunProgram("quorvex", "--sql 'SELECT * FROM nonexistent_table' --in data.csv", cwd);
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE((missing.out + missing.err).find("Table 'nonexistent_table' not found."), std::string::npos)
      << missing.out << missing.err;
  EXPECT_EQ(missing.out.find("1,a"), std::string::npos) << missing.out;
  // The input's own names still read it.
  for (const char* name : {"current", "data", "data.csv"}) {
    const ProgramRun r = RunProgram("quorvex", std::string("--sql 'SELECT count(*) AS n FROM ") + name + "' --in data.csv", cwd);
    EXPECT_EQ(r.code, 0) << name << r.out << r.err;
    EXPECT_EQ(r.out, "n\n2\n") << name;
  }
}

// A folder given as the input file is named for what it is, by every command that reads one.
TEST(Program, AFolderAsTheInputIsRefusedAsAFolder) {
  const std::string cwd = QuorvexTest::TempDir() + "/input_folder";
  std::filesystem::remove_all(cwd);
  std::filesystem::create_directories(cwd + "/somefolder");
  for (const char* args : {"--filter a --in somefolder", "--stream-replace --in somefolder --pattern a --replace-pattern b",
                           "--convert --in somefolder --out x.csv"}) {
    SCOPED_TRACE(args);
    const ProgramRun r = RunProgram("quorvex", args, cwd);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE((r.out + r.err).find("\"somefolder\" is a folder, not a file."), std::string::npos) << r.out << r.err;
  }
}

// The headless stream commands and scripts run in the command line's own program: a copy of it
// with no full program beside it to hand them to still answers them (the toolkit's libraries,
// loaded by the full program at every start, would cost more than a small log takes).
TEST(Program, StreamCommandsAndScriptsRunWithoutTheFullProgram) {
  const std::string cwd = QuorvexTest::TempDir() + "/alone";
  std::filesystem::remove_all(cwd);
  std::filesystem::create_directories(cwd);
  std::filesystem::copy_file(std::string(QUORVEX_BIN_DIR) + "/quorvex", cwd + "/quorvex");
  WriteFile(cwd + "/in.log",
            "2026-08-21 10:00:00 INFO started\r\n2026-08-21 10:00:01 ERROR disk full\n"
            "2026-08-21 10:00:02 WARN slow\n2026-08-21 10:00:03 ERR retry\n");
  WriteFile(cwd + "/a.log", "2026-08-21 10:00:00.000 a1\n2026-08-21 10:00:02.000 a2\n");
  WriteFile(cwd + "/b.log", "2026-08-21 10:00:01.000 b1\n  at trace\n");
  // A script that reads, edits and reports, and one that exports its tab (a CSV opens as a table).
  WriteFile(cwd + "/s.js",
            "const n = document.getLineCount(); document.replaceRange(1, 0, 1, 19, 'T'); app.setStatus('edited');"
            " `${n} lines, ${log.getSeverityCount('error')} errors, ${document.getLine(1)}`");
  WriteFile(cwd + "/in.csv", "id,name\r\n1,\"a, b\"\r\n2,c\r\n");
  WriteFile(cwd + "/x.js", "JSON.stringify(app.exportProjection({targetPath:'o.txt',format:'TAB'}))");
  const char* merged =
      "[a] 2026-08-21 10:00:00.000 a1\r\n[b] 2026-08-21 10:00:01.000 b1\r\n[b]   at trace\r\n"
      "[a] 2026-08-21 10:00:02.000 a2\r\n";
  const struct {
    const char* args;
    const char* out;  // a part of standard output
    const char* file;  // the whole of o.txt, or nullptr
  } cases[] = {
      {"--filter ERROR --in in.log --out o.txt", "", "2026-08-21 10:00:01 ERROR disk full\r\n"},
      {"--filter 'ERR(OR)? ' --in in.log --out o.txt", "",
       "2026-08-21 10:00:01 ERROR disk full\r\n2026-08-21 10:00:03 ERR retry\r\n"},
      {"--filter WARN --in in.log", "2026-08-21 10:00:02 WARN slow", nullptr},
      {"--log-report --in in.log --json", "\"total_lines\": 4, ", nullptr},
      {"--log-report --in in.log", " Total Lines: 4\n", nullptr},
      {"--correlate-logs --in a.log,b.log --out o.txt", "Log correlation completed -> o.txt (4 lines from 2 sources)",
       merged},
      {"--correlate-logs --in a.log,b.log", merged, nullptr},
      {"--script s.js --in in.log --out o.txt", "[Status]: edited\n5 lines, 2 errors, T ERROR disk full\n",
       "2026-08-21 10:00:00 INFO started\r\nT ERROR disk full\n2026-08-21 10:00:02 WARN slow\n"
       "2026-08-21 10:00:03 ERR retry\n"},
      {"--recipe s.js --in in.log", "5 lines, 2 errors, T ERROR disk full\n", nullptr},
      {"--script x.js --in in.csv", "\"rowsWritten\":2", "id\tname\n1\ta, b\n2\tc\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::filesystem::remove(cwd + "/o.txt");
    const ProgramRun r = RunProgramAt(cwd + "/quorvex", c.args, cwd);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out << r.err;
    if (c.file) {
      EXPECT_EQ(ReadFile(cwd + "/o.txt"), c.file);
    }
  }
  std::filesystem::remove_all(cwd);
}

// The script engine's built-in code is compiled by the first run and kept in the cache folder;
// later runs take it from there. A kept file that is cut short, changed or writable by others is
// passed over and written anew, and a cache folder that cannot be made
// costs only the time: every run answers the same.
TEST(Program, ScriptRunsKeepTheEnginesBuiltInCodeAndPassOverABadCopy) {
  namespace fs = std::filesystem;
  const std::string cwd = QuorvexTest::TempDir() + "/builtins";
  fs::remove_all(cwd);
  fs::create_directories(cwd);
  // Members written in the engine's own JavaScript: sorting, padding, iterators, a Map.
  WriteFile(cwd + "/b.js",
            "[3, 1, 2].sort().map((x) => x * 2).join(',') + ' ' + 'ab'.padStart(4, '-') + ' ' +"
            " JSON.stringify(Array.from(new Map([[1, 'x']]))) + ' ' + [1, [2, [3]]].flat(2).includes(3)");
  const std::string answer = "2,4,6 --ab [[1,\"x\"]] true\n";
  const std::string env = "XDG_CACHE_HOME='" + cwd + "/cache' ";
  const auto run = [&] {
    const ProgramRun r = RunProgram("quorvex", "--script b.js", cwd, "env " + env);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, answer);
  };
  const auto keptFile = [&] {
    std::string found;
    if (fs::is_directory(cwd + "/cache/quorvex"))
      for (const auto& e : fs::directory_iterator(cwd + "/cache/quorvex"))
        if (e.path().filename().string().rfind("js-builtins-", 0) == 0) found = e.path().string();
    return found;
  };
  run();
  const std::string kept = keptFile();
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const std::string whole = ReadFile(kept);
  ASSERT_GT(whole.size(), 4096u);
  run();  // from the kept code
  EXPECT_EQ(ReadFile(kept), whole);

  std::string changed = whole;
  changed[changed.size() / 2] ^= 0x5A;
  const struct {
    const char* what;
    std::string bytes;
    fs::perms mode;
  } bad[] = {
      {"cut short", whole.substr(0, whole.size() / 3), fs::perms::owner_read | fs::perms::owner_write},
      {"changed", changed, fs::perms::owner_read | fs::perms::owner_write},
      {"writable by others", whole, fs::perms::all},
      {"empty", "", fs::perms::owner_read | fs::perms::owner_write},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    WriteFile(kept, b.bytes);
    fs::permissions(kept, b.mode);
    run();
    EXPECT_EQ(ReadFile(kept), whole);
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  }

  // The cache folder's place is taken by a file: nothing can be kept, the run answers alike.
  fs::remove_all(cwd + "/cache");
  WriteFile(cwd + "/cache", "not a folder");
  run();
  fs::remove_all(cwd);
}

TEST(Program, AClosedStandardOutputKeepsTheExitCode) {
  const std::string cmd = "'" + std::string(QUORVEX_BIN_DIR) + "/quorvex' --bogus >&-  2>/dev/null";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const std::string piped = "'" + std::string(QUORVEX_BIN_DIR) + "/quorvex' --help | true; exit \\${PIPESTATUS[0]}";
  const int status2 = std::system(("bash -c \"" + piped + "\"").c_str());
  ASSERT_TRUE(WIFEXITED(status2));
  EXPECT_EQ(WEXITSTATUS(status2), 0);
}

}  // namespace

namespace {

TEST(Program, HeadlessExportRunAndItsCancelStress) {
  const std::string cwd = QuorvexTest::TempDir() + "/export_runner";
  std::filesystem::remove_all(cwd);
  std::filesystem::create_directories(cwd);
  WriteFile(cwd + "/in.csv", "id,name\n1,Alice\n2,\"B, b\"\n");
  const struct {
    const char* args;
    int code;
    const char* out;
  } cases[] = {
      {"--export out.tsv --file in.csv", 0, "mode=test-csv-export\nstatus=PASS\ncsv_export_elapsed_ms="},
      {"--export out.tsv --file in.csv", 0, "\nexport_format=TSV\n\n"},
      {"--export out.sql --file in.csv --export-format SQL_INSERT --export-table t", 0, "\nexport_format=SQL INSERT\n"},
      {"--export out.csv --file in.csv --cli-log=/proc/none/x.log", 1, "\ncli_log_write_failed=1\n\ncli_log=/proc/none/x.log\n"},
      {"--test-csv-export-cancel-stress --file in.csv --csv-export-path gone.csv --repeats 0", 0,
       "mode=test-csv-export-cancel-stress\nstatus=PASS\ncsv_export_cancel_repeats=1\ncsv_export_cancel_rss_start="},
      {"--uninstall --export never.csv --file in.csv", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const ProgramRun r = RunProgram("quorvex", c.args, cwd);
    EXPECT_EQ(r.code, c.code);
    if (*c.out) {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out, "");
    }
  }
  EXPECT_EQ(ReadFile(cwd + "/out.tsv"), "id\tname\n1\tAlice\n2\tB, b\n");
  EXPECT_NE(ReadFile(cwd + "/out.sql").find("INSERT INTO"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(cwd + "/gone.csv"));
  EXPECT_FALSE(std::filesystem::exists(cwd + "/never.csv"));
}

}  // namespace
