// Exports: the format table, the text writers against golden files, SQL statements and names,
// the copy fast path, row and column shaping, the target kept on failure and cancel, and the
// XLSX package read back by an independent reader (Python's zipfile and XML parser).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "core/document/background/worker_events.h"
#include "tabular/buf_writer.h"
#include "tabular/export/export_job.h"
#include "tabular/writers/export_sanitizer.h"
#include "tabular/tabular_slots.h"
#include "tabular/writers/text_export.h"
#include "tabular/writers/xlsx_export.h"
#include "tests/support/command_output.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Names come back sorted, since readdir promises no order and the tests compare whole lists. Just
// "." and ".." are skipped, so a temporary file whose name starts with a dot still shows up. A
// folder that cannot be opened gives an empty list.
std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each test passes its own name, because several of them compare the complete list of entries and
// files of another test would break that. The result of mkdir is not checked: a folder that is
// already there is used with whatever it holds.
std::string NewFolder(const std::string& name) {
  const std::string dir = QuorvexTest::TempDir() + "/" + name;
  ::mkdir(dir.c_str(), 0700);
  return dir;
}

// The worked example: a header line and two rows from a text.
void FillPeople(ExportJob& job, const std::string& target) {
  job.targetPath = target;
  job.headerLine = u"id,name,note";
  job.headerFlag = 1;
  // There is no final LF, because in a text it would start one more, empty row and rowsWritten
  // would be 3. The first row carries a delimiter inside quotes and doubled quotes, the second an
  // empty middle field and a bare decimal.
  job.sourceText = u"1,\"Smith, J\",\"say \"\"hi\"\"\"\n2,,3.5";
}

// The format follows from the extension after the last dot of the file name, in any letter case:
// "x.tar.SQL" gives 5. A dot in a folder name does not count, so "dir.v2/noext" is CSV (1), as are
// an unknown extension and an empty one.
TEST(ExportFormats, NamesLabelsAndExtensions) {
  struct Case {
    const char* path;
    int64_t format;
  } cases[] = {{"a/b/data.CSV", 1},  {"x.tsv", 2}, {"x.tab", 2},      {"x.jsonl", 3},      {"x.ndjson", 3},
               {"x.md", 4},          {"x.markdown", 4}, {"x.sql", 5},   {"x.parquet", 6},    {"x.xlsx", 7},
               {"x.txt", 1},         {"noext", 1},  {"dir.v2/noext", 1}, {"x.", 1},          {"x.tar.SQL", 5}};
  for (const auto& c : cases) EXPECT_EQ(ExportFormatFromName(c.path), c.format) << c.path;

  // The slot is a global hook that is asked about an extension. This one answers 1 for txt, so
  // "x.txt", which was 1 in the table above, now gives 100, while "x.csv" stays 1.
  G_PluginRegistryFindExporterSlot = [](const std::u16string& ext) { return ext == u"txt" ? 1 : 0; };
  EXPECT_EQ(ExportFormatFromName("x.txt"), 100);
  EXPECT_EQ(ExportFormatFromName("x.csv"), 1);
  // The slot outlives this test, so it is cleared; otherwise later tests in the same process would
  // still see txt as a plugin format.
  G_PluginRegistryFindExporterSlot = nullptr;

  // Codes outside the table fall back to CSV, here 42 for the label and -1 for the extension. 100
  // still gives "txt" although the hook is already cleared.
  EXPECT_EQ(ExportFormatLabel(42), u"CSV");
  EXPECT_EQ(ExportFormatLabel(7), u"Excel XLSX");
  EXPECT_EQ(ExportFormatLabel(4), u"Markdown Table");
  EXPECT_EQ(ExportFormatExtension(100), u"txt");
  EXPECT_EQ(ExportFormatExtension(3), u"jsonl");
  EXPECT_EQ(ExportFormatExtension(-1), u"csv");
}

TEST(TextExport, WorkedExampleMatchesTheGoldenFiles) {
  const std::string dir = NewFolder("golden");
  for (const char* ext : {"csv", "tsv", "jsonl", "md", "sql"}) {
    SCOPED_TRACE(ext);
    ExportJob job;
    FillPeople(job, dir + "/people." + ext);
    ASSERT_EQ(ExportDataset(&job), 1);
    EXPECT_EQ(job.format, ExportFormatFromName(job.targetPath));  // taken from the extension and kept
    EXPECT_EQ(job.rowsWritten.load(), 2);
    EXPECT_EQ(ReadBytes(job.targetPath),
              ReadBytes(std::string(QUORVEX_SOURCE_DIR) + "/tests/fixtures/export/people." + ext));
  }
  // Nothing but the five exports is left in the folder.
  EXPECT_EQ(FolderEntries(dir).size(), 5u);
}

