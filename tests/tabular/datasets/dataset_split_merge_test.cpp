// Split and merge of delimited files: parts and their names, headers, column keys, schemas,
// cancel and failure clean-up, and outputs that never lose an old file.
#include "tabular/datasets/dataset_split_merge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "tests/support/file_faults.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

// Builds a header and `count` rows numbered from 1, with LF line ends. The splitter writes CR LF,
// so a part never has the same bytes as the text built here, even when it holds every row.
// Rows(25) is 26 lines, of which 25 count as data.
std::string Rows(int count) {
  std::string text = "id,name\n";
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + ",n" + std::to_string(i) + "\n";
  return text;
}

TEST(SplitDataset, ByLinesGivesFullPartsWithTheHeaderAndNoEmptyLastPart) {
  const std::string dir = QuorvexTest::TestDir(), in = dir + "/data.csv";
  WriteBytes(in, Rows(25));
  // The 25 rows leave a short last part at 10 lines a part, divide evenly at 5 (where a sixth,
  // empty part would be wrong), and all fit in one part at 100.
  struct Case {
    int64_t lines;
    std::vector<int64_t> parts;
  } cases[] = {{10, {10, 10, 5}}, {5, {5, 5, 5, 5, 5}}, {100, {25}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // The file count below covers the whole folder, so the five parts of the second case would
    // spoil the count of the third, which expects one.
    fs::remove_all(dir + "/out");
    SplitOptions o;
    o.inputPath = in;
    o.outputDir = dir + "/out";
    o.linesPerPart = c.lines;
    SplitResult r;
    ASSERT_EQ(SplitDataset(o, nullptr, nullptr, &r, nullptr), 0) << r.errorMessage;
    ASSERT_EQ(r.files.size(), c.parts.size());
    EXPECT_EQ(r.totalLines, 25);
    EXPECT_EQ(QuorvexTest::RegularFileCount(dir + "/out"), int(c.parts.size()));
    int64_t bytes = 0;
    for (size_t i = 0; i < c.parts.size(); ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "/out/data_part_%04zu.csv", i + 1);
      EXPECT_EQ(r.files[i].path, dir + name);
      EXPECT_EQ(r.files[i].lines, c.parts[i]);
      const std::string part = ReadBytes(r.files[i].path);
      EXPECT_EQ(part.rfind("id,name\r\n", 0), 0u);
      EXPECT_EQ(int64_t(part.size()), r.files[i].bytes);
      bytes += r.files[i].bytes;
    }
    // The total is what was written, with the header counted again in each part, not the size of
    // the input.
    EXPECT_EQ(bytes, r.totalBytes);
  }
  // The folder now holds the last case, one part with all 25 rows. The 24 bytes are 9 of header,
  // two rows of 6, and the first 3 bytes of the third row.
  EXPECT_EQ(ReadBytes(dir + "/out/data_part_0001.csv").substr(0, 24), "id,name\r\n1,n1\r\n2,n2\r\n3,n");
}

