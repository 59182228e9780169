// The editor host procedures on a real session: edits and their refusals, the saved form, the
// CSV fields under quotes and other delimiters, severity counts, the active tab and the
// headless messages.
#include "scripting/editor_host/editor_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table.h"
#include "core/buffer/scan_parts.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/large/large_file_buffer.h"
#include "core/text/text_utf.h"
#include "logs/index/log_level_index.h"
#include "logs/log_levels.h"
#include "scripting/editor_host/mapped_line_bytes.h"
#include "scripting/host/js_host.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "logs/levels/session_log_levels.h"
#include "logs/state/live_tail_state.h"
#include "search/state/line_filter_state.h"
#include "view/state/rect_selection_state.h"

namespace DC = Document_Core;

namespace {

class EditorHost : public ::testing::Test {
 protected:
  void SetUp() override {
    FillEditorHostCallbacks(t_);
    ResetEditorSession(&s_);
    DC::G_DocumentHooks = {};
  }
  void TearDown() override { DC::G_DocumentHooks = {}; }
  void SetText(const std::u16string& text) {
    ResetEditorSession(&s_);
    DC::InsertText(s_.text, 0, text);
    DC::ClearUndoHistory(s_.text);
    s_.stamp.modified = s_.text.modified = 0;
  }
  std::string Text() { return Utf16ToUtf8(DC::GetText(s_.text, 0, DC::GetLength(s_.text))); }
  QVCallbackTable t_{};
  EditorSession s_;
};

TEST_F(EditorHost, AnEmptyReplaceRangeInsertsNothingAndDeleteNeedsAnEndAfterTheStart) {
  SetText(u"abc\ndef");
  EXPECT_EQ(t_.documentReplaceRange(&s_, 0, 1, 0, 1, "XYZ"), 0);
  EXPECT_EQ(t_.documentDeleteRange(&s_, 1, 2, 1, 1), 0);
  EXPECT_EQ(Text(), "abc\ndef");
  EXPECT_EQ(s_.stamp.modified, 0);
  EXPECT_EQ(t_.documentReplaceRange(&s_, 0, 1, 1, 1, "-"), 0);
  EXPECT_EQ(Text(), "a-ef");
  EXPECT_EQ(s_.stamp.modified, 1);
  // A column past the line's end is clamped to it.
  EXPECT_EQ(t_.documentInsert(&s_, 0, 99, "!"), 0);
  EXPECT_EQ(Text(), "a-ef!");
}

TEST_F(EditorHost, LinesAndTextAreReadWithoutBreaksAndOutOfRangeIsNull) {
  SetText(u"one\r\ntw\u00e9\nthree");
  EXPECT_EQ(t_.documentGetLineCount(&s_), 3);
  EXPECT_STREQ(t_.documentGetLine(&s_, 0), "one");
  EXPECT_STREQ(t_.documentGetLine(&s_, 1), "tw\xc3\xa9");
  EXPECT_EQ(t_.documentGetLine(&s_, 3), nullptr);
  EXPECT_EQ(t_.documentGetLine(&s_, -1), nullptr);
  EXPECT_EQ(t_.documentGetLineCount(nullptr), 0);
  EXPECT_EQ(t_.documentGetText(nullptr), nullptr);
  EXPECT_EQ(t_.documentInsert(nullptr, 0, 0, "x"), 1);
}

TEST_F(EditorHost, AMappedLargeFileIsReadWholeAndNeverEdited) {
  const std::string path = QuorvexTest::TempDir() + "/editor_host_mapped.log";
  QuorvexTest::WriteBytes(path, "h\xc3\xa9llo\r\nworld\n");
  LargeFile_Buffer::Init(s_.largeIndex);
  ASSERT_EQ(LargeFile_Buffer::Open(s_.largeIndex, path), 1);
  s_.largeFile.largeFileMode = 1;
  EXPECT_STREQ(t_.documentGetText(&s_), "h\xc3\xa9llo\r\nworld\n");
  EXPECT_STREQ(t_.documentGetLine(&s_, 1), "world");
  EXPECT_STREQ(t_.documentGetLine(&s_, 0), "h\xc3\xa9llo");
  t_.selectionSetRange(&s_, 1, 0, 1, 3);
  EXPECT_STREQ(t_.selectionGetText(&s_), "wor");
  EXPECT_EQ(t_.documentInsert(&s_, 0, 0, "x"), 1);
  EXPECT_EQ(t_.logGetSeverityCount(&s_, "info"), 0);
  LargeFile_Buffer::Close(s_.largeIndex);
  s_.largeFile.largeFileMode = 0;
  std::remove(path.c_str());
}

// Over a megabyte of lines of many lengths, one longer than 256 KiB, some with non-ASCII text:
// lines that begin and end in different stretches of what the host copies out of the mapping.
// Lines long and short, CR LF among LF (and, unless `ascii`, non-ASCII characters), past the
// size from which an ASCII block is handed over in a buffer of its own.
std::string LongLines(bool ascii = false) {
  std::string text;
  for (int i = 0; i < 9000; ++i) {
    text += std::to_string(i);
    text.append(size_t(i * 37 % 211), char('a' + i % 26));
    if (i % 7 == 0) text += ascii ? " \t~" : " \xc3\xa9\xe2\x82\xac";
    text += i % 5 == 0 ? "\r\n" : "\n";
    if (i == 4000) text.append(300000, 'L').push_back('\n');
  }
  return text;
}

// Long ASCII lines but for one accented line in the middle: the document is not all ASCII, and
// most of its blocks are.
std::string LongLinesOneAccented() {
  std::string text = LongLines(true);
  text.insert(text.find('\n', text.size() / 2) + 1, "caf\xc3\xa9 once\rlone cr\n");
  return text;
}

// A mapped original answers its lines and ranges from the bytes where they are well-formed
// UTF-8: the answers must be what decoding the same text gives, for every kind of break and byte, and
// after edits that split the original into several stretches.
TEST_F(EditorHost, MappedOriginalLinesAnswerWhatTheDecodedTextGives) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"ascii lf", "alpha\nbeta\n\ngamma"},
      {"crlf and lone cr", "one\r\ntwo\rthree\r\n\r\nfour\r"},
      {"two- three- and four-byte", "caf\xc3\xa9\n\xe2\x82\xac 5\r\n\xf0\x9f\x98\x80 smile\nend"},
      {"ill-formed bytes", "ok\n\xff\xfe bad\nlead \xe2\x82 cut\nstray \x80\r\nC0 \xc0\xaf\n"},
      {"surrogate encoded", "\xed\xa0\x80 x\nfine \xc3\xa9"},
      {"lines across the copied stretches", LongLines()},
      {"long ascii lines", LongLines(true) + "lone\rcr\n"},
      {"long ascii lines and one accented", LongLinesOneAccented()},
      {"byte order mark", "\xef\xbb\xbfmarked\nsecond"},
  };
  const std::string path = QuorvexTest::TempDir() + "/editor_host_mapped_original.txt";
  // What decoding gives: the line's units up to its LF and CR, as UTF-8.
  const auto decodedLine = [&](int64_t line) {
    const int64_t start = DC::GetLineStart(s_.text, line);
    const int64_t end = line + 1 < DC::GetLineCount(s_.text) ? DC::GetLineStart(s_.text, line + 1) : s_.text.length;
    std::u16string text = DC::GetText(s_.text, start, end - start);
    if (!text.empty() && text.back() == u'\n') text.pop_back();
    if (!text.empty() && text.back() == u'\r') text.pop_back();
    return Utf16ToUtf8(text);
  };
  for (const Case& c : cases) {
    QuorvexTest::WriteBytes(path, c.bytes);
    ResetEditorSession(&s_);
    ASSERT_EQ(DC::InitFromMappedFile(s_.text, path), 1) << c.name;
    const auto expectDecodedLines = [&](const char* when) {
      ASSERT_GT(t_.documentGetLineCount(&s_), 1) << c.name;
      const int64_t count = t_.documentGetLineCount(&s_);
      for (int64_t line = 0; line < count; ++line)
        ASSERT_EQ(t_.documentGetLine(&s_, line), decodedLine(line)) << c.name << when << " line " << line;
      for (int64_t line = count - 1; line >= 0; line -= 3)
        ASSERT_EQ(t_.documentGetLine(&s_, line), decodedLine(line)) << c.name << when << " line " << line;
      // Blocks of lines read through the selection, and the whole text, breaks included.
      const auto decodedRange = [&](int64_t from, int64_t to) { return Utf16ToUtf8(DC::GetText(s_.text, from, to - from)); };
      ASSERT_EQ(t_.documentGetText(&s_), decodedRange(0, s_.text.length)) << c.name << when;
      for (int64_t first = 0; first < count; first += std::max<int64_t>(1, count / 40))
        for (int64_t last : {first + 1, first + 2, std::min(count, first + 500), count}) {
          if (last > count) continue;
          // The last block ends at the end of the last line.
          t_.selectionSetRange(&s_, first, 0, last < count ? last : count - 1, last < count ? 0 : int64_t(1) << 40);
          const int64_t from = DC::GetLineStart(s_.text, first);
          const int64_t to = last < count ? DC::GetLineStart(s_.text, last) : s_.text.length;
          ASSERT_EQ(t_.selectionGetText(&s_), decodedRange(from, to)) << c.name << when << " lines " << first << "-" << last;
        }
    };
    expectDecodedLines("");
    // The unedited original is one stretch: its whole text comes as the file's bytes.
    std::string bytes;
    ASSERT_TRUE(::EditorHost::MappedRangeBytes(s_.text, 0, s_.text.length, bytes)) << c.name;
    EXPECT_EQ(bytes, c.bytes.rfind("\xef\xbb\xbf", 0) == 0 ? c.bytes.substr(3) : c.bytes) << c.name;
    // An insert in the first line and a deletion in the last leave original stretches between.
    DC::InsertText(s_.text, 1, u"\u00e9+");
    DC::DeleteRange(s_.text, DC::GetLength(s_.text) - 1, 1);
    expectDecodedLines(" after edits");
  }
  EXPECT_STREQ(t_.documentGetLine(&s_, 0), "m\xc3\xa9+arked");
  EXPECT_STREQ(t_.documentGetLine(&s_, 1), "secon");
  ResetEditorSession(&s_);
  std::remove(path.c_str());
}