TEST(TextExport, InsertStatementsHoldAtMost500RowsAndQuoteOddNames) {
  const std::string dir = NewFolder("sql");
  ExportJob job;
  job.targetPath = dir + "/my-data.2024.sql";
  job.headerLine = u"order date,id,Key";
  std::u16string text;
  // The LF goes in front of each row but the first, so the text has exactly 1001 rows and no empty
  // one at its end. The day runs through 01 to 09 as i % 9 + 1: row 0 gets 2024-01-01, and row
  // 1000 gets 2024-01-02 because 1000 % 9 is 1.
  for (int i = 0; i < 1001; ++i) text += (i ? u"\n" : u"") + Utf8ToUtf16("2024-01-0" + std::to_string(i % 9 + 1) + "," + std::to_string(i) + ",k");
  job.sourceText = text;
  ASSERT_EQ(ExportDataset(&job), 1);
  EXPECT_EQ(job.rowsWritten.load(), 1001);
  const std::string out = ReadBytes(job.targetPath);
  std::vector<size_t> statementRows;
  size_t pos = 0;
  // Goes from statement to statement: each one ends at ";\n", and each of its rows starts on a new
  // line with two spaces, so counting "\n  " between the two positions counts rows. Setting pos to
  // the end makes the next search start behind the statement just counted.
  while ((pos = out.find("INSERT INTO ", pos)) != std::string::npos) {
    const size_t end = out.find(";\n", pos);
    ASSERT_NE(end, std::string::npos);
    size_t rows = 0;
    for (size_t p = pos; p < end; ++p) rows += out.compare(p, 3, "\n  ") == 0 ? 1 : 0;
    statementRows.push_back(rows);
    pos = end;
  }
  // 1001 rows are two full statements of 500 and one with the row left over.
  EXPECT_EQ(statementRows, (std::vector<size_t>{500, 500, 1}));
  // The derived table name is plain; "order date" and the keyword "Key" are quoted.
  EXPECT_EQ(out.substr(0, out.find('\n')), "INSERT INTO my_data_2024 (\"order date\", id, \"Key\") VALUES");
  EXPECT_NE(out.find("  ('2024-01-01', 0, 'k')"), std::string::npos);
  const std::string last = "  ('2024-01-02', 1000, 'k');\n";
  EXPECT_EQ(out.substr(out.size() - last.size()), last);

  // A name of letters, digits and underscores stands bare unless it starts with a digit or is a
  // keyword. Others go between double quotes with inner quotes doubled, which keeps the "; DROP
  // TABLE" text inside the identifier. The keyword check ignores case, as "Key" above and "select"
  // here show.
  EXPECT_EQ(SqlExportIdentifier(u"plain_Name1"), u"plain_Name1");
  EXPECT_EQ(SqlExportIdentifier(u"1st"), u"\"1st\"");
  EXPECT_EQ(SqlExportIdentifier(u"a\"b); DROP TABLE x; --"), u"\"a\"\"b); DROP TABLE x; --\"");
  EXPECT_EQ(SqlExportIdentifier(u"select"), u"\"select\"");
  EXPECT_EQ(SqlExportIdentifier(u""), u"\"\"");
  job.tableName = u"given name";
  EXPECT_EQ(ExportTableName(&job), u"given name");  // used as given, quoted when written
}

// Renders one field writer into a string.
template <typename Fn>
std::string Render(Fn write) {
  // The same file serves each call, so O_TRUNC has to clear the previous value; a shorter result
  // would otherwise keep the tail of a longer one. The writer is flushed before it is freed and
  // the descriptor closed, so that all bytes are in the file when it is read back.
  const std::string path = QuorvexTest::TempDir() + "/field.out";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  BufWriter w;
  BufWriter_Init(&w, fd, 4096);
  write(&w);
  BufWriter_Flush(&w);
  BufWriter_Free(&w);
  ::close(fd);
  return ReadBytes(path);
}

