// The convert command: format by key and by extension, standard input and output, sanitizing
// with a given or generated salt, and the refusals.
#include "cli/data/cli_convert.h"

#include <gtest/gtest.h>

#include "cli/console/cli_console.h"
#include "cli/cli_public.h"
#include "tests/cli/cli_test_support.h"

namespace {

using namespace CliTest;

// Runs the convert command through RunPublicCli and checks its exit code, its messages and the
// bytes it writes. The fixture registers the handler and writes a new input for each test, then
// registers an empty handler so that the command does not stay behind for other tests.
// CliOutputCapture keeps messages in lines and streamed output in data, which lets a test tell the
// two apart. The input has a comma, doubled quotes and a line break inside quoted fields, so a
// plain split at commas or lines would misread it.
const char kInput[] = "id,name,note\n1,Alice,\"a, b\"\n2,Bob,\"say \"\"hi\"\"\"\n3,Eve,\"two\nlines\"\n";

class ConvertCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    Cli_RegisterCommand("convert", CliCommandConvert);
    dir_ = TestFolder();
    in_ = dir_ + "/in.csv";
    WriteFile(in_, kInput);
  }
  void TearDown() override { Cli_RegisterCommand("convert", {}); }
  int Run(std::vector<std::string> args) {
    // The command word is put in front here, so the cases list only what follows it.
    args.insert(args.begin(), "--convert");
    CliOptions o = Options(args);
    return RunPublicCli(o);
  }
  std::string dir_, in_;
};

TEST(ConvertEncodingNames, TableInAnyCase) {
  const struct {
    const char* name;
    int64_t id;
  } cases[] = {{"", 1},        {"UTF-8", 1},        {"UTF16", 2},  {"utf-16be", 3}, {"CP1251", 11},
               {"ansi", 12},   {"ASCII", 12},       {"latin1", 22}, {"klingon", 1}};
  // An empty name and an unknown one such as klingon both fall back to 1, the id that UTF-8 has.
  for (const auto& c : cases) EXPECT_EQ(CliEncodingOfName(c.name), c.id) << c.name;
}

TEST_F(ConvertCommand, FormatByKeyOrExtensionAndStreams) {
  {
    CliOutputCapture capture;
    ASSERT_EQ(Run({"--in", in_, "--out", dir_ + "/o.tsv"}), 0) << capture.lines;
    EXPECT_EQ(capture.lines.rfind("Converted '" + in_ + "' -> '" + dir_ + "/o.tsv' in ", 0), 0u) << capture.lines;
    const std::string tsv = ReadFile(dir_ + "/o.tsv");
    EXPECT_EQ(tsv.substr(0, 13), "id\tname\tnote\n") << tsv;
  }
  {
    CliOutputCapture capture;
    ASSERT_EQ(Run({"--in", in_, "--out", dir_ + "/o.txt", "--format", "tab", "--quiet"}), 0);
    EXPECT_EQ(capture.lines, "");
    // The format key wins over the .txt extension. The comparison uses the file written by the
    // block above, so that block must run first.
    EXPECT_EQ(ReadFile(dir_ + "/o.txt"), ReadFile(dir_ + "/o.tsv"));
  }
  {
    CliOutputCapture capture;
    WithStdinFrom(in_, [&] { EXPECT_EQ(Run({"--in", "-", "--out", "-"}), 0); });
    // With the data on standard output, no summary line may be printed, even without --quiet.
    EXPECT_EQ(capture.lines, "");
    EXPECT_NE(capture.data.find("id,name,note"), std::string::npos) << capture.data;
  }
  EXPECT_EQ(CountTempFiles("qv_stdout_") + CountTempFiles("qv_stdin_"), 0);
}

