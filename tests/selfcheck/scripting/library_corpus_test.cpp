// The shipped scripts on a corpus opened as a read-only mapping (the runs of --test-scripting
// case 9b and bench_script_library): each runs to a value, the editing ones report what they
// would change and the file stays as it was; where the corpus is looked for and when the case
// skips; and the case itself over a small corpus under $QUORVEX_DEVROOT.
#include "selfcheck/scripting/library_corpus.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include "cli/console/cli_console.h"
#include "core/buffer/buffer_io.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "logs/log_levels.h"
#include "scripting/callback_table.h"
#include "scripting/hotkeys/script_hotkey_file.h"
#include "scripting/runs/script_files.h"
#include "scripting/runs/script_runs.h"
#include "selfcheck/scripting/scripting_check.h"
#include "shell/settings/hotkeys.h"
#include "tests/sql/engine_test_support.h"
#include "tests/support/command_output.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"

namespace {

constexpr char kBundled[] = QUORVEX_SOURCE_DIR "/data/scripts/bundled/";

std::string BundledScript(const std::string& name) {
  std::string path(kBundled);
  path.append(name);
  return path;
}

// A few hundred lines of the shapes the scripts look for.
std::string SmallLog() {
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += "2026-08-15 01:0" + std::to_string(i / 60 % 10) + ":" + std::to_string(10 + i % 50) + " [" +
            (i % 7 == 0 ? "ERROR" : "WARN") + "] [req-" + std::to_string(i % 9) + "] trace_id=t" +
            std::to_string(i % 5) + " user=someone@example.com card=4111-2222-3333-4444 code=ERR_500\n";
  return text;
}
std::string SmallCsv() {
  std::string text = "id,name,amount,status\n";
  for (int i = 0; i < 300; ++i) text += std::to_string(i % 250) + ", name" + std::to_string(i % 250) + " ,1.5,active\n";
  return text;
}

// The suite session and callbacks, as the self-check sets them up.
class LibraryCorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterJsHostCallbacks();
    session_ = new EditorSession;
    ResetEditorSession(session_);
    dir_ = QuorvexTest::TestDir();
    std::filesystem::create_directories(dir_ + "/bench/corpus");
    log_ = dir_ + "/bench/corpus/log_100mb.log";
    csv_ = dir_ + "/bench/corpus/csv_100mb.csv";
    QuorvexTest::WriteBytes(log_, SmallLog());
    QuorvexTest::WriteBytes(csv_, SmallCsv());
    const char* root = std::getenv("QUORVEX_DEVROOT");
    if (root) savedRoot_ = root;
    hadRoot_ = root != nullptr;
    setenv("QUORVEX_DEVROOT", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (hadRoot_) setenv("QUORVEX_DEVROOT", savedRoot_.c_str(), 1);
    else unsetenv("QUORVEX_DEVROOT");
    DestroyEditorSession(session_);
  }
  EditorSession* session_ = nullptr;
  std::string dir_, log_, csv_, savedRoot_;
  bool hadRoot_ = false;
};

TEST_F(LibraryCorpusTest, EachScriptRunsOnTheMappedCorpusAndEditsOnlyReportWhatTheyWould) {
  const std::string logBefore = QuorvexTest::ReadBytes(log_), csvBefore = QuorvexTest::ReadBytes(csv_);
  for (const LibraryCorpus::LibraryScript& script : LibraryCorpus::kScripts) {
    const LibraryCorpus::CorpusRun run =
        LibraryCorpus::RunOnCorpus(session_, BundledScript(script.name), script.csv ? csv_ : log_, script.csv, 30000);
    EXPECT_EQ(run.outcome, LibraryCorpus::RunOutcome::Passed) << script.name << ": " << run.status;
    EXPECT_GE(run.runMs, 0);
  }
  // The three editing scripts found work to do and said so instead of throwing.
  const struct {
    const char* name;
    bool csv;
    const char* start;
  } kEditing[] = {{"pii_masking.js", false, "would mask 300 lines: "},
                  {"dictionary_map_replace.js", false, "would replace 557 words on 300 lines (the document cannot be edited)"},
                  {"csv_type_converter.js", true, "would convert 300 rows (the document cannot be edited)"}};
  for (const auto& e : kEditing) {
    const LibraryCorpus::CorpusRun run =
        LibraryCorpus::RunOnCorpus(session_, BundledScript(e.name), e.csv ? csv_ : log_, e.csv, 30000);
    EXPECT_EQ(run.status.rfind(e.start, 0), 0u) << e.name << ": " << run.status;
  }
  const LibraryCorpus::CorpusRun dups = LibraryCorpus::RunOnCorpus(
      session_, BundledScript("csv_find_duplicates.js"), csv_, true, 30000);
  EXPECT_EQ(dups.status.rfind("50 duplicate rows\n", 0), 0u) << dups.status;
  EXPECT_EQ(QuorvexTest::ReadBytes(log_), logBefore);
  EXPECT_EQ(QuorvexTest::ReadBytes(csv_), csvBefore);
  EXPECT_EQ(Document_Core::GetLength(session_->text), 0) << "the corpus is released after the run";
}