TEST(TextExport, FieldWritersFollowEachFormat) {
  // Each row gives one source field and its form in the five formats. The field is raw: a field
  // enclosed in quotes is unwrapped for TSV, JSON, Markdown and SQL, while CSV keeps its quotes.
  // JSON writes numbers as strings too. SQL writes a blank field, such as two spaces and a tab, as
  // NULL, and leaves a number bare just when it would read back the same, so 007 and 1e309 are
  // quoted.
  struct Case {
    const char16_t* raw;  // the field as it stands in the row
    const char* csv;
    const char* tsv;
    const char* json;
    const char* markdown;
    const char* sql;
  } cases[] = {
      {u"007", "007", "007", "\"007\"", "007", "'007'"},
      {u"-0.5", "-0.5", "-0.5", "\"-0.5\"", "-0.5", "-0.5"},
      {u"0.5", "0.5", "0.5", "\"0.5\"", "0.5", "0.5"},
      {u"1e5", "1e5", "1e5", "\"1e5\"", "1e5", "1e5"},
      {u"1-2", "1-2", "1-2", "\"1-2\"", "1-2", "'1-2'"},
      {u"NULL", "NULL", "NULL", "\"NULL\"", "NULL", "'NULL'"},
      {u"true", "true", "true", "\"true\"", "true", "'true'"},
      {u"", "", "", "\"\"", "", "NULL"},
      {u"  \t", "  \t", "   ", "\"  \\t\"", "  \t", "NULL"},
      {u"a\tb", "a\tb", "a b", "\"a\\tb\"", "a\tb", "'a\tb'"},
      {u"x\u001Fy", "x\x1Fy", "x\x1Fy", "\"x\\u001Fy\"", "x\x1Fy", "'x\x1Fy'"},
      {u"a|b", "a|b", "a|b", "\"a|b\"", "a\\|b", "'a|b'"},
      {u"it's", "it's", "it's", "\"it's\"", "it's", "'it''s'"},
      {u"\"q \"\"x\"\" ,\"", "\"q \"\"x\"\" ,\"", "q \"x\" ,", "\"q \\\"x\\\" ,\"", "q \"x\" ,", "'q \"x\" ,'"},
      {u"back\\slash", "back\\slash", "back\\slash", "\"back\\\\slash\"", "back\\slash", "'back\\slash'"},
      {u"1.2.3", "1.2.3", "1.2.3", "\"1.2.3\"", "1.2.3", "'1.2.3'"},
      {u"+0.25", "+0.25", "+0.25", "\"+0.25\"", "+0.25", "+0.25"},
      {u"-01", "-01", "-01", "\"-01\"", "-01", "'-01'"},
      {u"e5", "e5", "e5", "\"e5\"", "e5", "'e5'"},
      // SQL: a bare number must read back as the same number, and must be one
      {u"1e", "1e", "1e", "\"1e\"", "1e", "'1e'"},
      {u"9223372036854775807", "9223372036854775807", "9223372036854775807", "\"9223372036854775807\"",
       "9223372036854775807", "9223372036854775807"},
      {u"9223372036854775808", "9223372036854775808", "9223372036854775808", "\"9223372036854775808\"",
       "9223372036854775808", "'9223372036854775808'"},
      {u"1e309", "1e309", "1e309", "\"1e309\"", "1e309", "'1e309'"},
      {u"0.30000000000000000001", "0.30000000000000000001", "0.30000000000000000001",
       "\"0.30000000000000000001\"", "0.30000000000000000001", "'0.30000000000000000001'"},
      {u"\u00E9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80", "\xC3\xA9\xF0\x9F\x98\x80", "\"\xC3\xA9\xF0\x9F\x98\x80\"",
       "\xC3\xA9\xF0\x9F\x98\x80", "'\xC3\xA9\xF0\x9F\x98\x80'"},
  };
  std::vector<FieldSpan> spans;
  for (const auto& c : cases) {
    const std::u16string raw = c.raw;
    SCOPED_TRACE(Utf16ToUtf8(raw));
    // The semicolon is the delimiter here so that commas in the cases stay inside their field;
    // each case must therefore split into exactly one span.
    ASSERT_EQ(SplitLineToFieldSpans(raw, u';', spans), 1);
    const FieldSpan s = spans[0];
    EXPECT_EQ(Render([&](BufWriter* w) { WriteCsvField(w, s, u';'); }), c.csv);
    EXPECT_EQ(Render([&](BufWriter* w) { WriteTsvField(w, s); }), c.tsv);
    EXPECT_EQ(Render([&](BufWriter* w) { WriteJsonStringField(w, s); }), c.json);
    EXPECT_EQ(Render([&](BufWriter* w) { WriteMarkdownField(w, s); }), c.markdown);
    EXPECT_EQ(Render([&](BufWriter* w) { WriteSqlLiteral(w, s); }), c.sql);
  }
  // An SQL script cannot hold a NUL: the text is joined around char(0).
  const std::u16string withNul(u"a\0b'\0", 5);
  // The text is five units long: a, NUL, b, a quote, NUL. Its length is passed explicitly because
  // the literal would otherwise end at the first NUL. The second NUL is the last unit, so the
  // expression ends with an empty literal after char(0).
  ASSERT_EQ(SplitLineToFieldSpans(withNul, u';', spans), 1);
  EXPECT_EQ(Render([&](BufWriter* w) { WriteSqlLiteral(w, spans[0]); }), "'a' || char(0) || 'b''' || char(0) || ''");
  // CSV quotes a field holding the delimiter, a quote or a line break.
  const std::pair<const char16_t*, const char*> quoting[] = {
      {u"a,b", "\"a,b\""}, {u"c\"d", "\"c\"\"d\""}, {u"e\nf", "\"e\nf\""}, {u"g\rh", "\"g\rh\""}};
  for (const auto& [raw, csv] : quoting) {
    // The field is split at semicolons but written for a comma, so "a,b" arrives as one unquoted
    // field and gains its quotes from the writer. In c"d the quote does not enclose the field, so
    // it is text and is doubled.
    ASSERT_EQ(SplitLineToFieldSpans(raw, u';', spans), 1);
    EXPECT_EQ(Render([&](BufWriter* w) { WriteCsvField(w, spans[0], u','); }), csv);
  }
  // The header converters.
  EXPECT_EQ(CsvQuoteHeaderName(u"a;b", u";"), u"\"a;b\"");
  // With an empty delimiter the semicolon is ordinary text and brings no quotes.
  EXPECT_EQ(CsvQuoteHeaderName(u"a;b", u""), u"a;b");
  // A CR LF pair becomes one space, not two, while a lone CR, a lone LF and a TAB become one space
  // each.
  EXPECT_EQ(TsvCleanHeaderName(u"a\tb\r\nc\nd\re"), u"a b c d e");
  EXPECT_EQ(MarkdownEscapeHeaderName(u"a|b\r\nc"), u"a\\|b c");
  EXPECT_EQ(JsonQuoteString(u""), u"\"\"");
  EXPECT_EQ(JsonQuoteString(u"a\"b\\c\b\f\n\r\t\u0001"), u"\"a\\\"b\\\\c\\b\\f\\n\\r\\t\\u0001\"");
}