TEST_F(EditorHost, LineEndingNamesPickTheSavedForm) {
  const struct {
    const char* name;
    int64_t kind;
    const char* reads;
  } cases[] = {{" crlf ", 2, "CRLF"}, {"\\r\\n", 2, "CRLF"}, {"CR", 3, "CR"}, {" \\r", 3, "CR"},
               {"LF", 1, "LF"},       {"unix", 1, "LF"},     {"", 1, "LF"}};
  for (const auto& c : cases) {
    SetText(u"a\nb");
    EXPECT_EQ(t_.setLineEnding(&s_, c.name), 0) << c.name;
    EXPECT_EQ(s_.text.lineEndingKind, c.kind) << c.name;
    EXPECT_STREQ(t_.documentGetLineEnding(&s_), c.reads) << c.name;
    EXPECT_EQ(s_.stamp.modified, 1) << c.name;
    EXPECT_EQ(Text(), "a\nb") << "the text itself is not rewritten";
  }
  EXPECT_STREQ(t_.documentGetLineEnding(nullptr), "CRLF");
}

TEST_F(EditorHost, EncodingNamesSetBothEncodingsAndUnknownOnesGiveUtf8) {
  const struct {
    const char* name;
    int64_t id;
  } cases[] = {{"auto", 1}, {"no-such-encoding", 1}, {"UTF_16 LE", 2}, {"utf-8", 1}};
  for (const auto& c : cases) {
    SetText(u"x");
    s_.encoding.requestedEncoding = s_.encoding.saveEncoding = 3;
    EXPECT_EQ(t_.setEncoding(&s_, c.name), 0) << c.name;
    EXPECT_EQ(s_.encoding.requestedEncoding, c.id) << c.name;
    EXPECT_EQ(s_.encoding.saveEncoding, c.id) << c.name;
    EXPECT_EQ(s_.stamp.modified, 1) << c.name;
  }
  EXPECT_STREQ(t_.documentGetEncoding(nullptr), "UTF-8");
}