// The answers of the scripts that read their lines in their own ways, on mapped files with CR LF,
// lone CR and non-ASCII lines: gaps across a day and a month, blanks of every kind around cells
// (what trim() removes), an e-mail only where an @ is.
TEST_F(LibraryCorpusTest, ScriptsAnswerTheSameOverBreaksAndNonAsciiLines) {
  const struct {
    const char* script;
    bool csv;
    std::string text;
    const char* answer;
  } cases[] = {
      {"time_delta_markers.js", false,
       "2026-08-15 23:59:30 a\r\n2026-08-16 00:00:40 b\r\n\xc3\xa9t\xc3\xa9 no stamp\r2026-08-16T00:02:00 c\n"
       "2026-09-01 00:00:00 \xe2\x82\xac\n0050-01-01 00:00:00 old\n",
       "5 stamped lines, 3 gaps\nline 2: +70 s\nline 4: +80 s\nline 5: +1382280 s"},
      {"csv_type_converter.js", true,
       "id,name\r\n1,plain\r\n2, padded \r\n3,\xc2\xa0nbsp\r\n4,\xe2\x80\x83" "em\r\n5,\"quoted \"\r\n6,tab\t\r\n7,caf\xc3\xa9\r\n",
       "would convert 4 rows (the document cannot be edited)"},
      {"pii_masking.js", false,
       "id 123-45-6789\r\nmail a.b@example.com\r\nat@ no mail\nplain \xc3\xa9 line\n",
       "would mask 2 lines: [MASKED_SSN] x1, [MASKED_EMAIL] x1 (the document cannot be edited)"},
      // The scripts that read blocks of lines: matches at block and line edges, lone CR breaks,
      // a word that only contains a level, ill-formed bytes.
      {"pii_masking.js", false,
       "card 4111 1111 1111 1111 and 4111-1111-1111-1111\rx 4111 1111-1111 1111 555-123-4567\r\n"
       "\xff a@b.example.org 123-45-6789\n(555) 123-4567\xc3\xa9",
       "would mask 4 lines: [MASKED_CARD] x2, [MASKED_PHONE] x2, [MASKED_EMAIL] x1, [MASKED_SSN] x1 (the document cannot be "
       "edited)"},
      // Digits that only an e-mail address holds, and number rules meeting on one line.
      {"pii_masking.js", false,
       "to 1234-5678-9012-3456@x.com and 123-45-6789\n+1-555-123-4567 1234567812345678\nnone 12 345 6789\n",
       "would mask 2 lines: [MASKED_EMAIL] x1, [MASKED_SSN] x1, [MASKED_CARD] x1, [MASKED_PHONE] x1 (the document cannot be "
       "edited)"},
      {"log_error_frequency.js", false,
       "2026-08-15 01:02:03 ERROR a\r\nno stamp ERROR\r2026-08-15T01:02:59 ERROR ERROR twice\n"
       "\xc3\xa9 2026-08-15 01:03:00 ERROR\n2026-08-15 01:03:00 fine\n\xff 2026-08-15 01:04:00\nERROR",
       "5 ERROR lines in 3 minutes\n2026-08-15 01:02  1\n(no time)  3\n2026-08-15T01:02  1"},
      // Lines that nearly start with a stamp, one that ends in the middle of one.
      {"log_error_frequency.js", false,
       "2026-08-15 01:0x ERROR\n2026/08/15 01:02 ERROR\n2026-08-15_01:02 ERROR\n2026-08-15 01-02 ERROR\n"
       "226-08-15 01:02 ERROR\n2026-08-15 01:02ERROR\n 2026-08-15 01:02 ERROR\n2026-08-15 01:02:03 ERROR\n2026-08-15 0ERROR",
       "9 ERROR lines in 2 minutes\n(no time)  7\n2026-08-15 01:02  2"},
      // A trace id before or after the request tag, two on a line, a tag alone, neither.
      {"trace_session_grouper.js", false,
       "[req-1] a trace_id=t1 b trace_id=t2\r\n[req-2] plain\rtrace_id=t1 [req-3]\nnone\n\xc3\xa9 [req-2] \xff\n"
       "trace_id=-_x9\ttrace_id=\n[req-] [req-4]\n[req-2]",
       "4 sessions in 8 lines\nt1: 2 lines (1-3)\nreq-2: 3 lines (2-8)\n-_x9: 1 lines (6-6)\nreq-4: 1 lines (7-7)"},
      // Ids of 8 characters and of 9, the first and last characters an id may hold, a trace id
      // that is also a request tag.
      {"trace_session_grouper.js", false,
       "trace_id=req-5 a\n[req-5] b\ntrace_id=abcdefgh\ntrace_id=abcdefghi\n[req-abcdefghi]\ntrace_id=abcdefgh\r\n"
       "trace_id=-0zZ_9aA x\ntrace_id=z\ntrace_id=- trace_id=abcdefghi",
       "7 sessions in 9 lines\nreq-5: 2 lines (1-2)\nabcdefgh: 2 lines (3-6)\nabcdefghi: 1 lines (4-4)\n"
       "req-abcdefghi: 1 lines (5-5)\n-0zZ_9aA: 1 lines (7-7)\nz: 1 lines (8-8)\n-: 1 lines (9-9)"},
      {"log_export_severity.js", false,
       "x FATAL y\r\nERRORS no\r\xc3\xa9 ERROR\nFATAL_x no\n_ERROR no\n\xff(ERROR)\r\nlast ERROR",
       "4 lines (ERROR=5 FATAL=2)\n1: x FATAL y\n3: \xc3\xa9 ERROR\n6: \xef\xbf\xbd(ERROR)\n7: last ERROR"},
      // A level that is no word of its own before one that is on the same line, the levels
      // inside each other and side by side.
      {"log_export_severity.js", false, "ERRORS then ERROR\nFATALERROR no\n9FATAL x ERROR_ FATAL\nERROR FATAL\nnone\nFATAL",
       "4 lines (ERROR=1 FATAL=4)\n1: ERRORS then ERROR\n3: 9FATAL x ERROR_ FATAL\n4: ERROR FATAL\n6: FATAL"},
      {"csv_find_duplicates.js", true,
       "a,b\r\n1,2\r\n\r\n1,2\r1,2\n\xc3\xa9,\xff\n\xc3\xa9,\xff\n1,2 \n\n1,2",
       "4 duplicate rows\nline 4 repeats line 2: 1,2\nline 5 repeats line 2: 1,2\nline 7 repeats line 6: \xc3\xa9,\xef\xbf\xbd\n"
       "line 10 repeats line 2: 1,2"},
      // Two rows of the same 32-bit hash stay apart.
      {"csv_find_duplicates.js", true, "h\nrow39455\nrow1212150\nrow1212150\nrow39455\nrow1212150\n",
       "3 duplicate rows\nline 4 repeats line 3: row1212150\nline 5 repeats line 2: row39455\nline 6 repeats line 3: row1212150"},
      // Rows that share the first of the two hashes, and rows of one length that share the second,
      // stay apart.
      {"csv_find_duplicates.js", true, "h\nrow1720268\nrow2444015\nrow2444015\nrow1720268\nrow1628365\nrow2658604\nrow1628365\n",
       "3 duplicate rows\nline 4 repeats line 3: row2444015\nline 5 repeats line 2: row1720268\nline 8 repeats line 6: row1628365"},
  };
  const std::string path = dir_ + "/reading.txt";
  for (const auto& c : cases) {
    QuorvexTest::WriteBytes(path, c.text);
    const LibraryCorpus::CorpusRun run = LibraryCorpus::RunOnCorpus(session_, BundledScript(c.script), path, c.csv, 30000);
    EXPECT_EQ(run.status, c.answer) << c.script;
  }
}