TEST(TextExport, SplitsRowsIntoSpans) {
  std::vector<FieldSpan> spans;
  struct Case {
    const char16_t* row;
    std::vector<std::u16string> texts;
    std::vector<int64_t> quoted;
  } cases[] = {
      {u"", {u""}, {0}},
      {u"a,\"b,c\",\"d\"\"e\"", {u"a", u"b,c", u"d\"e"}, {0, 1, 1}},
      {u"ab\"c,d\",e", {u"ab\"c,d\"", u"e"}, {0, 0}},  // a quote anywhere toggles; not enclosed: raw
      {u"\"\",x,", {u"", u"x", u""}, {1, 0, 0}},
      {u"\"open,x", {u"\"open,x"}, {0}},
  };
  for (const auto& c : cases) {
    // A delimiter counts as a separator while the number of quotes before it is even. In ab"c,d",e
    // the first comma follows one quote and stays, the second follows two and splits. An empty row
    // still gives one empty field, and an open quote takes the rest of the row into its field,
    // with the quote kept and quoted left at 0.
    const int64_t n = SplitLineToFieldSpans(c.row, u',', spans);
    // The count has to match before the spans are indexed, so this is an ASSERT: after a mismatch
    // the loop below could read past the end of either vector.
    ASSERT_EQ(n, int64_t(c.texts.size())) << Utf16ToUtf8(c.row);
    for (int64_t i = 0; i < n; ++i) {
      EXPECT_EQ(FieldSpanText(spans[size_t(i)]), c.texts[size_t(i)]) << Utf16ToUtf8(c.row) << " " << i;
      EXPECT_EQ(spans[size_t(i)].quoted, c.quoted[size_t(i)]);
    }
  }
}

TEST(TextExport, ShapesRowsToTheOutputColumns) {
  const std::string dir = NewFolder("shape");
  ExportJob job;
  job.targetPath = dir + "/out.jsonl";
  job.headerLine = u"a,b,c";
  // The header names three columns and the job asks for five, so the writer makes up col_4 and
  // col_5 from their positions, counted from 1. The sixth value of the first row is dropped, and
  // the short rows are filled up with empty values.
  job.columnCount = 5;
  job.sourceText = u"1,2,3,4,5,6\n1\n";  // a long row, a short row and, after the final LF, an empty one
  ASSERT_EQ(ExportDataset(&job), 1);
  EXPECT_EQ(ReadBytes(job.targetPath),
            "{\"a\": \"1\", \"b\": \"2\", \"c\": \"3\", \"col_4\": \"4\", \"col_5\": \"5\"}\n"
            "{\"a\": \"1\", \"b\": \"\", \"c\": \"\", \"col_4\": \"\", \"col_5\": \"\"}\n"
            "{\"a\": \"\", \"b\": \"\", \"c\": \"\", \"col_4\": \"\", \"col_5\": \"\"}\n");

  // A column map picks and orders the columns; a missing source column reads as empty.
  const int32_t map[] = {2, 0, 9};
  ExportJob mapped;
  mapped.targetPath = dir + "/mapped.csv";
  mapped.headerLine = u"a,b,c";
  mapped.headerFlag = 1;
  mapped.columnMap = map;
  mapped.columnCount = 3;
  mapped.sourceText = u"1,2,3";
  ASSERT_EQ(ExportDataset(&mapped), 1);
  // Map {2, 0, 9} reads source columns counted from 0: the third, the first and one that does not
  // exist. The missing one is named after its place in the output, so it is col_3 and not col_10,
  // and its value is empty.
  EXPECT_EQ(ReadBytes(mapped.targetPath), "c,a,col_3\n3,1,\n");
}

TEST(TextExport, FileSourcesCopyOrConvert) {
  const std::string dir = NewFolder("files");
  const std::string source = dir + "/in.csv";
  // The source combines what a converter must handle and a copy must leave alone: a UTF-8 byte
  // order mark, a TAB in a header name, doubled quotes and CR LF line ends.
  const std::string bytes = "\xEF\xBB\xBFid,na\tme\r\n1,\"x\"\"y\"\r\n2,z\r\n";
  WriteBytes(source, bytes);

  ExportJob copy;
  copy.sourcePath = source;
  copy.targetPath = dir + "/copy.csv";
  ASSERT_EQ(ExportDataset(&copy), 1);
  EXPECT_EQ(ReadBytes(copy.targetPath), bytes.substr(3));  // byte for byte, CR LF included; a mark is no data

  ExportJob tsv;
  tsv.sourcePath = source;
  tsv.targetPath = dir + "/out.tsv";
  ASSERT_EQ(ExportDataset(&tsv), 1);
  EXPECT_EQ(tsv.headerLine, u"id,na\tme");  // read from the file, without the mark
  EXPECT_EQ(tsv.headerFlag, 1);
  // The conversion applies the TSV rules to the header as well: the TAB inside the name becomes a
  // space, so it cannot be taken for a column break. The quotes are undone and the line ends come
  // out as LF.
  EXPECT_EQ(ReadBytes(tsv.targetPath), "id\tna me\n1\tx\"y\n2\tz\n");

  // Picking columns is not a plain copy.
  const int32_t second[] = {1};
  ExportJob picked;
  picked.sourcePath = source;
  picked.targetPath = dir + "/picked.csv";
  picked.columnMap = second;
  picked.columnCount = 1;
  ASSERT_EQ(ExportDataset(&picked), 1);
  // The header is picked by the same map as the rows. The TAB in the name needs no quotes in CSV,
  // but the value with a quote in it does.
  EXPECT_EQ(ReadBytes(picked.targetPath), "na\tme\n\"x\"\"y\"\nz\n");

  // A header given in the job: the file's first line is data.
  ExportJob given;
  given.sourcePath = source;
  given.targetPath = dir + "/given.md";
  // headerFlag stays 0 here, which is what makes the line "id,na\tme" count as data: three rows
  // instead of two. With headerFlag set to 1 beside a given header, the first line of the file
  // would be skipped, as the full-sheet XLSX test relies on.
  given.headerLine = u"h1,h2";
  ASSERT_EQ(ExportDataset(&given), 1);
  EXPECT_EQ(given.rowsWritten.load(), 3);
  EXPECT_NE(ReadBytes(given.targetPath).find("| id | na\tme | \n"), std::string::npos);
}