TEST(SplitDataset, HeaderOnlyNoHeaderModeAndSize) {
  const std::string dir = QuorvexTest::TestDir();
  WriteBytes(dir + "/h.csv", "a,b\n");
  SplitOptions o;
  o.inputPath = dir + "/h.csv";
  o.outputDir = dir + "/o1/";
  o.linesPerPart = 10;
  SplitResult r;
  ASSERT_EQ(SplitDataset(o, nullptr, nullptr, &r, nullptr), 0);
  ASSERT_EQ(r.files.size(), 1u);
  // A header with no rows still gives one part, so the header is not lost. The line count leaves
  // the header out and is 0.
  EXPECT_EQ(r.files[0].lines, 0);
  EXPECT_EQ(ReadBytes(r.files[0].path), "a,b\r\n");

  WriteBytes(dir + "/d.csv", "1\n2\n3\n");
  // The same options and result serve again. The call has to start the result afresh: if it
  // appended, the next check would see three files and not two.
  o.inputPath = dir + "/d.csv";
  o.outputDir = dir + "/o2";
  o.linesPerPart = 2;
  o.headerMode = kDatasetNoHeader;
  ASSERT_EQ(SplitDataset(o, nullptr, nullptr, &r, nullptr), 0);
  ASSERT_EQ(r.files.size(), 2u);
  EXPECT_EQ(ReadBytes(r.files[0].path), "1\r\n2\r\n");
  EXPECT_EQ(ReadBytes(r.files[1].path), "3\r\n");

  // A line takes 600,002 bytes once written with CR LF. One stays under 1,048,576 and two make
  // 1,200,004, so a part is closed after the line that reaches the limit and can be larger than
  // the limit.
  std::string big(600000, 'x');
  WriteBytes(dir + "/s.txt", big + "\n" + big + "\n" + big + "\n");
  // Fresh options drop linesPerPart and headerMode from the case before. A leftover line limit
  // beside a size would be a usage error, since exactly one mode may be set. With the default
  // header mode all three lines of the .txt input count as data.
  o = SplitOptions{};
  o.inputPath = dir + "/s.txt";
  o.outputDir = dir + "/o3";
  o.sizePerPartMb = 1;
  ASSERT_EQ(SplitDataset(o, nullptr, nullptr, &r, nullptr), 0);
  ASSERT_EQ(r.files.size(), 2u);
  EXPECT_EQ(r.files[0].lines, 2);  // the line that reaches 1 MiB ends the part
  EXPECT_GE(r.files[0].bytes, 1048576);
  EXPECT_EQ(r.files[1].lines, 1);
}

TEST(SplitDataset, ByColumnKeysAndNames) {
  const std::string dir = QuorvexTest::TestDir(), in = dir + "/data.csv";
  WriteBytes(in, " Country ,v\nFR,1\na/b:c,2\n,3\nFR,4\nlonely\n");
  SplitOptions o;
  o.inputPath = in;
  o.outputDir = dir + "/out";
  // The name matches " Country " because case and outer spaces are ignored in the comparison. File
  // names use the spelling given here, while the header inside each part keeps its own spaces and
  // capitals.
  o.column = "country";
  SplitResult r;
  ASSERT_EQ(SplitDataset(o, nullptr, nullptr, &r, nullptr), 0) << r.errorMessage;
  EXPECT_EQ(ReadBytes(dir + "/out/data_country=FR.csv"), " Country ,v\r\nFR,1\r\nFR,4\r\n");
  // Only the file name is sanitized; the row inside keeps "a/b:c" as it was.
  EXPECT_EQ(ReadBytes(dir + "/out/data_country=a_b_c.csv"), " Country ,v\r\na/b:c,2\r\n");
  EXPECT_EQ(ReadBytes(dir + "/out/data_country=unnamed.csv"), " Country ,v\r\n,3\r\n");
  // The FR part has 25 bytes (13 of header and two rows of 6). The other parts have 22, 17 and 21,
  // so this also fixes which part comes first in the list.
  EXPECT_EQ(ReadBytes(dir + "/out/data_country=FR.csv").size(), size_t(r.files[0].bytes));
  EXPECT_EQ(r.files.size(), 4u);  // lonely has a first field, so its key is "lonely"
  EXPECT_EQ(r.totalLines, 5);

  o.column = "1";  // no such name: the second field
  o.outputDir = dir + "/by_index";
  ASSERT_EQ(SplitDataset(o, nullptr, nullptr, &r, nullptr), 0);
  // The index counts from 0, so "1" is the field after the first comma. The row "lonely" has no
  // such field and goes to "empty", whereas a field that is present but blank, as in ",3" above,
  // goes to "unnamed".
  EXPECT_TRUE(fs::exists(dir + "/by_index/data_1=empty.csv"));
  EXPECT_TRUE(fs::exists(dir + "/by_index/data_1=4.csv"));

  o.column = "nope";
  // An unknown column is a usage error (2), like a missing split mode, and not a run failure (1).
  EXPECT_EQ(SplitDataset(o, nullptr, nullptr, &r, nullptr), 2);
  EXPECT_EQ(r.errorMessage, "Column not found in header: nope");
}

