// Every export format read back the way a user's other tools read it: Python's csv module for
// CSV and TSV, its json module for JSON Lines, a GitHub-style table split for Markdown, sqlite3
// running the INSERT script, and openpyxl (with zipfile and an XML parser checking every part)
// for the workbook. One table of tricky values goes through each, from a file (whose long line
// is bigger than the reader's buffer) and from a text; each value read back is compared with
// what the format keeps. Where a format changes a value by design the table says so:
//   - TSV turns TAB, CR and LF into spaces;
//   - Markdown writes CR and LF as spaces, and its readers trim the cells;
//   - SQL INSERT and XLSX write an empty value as NULL / no cell, and a number as a number, which
//     the reader hands out as its own number ("-0" comes back as 0, " 42 " as 42);
//   - XLSX drops CR (a worksheet line break is LF alone);
//   - UTF-8 has no lone surrogate: the text formats write U+FFFD, the workbook its _xD800_ escape.
// Spreadsheet programs turn the _xHHHH_ escapes of a cell text back into characters; openpyxl
// hands them out as written, so the reader below undoes them as such a program does.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/text/text_utf.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/export/export_job.h"
#include "tests/support/command_output.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

std::string NewFolder(const std::string& name) {
  const std::string dir = QuorvexTest::TempDir() + "/" + name;
  ::mkdir(dir.c_str(), 0700);
  return dir;
}