TEST(TextExport, LargeFileSourcesComeOutAsTheSameRowsFromAText) {
  // Enough rows for many batches written by helper threads, in order.
  const std::string dir = NewFolder("batches");
  std::string file = "id,name,note\n";
  std::u16string rows;
  for (int i = 0; i < 20000; ++i) {
    // The two remainders mix the row shapes so that quoted and plain fields meet in all four
    // combinations. Row 0 is plain with non-ASCII text, a pipe and a TAB, row 1 has both quoted
    // fields, and row 3 has plain beside the quoted note.
    std::string row = std::to_string(i) + (i % 3 ? ",\"Smith, J\"" : ",plain") +
                      (i % 7 ? ",\"say \"\"hi\"\"\"" : ",caf\xC3\xA9 \xE2\x82\xAC|x\ty") + "\n";
    file += row;
    rows += Utf8ToUtf16(row);
  }
  const std::string source = dir + "/in.csv";
  WriteBytes(source, file);
  for (const char* name : {"out.csv", "out.tsv", "out.jsonl", "out.md"}) {
    ExportJob fromFile;
    fromFile.sourcePath = source;
    fromFile.targetPath = dir + "/file-" + name;
    fromFile.columnCount = 3;  // not a plain copy
    ASSERT_EQ(ExportDataset(&fromFile), 1) << name;
    EXPECT_EQ(fromFile.rowsWritten.load(), 20000) << name;
    ExportJob fromText;
    fromText.headerLine = u"id,name,note";
    fromText.headerFlag = 1;
    // The last LF is cut off for the text source, where it would count as a row 20001. In the file
    // source the final LF merely ends the last line, so both exports have 20000 rows and can be
    // compared byte for byte.
    fromText.sourceText = rows.substr(0, rows.size() - 1);
    fromText.targetPath = dir + "/text-" + name;
    ASSERT_EQ(ExportDataset(&fromText), 1) << name;
    EXPECT_EQ(ReadBytes(fromFile.targetPath), ReadBytes(fromText.targetPath)) << name;
  }

  // A record over two lines right where one batch ends and the next begins.
  std::string split = "id,note\n";
  for (int i = 0; i < 5000; ++i) split += std::to_string(i) + (i == 2047 ? ",\"two\nlines\"\n" : ",x\n");
  WriteBytes(source, split);
  ExportJob tsv;
  tsv.sourcePath = source;
  tsv.targetPath = dir + "/split.tsv";
  ASSERT_EQ(ExportDataset(&tsv), 1);
  EXPECT_EQ(tsv.rowsWritten.load(), 5000);
  const std::string out = ReadBytes(tsv.targetPath);
  // The LF inside the quoted field becomes a space, so record 2047 is one line in the TSV file.
  // Its neighbours are part of the searched text, which shows that no row was lost, doubled or
  // moved around it.
  EXPECT_NE(out.find("2046\tx\n2047\ttwo lines\n2048\tx\n"), std::string::npos);

  ExportJob canceled;
  canceled.sourcePath = source;
  canceled.targetPath = dir + "/canceled.tsv";
  canceled.cancelFlag = 1;
  EXPECT_EQ(ExportDataset(&canceled), 2);
  EXPECT_FALSE(Exists(canceled.targetPath));
}

TEST(TextExport, RowsThatStandAsTheyAreComeOutAsTheRewrittenOnesWould) {
  // Rows a CSV export may copy byte for byte sit among rows it must rewrite; the intermediate
  // CSV of the Parquet writer writes every empty value as "".
  const std::string dir = NewFolder("as-they-are");
  // With three output columns, row 3 is too short and gets an empty field, and row 4 is too long
  // and loses z. Row 5 keeps quotes its value does not need, and the last row is all empty. The
  // remaining rows already have three fields and need a change just where the intermediate form
  // spells an empty value as "".
  const std::string rows =
      "1,a b, c \n2,,x\n3,x\n4,x,y,z\n5,\"q\",r\n6,\xC3\xA9,s\n7,x,\n,,\n";
  WriteBytes(dir + "/in.csv", "id,p,q\n" + rows);
  struct Case {
    int64_t intermediate;
    const char* expected;
  } cases[] = {
      {0, "id,p,q\n1,a b, c \n2,,x\n3,x,\n4,x,y\n5,\"q\",r\n6,\xC3\xA9,s\n7,x,\n,,\n"},
      {1, "id,p,q\n1,a b, c \n2,\"\",x\n3,x,\"\"\n4,x,y\n5,\"q\",r\n6,\xC3\xA9,s\n7,x,\"\"\n\"\",\"\",\"\"\n"},
  };
  for (const Case& c : cases) {
    ExportJob job;
    job.sourcePath = dir + "/in.csv";
    job.targetPath = dir + "/out.csv";
    job.columnCount = 3;  // not a plain copy
    job.intermediateCsv = c.intermediate;
    ASSERT_EQ(ExportDataset(&job), 1) << c.intermediate;
    EXPECT_EQ(ReadBytes(job.targetPath), c.expected) << c.intermediate;
  }
  // Another delimiter, or reordered columns, rewrite every row.
  WriteBytes(dir + "/semi.csv", "id;p\n1;a,b\n2;c\n");
  ExportJob semi;
  semi.sourcePath = dir + "/semi.csv";
  semi.targetPath = dir + "/semi-out.csv";
  semi.delimiter = u";";
  semi.columnCount = 2;
  // The intermediate form is written with commas whatever the source delimiter is, so a,b, which
  // stood bare between semicolons, now needs quotes. The job below leaves this flag at 0 and its
  // output keeps the semicolon, so there the same value stays bare.
  semi.intermediateCsv = 1;
  ASSERT_EQ(ExportDataset(&semi), 1);
  EXPECT_EQ(ReadBytes(semi.targetPath), "id,p\n1,\"a,b\"\n2,c\n");
  static const int32_t swapped[2] = {1, 0};
  ExportJob reordered;
  reordered.sourcePath = dir + "/semi.csv";
  reordered.targetPath = dir + "/swapped.csv";
  reordered.delimiter = u";";
  reordered.columnMap = swapped;
  reordered.columnCount = 2;
  ASSERT_EQ(ExportDataset(&reordered), 1);
  EXPECT_EQ(ReadBytes(reordered.targetPath), "p;id\na,b;1\nc;2\n");
}