TEST(SplitDataset, ManyColumnValuesStayWithinTheOpenFileLimit) {
  const std::string dir = QuorvexTest::TestDir(), in = dir + "/k.csv";
  std::string text = "k\n";
  // The rounds are the outer loop, so the two rows of a key lie 300 lines apart with all the other
  // keys between them. Reopening a part must neither truncate it nor write the header again: key 7
  // has to end as one header and two rows.
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 300; ++i) text += std::to_string(i) + "\n";
  WriteBytes(in, text);
  SplitOptions o;
  o.inputPath = in;
  o.outputDir = dir + "/out";
  o.column = "k";
  SplitResult r;
  ASSERT_EQ(SplitDataset(o, nullptr, nullptr, &r, nullptr), 0) << r.errorMessage;
  EXPECT_EQ(r.files.size(), 300u);
  EXPECT_EQ(ReadBytes(dir + "/out/k_k=7.csv"), "k\r\n7\r\n7\r\n");  // closed, then reopened to append
}

TEST(SplitDataset, SanitizedNames) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"a/b:c", "a_b_c"}, {"  x  ", "x"}, {"", "unnamed"}, {"l1\r\nl2", "l1l2"},
               {"t\tab", "t_ab"},  {"..", "__"},  {"<|>?*\"\\", "_______"}};
  for (const auto& c : cases) EXPECT_EQ(SanitizeSplitFileName(c.in), c.out) << c.in;
  // The explicit length keeps the NUL in the string. The table above holds C strings, which would
  // end at it.
  EXPECT_EQ(SanitizeSplitFileName(std::string("n\0l", 3)), "n_l");
}

TEST(SplitDataset, UsageErrorsAndCancelLeaveNoParts) {
  const std::string dir = QuorvexTest::TestDir(), in = dir + "/data.csv";
  WriteBytes(in, Rows(3000));
  SplitOptions o;
  o.inputPath = in;
  o.outputDir = dir + "/out";
  SplitResult r;
  // No split mode is set yet, which is refused just as two modes at once are below.
  EXPECT_EQ(SplitDataset(o, nullptr, nullptr, &r, nullptr), 2);
  o.linesPerPart = 10;
  o.sizePerPartMb = 1;
  EXPECT_EQ(SplitDataset(o, nullptr, nullptr, &r, nullptr), 2);
  EXPECT_EQ(r.errorMessage,
            "Exactly one split mode must be specified: --lines <N>, --size <MB>, or --by-col <column>");
  // With the size cleared the options are valid again, so the missing input is what fails, with 1
  // for a run failure and not 2 for usage.
  o.sizePerPartMb = 0;
  o.inputPath = dir + "/missing.csv";
  EXPECT_EQ(SplitDataset(o, nullptr, nullptr, &r, nullptr), 1);
  EXPECT_EQ(r.errorMessage, "Input file not found: " + dir + "/missing.csv");
  o.inputPath = in;
  // Canceled after some parts were finished: every part goes.
  std::atomic<int64_t> cancel = 0;
  // The callback has no captures, so the cancel flag reaches it through the user pointer as well
  // as being the flag the split watches. Progress comes every 512 lines, so the flag is first set
  // at 1536, when 153 parts of ten lines are finished and half the input is still to be read.
  SplitDataset(o, [](int64_t, int64_t lines, int64_t, void* user) {
        if (lines >= 1500) static_cast<std::atomic<int64_t>*>(user)->store(1);
      }, &cancel, &r, &cancel);
  EXPECT_EQ(r.exitCode, 130);
  EXPECT_EQ(r.canceled, 1);
  EXPECT_EQ(r.errorMessage, "Operation canceled by user");
  EXPECT_EQ(QuorvexTest::RegularFileCount(dir + "/out"), 0);
}