TEST_F(EditorHost, EveryEditIsRefusedWhileTheSessionMayNotBeChanged) {
  const std::vector<std::pair<const char*, std::function<void(EditorSession&)>>> locks = {
      {"read-only", [](EditorSession& s) { s.source.readOnly = 1; }},
      {"large-file mode", [](EditorSession& s) { s.largeFile.largeFileMode = 1; }},
      {"live tail", [](EditorSession& s) { LiveTailOf(&s).LiveTailEnabledState = 1; }},
      {"JSON grid", [](EditorSession& s) { TableModeOf(&s).JsonGridMode = 1; }},
      {"line filter", [](EditorSession& s) { LineFilterOf(&s).filterAsYouType = 1; }},
      {"side-by-side diff", [](EditorSession&) { DC::G_DocumentHooks.isSideBySideDiffActive = [] { return 1; }; }},
  };
  for (const auto& [what, lock] : locks) {
    SetText(u"x,y,z\n1,2,3");
    lock(s_);
    EXPECT_EQ(CanScriptEditSession(&s_), 0) << what;
    EXPECT_EQ(t_.documentInsert(&s_, 0, 0, "A"), 1) << what;
    EXPECT_EQ(t_.documentDeleteRange(&s_, 0, 0, 0, 1), 1) << what;
    EXPECT_EQ(t_.documentReplaceRange(&s_, 0, 0, 0, 1, "B"), 1) << what;
    EXPECT_EQ(t_.setEncoding(&s_, "utf-16le"), 1) << what;
    EXPECT_EQ(t_.setLineEnding(&s_, "crlf"), 1) << what;
    EXPECT_EQ(t_.csvSetCell(&s_, 1, 1, "Q"), 1) << what;
    EXPECT_EQ(Text(), "x,y,z\n1,2,3") << what;
    EXPECT_EQ(s_.stamp.modified, 0) << what;
    DC::G_DocumentHooks = {};
  }
  SetText(u"x");
  EXPECT_EQ(CanScriptEditSession(&s_), 1);
  EXPECT_EQ(CanScriptEditSession(nullptr), 0);
}