TEST(TextExport, SanitizesRuledColumns) {
  const std::string dir = NewFolder("sanitize");
  ExportJob job;
  job.targetPath = dir + "/out.csv";
  job.headerLine = u"id, Email ,card";
  job.headerFlag = 1;
  job.salt = u"pepper";
  // A rule names its column either by header text, compared without outer spaces and letter case
  // (email finds " Email "), or by index from 0 (2 is card). The header itself is written
  // unchanged, spaces included.
  job.sanitizeRules = u"email:mask_email, 2:mask_card";
  job.sourceText = u"1,ann@example.org,4111 1111 1111 1234";
  ASSERT_EQ(ExportDataset(&job), 1);
  EXPECT_EQ(ReadBytes(job.targetPath), "id, Email ,card\n1,user_***@example.org,****-****-****-1234\n");

  const int32_t codes[] = {1};
  ExportJob hashed;
  hashed.targetPath = dir + "/hashed.csv";
  hashed.salt = u"pepper";
  hashed.ruleCodes = codes;
  // Rule codes go by column position, and the list may be shorter than the row: the second column
  // has no code and passes unchanged. Code 1 replaces the value with the SHA-256 hex of the value
  // followed by the salt, here "abc" and "pepper". The job names no header, so none is written.
  hashed.ruleCodeCount = 1;
  hashed.sourceText = u"abc,keep";
  hashed.columnCount = 2;
  ASSERT_EQ(ExportDataset(&hashed), 1);
  EXPECT_EQ(ReadBytes(hashed.targetPath), Sha256Hex("abcpepper") + ",keep\n");
}

TEST(TextExport, FailureAndCancelLeaveTheTargetAlone) {
  const std::string dir = NewFolder("keep");
  const std::string target = dir + "/existing.tsv";
  const std::string original = "precious\tbytes\n";
  WriteBytes(target, original);

  ExportJob missing;
  missing.targetPath = target;
  missing.sourcePath = dir + "/no-such-file.csv";
  EXPECT_EQ(ExportDataset(&missing), 0);
  EXPECT_EQ(ReadBytes(target), original);

  std::u16string rows;
  for (int i = 0; i < 100000; ++i) rows += u"1,2,3\n";
  for (const char* name : {"existing.tsv", "fresh.sql", "fresh.xlsx"}) {
    ExportJob canceled;
    canceled.targetPath = dir + "/" + name;
    canceled.sourceText = rows;
    canceled.rowCount = 100000;
    // The flag is already set when the export starts. The answer is 2, distinct from 0 for a
    // failure and 1 for success, and this holds both for a target that exists and for names not
    // yet in the folder.
    canceled.cancelFlag = 1;
    EXPECT_EQ(ExportDataset(&canceled), 2) << name;
  }
  // These two checks have to come before source.csv is written below, since the folder list is
  // compared as a whole.
  EXPECT_EQ(ReadBytes(target), original);
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"existing.tsv"});  // no target, no temp

  // The export worker's own flag stops a copy as well.
  const std::string source = dir + "/source.csv";
  WriteBytes(source, "a,b\n");
  ExportJob copy;
  copy.sourcePath = source;
  copy.targetPath = dir + "/copy.csv";
  // The jobs above set cancelFlag; this is the second flag, and either one alone ends the export
  // with 2. Neither columns nor a header are given and both names end in .csv, so this job takes
  // the copy path.
  copy.canceled = 1;
  EXPECT_EQ(ExportDataset(&copy), 2);
  EXPECT_FALSE(Exists(copy.targetPath));
  ::unlink(source.c_str());

  // A job without a target and a null job both answer 0.
  ExportJob none;
  EXPECT_EQ(ExportDataset(&none), 0);
  EXPECT_EQ(ExportDataset(nullptr), 0);
  ExportJob parquet;
  parquet.targetPath = dir + "/x.parquet";
  EXPECT_EQ(ExportDataset(&parquet), 0);
  EXPECT_FALSE(parquet.errorText.empty());
  EXPECT_FALSE(Exists(parquet.targetPath));
}