TEST(SplitDataset, AFailingFileCallRemovesEveryPart) {
  const std::string dir = QuorvexTest::TestDir(), in = dir + "/data.csv";
  WriteBytes(in, Rows(25));
  // Each call builds its own options and result, so the sweep can repeat the split with nothing
  // carried over but the output folder.
  auto split = [&] {
    SplitOptions o;
    o.inputPath = in;
    o.outputDir = dir + "/out";
    o.linesPerPart = 10;
    SplitResult r;
    return SplitDataset(o, nullptr, nullptr, &r, nullptr);
  };
  // An input that cannot be mapped is read by the line reader instead: the same parts.
  Platform_Files::SetFileFaultForTest(Platform_Files::kCallMap, 1, ENOMEM);
  EXPECT_EQ(split(), 0);
  // Without this check the test would also pass if the fault never struck and the fallback was
  // never used.
  EXPECT_TRUE(Platform_Files::FileFaultFiredForTest());
  Platform_Files::ClearFileFaultForTest();
  EXPECT_EQ(QuorvexTest::RegularFileCount(dir + "/out"), 3);
  // The three parts just written would be counted after each failing step of the sweep, which
  // expects an empty folder.
  fs::remove_all(dir + "/out");
  const int64_t calls = TestFaults::SweepFileCallFaults(
      Platform_Files::kCallAny, ENOSPC, split,
      [&](int64_t step, int answer) {
        SCOPED_TRACE(step);
        EXPECT_NE(answer, 0);
        EXPECT_EQ(QuorvexTest::RegularFileCount(dir + "/out"), 0);
      });
  // A sweep that met no file call would never run the checks above, so at least one is required.
  // The three parts then show that the split still completes once no fault gets in its way.
  EXPECT_GT(calls, 0);
  EXPECT_EQ(QuorvexTest::RegularFileCount(dir + "/out"), 3);
}