TEST_F(EditorHost, CsvFieldsFollowQuotesAndTheSessionDelimiter) {
  SetText(u"a,\"b,c\",d\nx,y,z\nx,y,z\n");
  EXPECT_EQ(t_.csvGetColumnCount(&s_), 3);
  EXPECT_EQ(t_.csvGetRowCount(&s_), 4);
  EXPECT_STREQ(t_.csvGetCell(&s_, 0, 1), "b,c");
  EXPECT_STREQ(t_.csvGetCell(&s_, 1, 7), "");
  EXPECT_STREQ(t_.csvGetCell(&s_, 9, 0), "");
  // Only the chosen field's span changes; the quoted neighbour keeps its bytes.
  EXPECT_EQ(t_.csvSetCell(&s_, 0, 2, "Z"), 0);
  EXPECT_EQ(t_.csvSetCell(&s_, 2, 1, "Q"), 0);
  EXPECT_EQ(t_.csvSetCell(&s_, 1, 0, "p,q"), 0);
  EXPECT_EQ(Text(), "a,\"b,c\",Z\n\"p,q\",y,z\nx,Q,z\n");
  const struct {
    int64_t row, column;
  } refused[] = {{2, 3}, {2, -1}, {-1, 0}, {4, 0}, {9, 0}};
  for (const auto& r : refused) EXPECT_EQ(t_.csvSetCell(&s_, r.row, r.column, "V"), 1) << r.row << "," << r.column;
  EXPECT_EQ(Text(), "a,\"b,c\",Z\n\"p,q\",y,z\nx,Q,z\n");

  SetText(u"name\tcity\tzip\nAnn\tOslo\t0150");
  TableModeOf(&s_).CsvDelimiter = u"\t";
  EXPECT_EQ(t_.csvGetColumnCount(&s_), 3);
  EXPECT_EQ(t_.csvSetCell(&s_, 1, 1, "Bergen"), 0);
  EXPECT_EQ(Text(), "name\tcity\tzip\nAnn\tBergen\t0150");
}