// A cancel that comes after the last row (a tab closed during the final flush) still keeps the
// target from being put in place: here there is no row, so nothing but the end checks for it.
TEST(TextExport, ACancelAfterTheLastRowPublishesNothing) {
  const std::string dir = NewFolder("cancel-at-end");
  for (const char* name : {"a.csv", "a.tsv", "a.jsonl", "a.md", "a.sql", "a.xlsx"}) {
    ExportJob job;
    job.targetPath = dir + "/" + name;
    job.headerLine = u"id,name";
    job.headerFlag = 1;
    job.canceled = 1;
    EXPECT_EQ(ExportDataset(&job), 2) << name;
  }
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{});  // no target, no temp
}

TEST(TextExport, SessionExportsPostProgressEveryThousandRows) {
  auto session = std::make_unique<EditorSession>();
  ExportJob job;
  job.session = session.get();
  job.targetPath = NewFolder("progress") + "/rows.csv";
  // The row count alone sets the number of rows: the job gives neither a source text nor a source
  // file, and still 2500 rows are counted.
  job.rowCount = 2500;
  ASSERT_EQ(ExportDataset(&job), 1);
  EXPECT_EQ(job.rowsWritten.load(), 2500);
  EXPECT_EQ(job.totalRows.load(), 2500);
  int progress = 0;
  WorkerEvent e;
  while (TakeHeadlessWorkerEvent(e)) {
    EXPECT_EQ(e.id, Event_CsvExportProgress);
    EXPECT_EQ(e.window, WorkerEventWindow);
    // The event carries the job's address as a CsvExportJob pointer. The static_cast comes first
    // because converting to another class type may adjust the address, which a reinterpret_cast
    // straight from the ExportJob pointer would not do.
    EXPECT_EQ(e.data, reinterpret_cast<intptr_t>(static_cast<CsvExportJob*>(&job)));
    ++progress;
  }
  // 2500 rows pass the marks at 1000 and 2000; the last 500 reach no further mark and post no
  // event.
  EXPECT_EQ(progress, 2);
}

// ---- XLSX ----

TEST(XlsxExport, CellRulesAndEscapes) {
  struct Case {
    const char16_t* value;
    int number;
  } cases[] = {{u"42", 1},   {u"-3.5", 1}, {u"1e3", 1},  {u"0", 1},    {u"0.5", 1},  {u"-0.5", 1},
               {u" 42 ", 1}, {u"007", 0},  {u"-01", 0},  {u"0x10", 0}, {u"", 0},     {u"abc", 0},
               {u"+05", 0},  {u"1,5", 0},  {u"-0", 1},   {u"00.5", 0},
               // only what a double holds exactly is a number
               {u"0.1", 1}, {u"2.5e-7", 1}, {u"1e308", 1}, {u"9007199254740992", 1},
               {u"9007199254740993", 0}, {u"12345678901234567890", 0}, {u"1e309", 0}, {u"1e-400", 0}};
  // Outer spaces do not stop a number, but leading zeros, hex and a decimal comma do, so codes
  // such as 007 stay text. 9007199254740992 is 2 to the 53rd and passes; one more has no double of
  // its own and would change its last digit. 1e309 is beyond the largest double and 1e-400 would
  // become 0, so both stay text.
  for (const auto& c : cases) EXPECT_EQ(IsXlsxNumberCell(c.value), c.number) << Utf16ToUtf8(c.value);
  EXPECT_EQ(XmlEscapeText(u"a<b & \"c\">"), u"a&lt;b &amp; &quot;c&quot;&gt;");
  // The CR is dropped and the LF is written as a character reference, so a CR LF pair is one line
  // break in the cell.
  EXPECT_EQ(XmlEscapeText(u"x\r\ny"), u"x&#10;y");
  EXPECT_EQ(XmlEscapeText(u"t\tb\u0001\u001F"), u"t\tb_x0001__x001F_");
  // Everything else XML 1.0 forbids is escaped too; a literal escape keeps its meaning.
  EXPECT_EQ(XmlEscapeText(std::u16string(u"a\uFFFEb\uFFFF\0", 5)), u"a_xFFFE_b_xFFFF__x0000_");
  EXPECT_EQ(XmlEscapeText(u"x\xD800y\xDC00"), u"x_xD800_y_xDC00_");
  EXPECT_EQ(XmlEscapeText(u"\U0001F600"), u"\U0001F600");  // a pair is one character
  // A value that already looks like an escape gets its first underscore written as _x005F_, so a
  // reader that undoes escapes ends up with the original text. _xZZZZ_ has no hex digits and _x12
  // is too short, so neither is an escape and both stay as they are.
  EXPECT_EQ(XmlEscapeText(u"_x0041_ _x00e9 _xZZZZ_ _x12"), u"_x005F_x0041_ _x005F_x00e9 _xZZZZ_ _x12");
  struct Letters {
    int64_t index;
    const char16_t* letters;
  } letters[] = {{0, u"A"}, {25, u"Z"}, {26, u"AA"}, {701, u"ZZ"}, {702, u"AAA"}, {16383, u"XFD"}};
  // The letters count like base 26 without a zero: 0 to 25 take one letter, the next 676 indexes
  // take two, so 701 is ZZ and 702 starts three letters. 16383 is the last column an Excel sheet
  // has.
  for (const auto& l : letters) EXPECT_EQ(XlsxColumnLetters(l.index), l.letters) << l.index;
}