// Every part's bytes for inputs whose line ends, lengths and part boundaries are easy to get wrong.
TEST(SplitDataset, PartBytesOnTrickyInputs) {
  const std::string longLine(300000, 'x');     // longer than the reader's and the writer's buffers
  // The CR is byte 262,144 and its LF opens the next read, so the CR can't be judged until more
  // input arrives: it belongs to the line end here, but would be data before any other byte.
  const std::string crAtEdge(262143, 'y');     // its CR is the last byte of the first read
  const std::string kib(1022, 'k');            // 1,024 bytes a line once written with CR LF
  std::string exactMib, twoMib;
  // A line is 1,023 bytes here and 1,024 when written, so the input is 1,024 bytes short of 1 MiB
  // while its output is exactly 1 MiB. A limit measured on input bytes would cut in the wrong
  // place.
  for (int i = 0; i < 1024; ++i) exactMib += kib + "\n";
  twoMib = exactMib + exactMib;
  std::string kibParts;
  for (int i = 0; i < 1024; ++i) kibParts += kib + "\r\n";
  // The table fixes these rules: LF ends a line, and one CR just before it goes with it. A CR
  // anywhere else is data, except one that ends the file, which is dropped. So "a\r\r\nb\r" gives
  // the lines "a\r" and "b", and a last line without LF still gets CR LF.
  struct Case {
    const char* name;
    std::string input;
    // One of the two limits is 0 in each case, as only one mode may be set. The size covers the
    // header too: in the last case its 1,024 bytes leave room for 1,023 lines, and the remaining
    // line goes to a second part with its own header.
    int64_t lines, sizeMb, headerMode;
    std::vector<std::string> parts;
    std::vector<int64_t> partLines;
  } cases[] = {
      {"crlf input", "h\r\n1\r\n2\r\n3\r\n", 2, 0, kDatasetHeader, {"h\r\n1\r\n2\r\n", "h\r\n3\r\n"}, {2, 1}},
      {"lone cr", "h\na\rb\n\rc\r", 1, 0, kDatasetHeader, {"h\r\na\rb\r\n", "h\r\n\rc\r\n"}, {1, 1}},
      {"cr cr lf", "a\r\r\nb\r", 5, 0, kDatasetNoHeader, {"a\r\r\nb\r\n"}, {2}},
      {"no final newline", "h\n1\n2", 5, 0, kDatasetHeader, {"h\r\n1\r\n2\r\n"}, {2}},
      {"empty lines", "h\n\n\n1\n\n", 2, 0, kDatasetHeader, {"h\r\n\r\n\r\n", "h\r\n1\r\n\r\n"}, {2, 2}},
      {"a lone final cr", "h\n1\n\r", 5, 0, kDatasetHeader, {"h\r\n1\r\n\r\n"}, {2}},
      {"header only", "h", 3, 0, kDatasetHeader, {"h\r\n"}, {0}},
      {"header only, crlf", "h\r\n", 3, 0, kDatasetHeader, {"h\r\n"}, {0}},
      {"empty file", "", 3, 0, kDatasetHeader, {}, {}},
      {"empty file, no header", "", 3, 0, kDatasetNoHeader, {}, {}},
      {"boundary at the end", "h\n1\n2\n", 2, 0, kDatasetHeader, {"h\r\n1\r\n2\r\n"}, {2}},
      {"boundary at the end, no header", "1\n2\n3\n4", 2, 0, kDatasetNoHeader, {"1\r\n2\r\n", "3\r\n4\r\n"}, {2, 2}},
      {"a line longer than the buffers", longLine + "\r\nz\n" + longLine, 1, 0, kDatasetNoHeader,
       {longLine + "\r\n", "z\r\n", longLine + "\r\n"}, {1, 1, 1}},
      {"a long header", longLine + "\n1\n2\n", 1, 0, kDatasetHeader,
       {longLine + "\r\n1\r\n", longLine + "\r\n2\r\n"}, {1, 1}},
      {"cr at the edge of a read", crAtEdge + "\r\nz\r\n", 1, 0, kDatasetNoHeader,
       {crAtEdge + "\r\n", "z\r\n"}, {1, 1}},
      {"a last line feed at the end of a 16-byte block", "0123456789abcde\n", 5, 0, kDatasetNoHeader,
       {"0123456789abcde\r\n"}, {1}},
      {"16 bytes without a line feed", "0123456789abcdef", 5, 0, kDatasetNoHeader, {"0123456789abcdef\r\n"}, {1}},
      {"cr and lf in two blocks", "0123456789abcde\r\nx\n0123456789abcd\r\n0123456789abcdefghij\n", 5, 0,
       kDatasetNoHeader, {"0123456789abcde\r\nx\r\n0123456789abcd\r\n0123456789abcdefghij\r\n"}, {4}},
      {"cr lf right after a block", "0123456789abcde\r\n", 5, 0, kDatasetNoHeader, {"0123456789abcde\r\n"}, {1}},
      {"a final cr closing a block", "0123456789abcde\r", 5, 0, kDatasetNoHeader, {"0123456789abcde\r\n"}, {1}},
      {"size: exactly 1 MiB a part", twoMib, 0, 1, kDatasetNoHeader, {kibParts, kibParts}, {1024, 1024}},
      {"size: one line over", twoMib + "q", 0, 1, kDatasetNoHeader, {kibParts, kibParts, "q\r\n"}, {1024, 1024, 1}},
      {"size: the header counts", kib + "\n" + exactMib, 0, 1, kDatasetHeader,
       {kib + "\r\n" + kibParts.substr(0, 1023 * 1024), kib + "\r\n" + kib + "\r\n"}, {1023, 1}},
  };
  const std::string dir = QuorvexTest::TestDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir + "/out");
    WriteBytes(dir + "/in.txt", c.input);
    SplitOptions o;
    o.inputPath = dir + "/in.txt";
    o.outputDir = dir + "/out";
    o.linesPerPart = c.lines;
    o.sizePerPartMb = c.sizeMb;
    o.headerMode = c.headerMode;
    SplitResult r;
    ASSERT_EQ(SplitDataset(o, nullptr, nullptr, &r, nullptr), 0) << r.errorMessage;
    ASSERT_EQ(r.files.size(), c.parts.size());
    EXPECT_EQ(QuorvexTest::RegularFileCount(dir + "/out"), int(c.parts.size()));
    int64_t lines = 0, bytes = 0;
    for (size_t i = 0; i < c.parts.size(); ++i) {
      SCOPED_TRACE(i);
      char name[64];
      std::snprintf(name, sizeof name, "/out/in_part_%04zu.txt", i + 1);
      EXPECT_EQ(r.files[i].path, dir + name);
      // Compared inside EXPECT_TRUE so that a failure doesn't print parts of up to a megabyte.
      EXPECT_TRUE(ReadBytes(r.files[i].path) == c.parts[i]);
      EXPECT_EQ(r.files[i].bytes, int64_t(c.parts[i].size()));
      EXPECT_EQ(r.files[i].lines, c.partLines[i]);
      lines += r.files[i].lines;
      bytes += r.files[i].bytes;
    }
    EXPECT_EQ(r.totalLines, lines);
    EXPECT_EQ(r.totalBytes, bytes);
  }
}