// Debian's interpreter, which python3-openpyxl installs into (a python3 earlier on PATH may be
// another one).
std::string Python() { return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

// Prints the header and then one line per row: cells "kind:hex" separated by spaces, kind s (a
// text), n (a number, as Python's repr prints it) or z (nothing: NULL, no cell), hex the UTF-16LE
// bytes of the text.
constexpr char kReader[] = R"PY(
import csv, json, re, sqlite3, sys, zipfile
import xml.etree.ElementTree as ET

fmt, path = sys.argv[1], sys.argv[2]
csv.field_size_limit(sys.maxsize)  # the long value is longer than the module's default limit
names = sys.argv[3].split(',')
MAIN = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'

def cell(v):
    if v is None:
        return 'z:'
    if isinstance(v, (int, float)):
        kind, v = 'n', repr(v)
    else:
        kind = 's'
    return kind + ':' + v.encode('utf-16-le', 'surrogatepass').hex()

def emit(rows):
    for row in rows:
        print(' '.join(cell(v) for v in row))

text = lambda: open(path, encoding='utf-8', newline='')
if fmt == 'csv':
    emit(csv.reader(text()))
elif fmt == 'tsv':
    emit(csv.reader(text(), delimiter='\t', quoting=csv.QUOTE_NONE))
elif fmt == 'jsonl':
    objects = [json.loads(line) for line in text().read().split('\n') if line]
    emit([list(objects[0].keys())] + [list(o.values()) for o in objects])
elif fmt == 'md':
    rows = []
    for i, line in enumerate(text().read().split('\n')[:-1]):
        if i == 1:
            continue  # the alignment row
        cells = re.split(r'(?<!\\)\|', line)[1:-1]
        rows.append([c.strip().replace('\\|', '|') for c in cells])
    emit(rows)
elif fmt == 'sql':
    db = sqlite3.connect(':memory:')
    table = sys.argv[4]
    db.execute('CREATE TABLE %s (%s)' % (table, ', '.join('"%s"' % n for n in names)))
    db.executescript(text().read())
    cur = db.execute('SELECT * FROM %s ORDER BY rowid' % table)
    emit([[d[0] for d in cur.description]] + cur.fetchall())
elif fmt == 'xlsx':
    z = zipfile.ZipFile(path)
    assert z.testzip() is None
    for n in z.namelist():
        ET.fromstring(z.read(n))  # every part is well-formed XML
    # Spreadsheet programs trim a cell text unless it says xml:space="preserve".
    space = '{http://www.w3.org/XML/1998/namespace}space'
    for t in ET.fromstring(z.read('xl/worksheets/sheet1.xml')).iter('{%s}t' % MAIN):
        assert t.text is None or t.text == t.text.strip() or t.get(space) == 'preserve', t.text
    import openpyxl, warnings
    # The style sheet names no cell style; openpyxl says so and takes its "Normal".
    warnings.filterwarnings('ignore', 'Workbook contains no default style')
    sheet = openpyxl.load_workbook(path).active
    unescape = lambda s: re.sub('_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), s)
    emit([[unescape(v) if isinstance(v, str) else v for v in row] for row in sheet.iter_rows(values_only=True)])
)PY";

struct Cell {
  char kind;  // 's', 'n', 'z'
  std::u16string text;
  bool operator==(const Cell&) const = default;
};

std::vector<std::vector<Cell>> ReadBack(const std::string& format, const std::string& path,
                                        const std::string& table = "tricky") {
  const std::string script = QuorvexTest::TempDir() + "/read_back.py";
  WriteBytes(script, kReader);
  const std::string command =
      Python() + " " + script + " " + format + " '" + path + "' label,value,after " + table + " 2>&1";
  const std::string out = QuorvexTest::CommandOutput(command);
  std::vector<std::vector<Cell>> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<Cell> row;
    std::istringstream cells(line);
    std::string c;
    while (cells >> c) {
      if (c.size() < 2 || c[1] != ':' || (c[0] != 's' && c[0] != 'n' && c[0] != 'z')) {
        ADD_FAILURE() << format << " reader: " << out.substr(0, 2000);
        return {};
      }
      Cell cell{c[0], {}};
      for (size_t i = 2; i + 3 < c.size(); i += 4) {
        const unsigned lo = unsigned(std::stoul(c.substr(i, 2), nullptr, 16));
        const unsigned hi = unsigned(std::stoul(c.substr(i + 2, 2), nullptr, 16));
        cell.text.push_back(char16_t(lo | (hi << 8)));
      }
      row.push_back(std::move(cell));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string Show(const Cell& c) {
  std::string t = Utf16ToUtf8(c.text);
  if (t.size() > 60) t = t.substr(0, 60) + "... (" + std::to_string(c.text.size()) + " units)";
  return std::string(1, c.kind) + ":" + testing::PrintToString(t);
}
void PrintTo(const Cell& c, std::ostream* os) { *os << Show(c); }

// What a format keeps of a value: '=' the value itself as a text, else a cell as given.
struct Keeps {
  char kind = '=';
  std::u16string text;
};
const Keeps kSame{};
Keeps Text(std::u16string t) { return {'s', std::move(t)}; }
Keeps Number(std::u16string repr) { return {'n', std::move(repr)}; }
const Keeps kNothing{'z', u""};

enum Format { kCsvCopy, kCsv, kTsv, kJson, kMarkdown, kSql, kXlsx, kFormats };
constexpr const char* kFormatNames[] = {"csv (copy)", "csv", "tsv", "jsonl", "md", "sql", "xlsx"};

struct Tricky {
  const char* label;
  std::u16string value;
  Keeps keeps[kFormats];  // by Format; CSV keeps every value in both of its roads
};

std::u16string LongValue() {
  std::u16string v;
  while (v.size() < 300000) v += u"abc, \"q\" \u00E9\u20AC\U0001F600|x";
  v.resize(300000);
  return v;
}

std::vector<Tricky> TrickyTable() {
  std::vector<Tricky> table;
  auto add = [&](const char* label, std::u16string value, std::initializer_list<std::pair<Format, Keeps>> changes) {
    Tricky t{label, std::move(value), {}};
    for (const auto& [f, k] : changes) t.keeps[f] = k;
    table.push_back(std::move(t));
  };
  add("quotes", u"say \"hi\" \"\"", {});
  add("comma", u"a,b", {});
  add("pipe", u"a|b", {});
  add("tab", u"a\tb", {{kTsv, Text(u"a b")}});
  add("cr", u"a\rb", {{kTsv, Text(u"a b")}, {kMarkdown, Text(u"a b")}, {kXlsx, Text(u"ab")}});
  add("nul", std::u16string(u"a\0b", 3), {});
  add("u0001", u"\u0001x", {});
  add("ufffe", u"a\uFFFEb\uFFFF", {});
  add("emoji", u"\U0001F600 ok", {});
  add("leading zero", u"007", {});
  add("minus zero", u"-0", {{kSql, Number(u"0")}, {kXlsx, Number(u"0")}});
  add("largest power", u"1e308", {{kSql, Number(u"1e+308")}, {kXlsx, Number(u"1e+308")}});
  add("past the range", u"1e309", {});
  add("int64 max", u"9223372036854775807", {{kSql, Number(u"9223372036854775807")}});
  add("past the doubles", u"9007199254740993", {{kSql, Number(u"9007199254740993")}});
  add("20 digits", u"12345678901234567890", {});
  add("a tenth", u"0.1", {{kSql, Number(u"0.1")}, {kXlsx, Number(u"0.1")}});
  add("negative", u"-3", {{kSql, Number(u"-3")}, {kXlsx, Number(u"-3")}});
  add("small", u"2.5e-7", {{kSql, Number(u"2.5e-07")}, {kXlsx, Number(u"2.5e-07")}});
  add("no exponent digits", u"1e", {});
  add("formula", u"=1+1", {});
  add("escape", u"_x0041_", {});
  add("escape-like", u"_x0041\u0001_", {});
  add("padded", u"  padded  ", {{kMarkdown, Text(u"padded")}});
  add("padded number", u" 42 ", {{kMarkdown, Text(u"42")}, {kSql, Number(u"42")}, {kXlsx, Number(u"42")}});
  add("long", LongValue(), {});
  add("empty", u"", {{kSql, kNothing}, {kXlsx, kNothing}});
  return table;
}

// The source: a header and one line per table row, label,value,end.
std::u16string SourceText(const std::vector<Tricky>& table) {
  std::u16string text = u"label,value,after";
  for (const auto& t : table) text += u"\n" + AsciiToUtf16(t.label) + u"," + CsvQuoteField(t.value, u",") + u",end";
  return text + u"\n";
}

std::vector<Cell> Expected(const Tricky& t, Format f) {
  Cell value = t.keeps[f].kind == '=' ? Cell{'s', t.value} : Cell{t.keeps[f].kind, t.keeps[f].text};
  return {{'s', AsciiToUtf16(t.label)}, value, {'s', u"end"}};
}

std::string Extension(Format f) { return f == kCsvCopy ? "csv" : kFormatNames[f]; }

// Exports the table to every format, from a file or from a text, and compares what the readers
// get with what each format keeps.
void ExportAndReadBack(const std::string& dir, const std::vector<Tricky>& table, bool fromFile) {
  const std::u16string source = SourceText(table);
  const std::string sourcePath = dir + "/source.csv";
  if (fromFile) WriteBytes(sourcePath, Utf16ToUtf8(source));
  static const int32_t kIdentity[] = {0, 1, 2};
  for (int fi = 0; fi < kFormats; ++fi) {
    const Format f = Format(fi);
    if (f == kCsvCopy && !fromFile) continue;  // only a file is copied
    SCOPED_TRACE(std::string(kFormatNames[f]) + (fromFile ? " from a file" : " from a text"));
    ExportJob job;
    job.targetPath = dir + "/tricky." + Extension(f);
    if (fromFile) {
      job.sourcePath = sourcePath;
    } else {
      job.sourceText = source.substr(source.find(u'\n') + 1);
      job.sourceText.pop_back();  // a final LF would give one more, empty row
    }
    if (!fromFile) {  // every writer reads the header from a file itself
      job.headerLine = u"label,value,after";
      job.headerFlag = 1;
    }
    if (f == kCsv) {
      job.columnMap = kIdentity;  // field by field, not a copy
      job.columnCount = 3;
    }
    ASSERT_EQ(ExportDataset(&job), 1) << Utf16ToUtf8(job.errorText);
    if (f != kCsvCopy) {  // a copy counts no rows
      EXPECT_EQ(job.rowsWritten.load(), int64_t(table.size()));
    }

    const auto rows = ReadBack(Extension(f), job.targetPath);
    ASSERT_EQ(rows.size(), table.size() + 1) << "every value comes back in one row";
    const std::vector<Cell> header = {{'s', u"label"}, {'s', u"value"}, {'s', u"after"}};
    EXPECT_EQ(rows[0], header);
    for (size_t i = 0; i < table.size(); ++i) {
      const std::vector<Cell> want = Expected(table[i], f);
      const std::vector<Cell>& got = rows[i + 1];
      ASSERT_EQ(got.size(), want.size()) << table[i].label;
      for (size_t c = 0; c < want.size(); ++c)
        EXPECT_TRUE(got[c] == want[c]) << table[i].label << ", column " << c << ": read back " << Show(got[c])
                                       << ", expected " << Show(want[c]);
    }
  }
}

TEST(ExportReadBack, TrickyValuesFromAFileComeBackThroughEveryReader) {
  ExportAndReadBack(NewFolder("readback-file"), TrickyTable(), true);
}

TEST(ExportReadBack, TrickyValuesFromATextComeBackThroughEveryReader) {
  std::vector<Tricky> table = TrickyTable();
  // Only a text in memory can hold a lone surrogate.
  Tricky lone{"lone surrogate", u"a\xD800" u"b", {}};
  for (int f = 0; f < kFormats; ++f) lone.keeps[f] = Text(u"a\uFFFDb");
  lone.keeps[kXlsx] = kSame;
  table.push_back(lone);
  ExportAndReadBack(NewFolder("readback-text"), table, false);
}

// A line feed inside quotes belongs to its value: the record goes on over it, in every format alike.
TEST(ExportReadBack, ALineFeedInsideQuotesStaysInItsValue) {
  const std::string dir = NewFolder("readback-lf");
  WriteBytes(dir + "/source.csv", "label,value,after\nlf,\"x\ny\",end\n");
  for (const char* ext : {"csv", "jsonl", "sql", "xlsx"}) {
    SCOPED_TRACE(ext);
    ExportJob job;
    job.sourcePath = dir + "/source.csv";
    job.targetPath = dir + "/lf." + ext;  // each writer reads the header from the file
    const int32_t identity[] = {0, 1, 2};
    job.columnMap = identity;
    job.columnCount = 3;
    ASSERT_EQ(ExportDataset(&job), 1);
    const auto rows = ReadBack(ext, job.targetPath, "lf");
    const std::vector<std::vector<Cell>> want = {
        {{'s', u"label"}, {'s', u"value"}, {'s', u"after"}},
        {{'s', u"lf"}, {'s', u"x\ny"}, {'s', u"end"}},
    };
    EXPECT_EQ(rows, want);
  }
}

// Regression: a line over the reader's bound; the export fails with its sentence and the target
// stays as it was.
TEST(ExportReadBack, ALineOver64MiBFailsTheExportAndKeepsTheTarget) {
  const std::string dir = NewFolder("readback-huge");
  std::string source = "label,value,after\nfirst,1,end\nhuge,";
  source.append(size_t(64) << 20, 'x');
  source += ",end\nlast,2,end\n";
  WriteBytes(dir + "/source.csv", source);
  source = std::string();
  for (const char* ext : {"csv", "jsonl", "xlsx"}) {
    SCOPED_TRACE(ext);
    const std::string target = dir + "/out." + ext;
    WriteBytes(target, "the old export");
    ExportJob job;
    job.sourcePath = dir + "/source.csv";
    job.targetPath = target;
    if (std::string(ext) == "xlsx") {
      job.headerLine = u"label,value,after";
      job.headerFlag = 1;
    }
    const int32_t identity[] = {0, 1, 2};
    job.columnMap = identity;
    job.columnCount = 3;
    EXPECT_EQ(ExportDataset(&job), 0);
    EXPECT_EQ(job.errorText, u"Line 3 is too long to export (over 64 MiB).");
    EXPECT_EQ(ReadBytes(target), "the old export");
  }
  // Nothing is left beside the targets.
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"out.csv", "out.jsonl", "out.xlsx", "source.csv"}));
}

}  // namespace