// Lists the package's parts in order and the worksheet's cells as r=kind:value, read by Python.
std::string ReadBackWorkbook(const std::string& path) {
  const std::string script = QuorvexTest::TempDir() + "/read_xlsx.py";
  WriteBytes(script,
            "import sys, zipfile, xml.etree.ElementTree as ET\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "print(' '.join(z.namelist()))\n"
            "for n in z.namelist():\n"
            "    ET.fromstring(z.read(n))\n"
            "ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}\n"
            "sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))\n"
            "for row in sheet.find('m:sheetData', ns):\n"
            "    cells = []\n"
            "    for c in row:\n"
            "        if c.get('t') == 'inlineStr':\n"
            "            cells.append(c.get('r') + '=s:' + c.find('m:is/m:t', ns).text)\n"
            "        else:\n"
            "            cells.append(c.get('r') + '=n:' + c.find('m:v', ns).text)\n"
            "    print(row.get('r') + ' ' + ' '.join(cells))\n");
  // Error output is merged into the result on purpose: if a part is missing or is not well-formed
  // XML, Python's traceback becomes part of the returned text and the comparison in the test shows
  // it.
  return QuorvexTest::CommandOutput("python3 " + script + " " + path + " 2>&1");
}

TEST(XlsxExport, WorkbookReadsBackWithTheRightParts) {
  const std::string dir = NewFolder("xlsx");
  ExportJob job;
  job.targetPath = dir + "/book.xlsx";
  job.headerLine = u"code,amount,note";
  job.headerFlag = 1;
  job.sourceText = u"007,0.5,a<b & \"c\"\n-01,1e3,\n,, 42 \nx,\"y,z\",t\u0001";
  ASSERT_EQ(ExportDataset(&job), 1);
  EXPECT_EQ(job.rowsWritten.load(), 4);
  // The header takes sheet row 1, so the first data row is row 2. Empty values write no cell,
  // which is why row 4 holds C4 alone, with " 42 " trimmed to a number. The XML parser undoes &lt;
  // and &amp; but does not know the _x0001_ escape, so that one is seen as written.
  EXPECT_EQ(ReadBackWorkbook(job.targetPath),
            "[Content_Types].xml _rels/.rels xl/_rels/workbook.xml.rels xl/workbook.xml xl/styles.xml "
            "xl/worksheets/sheet1.xml\n"
            "1 A1=s:code B1=s:amount C1=s:note\n"
            "2 A2=s:007 B2=n:0.5 C2=s:a<b & \"c\"\n"
            "3 A3=s:-01 B3=n:1e3\n"
            "4 C4=n:42\n"
            "5 A5=s:x B5=s:y,z C5=s:t_x0001_\n");
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"book.xlsx"});  // the temp sheet is gone
}

TEST(XlsxExport, AFileThatOverfillsTheSheetFailsAndKeepsTheTarget) {
  const std::string dir = NewFolder("xlsx-full");
  const std::string target = dir + "/full.xlsx";
  std::string lines;
  lines.reserve(2 * 1048577);
  for (int i = 0; i < 1048577; ++i) lines += "1\n";  // after the skipped first line: 1,048,576 data rows
  WriteBytes(dir + "/rows.csv", lines);
  WriteBytes(target, "old workbook");
  ExportJob over;
  over.sourcePath = dir + "/rows.csv";
  over.targetPath = target;
  over.headerLine = u"n";
  over.headerFlag = 1;  // the file has no header line of its own: its first line is skipped
  // 1,048,577 lines less the skipped one are 1,048,576 data rows, and the header makes 1,048,577,
  // one more than a sheet can hold. No rowCount is given, so the job does not announce the size of
  // the file itself.
  EXPECT_EQ(ExportDataset(&over), 0);  // one row more than the sheet holds beside the header
  EXPECT_EQ(over.errorText, u"Excel row limit exceeded: 1048576");
  EXPECT_EQ(ReadBytes(target), "old workbook");
  EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"full.xlsx", "rows.csv"}));

  // Takes off one line, which is the two bytes "1\n".
  lines.resize(lines.size() - 2);  // 1,048,575 data rows and the header: a full sheet
  WriteBytes(dir + "/rows.csv", lines);
  ExportJob full;
  full.sourcePath = dir + "/rows.csv";
  full.targetPath = target;
  full.headerLine = u"n";
  full.headerFlag = 1;
  ASSERT_EQ(ExportDataset(&full), 1);
  EXPECT_EQ(full.rowsWritten.load(), 1048575);
}

TEST(XlsxExport, RowLimitFailsBeforeAnythingIsWritten) {
  const std::string dir = NewFolder("xlsx-limit");
  const std::string target = dir + "/big.xlsx";
  WriteBytes(target, "old workbook");
  ExportJob job;
  job.targetPath = target;
  // The text has a single row, so it is the announced count that breaks the limit. There is no
  // header in this job, and 1,048,577 rows alone are one too many. The count also appears in the
  // error text.
  job.rowCount = 1048577;
  job.sourceText = u"1";
  EXPECT_EQ(ExportDataset(&job), 0);
  EXPECT_EQ(job.errorText, u"Excel row limit exceeded: 1048577");
  EXPECT_EQ(ReadBytes(target), "old workbook");
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"big.xlsx"});

  ExportJob unreadable;
  unreadable.targetPath = target;
  unreadable.sourcePath = dir + "/missing.csv";
  EXPECT_EQ(ExportDataset(&unreadable), 0);
  EXPECT_EQ(unreadable.errorText, Utf8ToUtf16("Cannot read SourceFilePath: " + dir + "/missing.csv"));
  EXPECT_EQ(ReadBytes(target), "old workbook");
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"big.xlsx"});
}

}  // namespace