// Progress comes every 512 input lines with the bytes of the parts finished so far.
TEST(SplitDataset, ProgressEvery512LinesWithFinishedBytes) {
  const std::string dir = QuorvexTest::TestDir(), in = dir + "/data.csv";
  WriteBytes(in, Rows(2000));
  SplitOptions o;
  o.inputPath = in;
  o.outputDir = dir + "/out";
  o.linesPerPart = 300;
  std::vector<std::pair<int64_t, int64_t>> seen;
  SplitResult r;
  ASSERT_EQ(SplitDataset(o, [](int64_t, int64_t lines, int64_t bytes, void* user) {
              static_cast<std::vector<std::pair<int64_t, int64_t>>*>(user)->push_back({lines, bytes});
            }, nullptr, &r, &seen), 0);
  const std::vector<std::pair<int64_t, int64_t>> expected = {{512, 2793}, {1024, 8811}, {1536, 15831}};
  EXPECT_EQ(seen, expected);
}

// An input cut short by another program while it is split fails the split (no crash, no parts).
TEST(SplitDataset, AnInputCutShortMidwayFailsCleanly) {
  const std::string dir = QuorvexTest::TestDir(), in = dir + "/data.csv";
  WriteBytes(in, Rows(30000));
  SplitOptions o;
  o.inputPath = in;
  o.outputDir = dir + "/out";
  o.linesPerPart = 1000;
  SplitResult r;
  const std::string* path = &in;
  // The cut comes at the first report, with most of the input unread. On a mapped file, touching a
  // page past the new end raises SIGBUS, so this has to come back as an ordinary read error.
  EXPECT_EQ(SplitDataset(o, [](int64_t, int64_t lines, int64_t, void* user) {
              if (lines == 512) ::truncate(static_cast<const std::string*>(user)->c_str(), 100);
            }, nullptr, &r, const_cast<std::string*>(path)), 1);
  EXPECT_EQ(r.errorMessage, "Failed to read input file: " + in);
  EXPECT_EQ(QuorvexTest::RegularFileCount(dir + "/out"), 0);
}