// csv_find_duplicates.js over tables generated under a fixed seed, against a Python oracle that
// compares whole lines (breaks at LF, CR LF and a lone CR; the first line is the header, empty
// lines are no rows): rows repeated near and far (across the blocks the script reads), empty rows,
// each kind of break and a mix, a BOM, quoted cells holding commas and breaks (a break in a cell
// starts a line of its own, as the script counts), non-ASCII of two, three and four bytes, rows of
// every short length, a header alone and an empty file. Each table is run on the mapped document
// the suite uses and as `quorvex --script` on the file.
TEST_F(LibraryCorpusTest, FindDuplicatesAnswersAsALineOracleOverGeneratedTables) {
  const std::string cases = dir_ + "/duplicates";
  std::filesystem::create_directories(cases);
  QuorvexTest::WriteBytes(cases + "/make_cases.py", R"PY(
import os, random, re, sys
out = sys.argv[1]
rnd = random.Random(20261230)
PIECES = ['0', '7', '42', 'abc', 'Z', ' ', '-', '.', '\u00e9', '\u00df', '\u20ac', '\u4e2d', '\U0001f600', 'x y', '""']

def row(brk):
    cells = []
    for _ in range(rnd.randint(1, 5)):
        text = ''.join(rnd.choice(PIECES) for _ in range(rnd.randint(0, 4)))
        k = rnd.random()
        cells.append('"%s,%s"' % (text, text) if k < 0.15 else '"%s%s%s"' % (text, brk, text) if k < 0.2 else text)
    return ','.join(cells)

def answer(text):
    seen, listed, total = {}, [], 0
    for n, line in enumerate(re.split('\r\n|\r|\n', text)):
        if n == 0 or line == '':
            continue
        if line in seen:
            total += 1
            listed.append('line %d repeats line %d: %s' % (n + 1, seen[line] + 1, line))
        else:
            seen[line] = n
    return '\n'.join(['%d duplicate rows' % total] + listed[:1000])

def write(name, text):
    with open(os.path.join(out, 'in_%s.csv' % name), 'wb') as f:
        f.write(text.encode('utf-8'))
    with open(os.path.join(out, 'want_%s.txt' % name), 'wb') as f:
        f.write(answer(text).encode('utf-8'))
    print(name)

def table(brk, pool_size, count, empty=0.1, near=0.25):
    pool = [row(brk) for _ in range(pool_size)]
    rows = []
    for _ in range(count):
        k = rnd.random()
        rows.append('' if k < empty else rnd.choice(rows[-3:]) if k < empty + near and rows else rnd.choice(pool))
    return rows

write('empty', '')
write('header', 'id,name')
write('header_break', 'id,name\r\n')
write('bom_header', '\ufeffid,name\n')
BREAKS = ['\n', '\r\n', '\r']
for n in range(24):
    mixed = n % 4 == 3
    brk = BREAKS[n % 3]
    rows = table(brk, rnd.randint(1, 40), rnd.randint(0, 120))
    text = '\ufeff' if n % 5 == 0 else ''
    text += 'id,name,amount'
    for r in rows:
        text += (rnd.choice(BREAKS) if mixed else brk) + r
    if rnd.random() < 0.5:
        text += brk
    write('table%d' % n, text)
# Rows of one to twelve units (a four-byte character is two), each twice: every length of the
# last few units.
units = ['a', 'b', '\u00e9', '\U0001f600', ',']
rows = []
for length in range(1, 13):
    for _ in range(3):
        text = ''
        while len(text.encode('utf-16-le')) // 2 < length:
            text += rnd.choice(units if length - len(text.encode('utf-16-le')) // 2 > 1 else units[:3] + units[4:])
        rows.append(text)
rows = rows + rows[::-1]
write('lengths', 'h\n' + '\n'.join(rows) + '\n')
# Six thousand rows over many blocks, a few repeated far apart; one row many times.
rows = ['%d,%s,%d.%02d' % (i, 'C%05d' % (i * 7919 % 100000), i % 1000, i % 100) for i in range(6000)]
for _ in range(120):
    rows[rnd.randrange(3000, 6000)] = rows[rnd.randrange(0, 3000)]
write('far', 'id,customer,amount\r\n' + '\r\n'.join(rows))
write('same', 'h\n' + '\n'.join(['same,row'] * 300) + '\n')
# Long rows (over 64 units) that share their first and last 12 units and their length, told
# apart only in the middle, from the first line on or after 1500 long rows that do not share them.
def middle(n, width):
    if n >= 0:
        return str(n).rjust(width, '0')
    return ''.join(rnd.choice('0123456789\u00e9\U0001f600') for _ in range(width))
for name, lead, count, repeats in [('long_few', 0, 400, 30), ('long_many', 0, 17000, 90),
                                   ('long_late_few', 1500, 400, 30), ('long_late_many', 1500, 17000, 90)]:
    rows = ['%06d,lead,' % i + middle(-1, 60) + ',%06d' % i for i in range(lead)]
    rows += ['2026-08-15T,' + middle(i, 60) + ',\u20acEND,closed' for i in range(count)]
    for _ in range(repeats):
        rows[rnd.randrange(lead + count // 2, lead + count)] = rows[rnd.randrange(0, lead + count // 2)]
    for line in [1023, 1024, 3071, 3072, 7167, 7168]:  # where the first blocks read may end
        if line <= len(rows):
            rows[line - 1] = rows[7]
    rows += ['short,%d' % i for i in range(50)] + ['x' * 70 + ',' + middle(-1, 8) for _ in range(40)]
    rows += rows[-5:]
    write(name, 'h\r\n' + '\r\n'.join(rows) + '\r\n')
# Keys that no block shares but the two halves of the table do (rows of one length): 6,000 long
# rows read again one by one, and 40,000 read again in a second pass.
def units(width):
    return ''.join(rnd.choice('0123456789\u00e9') for _ in range(width))
for name, half in [('long_far_few', 3000), ('long_far_many', 20000)]:
    rows = ['k%010d,' % i + units(50) + ',%011d' % i for i in range(half)]
    rows += ['k%010d,' % i + units(50) + ',%011d' % i for i in range(half)]
    for _ in range(90):
        at = rnd.randrange(half, 2 * half)
        rows[at] = rows[at - half]
    write(name, 'h\n' + '\n'.join(rows) + '\n')
# Rows of 62 to 67 units around the length where the key starts, a four-byte character on the
# key's edges, each twice.
rows = []
for length in range(62, 68):
    for edge in [10, 11, 12, length - 13, length - 12]:
        text = list('a' * length)
        text[edge:edge + 2] = ['\U0001f600']
        rows.append(''.join(text))
write('around_64', 'h\n' + '\n'.join(rows + rows[::-1] + rows[:7]))
)PY");
  std::vector<std::string> names;
  {
    std::istringstream printed(QuorvexTest::CommandOutput("python3 '" + cases + "/make_cases.py' '" + cases + "'"));
    for (std::string line; std::getline(printed, line);)
      if (!line.empty()) names.push_back(line);
  }
  ASSERT_EQ(names.size(), 38u);
  const std::string script = BundledScript("csv_find_duplicates.js");
  for (const std::string& name : names) {
    const std::string input = cases + "/in_" + name + ".csv";
    const std::string want = QuorvexTest::ReadBytes(cases + "/want_" + name + ".txt");
    ASSERT_LT(want.size(), kScriptResultBytes - 100) << name << ": the whole answer fits a run's result";
    const LibraryCorpus::CorpusRun run = LibraryCorpus::RunOnCorpus(session_, script, input, true, 30000);
    EXPECT_EQ(run.status, want) << name;
    const std::string total = want.substr(0, want.find(' '));
    EXPECT_EQ(QuorvexTest::CommandOutput("'" QUORVEX_BIN_DIR "/quorvex' --script '" + script + "' --in '" + input +
                                         "' 2>&1; echo \"exit=$?\""),
              "[Status]: Duplicate rows: " + total + "\n" + want + "\nexit=0\n")
        << name;
  }
}

// log_export_severity.js lists the first 1000 lines of its levels and counts the others
// through the host: the count is the script's own rule (levels inside words, two on a line),
// on an ASCII log read a batch of lines at a time and on one with lone CR breaks and non-ASCII
// lines read line by line, neither ending in a break.
TEST_F(LibraryCorpusTest, SeverityExportCountsPastTheListedLinesByItsOwnRule) {
  const struct {
    const char* text;
    bool holds;  // a level as a word of its own
  } kinds[] = {{"x FATAL", true}, {"ERRORS", false}, {"ERROR_", false}, {"ERROR FATAL", true},
               {"[ERROR]", true}, {"FATAL", true},   {"TERROR", false}, {"a ERROR", true}};
  const std::string path = dir_ + "/dense.log";
  for (const bool ascii : {true, false}) {
    std::string text, listing;
    int64_t total = 0, errors = 0, fatals = 0;
    for (int i = 0; i < 3000; ++i) {
      std::string line = kinds[i % 8].text;
      if (!ascii && i % 100 == 7) line = "\xc3\xa9 " + line;
      if (i > 0) text += !ascii && i % 9 == 0 ? "\r" : "\r\n";
      text += line;
      const int64_t level = ClassifyLogLevel(Utf8ToUtf16(line));
      errors += level == kLevelError;
      fatals += level == kLevelFatal;
      if (!kinds[i % 8].holds) continue;
      if (++total <= 1000) listing += "\n" + std::to_string(i + 1) + ": " + line;
    }
    ASSERT_GT(total, 1100);
    ASSERT_LT(listing.size(), kScriptResultBytes - 100) << "the whole answer fits a run's result";
    QuorvexTest::WriteBytes(path, text);
    const LibraryCorpus::CorpusRun run =
        LibraryCorpus::RunOnCorpus(session_, BundledScript("log_export_severity.js"), path, false, 30000);
    EXPECT_EQ(run.status, std::to_string(total) + " lines (ERROR=" + std::to_string(errors) +
                              " FATAL=" + std::to_string(fatals) + ")" + listing)
        << ascii;
  }
}

// trace_session_grouper.js lists the first 200 sessions with all their lines, those that come
// back after the 200th session began too, and counts the sessions past them; short ids and long
// ones side by side.
TEST_F(LibraryCorpusTest, TraceGrouperListsTheFirstSessionsWithTheirWholeCounts) {
  std::vector<std::string> ids;  // the id of each line
  for (int i = 0; i < 250; ++i)
    ids.push_back(i % 10 == 5 ? "longer-than-eight-0" : (i % 2 ? "longer-than-eight-" : "s") + std::to_string(i));
  for (const char* again : {"longer-than-eight-0", "s0", "s240", "longer-than-eight-241"}) ids.push_back(again);
  std::string text;
  for (size_t i = 0; i < ids.size(); ++i)
    text += i % 4 == 1 ? "[req-" + ids[i].substr(1) + "] trace_id=" + ids[i] + "\n" : "[" + ids[i] + "] x trace_id=" + ids[i] + "\n";
  text += "[req-7]";
  ids.push_back("req-7");
  std::vector<std::string> order;
  std::map<std::string, std::array<size_t, 3>> seen;  // lines, first, last
  for (size_t i = 0; i < ids.size(); ++i) {
    auto [it, fresh] = seen.try_emplace(ids[i], std::array<size_t, 3>{0, i + 1, i + 1});
    if (fresh) order.push_back(ids[i]);
    ++it->second[0];
    it->second[2] = i + 1;
  }
  ASSERT_GT(order.size(), 200u);
  std::string expected = std::to_string(order.size()) + " sessions in " + std::to_string(ids.size()) + " lines";
  for (size_t n = 0; n < 200; ++n) {
    const auto& s = seen[order[n]];
    expected += "\n" + order[n] + ": " + std::to_string(s[0]) + " lines (" + std::to_string(s[1]) + "-" + std::to_string(s[2]) + ")";
  }
  expected += "\n...";
  const std::string path = dir_ + "/sessions.log";
  QuorvexTest::WriteBytes(path, text);
  const LibraryCorpus::CorpusRun run =
      LibraryCorpus::RunOnCorpus(session_, BundledScript("trace_session_grouper.js"), path, false, 30000);
  EXPECT_EQ(run.status, expected);
  EXPECT_NE(expected.find("\ns0: 2 lines (1-252)\n"), std::string::npos);
  EXPECT_NE(expected.find("\nlonger-than-eight-0: 26 lines (6-251)\n"), std::string::npos);
}

// log_error_frequency.js lists the first 500 minutes with all their ERROR lines, also those that
// come back after the 500th minute began, a stamp with "T" apart from one with a space, and counts
// the minutes past them.
TEST_F(LibraryCorpusTest, ErrorFrequencyListsTheFirstMinutesWithTheirWholeCounts) {
  std::vector<std::string> minutes;  // of each ERROR line, "" for none
  std::string text;
  const auto stampOf = [](int m, char separator) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "2026-08-%02d%c%02d:%02d", 15 + m / 1440, separator, m / 60 % 24, m % 60);
    return std::string(stamp);
  };
  for (int m = 0; m < 520; ++m) {
    const std::string minute = stampOf(m, m % 7 == 3 ? 'T' : ' ');
    text += minute + ":01 [ERROR] a\n" + minute + ":02 [INFO] b\n";
    minutes.push_back(minute);
    if (m % 9 == 0) text += minute + ":03 ERROR x ERROR\n", minutes.push_back(minute);
    if (m % 50 == 7) text += "no stamp ERROR\n", minutes.push_back("");
  }
  for (const std::string& again : {stampOf(0, ' '), stampOf(3, ' '), stampOf(3, 'T'), stampOf(510, ' ')})
    text += again + ":59 ERROR again\n", minutes.push_back(again);
  std::vector<std::string> order;
  std::map<std::string, int> counts;
  for (const std::string& m : minutes) {
    const std::string name = m.empty() ? "(no time)" : m;
    if (counts[name]++ == 0) order.push_back(name);
  }
  ASSERT_GT(order.size(), 500u);
  std::string expected = std::to_string(minutes.size()) + " ERROR lines in " + std::to_string(order.size()) + " minutes";
  for (size_t n = 0; n < 500; ++n) expected += "\n" + order[n] + "  " + std::to_string(counts[order[n]]);
  expected += "\n...";
  EXPECT_NE(expected.find("\n2026-08-15 00:00  3\n"), std::string::npos);
  EXPECT_EQ(expected.find("\n2026-08-15 00:03  "), std::string::npos);  // first seen past the 500th
  EXPECT_NE(expected.find("\n2026-08-15T00:03  2\n"), std::string::npos);
  const std::string path = dir_ + "/minutes.log";
  QuorvexTest::WriteBytes(path, text);
  const LibraryCorpus::CorpusRun run =
      LibraryCorpus::RunOnCorpus(session_, BundledScript("log_error_frequency.js"), path, false, 30000);
  EXPECT_EQ(run.status, expected);
}

// tab_key_summary_compare.js finds its pairs inside lines whatever breaks them (CR LF, a lone
// CR, none at the end), at a line's start and end, beside other scripts and ill-formed bytes.
TEST_F(LibraryCorpusTest, KeySummaryFindsThePairsOfEveryLine) {
  const std::string path = dir_ + "/pairs.log";
  QuorvexTest::WriteBytes(path, "a=1 b=2\r\nk=v;x=y,z=w\rno pairs\n\xc3\xa9=no key=\xc3\xa9t\xc3\xa9\n9x=1 _k=_v\tk=v2\r\n"
                                "\xff=1 a=\xff\nk=v\nend=last");
  const LibraryCorpus::CorpusRun run =
      LibraryCorpus::RunOnCorpus(session_, BundledScript("tab_key_summary_compare.js"), path, false, 30000);
  EXPECT_EQ(run.status, "8 keys in " + path +
                            "\na: 2 times, 2 values\nb: 1 times, 1 values\nk: 3 times, 2 values\nx: 1 times, 1 values\n"
                            "z: 1 times, 1 values\nkey: 1 times, 1 values\n_k: 1 times, 1 values\nend: 1 times, 1 values");
}

// The scripts that read blocks of lines through the selection put it back, and under a
// rectangular selection (which could not be put back) they read line by line to the same answer.
TEST_F(LibraryCorpusTest, BlockReadingScriptsLeaveTheSelectionAsItWas) {
  const struct {
    const char* script;
    const char* expected;  // the answer's first line
  } cases[] = {{"log_error_frequency.js", "43 ERROR lines in 5 minutes"}, {"tab_key_summary_compare.js", "4 keys in this tab"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::string script;
    ASSERT_EQ(ReadScriptFile(BundledScript(c.script), &script), ScriptFileRead::kRead);
    for (const bool rect : {false, true}) {
      ResetEditorSession(session_);
      ASSERT_EQ(Document_Core::InitFromMappedFile(session_->text, log_), 1);
      CaretOf(session_).selectionAnchor = LineColToSessionPos(session_, 7, 3);
      CaretOf(session_).selectionActive = LineColToSessionPos(session_, 2, 5);
      CaretOf(session_).hasStreamSelection = 1;
      RectSelectionOf(session_) = {};
      SessionRectangleSelection& r = RectSelectionOf(session_);
      if (rect) r.shown = 1, r.anchorLine = 1, r.anchorColumn = 2, r.activeLine = 4, r.activeColumn = 6;
      std::string result, error;
      ASSERT_EQ(BeginScriptRun(session_, script, 30000, &result, &error), 1) << error;
      EXPECT_EQ(result.substr(0, result.find('\n')), c.expected) << rect;
      EXPECT_EQ(CaretOf(session_).selectionAnchor, LineColToSessionPos(session_, 7, 3)) << rect;
      EXPECT_EQ(CaretOf(session_).selectionActive, LineColToSessionPos(session_, 2, 5)) << rect;
      EXPECT_EQ(RectSelectionOf(session_).shown, rect ? 1 : 0);
      EXPECT_EQ(RectSelectionOf(session_).activeColumn, rect ? 6 : 0);
    }
  }
  ResetEditorSession(session_);
}

TEST_F(LibraryCorpusTest, MissingScriptAndUnmappableCorpusFailApart) {
  LibraryCorpus::CorpusRun run = LibraryCorpus::RunOnCorpus(session_, dir_ + "/none.js", log_, false, 30000);
  EXPECT_EQ(run.outcome, LibraryCorpus::RunOutcome::Failed);
  EXPECT_EQ(run.status, "Script not found: " + dir_ + "/none.js");
  run = LibraryCorpus::RunOnCorpus(session_, BundledScript("pii_masking.js"), dir_ + "/gone.log", false, 30000);
  EXPECT_EQ(run.outcome, LibraryCorpus::RunOutcome::MapFailed);
}

TEST_F(LibraryCorpusTest, CorpusIsLookedForUnderTheDevRootAndBothMustBeThere) {
  LibraryCorpus::CorpusPaths paths = LibraryCorpus::ResolveCorpusPaths();
  EXPECT_TRUE(paths.present);
  EXPECT_EQ(paths.log, log_);
  EXPECT_EQ(paths.csv, csv_);
  std::filesystem::remove(csv_);
  paths = LibraryCorpus::ResolveCorpusPaths();
  EXPECT_FALSE(paths.present);
  EXPECT_EQ(paths.log, log_);
  EXPECT_EQ(paths.csv, std::filesystem::current_path().string() + "/bench/corpus/csv_100mb.csv")
      << "a file missing under the root is looked for under the current folder";
  QuorvexTest::WriteBytes(csv_, "");
  EXPECT_FALSE(LibraryCorpus::ResolveCorpusPaths().present) << "an empty file counts as missing";
}

// The case in the suite: the twelve lines and the verdict over the small corpus; with one file
// gone, the skip line naming both paths.
TEST_F(LibraryCorpusTest, Case9bPassesOnTheCorpusAndSkipsWithoutIt) {
  EngineTest::UseBuiltLibrary();
  SetScriptFolders(dir_ + "/Scripts", QUORVEX_SOURCE_DIR "/data/scripts/bundled");
  G_ScriptCommandSlots.hotkeyOwnerText = HotkeyOwnerText;
  {
    CliOutputCapture capture;
    std::string details;
    RunScriptingTests(&details);
    for (const char* line :
         {"  corpus_log_1=trace_session_grouper.js (PASS, dur_ms=", "  corpus_log_7=log_export_severity.js (PASS, dur_ms=",
          "  corpus_log_8=tab_key_summary_compare.js (PASS, dur_ms=", "  corpus_csv_1=csv_column_stats.js (PASS, dur_ms=",
          "  corpus_csv_4=csv_schema_validator.js (PASS, dur_ms=", "case_9b_corpus_verification=PASS\r\n"})
      EXPECT_NE(details.find(line), std::string::npos) << line << "\n" << details;
    EXPECT_NE(capture.lines.find(" ms on " + log_ + ")\n"), std::string::npos) << capture.lines;
    EXPECT_NE(capture.lines.find("  -> SUCCESS: All 12 scripts executed successfully against real P0-04 corpus (100MB tier).\n"),
              std::string::npos);
  }
  std::filesystem::remove(log_);
  CliOutputCapture capture;
  std::string details;
  RunScriptingTests(&details);
  EXPECT_NE(details.find("case_9b_corpus_verification=SKIP (corpus files not found)\r\n"), std::string::npos) << details;
  EXPECT_NE(capture.lines.find("  -> SKIPPED: bench/corpus files not present at expected paths (" +
                               std::filesystem::current_path().string() + "/bench/corpus/log_100mb.log / " + csv_ + ").\n"),
            std::string::npos)
      << capture.lines;
  G_ScriptCommandSlots = {};
  SetScriptFolders("", "");
}

// Case 9c reads what the masking script left: one that masks a card number only when it is
// written with hyphens leaves the spaced one of the fixture, and the case fails on the card line
// alone (the other two kinds were masked).
TEST_F(LibraryCorpusTest, Case9cFailsOnTheCardAMaskingScriptLeaves) {
  EngineTest::UseBuiltLibrary();
  const std::string bundled = dir_ + "/bundled/";
  std::filesystem::create_directories(bundled);
  for (const LibraryCorpus::LibraryScript& script : LibraryCorpus::kScripts)
    std::filesystem::copy_file(BundledScript(script.name), bundled + script.name);
  QuorvexTest::WriteBytes(bundled + "pii_masking.js",
                          "(() => { for (let i = document.getLineCount() - 1; i >= 0; i--) {\n"
                          "  const line = document.getLine(i);\n"
                          "  const masked = line.replace(/\\b\\d{3}-\\d{2}-\\d{4}\\b/g, '[MASKED_SSN]')\n"
                          "    .replace(/\\b\\d{4}-\\d{4}-\\d{4}-\\d{4}\\b/g, '[MASKED_CARD]')\n"
                          "    .replace(/\\b\\d{3}-\\d{3}-\\d{4}\\b/g, '[MASKED_PHONE]');\n"
                          "  if (masked !== line) document.replaceRange(i, 0, i, line.length, masked);\n"
                          "} return 'masked'; })()");
  SetScriptFolders(dir_ + "/Scripts", bundled);
  G_ScriptCommandSlots.hotkeyOwnerText = HotkeyOwnerText;
  CliOutputCapture capture;
  std::string details;
  EXPECT_EQ(RunScriptingTests(&details), 0);
  EXPECT_NE(details.find("case_9c_pii_content_verification=FAIL\r\n"), std::string::npos) << details;
  EXPECT_NE(capture.lines.find("  -> FAILED: Card '4111 2222 3333 4444' leaked (not masked)\n"), std::string::npos)
      << capture.lines;
  EXPECT_EQ(capture.lines.find("SSN '123-45-6789' leaked"), std::string::npos) << capture.lines;
  EXPECT_EQ(capture.lines.find("Phone '555-847-2093' leaked"), std::string::npos) << capture.lines;
  EXPECT_NE(capture.lines.find("  -> FAILED: PII content masking verification failed: user_id=[MASKED_SSN] status=ok"),
            std::string::npos)
      << capture.lines;
  G_ScriptCommandSlots = {};
  SetScriptFolders("", "");
}

}  // namespace