TEST_F(EditorHost, ColumnNamesAreTrimmedAndEmptyOnesAreNumbered) {
  SetText(u" id ,,\"total\"\n1,2,3");
  EXPECT_STREQ(t_.csvGetColumnName(&s_, 0), "id");
  EXPECT_STREQ(t_.csvGetColumnName(&s_, 1), "Col1");
  EXPECT_STREQ(t_.csvGetColumnName(&s_, 2), "total");
  EXPECT_STREQ(t_.csvGetColumnName(nullptr, 0), "");
}

TEST_F(EditorHost, AFilteredSessionRefusesCellEditsInTheHost) {
  SetText(u"a,b\n1,2");
  LineFilterOf(&s_).filterState[0] = 1;  // maps installed
  EXPECT_EQ(t_.csvIsFilterActive(&s_), 1);
  EXPECT_EQ(t_.csvSetCell(&s_, 1, 0, "9"), 1);
  LineFilterOf(&s_).filterState[0] = 0;
  EXPECT_EQ(t_.csvIsFilterActive(&s_), 0);
  EXPECT_EQ(t_.csvSetCell(&s_, 1, 0, "9"), 0);
  EXPECT_EQ(Text(), "a,b\n9,2");
}

TEST_F(EditorHost, SeverityCountsComeFromTheTextOrThePublishedIndex) {
  SetText(u"2026-01-01 ERROR a\n2026-01-01 INFO b\nWARN c\nFATAL d ERROR\nerror e\n");
  const struct {
    const char* level;
    int64_t count;
  } cases[] = {{"ERROR", 2}, {"error", 2}, {"Info", 1}, {"WARNING", 1}, {"FATAL", 1}, {"TRACE", 0}, {"LOUD", 0},
               {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(t_.logGetSeverityCount(&s_, c.level), c.count) << c.level;
  EXPECT_EQ(t_.logGetSeverityCount(nullptr, "ERROR"), 0);

  auto index = std::make_shared<LogLevelIndex>();
  index->Generation = SessionContentGeneration(&s_);
  index->LevelLines[4] = MakeLevelLineList({0, 3, 4, 7, 9});
  SessionLogLevelsOf(s_).levelIndex = index;
  EXPECT_EQ(t_.logGetSeverityCount(&s_, "error"), 5);
  SessionLogLevelsOf(s_).levelIndex.reset();

  // The counts of one pass are kept for the text they were taken of: an edit or another
  // document counts anew.
  EXPECT_EQ(t_.logGetSeverityCount(&s_, "ERROR"), 2);
  DC::InsertText(s_.text, 0, u"ERROR x\n");
  EXPECT_EQ(t_.logGetSeverityCount(&s_, "ERROR"), 3);
  SetText(u"INFO only\n");
  EXPECT_EQ(t_.logGetSeverityCount(&s_, "ERROR"), 0);
  EXPECT_EQ(t_.logGetSeverityCount(&s_, "INFO"), 1);
}

// A mapped log is counted from its bytes: the counts its decoded lines give ("ERR" in
// "Terrible" counts), with CR LF and lone CR breaks, other scripts, ill-formed bytes and an
// edited line among them.
TEST_F(EditorHost, SeverityCountsOfAMappedLogAreThoseOfItsText) {
  const std::string bytes =
      "2026-01-01 ERROR a\r\n\xc3\xa9t\xc3\xa9 info b\rWARN \xff c\r\nFATAL d ERROR\n\xe2\x82 error e\nTerrible\n"
      "\xf0\x9f\x98\x80 DEBUG\ntrace\r\n";
  const std::string path = QuorvexTest::TempDir() + "/editor_host_mapped_levels.log";
  QuorvexTest::WriteBytes(path, bytes);
  ResetEditorSession(&s_);
  ASSERT_EQ(DC::InitFromMappedFile(s_.text, path), 1);
  const struct {
    const char* level;
    int64_t count;
  } cases[] = {{"ERROR", 3}, {"FATAL", 1}, {"WARN", 1}, {"INFO", 1}, {"DEBUG", 1}, {"TRACE", 1}};
  for (const auto& c : cases) EXPECT_EQ(t_.logGetSeverityCount(&s_, c.level), c.count) << c.level;
  DC::InsertText(s_.text, DC::GetLineStart(s_.text, 1), u"FATAL ");
  EXPECT_EQ(t_.logGetSeverityCount(&s_, "FATAL"), 2);
  EXPECT_EQ(t_.logGetSeverityCount(&s_, "INFO"), 0);
  ResetEditorSession(&s_);
  std::remove(path.c_str());
}

// A mapped log is counted a batch of lines at a time from one copy of their bytes (ASCII, or
// with other scripts and ill-formed bytes): the counts are those of its decoded lines, across
// batches, breaks of every kind (a batch with a lone CR goes line by line) and an edit. Typed,
// a run of ASCII lines is counted from its bytes too.
TEST_F(EditorHost, SeverityCountsOfALongLogAreThoseOfItsDecodedLines) {
  static const char* const kWords[] = {"ERROR", "warn", "FATAL x", "", "info", "ERR_500", "debug", "trace", "plain"};
  const auto text = [](bool ascii) {
    std::string bytes;
    for (int i = 0; i < 22000; ++i)
      bytes += std::string("line ") + kWords[i * 7 % 9] + (!ascii && i % 5 == 1 ? " \xc3\xa9\xff\xe2\x82" : "") +
               (i > 11000 && i % 4 == 2 ? "\r" : i % 2 ? "\r\n" : "\n");
    return bytes;
  };
  const std::string path = QuorvexTest::TempDir() + "/editor_host_mapped_long_levels.log";
  static const int64_t kFlags[] = {kLevelError, kLevelFatal, kLevelWarn, kLevelInfo, kLevelDebug, kLevelTrace};
  static const char* const kLevels[] = {"ERROR", "FATAL", "WARN", "INFO", "DEBUG", "TRACE"};
  const auto counted = [&] {
    std::vector<int64_t> out;
    for (const char* level : kLevels) out.push_back(t_.logGetSeverityCount(&s_, level));
    return out;
  };
  const auto decoded = [&] {
    std::vector<int64_t> out(6, 0);
    for (int64_t line = 0; line < GetSessionLineCount(&s_); ++line)
      for (size_t k = 0; k < 6; ++k) out[k] += ClassifyLogLevel(GetSessionLine(&s_, line)) == kFlags[k] ? 1 : 0;
    return out;
  };
  // In one part, and in four at the same time (batches split unevenly between them).
  for (const bool ascii : {true, false}) {
    ResetEditorSession(&s_);
    QuorvexTest::WriteBytes(path, text(ascii));
    for (const int parts : {1, 4}) {
      LargeFile_Buffer::G_IndexScanThreads = parts;
      LargeFile_Buffer::G_ScanPartMinBytes = 1;
      ResetEditorSession(&s_);
      ASSERT_EQ(DC::InitFromMappedFile(s_.text, path), 1);
      const std::vector<int64_t> before = decoded();
      EXPECT_EQ(counted(), before) << parts << ascii;
      EXPECT_GT(before[0], 2000);
      DC::InsertText(s_.text, DC::GetLineStart(s_.text, 5000), u"FATAL ");
      EXPECT_EQ(counted(), decoded()) << parts << ascii;
      EXPECT_EQ(counted()[1], before[1] + 1) << parts << ascii;
    }
  }
  LargeFile_Buffer::G_IndexScanThreads = 0;
  LargeFile_Buffer::G_ScanPartMinBytes = int64_t(4) << 20;
  SetText(Utf8ToUtf16(text(true)));
  EXPECT_EQ(counted(), decoded());
  EXPECT_GT(counted()[0], 2000);
  ResetEditorSession(&s_);
  std::remove(path.c_str());
}

// log.getSeverityCount({wholeWords: [...]}) counts the lines a script's /\b(?:A|B)\b/ finds,
// each once: the engine's own search over every line is the reference, on a typed document, a
// mapped one of other scripts, ill-formed bytes and lone CR breaks, and a long ASCII mapped one
// counted a batch at a time in one part and in four, before and after an edit.
TEST_F(EditorHost, WholeWordCountsAreTheLinesTheScriptsOwnSearchFinds) {
  JsHostContext* context = JsHostCreateEditorContext(&s_, &t_);
  ASSERT_NE(context, nullptr);
  const auto eval = [&](const std::string& code) {
    std::string out(4096, '\0');
    EXPECT_EQ(JsHostEval(context, code.c_str(), out.data(), out.size()), 0) << out.c_str();
    return std::string(out.c_str());
  };
  static const char* const kWordLists[] = {"['ERROR', 'FATAL']", "['ERR']",  "['-x']",          "['x-']",
                                           "['\u00e9']",       "['a b', 'ERROR', 'ERROR']", "['FATALERROR']"};
  const auto check = [&](const std::string& what) {
    for (const char* words : kWordLists) {
      const std::string reference =
          "(() => { const re = new RegExp(`\\\\b(?:${" + std::string(words) +
          ".map((w) => w.replace(/[-.*+?^${}()|[\\]\\\\]/g, '\\\\$&')).join('|')})\\\\b`); let n = 0;"
          " for (let i = 0; i < document.getLineCount(); i++) if (re.test(document.getLine(i))) n++; return n; })()";
      EXPECT_EQ(eval("log.getSeverityCount({ wholeWords: " + std::string(words) + " })"), eval(reference))
          << what << " " << words;
    }
  };
  SetText(u"x FATAL y\nERRORS no\n\u00e9 ERROR\nFATAL_x\n_ERROR\n(ERROR)\na -x b\ny-x\nERR\nERROR FATAL\n\u00e9\na\u00e9b\n"
          u"a b\nFATALERROR\n");
  check("typed");
  EXPECT_EQ(eval("log.getSeverityCount({ wholeWords: ['ERROR', 'FATAL'] })"), "4");

  const std::string mapped = QuorvexTest::TempDir() + "/editor_host_whole_words.log";
  QuorvexTest::WriteBytes(mapped, "ERROR a\r\n\xc3\xa9" "ERROR\r\xff" "FATAL\xff\nx-\r\n\xe2\x82 ERR\n-x\xc3\xa9\nERR_x");
  ResetEditorSession(&s_);
  ASSERT_EQ(DC::InitFromMappedFile(s_.text, mapped), 1);
  check("mapped");

  static const char* const kLines[] = {"ERROR", "ERRORS", "x FATAL", "", "-x y", "ERR_500", "a b", "FATALERROR", "x-"};
  static const char* const kBreaks[] = {"\n", "\r\n", "\r", "\n"};
  std::string bytes;
  for (int i = 0; i < 22000; ++i) bytes += std::string("line ") + kLines[i * 7 % 9] + kBreaks[i % 4 == 2 && i > 9000 ? 2 : i % 2];
  SetText(Utf8ToUtf16(bytes));
  check("typed long");
  // ASCII, and with other scripts and ill-formed bytes in its first line.
  for (const std::string& prefix : {std::string(), std::string("\xc3\xa9 \xff FATAL-\xe2\x82\n")}) {
    ResetEditorSession(&s_);
    QuorvexTest::WriteBytes(mapped, prefix + bytes);
    for (const int parts : {1, 4}) {
      LargeFile_Buffer::G_IndexScanThreads = parts;
      LargeFile_Buffer::G_ScanPartMinBytes = 1;
      ResetEditorSession(&s_);
      ASSERT_EQ(DC::InitFromMappedFile(s_.text, mapped), 1);
      const std::string what = "parts " + std::to_string(parts) + (prefix.empty() ? "" : ", not ASCII");
      check("long, " + what);
      DC::InsertText(s_.text, DC::GetLineStart(s_.text, 5000), u"ERROR -x ");
      check("edited, " + what);
    }
  }
  LargeFile_Buffer::G_IndexScanThreads = 0;
  LargeFile_Buffer::G_ScanPartMinBytes = int64_t(4) << 20;

  // Lists that name no word answer 0, and so does a session-less host.
  for (const char* options : {"{}", "{\"wholeWords\":\"ERROR\"}", "{\"wholeWords\":[]}", "{\"wholeWords\":[\"\"]}",
                              "{\"wholeWords\":[\"ERROR\\n\"]}", "{broken", "{\"wholeWords\":[1]}"})
    EXPECT_EQ(t_.logGetSeverityCount(&s_, options), 0) << options;
  std::string many = "{\"wholeWords\":[";
  for (int i = 0; i < 65; ++i) many += std::string(i ? "," : "") + "\"ERROR\"";
  EXPECT_EQ(t_.logGetSeverityCount(&s_, (many + "]}").c_str()), 0);
  EXPECT_GT(t_.logGetSeverityCount(&s_, "{\"wholeWords\":[\"\",\"ERROR\"]}"), 2000);
  EXPECT_EQ(t_.logGetSeverityCount(nullptr, "{\"wholeWords\":[\"ERROR\"]}"), 0);
  JsHostDestroyContext(context);
  ResetEditorSession(&s_);
  std::remove(mapped.c_str());
}

TEST_F(EditorHost, TheActiveTabIsJsonWithAnEscapedTitle) {
  SetText(u"");
  const std::string id = std::to_string(s_.serials.serialA);
  EXPECT_EQ(std::string(t_.getActiveTab(&s_)), "{\"id\":" + id + ",\"title\":\"\",\"isDirty\":0}");
  s_.path = "/tmp/a\\b \"c\".log";
  s_.stamp.modified = 1;
  EXPECT_EQ(std::string(t_.getActiveTab(&s_)),
            "{\"id\":" + id + ",\"title\":\"/tmp/a\\\\b \\\"c\\\".log\",\"isDirty\":1}");
  EXPECT_STREQ(t_.getActiveTab(nullptr), "{}");
}

TEST_F(EditorHost, SelectionKeepsItsDirectionAndRectanglesAnswerTheirCopy) {
  SetText(u"hello\nworld");
  t_.selectionSetRange(&s_, 1, 3, 0, 1);
  int64_t v[4] = {9, 9, 9, 9};
  int32_t rect = 9;
  t_.selectionGetRange(&s_, &v[0], &v[1], &v[2], &v[3], &rect);
  EXPECT_EQ(rect, 0);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 3);
  EXPECT_EQ(v[2], 0);
  EXPECT_EQ(v[3], 1);
  EXPECT_STREQ(t_.selectionGetText(&s_), "ello\nwor");
  SessionRectangleSelection& r = RectSelectionOf(&s_);
  r.shown = 1;
  r.anchorLine = 0, r.anchorColumn = 1, r.activeLine = 1, r.activeColumn = 2;
  r.lastCopiedText = u"e\no";
  t_.selectionGetRange(&s_, &v[0], &v[1], &v[2], &v[3], &rect);
  EXPECT_EQ(rect, 1);
  EXPECT_EQ(v[3], 2);
  EXPECT_STREQ(t_.selectionGetText(&s_), "e\no");
  t_.selectionSetRange(&s_, 0, 0, 0, 2);
  EXPECT_EQ(RectSelectionOf(&s_).shown, 0);
  EXPECT_STREQ(t_.selectionGetText(&s_), "he");
}

TEST_F(EditorHost, WithoutAWindowStatusGoesToTheConsoleAndConfirmAnswersNo) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(t_.setStatus(&s_, "x"), 0);
  EXPECT_EQ(t_.setStatus(&s_, nullptr), 0);
  EXPECT_EQ(t_.showMessage(&s_, "T", "M"), 0);
  EXPECT_EQ(t_.confirm(&s_, "T", "M"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Status]: x\n");

  int boxes = 0;
  std::u16string title;
  DC::G_DocumentHooks.mainWindowExists = [] { return 1; };
  DC::G_DocumentHooks.messageBox = [&](const std::u16string& t, const std::u16string&, int flags) {
    ++boxes;
    title = t;
    return (flags & DC::kMsgYesNo) ? int(DC::kAnswerYes) : int(DC::kAnswerOk);
  };
  EXPECT_EQ(t_.confirm(&s_, nullptr, "Sure?"), 1);
  EXPECT_EQ(title, u"Confirm");
  EXPECT_EQ(t_.showMessage(&s_, nullptr, nullptr), 0);
  EXPECT_EQ(title, u"Message");
  EXPECT_EQ(boxes, 2);
}

}  // namespace