TEST(MergeDatasets, StrictSortsInputsAndChecksHeaders) {
  const std::string dir = QuorvexTest::TestDir();
  WriteBytes(dir + "/b.csv", "id,name\n2,b\n");
  WriteBytes(dir + "/a.csv", " ID , Name\n1,a\n\n");
  MergeOptions o;
  // The files are listed as b, a but merged in path order, so the header written is that of a.csv,
  // spaces and capitals included. The header of b.csv matches it because case and outer spaces are
  // ignored.
  o.inputPattern = dir + "/b.csv, " + dir + "/a.csv";
  o.outputPath = dir + "/out.csv";
  MergeResult r;
  ASSERT_EQ(MergeDatasets(o, nullptr, nullptr, &r, nullptr), 0) << r.errorMessage;
  EXPECT_EQ(ReadBytes(o.outputPath), " ID , Name\r\n1,a\r\n\r\n2,b\r\n");
  // Unlike the split, the merge counts the header it writes. The blank line of a.csv is kept and
  // counted too.
  EXPECT_EQ(r.totalLines, 4);
  EXPECT_EQ(r.files, 2);
  EXPECT_EQ(r.totalBytes, int64_t(ReadBytes(o.outputPath).size()));

  WriteBytes(dir + "/c.csv", "id\n3\n");
  o.inputPattern = dir + "/a.csv," + dir + "/c.csv";
  // Both schema errors below must leave this text in place, so the output may be replaced only
  // after the inputs have passed.
  WriteBytes(o.outputPath, "old");
  EXPECT_EQ(MergeDatasets(o, nullptr, nullptr, &r, nullptr), 1);
  EXPECT_EQ(r.errorMessage, "Schema mismatch in file '" + dir + "/c.csv': expected 2 columns, found 1");
  WriteBytes(dir + "/c.csv", "id,age\n3,4\n");
  EXPECT_EQ(MergeDatasets(o, nullptr, nullptr, &r, nullptr), 1);
  // The column counts agree here, so the names are compared. The message quotes them untouched,
  // which is why ' Name' shows its space.
  EXPECT_EQ(r.errorMessage, "Schema mismatch in file '" + dir + "/c.csv': column mismatch ('age' vs expected ' Name')");
  EXPECT_EQ(ReadBytes(o.outputPath), "old");
}

TEST(MergeDatasets, UnionJoinsColumnsByName) {
  const std::string dir = QuorvexTest::TestDir();
  WriteBytes(dir + "/1.csv", "id,name\n1,\"A, x\"\n");
  WriteBytes(dir + "/2.csv", "ID,age\n2,30\n");
  MergeOptions o;
  o.inputList = {dir + "/2.csv", dir + "/1.csv"};
  o.outputPath = dir + "/u.csv";
  o.schemaMode = "UNION";
  MergeResult r;
  ASSERT_EQ(MergeDatasets(o, nullptr, nullptr, &r, nullptr), 0) << r.errorMessage;
  // 1.csv sorts first and gives the leading columns, "ID" joins "id", and "age" is added at the
  // end. Columns a file lacks are left empty, and the quoted comma stays inside its field.
  EXPECT_EQ(ReadBytes(o.outputPath), "id,name,age\r\n1,\"A, x\",\r\n2,,30\r\n");
  EXPECT_EQ(r.totalLines, 3);
}

TEST(MergeDatasets, WildcardSkipsItsOwnOutputAndRawCopiesBytes) {
  const std::string dir = QuorvexTest::TestDir();
  WriteBytes(dir + "/p1.csv", "h\n1\n");
  WriteBytes(dir + "/p2.csv", "h\n2\n");
  MergeOptions o;
  o.inputPattern = dir + "/*.csv";
  o.outputPath = dir + "/all.csv";
  MergeResult r;
  ASSERT_EQ(MergeDatasets(o, nullptr, nullptr, &r, nullptr), 0) << r.errorMessage;
  const std::string first = ReadBytes(o.outputPath);
  // all.csv now exists and matches the pattern. If it were read as an input, its rows would appear
  // twice and the file count would be 3.
  ASSERT_EQ(MergeDatasets(o, nullptr, nullptr, &r, nullptr), 0) << r.errorMessage;
  EXPECT_EQ(ReadBytes(o.outputPath), first);
  EXPECT_EQ(first, "h\r\n1\r\n2\r\n");
  EXPECT_EQ(r.files, 2);

  o.outputPath = dir + "/all.txt";  // no header by extension: bytes as they are
  ASSERT_EQ(MergeDatasets(o, nullptr, nullptr, &r, nullptr), 0);
  EXPECT_EQ(ReadBytes(o.outputPath), "h\r\n1\r\n2\r\nh\n1\nh\n2\n");  // all.csv matched too, sorted first
  // Raw copying keeps the header and line ends of each file and counts no lines.
  EXPECT_EQ(r.totalLines, 0);
}