TEST_F(ConvertCommand, WritesTheOutputEncoding) {
  WriteFile(in_, "id,name\n1,\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\n");  // "Иван"
  const struct {
    const char* encoding;
    const char* out;
    // The UTF-16 values give their length because they hold zero bytes, where a string made from a
    // plain literal would end. 32 is a 2-byte mark plus 15 characters of 2 bytes: 8 for the header
    // line, 2 for "1,", 4 letters and the line break. The literals are split before the digit 1,
    // since \0 followed by 1 would be read as a single octal escape.
    std::string expected;
  } cases[] = {
      {"utf16", "o16.csv", std::string("\xFF\xFEi\0d\0,\0n\0a\0m\0e\0\n\0" "1\0,\0\x18\x04\x32\x04\x30\x04\x3D\x04\n\0", 32)},
      {"utf-16be", "o16be.tsv", std::string("\xFE\xFF\0i\0d\0\t\0n\0a\0m\0e\0\n" "\0" "1\0\t\x04\x18\x04\x32\x04\x30\x04\x3D\0\n", 32)},
      {"cp1251", "o1251.csv", "id,name\n1,\xC8\xE2\xE0\xED\n"},
      {"", "o8.csv", "id,name\n1,\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\n"},
  };
  for (const auto& c : cases) {
    CliOutputCapture capture;
    const std::string out = dir_ + "/" + c.out;
    ASSERT_EQ(Run({"--in", in_, "--out", out, "--encoding", c.encoding, "--quiet"}), 0) << capture.lines;
    EXPECT_EQ(ReadFile(out), c.expected) << c.encoding;
  }
}

TEST_F(ConvertCommand, SaltGivenIsNeverEchoedGeneratedOneIsShown) {
  {
    CliOutputCapture capture;
    ASSERT_EQ(Run({"--in", in_, "--out", dir_ + "/s.csv", "--export-sanitize", "name:hash", "--export-salt", "s3cret"}),
              0);
    EXPECT_EQ(capture.lines.find("s3cret"), std::string::npos) << capture.lines;
    EXPECT_NE(capture.lines.find(" [Sanitization active: name:hash | Salt: (given)]"), std::string::npos)
        << capture.lines;
  }
  {
    CliOutputCapture capture;
    ASSERT_EQ(Run({"--in", in_, "--out", dir_ + "/s.csv", "--sanitize", "name:hash", "--json"}), 0);
    const size_t at = capture.lines.find("\"sanitize_salt\": \"");
    ASSERT_NE(at, std::string::npos) << capture.lines;
    // 18 is the length of the text searched for, up to and including the opening quote, so the 64
    // characters taken are the start of the value itself.
    const std::string salt = capture.lines.substr(at + 18, 64);
    EXPECT_EQ(salt.find_first_not_of("0123456789abcdef"), std::string::npos) << salt;
  }
}

TEST_F(ConvertCommand, RefusalsWriteNothing) {
  WriteFile(dir_ + "/data.tar.gz", "x");
  const struct {
    std::vector<std::string> args;
    // 2 answers a command line that lacks an option; 1 answers a complete one whose input or
    // conversion failed.
    int code;
    std::string start;
  } cases[] = {
      {{"--out", dir_ + "/x.csv"}, 2, "Error: Missing required input option --in <file>"},
      {{"--in", dir_ + "/none.csv", "--out", dir_ + "/x.csv"}, 1, "Error: Input file not found: "},
      {{"--in", dir_ + "/data.tar.gz", "--out", dir_ + "/x.csv"}, 1, "Error: "},
      {{"--in", in_, "--out", dir_ + "/x.parquet"}, 1, "Error: Export / conversion failed"},
  };
  for (const auto& c : cases) {
    CliOutputCapture capture;
    EXPECT_EQ(Run(c.args), c.code);
    EXPECT_EQ(capture.lines.rfind(c.start, 0), 0u) << capture.lines;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/x.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/x.parquet"));
  }
  CliOutputCapture capture;
  EXPECT_EQ(Run({"--json"}), 2);
  EXPECT_NE(capture.lines.find("\"errors\": [\"Missing required input option --in <file>\"]"), std::string::npos);
  // The envelope of a refused command has its errors but no data member at all.
  EXPECT_EQ(capture.lines.find("\"data\""), std::string::npos);
}

}  // namespace