TEST(MergeDatasets, ErrorsAndCancelKeepAnExistingOutput) {
  const std::string dir = QuorvexTest::TestDir();
  WriteBytes(dir + "/a.csv", "h\n1\n");
  WriteBytes(dir + "/out.csv", "old");
  MergeOptions o;
  o.outputPath = dir + "/out.csv";
  MergeResult r;
  EXPECT_EQ(MergeDatasets(o, nullptr, nullptr, &r, nullptr), 1);
  EXPECT_EQ(r.errorMessage, "No matching input files found for pattern");
  o.schemaMode = "loose";
  // There are still no inputs, yet the answer is 2: the schema mode is checked before the files
  // are looked for.
  EXPECT_EQ(MergeDatasets(o, nullptr, nullptr, &r, nullptr), 2);
  o.schemaMode = "";
  // In a comma list each entry is a literal path, so the wildcard is not expanded but looked up as
  // a file name.
  o.inputPattern = dir + "/a.csv," + dir + "/*.csv";
  EXPECT_EQ(MergeDatasets(o, nullptr, nullptr, &r, nullptr), 1);
  EXPECT_EQ(r.errorMessage, "Input file not found: " + dir + "/*.csv");
  WriteBytes(dir + "/locked.csv", "h\n");
  fs::permissions(dir + "/locked.csv", fs::perms::none);
  o.inputPattern = dir + "/a.csv," + dir + "/locked.csv";
  if (::access((dir + "/locked.csv").c_str(), R_OK) != 0) {  // root reads anything
    EXPECT_EQ(MergeDatasets(o, nullptr, nullptr, &r, nullptr), 1);
    EXPECT_EQ(r.errorMessage, "Failed to open file: " + dir + "/locked.csv");
  }
  const std::atomic<int64_t> cancel = 1;
  o.inputPattern = dir + "/a.csv";
  EXPECT_EQ(MergeDatasets(o, nullptr, &cancel, &r, nullptr), 130);
  EXPECT_EQ(r.canceled, 1);
  EXPECT_EQ(ReadBytes(dir + "/out.csv"), "old");
  // These are a.csv, out.csv and locked.csv; a temporary file left by a failed or canceled merge
  // would make four.
  EXPECT_EQ(QuorvexTest::RegularFileCount(dir), 3);
  fs::permissions(dir + "/locked.csv", fs::perms::owner_all);
  // A path that doesn't exist yet lets the sweep tell a clean failure from an output left behind.
  o.outputPath = dir + "/new.csv";
  const int64_t calls = TestFaults::SweepFileCallFaults(
      ~0u, EIO, [&] { return MergeDatasets(o, nullptr, nullptr, &r, nullptr); },
      [&](int64_t step, int answer) {
        SCOPED_TRACE(step);
        // Done, or only the folder's flush after the rename failed: the whole output stands.
        if (answer == 0 || Platform_Files::FileFaultHitAFolderForTest()) fs::remove(o.outputPath);
        EXPECT_FALSE(fs::exists(o.outputPath));
        EXPECT_EQ(QuorvexTest::RegularFileCount(dir), 3);
      });
  EXPECT_GT(calls, 0);
  EXPECT_EQ(ReadBytes(o.outputPath), "h\r\n1\r\n");
}

}  // namespace
