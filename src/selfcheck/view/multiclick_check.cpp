// The multi-click selection self-check; see multiclick_check.h.
#include "selfcheck/view/multiclick_check.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/large/large_file_buffer.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/folders.h"
#include "selfcheck/common/check_results.h"
#include "selfcheck/common/check_text.h"
#include "view/carets/canvas_pointer.h"
#include "view/carets/caret_position.h"
#include "view/rows/display_rows.h"
#include "view/carets/pointer_selection.h"
#include "view/carets/selections.h"
#include "view/open/session_text_range.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/carets/word_motion.h"
#include "view/carets/session_mouse_selection.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace DC = Document_Core;

namespace {

using CheckText::N;

// Collects the results of all case groups. `allPassed` starts at 1, and each case hands it to
// ReportTestResult together with both texts. The detail text is passed on only for a failed case,
// so callers can build it unconditionally.
struct Suite {
  std::string report = "mode=test-multiclick-selection\r\n";
  std::string failures;
  int64_t allPassed = 1;
  void Case(const std::string& name, bool passed, const std::string& detail) {
    ReportTestResult(name, passed ? 1 : 0, passed ? "" : detail, &allPassed, &report, &failures);
  }
};

// Offsets are half-open, with `end` just past the last unit. In the in-memory cases they count
// UTF-16 units, so an emoji takes two. A Range made by Selection holds anchor and caret instead,
// and there `start` may be the larger one.
struct Range {
  int64_t start = 0, end = 0;
  std::u16string text;
};

// The prefix has to end with the opening bracket and the tail has to open the quote. For example,
// "TC-DBL-01: got range [" with 0, 11 and "hello_world" gives "TC-DBL-01: got range [0,11]
// text='hello_world'".
std::string RangeDetail(const std::string& prefix, const Range& r, const char* tail = "] text='") {
  return prefix + N(r.start) + "," + N(r.end) + tail + Utf16ToUtf8(r.text) + "'";
}

// Replaces the whole text of the session. The text revision is raised even when the new text is
// empty, because the content has changed then too. Selection, caret and click state are left as
// they were.
void Load(EditorSession* s, const std::u16string& text) {
  DC::Free(s->text);
  DC::Reset(s->text);
  if (!text.empty()) DC::InsertText(s->text, 0, text);
  ++s->serials.textRevision;
}

// Reads the text of a range in one of two ways: straight from the in-memory text, or through
// GetSessionTextRange. The mapped cases need the second way, since their content is in the
// large-file index and not in s->text.
Range Between(EditorSession* s, int64_t start, int64_t end, bool throughCore = false) {
  Range r{start, end, {}};
  r.text = throughCore ? DC::GetText(s->text, start, end - start) : GetSessionTextRange(s, start, end - start);
  return r;
}
Range WordAt(EditorSession* s, int64_t line, int64_t column) {
  int64_t start = 0, end = 0;
  GetWordBoundsAt(s, line, column, &start, &end);
  return Between(s, start, end);
}
Range LineAt(EditorSession* s, int64_t line, bool throughCore = false) {
  int64_t start = 0, end = 0;
  GetLineOffsetRange(s, line, &start, &end);
  return Between(s, start, end, throughCore);
}
// The text is read between the ordered selection bounds first, and only then are the offsets
// replaced by anchor and caret. A backward drag therefore shows as 16 and 0 while its text still
// reads forwards.
Range Selection(EditorSession* s) {
  Range r = Between(s, GetSelectionStart(s), GetSelectionEnd(s));
  r.start = CaretOf(s).selectionAnchor;
  r.end = CaretOf(s).selectionActive;
  return r;
}

// The canvas point in the middle of (line, column), with top line and first column 0.
int64_t PointX(EditorSession* s, int64_t column) { return GetGutterWidthPx(s) + column * G_CharWidth + G_CharWidth / 2; }
int64_t PointY(int64_t line) { return line * G_LineHeight + G_LineHeight / 2; }

// The view values the pointer cases need, put back when the scope ends.
struct PointerScope {
  // These initialisers run before the constructor's body, so they capture the values in force
  // before the body overwrites them. A new override needs a member here and a line in the
  // destructor.
  int64_t charWidth = G_CharWidth, lineHeight = G_LineHeight, wrap = G_WordWrapMode, rows = G_VisibleRows;
  ElapsedMsClock clock = G_ElapsedMsClock;
  PointerScope() {
    G_VisibleRows = 40;  // a window's worth: the cases' lines stay on screen
    G_CharWidth = 8;
    G_LineHeight = 16;
    G_WordWrapMode = 0;
    // Dropped after the metrics have changed, so that no row layout computed under the old wrap
    // mode is used by the cases. The destructor does the same once the old values are back.
    InvalidateViewWrapCaches();
    G_ElapsedMsClock = [] { return int64_t(1000000); };  // every press of a case is "quick"
  }
  ~PointerScope() {
    G_VisibleRows = rows;
    G_CharWidth = charWidth;
    G_LineHeight = lineHeight;
    G_WordWrapMode = wrap;
    G_ElapsedMsClock = clock;
    InvalidateViewWrapCaches();
  }
};

// A negative `end` means that the end offset is not compared, and a null `tail` selects the usual
// closing text.
struct WordCase {
  const char* name;
  const char16_t* text;  // null: the text of the case before
  int64_t line, column, start, end;
  const char16_t* expected;
  const char* prefix;
  const char* tail;
};

void WordCases(Suite& suite, EditorSession* s) {
  // Order matters: a row with null text works on whatever the row above loaded, so rows cannot be
  // moved or removed singly. Surrogate pairs are probed at both halves: the emoji after "hello "
  // occupies 6 and 7, and either column must give [6,8]. In the last row the pair sits inside an
  // identifier, 5 + 2 + 4 units, hence the end at 11.
  const WordCase cases[] = {
      {"TC-DBL-01_mid_word", u"hello_world foo", 0, 3, 0, 11, u"hello_world", "TC-DBL-01: got range [", nullptr},
      {"TC-DBL-02_punct_double_equal", u"if (x == y);", 0, 7, 6, 8, u"==", "TC-DBL-02a: got range [", nullptr},
      {"TC-DBL-02_punct_semicolon", nullptr, 0, 11, 10, 12, u");", "TC-DBL-02b: got range [", nullptr},
      {"TC-DBL-03_whitespace_run", u"foo    bar", 0, 4, 3, 7, u"    ", "TC-DBL-03: got range [", nullptr},
      {"TC-DBL-04_unicode_cyrillic", u"переменная = 10", 0, 2, 0, -1, u"переменная", "TC-DBL-04: got range [", nullptr},
      {"TC-DBL-05a_start_col0", u"alpha beta", 0, 0, 0, 5, u"alpha", "TC-DBL-05a: got range [", nullptr},
      {"TC-DBL-05b_end_col4", nullptr, 0, 4, 0, 5, u"alpha", "TC-DBL-05b: got range [", nullptr},
      {"TC-DBL-05c_whitespace_col5", nullptr, 0, 5, 5, 6, u" ", "TC-DBL-05c: got range [", nullptr},
      {"TC-DBL-05d_next_start_col6", nullptr, 0, 6, 6, 10, u"beta", "TC-DBL-05d: got range [", nullptr},
      {"TC-DBL-05e_next_end_col9", nullptr, 0, 9, 6, 10, u"beta", "TC-DBL-05e: got range [", nullptr},
      {"TC-DBL-06_surrogate_emoji_high", u"hello \U0001F600 world", 0, 6, 6, 8, u"\U0001F600",
       "TC-DBL-06_high: got range [", "] (expected [6,8]) text='"},
      {"TC-DBL-06_surrogate_emoji_low", nullptr, 0, 7, 6, 8, u"\U0001F600", "TC-DBL-06_low: got range [",
       "] (expected [6,8]) text='"},
      {"TC-DBL-07_cjk_ext_b_high", u"let \U00020000 = 42;", 0, 4, 4, 6, u"\U00020000", "TC-DBL-07_high: got range [",
       "] (expected [4,6]) text='"},
      {"TC-DBL-07_cjk_ext_b_low", nullptr, 0, 5, 4, 6, u"\U00020000", "TC-DBL-07_low: got range [",
       "] (expected [4,6]) text='"},
      {"TC-DBL-08_surrogate_in_ident", u"func_\U0001F680_run()", 0, 5, 0, 11, u"func_\U0001F680_run",
       "TC-DBL-08: got range [", nullptr},
  };
  for (const WordCase& c : cases) {
    if (c.text) Load(s, c.text);
    const Range r = WordAt(s, c.line, c.column);
    // Where the end is not compared, as in the Cyrillic case, the exact text comparison still
    // catches a range that is too long or too short.
    const bool ok = r.start == c.start && (c.end < 0 || r.end == c.end) && r.text == c.expected;
    suite.Case(c.name, ok, RangeDetail(c.prefix, r, c.tail ? c.tail : "] text='"));
  }
}

void TripleClickCases(Suite& suite, EditorSession* s) {
  // The lines are 11, 12 and 10 units long, breaks included, so they start at 0, 11 and 23 and the
  // text ends at 33. The last line has no break to include.
  Load(s, u"first line\nsecond line\nthird line");
  Range r = LineAt(s, 1, true);
  suite.Case("TC-TRP-01_middle_line", r.start == 11 && r.end == 23 && r.text == u"second line\n",
             RangeDetail("TC-TRP-01: got range [", r));
  r = LineAt(s, 2, true);
  suite.Case("TC-TRP-02_last_line_no_newline", r.start == 23 && r.end == 33 && r.text == u"third line",
             RangeDetail("TC-TRP-02: got range [", r));
  // The wrap settings are global, so they are saved here and put back before the result is
  // reported.
  const int64_t mode = G_WordWrapMode, width = G_WrapCharsColumn;
  G_WordWrapMode = 1;
  // Five columns are fewer than the ten characters of "first line", so the line takes several
  // display rows. The expected range is still 0 to 11, the whole logical line with its break.
  G_WrapCharsColumn = 5;
  InvalidateViewWrapCaches();
  r = LineAt(s, 0, true);
  G_WordWrapMode = mode;
  G_WrapCharsColumn = width;
  InvalidateViewWrapCaches();
  suite.Case("TC-TRP-03_word_wrap_logical_line", r.start == 0 && r.end == 11 && r.text == u"first line\n",
             RangeDetail("TC-TRP-03: got range [", r));
}

// Presses at one point, counted as quick clicks of one series from the first.
void PressTimes(EditorSession* s, int64_t x, int64_t y, int times) {
  // Clearing the count and the time makes the first press start a new series, whatever an earlier
  // case left behind. Under PointerScope's fixed clock the following presses at the same point
  // then count as 2, 3 and so on.
  SessionMouseOf(s).clickCount = 0;
  SessionMouseOf(s).lastClickTime = 0;
  for (int i = 0; i < times; ++i) HandleEditorLeftPress(x, y, 0, 1000);
}

void DragCases(Suite& suite, EditorSession* s) {
  PointerScope scope;
  // PointX and PointY assume an unscrolled view, so both scroll positions are set to 0 before any
  // point is computed.
  PaneStateOf(s).TopLineValue = 0;
  PaneStateOf(s).firstColumnPane0 = 0;
  Load(s, u"alpha beta gamma delta");
  // A double click on "alpha", then a drag into "gamma": whole words up to gamma's end.
  HandleEditorLeftDoubleClick(PointX(s, 2), PointY(0));
  // Column 13 lies inside "gamma", which covers 11 to 16. The selection has to grow to 16, not
  // stop at the pointer.
  ExtendSelectionByDrag(PointX(s, 13), PointY(0));
  Range r = Selection(s);
  suite.Case("TC-DRAG-01_word_drag_forward", r.start == 0 && r.end == 16 && r.text == u"alpha beta gamma",
             RangeDetail("TC-DRAG-01: got range [", r));
  // A double click on "gamma", then a drag back into "alpha": gamma stays selected.
  HandleEditorLeftDoubleClick(PointX(s, 13), PointY(0));
  // Here the anchor has to move to the far end of the word first clicked, 16, while the caret goes
  // to the start of "alpha", 0. With the anchor left at 11, "gamma" would drop out of the
  // selection.
  ExtendSelectionByDrag(PointX(s, 2), PointY(0));
  r = Selection(s);
  suite.Case("TC-DRAG-02_word_drag_backward", r.start == 16 && r.end == 0 && r.text == u"alpha beta gamma",
             "TC-DRAG-02: got anchor=" + N(r.start) + " caret=" + N(r.end) + " text='" + Utf16ToUtf8(r.text) + "'");
  // A triple click on line 2, then a drag down into line 3: both lines with their breaks.
  Load(s, u"line 1\nline 2\nline 3\nline 4");
  PressTimes(s, PointX(s, 2), PointY(1), 3);
  ExtendSelectionByDrag(PointX(s, 2), PointY(2));
  r = Selection(s);
  suite.Case("TC-DRAG-03_line_drag_extension", r.start == 7 && r.end == 21 && r.text == u"line 2\nline 3\n",
             RangeDetail("TC-DRAG-03: got range [", r));
  // The drag handler alone, from a word unit set by hand, at gutter + 108 pixels (column 13).
  Load(s, u"alpha beta gamma delta");
  // The unit is the range first selected, here "alpha" at 0 to 5. The drag extends from it, so
  // unit, unit kind and selection must agree before the handler is called.
  SessionUnitStart(s) = 0;
  SessionUnitEnd(s) = 5;
  SessionSelectionUnit(s) = kSelectWords;
  SetStreamSelection(0, 5, s);
  RectSelectionOf(s).dragState = 0;
  ExtendSelectionByDrag(GetGutterWidthPx(s) + 108, 8);
  r = Selection(s);
  suite.Case("TC-DRAG-04_direct_mouse_drag_handler", r.start == 0 && r.end == 16 && r.text == u"alpha beta gamma",
             RangeDetail("TC-DRAG-04: got range [", r));
}

// The third press of a series in the CSV grid changes no selection and no grid state.
void GridTripleClickCase(Suite& suite, EditorSession* s) {
  PointerScope scope;
  TableState& t = TableModeOf(s);
  SessionCaretState& c = CaretOf(s);
  t.CsvTableMode = 1;
  t.CsvGridView = 1;
  t.CsvEditModeActive = 0;
  t.CsvCursorRow = 5;
  t.CsvCursorColumn = 2;
  c.hasStreamSelection = c.selectionAnchor = c.selectionActive = 0;
  SessionSelectionUnit(s) = kSelectCharacters;
  // Captures by reference, so each call reads the state at that moment. The list is taken once
  // before the press and once after it, and a single comparison covers all nine fields.
  const auto fields = [&] {
    return std::vector<int64_t>{t.CsvTableMode, t.CsvGridView, t.CsvEditModeActive, t.CsvCursorRow, t.CsvCursorColumn,
                                c.hasStreamSelection, c.selectionAnchor, c.selectionActive, SessionSelectionUnit(s)};
  };
  const std::vector<int64_t> before = fields();
  const int64_t x = PointX(s, 1), y = PointY(3);
  // Two earlier clicks at the same point and time are faked, so the one real press below is the
  // third of its series.
  SessionMouseOf(s).clickCount = 2;
  SessionMouseOf(s).lastClickTime = G_ElapsedMsClock();
  SessionMouseOf(s).lastClickX = x;
  SessionMouseOf(s).lastClickY = y;
  HandleEditorLeftPress(x, y, 0, 1000);
  // Proves that the press was counted as the third click. Without this, a press that never reached
  // the click counter would also leave the fields unchanged and pass.
  const bool third = SessionMouseOf(s).clickCount == 3;
  suite.Case("TC-CSV-03_csv_grid_exact_state", third && fields() == before,
             "TC-CSV-03: state mutated during triple-click no-op");
  // The session is shared with the later cases, which expect the plain text view, so the table
  // flags are switched off again.
  t.CsvTableMode = 0;
  t.CsvGridView = 0;
}

void DiffAndTabCases(Suite& suite, EditorSession* s) {
  Load(s, u"left_pane_text diff line\nsecond diff line");
  Range r = WordAt(s, 0, 0);
  suite.Case("TC-DIFF-01_diff_split_word", r.start == 0 && r.end == 14 && r.text == u"left_pane_text",
             RangeDetail("TC-DIFF-01: got range [", r));
  r = LineAt(s, 0);
  suite.Case("TC-DIFF-02_diff_split_line", r.start == 0 && r.end == 25 && r.text == u"left_pane_text diff line\n",
             RangeDetail("TC-DIFF-02: got range [", r));
  std::unique_ptr<EditorSession> second(new (std::nothrow) EditorSession);
  if (second) {
    ResetEditorSession(second.get());
    // The first session looks as if it had just been clicked twice at (100, 100). A press at that
    // very point in the second session must start at 1, and the first session's count must stay 2.
    SessionMouseOf(s).lastClickTime = G_ElapsedMsClock();
    SessionMouseOf(s).clickCount = 2;
    SessionMouseOf(s).lastClickX = SessionMouseOf(s).lastClickY = 100;
    SessionMouseOf(second).lastClickTime = SessionMouseOf(second).clickCount = 0;
    const int64_t count = UpdateMultiClickCount(second.get(), 100, 100);
    suite.Case("TC-TAB-01_tab_click_count_isolation", count == 1 && SessionMouseOf(s).clickCount == 2,
               "TC-TAB-01: tab bleed detected; sessionB count=" + N(count) + " sessionA count=" + N(SessionMouseOf(s).clickCount));
    // release() gives up ownership first, so that the unique_ptr does not delete the session as
    // well.
    FreeEditorSession(second.release());
  }
  const std::u16string line = u"foo bar  baz(qux)";
  // "bar" starts at 4, so the motion forward from 0 must land there, and the motion back from 4
  // must return to 0.
  const int64_t next = FindNextWordStart(line, 0), previous = FindPrevWordStart(line, 4);
  suite.Case("TC-REG-01_word_nav_regression", next == 4 && previous == 0,
             "TC-REG-01: word motion next=" + N(next) + " prev=" + N(previous));
}

// ---- memory-mapped fixtures

constexpr int64_t kRecord = 64, kBlock = 65536, kBlocks = 525;
// 65536 / 64 gives 1024 records per block. With 525 blocks a fixture has 537600 records and
// 34406400 bytes.
constexpr int64_t kRecordsPerBlock = kBlock / kRecord;

// Right-aligns `text` in a 64-byte record padded with "-".
void PutRecord(char* record, const std::string& text) {
  // The text must not be longer than 64 bytes, or the copy would begin before the record. A line
  // break at the end of the text becomes the record's last byte, so the next line starts exactly
  // on a record boundary.
  std::memset(record, '-', size_t(kRecord));
  std::memcpy(record + kRecord - int64_t(text.size()), text.data(), text.size());
}

std::string EightDigits(int64_t k) {
  std::string digits = N(k);
  // Zero-pads to eight digits, so 42 becomes "00000042". A longer number is kept whole.
  return std::string(digits.size() < 8 ? 8 - digits.size() : 0, '0') + digits;
}

// `firstRecord` is the block's first record number in the whole file, which lets the first and the
// last record of the file be recognised in whichever block they fall.
void FillFirstFixtureBlock(std::vector<char>& block, int64_t firstRecord) {
  for (int64_t i = 0; i < kRecordsPerBlock; ++i) {
    char* record = block.data() + i * kRecord;
    const int64_t k = firstRecord + i;
    if (k == 0) {
      std::memset(record, 0, size_t(kRecord));
      std::memcpy(record, "first_mapped_line alpha beta\n", 29);
    } else if (k == kBlocks * kRecordsPerBlock - 1) {
      // The only record without a line break, so the file ends in an unfinished line and the line
      // count equals the record count.
      PutRecord(record, "last_mapped_line final_token");
    } else {
      PutRecord(record, "line_" + EightDigits(k) + "\n");
    }
  }
}

// Creates `path` (never replacing an entry) and writes kBlocks blocks; "" or the reason it failed.
template <class Fill>
std::string WriteFixture(const std::string& path, Fill fill) {
  const int fd = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot create " + path + ": " + std::strerror(errno);
  std::vector<char> block(static_cast<size_t>(kBlock), 0);
  std::string failure;
  for (int64_t b = 0; b < kBlocks && failure.empty(); ++b) {
    fill(block, b);
    // A write may take only part of the block, so the loop goes on from `done` until everything is
    // written. An interrupted call is repeated.
    size_t done = 0;
    while (done < block.size()) {
      const ssize_t n = Platform_Files::FileWrite(fd, block.data() + done, block.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A write that returns 0 sets no errno, so it is reported as a full disk.
        failure = "cannot write " + path + ": " + std::strerror(n < 0 ? errno : ENOSPC);
        // Leaves only the inner loop. The outer one stops because `failure` is no longer empty,
        // and the descriptor is still closed below.
        break;
      }
      done += size_t(n);
    }
  }
  // close can report a late write error, so its result counts too. An earlier failure keeps its
  // own message.
  if (::close(fd) != 0 && failure.empty()) failure = "cannot write " + path + ": " + std::strerror(errno);
  return failure;
}

int64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

// The mode flag is set before the file is opened and stays set when opening fails, so a caller
// that gets false has to clear it. Indexing runs to the full file size because the cases ask for
// the line count and for lines at the very end.
bool OpenMapped(EditorSession* s, const std::string& path) {
  s->largeFile.largeFileMode = 1;
  if (!LargeFile_Buffer::Open(s->largeIndex, path)) return false;
  LargeFile_Buffer::IndexTo(s->largeIndex, FileSize(path));
  return true;
}

// Puts the session back to its in-memory text and deletes the fixture. Anything read from the file
// must have been copied out before this call.
void CloseMapped(EditorSession* s, const std::string& path) {
  LargeFile_Buffer::Close(s->largeIndex);
  s->largeFile.largeFileMode = 0;
  ::unlink(path.c_str());
}

void MappedCases(Suite& suite, EditorSession* s) {
  const std::string folder = Platform_Folders::EnsurePrivateTempDir();
  const std::string stamp = N(G_ElapsedMsClock());
  const std::string first = folder + "/quorvex_mapped_multiclick_" + stamp + ".txt";
  // The steps form a chain: with no folder nothing is written, and the file is opened only if it
  // was written completely. `failure` keeps the reason for the first step that went wrong.
  std::string failure = folder.empty() ? "the private temp folder is not available"
                                       : WriteFixture(first, [](std::vector<char>& block, int64_t b) {
                                           FillFirstFixtureBlock(block, b * kRecordsPerBlock);
                                         });
  if (failure.empty() && !OpenMapped(s, first)) failure = "LargeFile_Buffer::Open failed";
  if (!failure.empty()) {
    // A setup failure is reported under the first mapped case, and the others that use this file
    // are left out. The flag and a partly written file are cleaned up here, because CloseMapped is
    // not reached.
    suite.Case("TC-MAP-01_mapped_mode_active", false, "TC-MAP-01: " + failure);
    s->largeFile.largeFileMode = 0;
    if (!folder.empty()) ::unlink(first.c_str());
  } else {
    const int64_t size = FileSize(first), lines = GetSessionViewLineCount(s);
    const int mapped = IsMappedLargeFile(s);
    // The file is 525 * 65536 = 34406400 bytes, above the 33554432 required. Its 537599 line
    // breaks plus the unfinished last line make 537600 lines.
    suite.Case("TC-MAP-01_mapped_mode_active", mapped && size >= 33554432 && lines == 537600,
               "TC-MAP-01: mapped active=" + N(mapped) + " size=" + N(size) + " lines=" + N(lines));
    Range r = LineAt(s, 0);
    suite.Case("TC-MAP-02_mapped_first_line", r.start == 0 && r.end == 29 && r.text == u"first_mapped_line alpha beta\n",
               RangeDetail("TC-MAP-02: got range [", r));
    r = WordAt(s, 0, 18);
    suite.Case("TC-MAP-03_mapped_word_select", r.start == 18 && r.end == 23 && r.text == u"alpha",
               RangeDetail("TC-MAP-03: got range [", r));
    // The last record begins with dashes used as padding, so the text is searched for the words
    // instead of being compared whole. The end must be the file size exactly.
    r = LineAt(s, lines - 1);
    suite.Case("TC-MAP-04_mapped_last_line_no_newline",
               r.end == size && r.text.find(u"last_mapped_line final_token") != std::u16string::npos,
               RangeDetail("TC-MAP-04: got range [", r));
    r = LineAt(s, 268800);
    // "line_00268800" with its break takes 14 of the 64 bytes, which leaves 50 dashes. The start
    // is 268800 * 64 = 17203200.
    const std::u16string middle = std::u16string(50, u'-') + u"line_00268800\n";
    suite.Case("TC-MAP-05_mapped_middle_line", r.start == 17203200 && r.end == 17203264 && r.text == middle,
               RangeDetail("TC-MAP-05: got range [", r));
    CloseMapped(s, first);
  }
  // A missing folder has already been reported as a failure of the first mapped case.
  if (folder.empty()) return;
  const std::string second = folder + "/quorvex_mapped_multiclick2_" + stamp + ".txt";
  std::vector<char> pattern(static_cast<size_t>(kBlock));
  // One block is built and written 525 times, so the numbers 0 to 1023 repeat through the file.
  // What matters is that every record, the last one included, ends with a line break.
  for (int64_t i = 0; i < kRecordsPerBlock; ++i) PutRecord(pattern.data() + i * kRecord, "mid_line_" + N(i) + "\n");
  if (!WriteFixture(second, [&](std::vector<char>& block, int64_t) { block = pattern; }).empty() || !OpenMapped(s, second)) {
    s->largeFile.largeFileMode = 0;
    ::unlink(second.c_str());
    return;
  }
  const int64_t size = FileSize(second);
  // After the final break the view counts one more, empty line. The last line with text is
  // therefore the second from the end, hence the 2.
  const Range r = LineAt(s, GetSessionViewLineCount(s) - 2);
  suite.Case("TC-MAP-06_mapped_last_line_with_newline",
             r.end == size && r.start < r.end && !r.text.empty() && r.text.back() == u'\n',
             RangeDetail("TC-MAP-06: got range [", r));
  CloseMapped(s, second);
}

void EmptyDocumentCases(Suite& suite, EditorSession* s) {
  Load(s, u"");
  Range r = WordAt(s, 0, 0);
  // The unit, its kind and the selection are set directly, without a pointer event. An empty range
  // must leave the session with no stream selection and both ends at 0.
  SessionSelectionUnit(s) = kSelectWords;
  SessionUnitStart(s) = r.start;
  SessionUnitEnd(s) = r.end;
  SetStreamSelection(r.start, r.end, s);
  // A reference, so the later checks see the caret state as each SetStreamSelection call leaves
  // it.
  const SessionCaretState& c = CaretOf(s);
  suite.Case("TC-EDGE-01_empty_doc_double_click",
             r.start == 0 && r.end == 0 && !c.hasStreamSelection && c.selectionAnchor == 0 && c.selectionActive == 0,
             "TC-EDGE-01: empty doc double click corrupted");
  r = LineAt(s, 0);
  SessionSelectionUnit(s) = kSelectLines;
  SessionUnitStart(s) = r.start;
  SessionUnitEnd(s) = r.end;
  SetStreamSelection(r.start, r.end, s);
  suite.Case("TC-EDGE-02_empty_doc_triple_click",
             r.start == 0 && r.end == 0 && !c.hasStreamSelection && c.selectionAnchor == 0 && c.selectionActive == 0,
             "TC-EDGE-02: empty doc triple click corrupted");
  // The empty line starts at 6, after "alpha" and its break. Selecting the line takes its own
  // break, 6 to 7, which is a real selection of one unit.
  Load(s, u"alpha\n\nbeta");
  r = LineAt(s, 1);
  SetStreamSelection(r.start, r.end, s);
  suite.Case("TC-EDGE-03_empty_line_triple_click",
             r.start == 6 && r.end == 7 && r.text == u"\n" && c.hasStreamSelection == 1,
             "TC-EDGE-03: got range [" + N(r.start) + "," + N(r.end) + "]");
  r = WordAt(s, 1, 0);
  SetStreamSelection(r.start, r.end, s);
  SetSessionCaretFromPos(r.start, s);
  suite.Case("TC-EDGE-04_empty_line_double_click",
             r.start == 6 && r.end == 6 && !c.hasStreamSelection && c.caretLine == 1 && c.caretColumn == 0,
             "TC-EDGE-04: got word range [" + N(r.start) + "," + N(r.end) + "] row=" + N(c.caretLine));
}

}  // namespace

int64_t RunMultiClickSelectionTests(std::string* out) {
  Suite suite;
  // The pointer code works on the active tab's session; before the window there is no tab.
  TabContext localTab;
  // The stand-by tab is a local object, so G_ActiveTab must get its old value back on every way
  // out. Otherwise it would point to a tab that no longer exists.
  TabContext* const savedTab = G_ActiveTab;
  if (!G_ActiveTab) G_ActiveTab = &localTab;
  EditorSession* const savedSession = G_ActiveTab->activeSession;
  std::unique_ptr<EditorSession> session(new (std::nothrow) EditorSession);
  if (!session) {
    suite.Case("multiclick_session_alloc", false, "AllocateStructure failed");
    // The active session has not been replaced yet at this point, so only the tab pointer needs
    // restoring.
    G_ActiveTab = savedTab;
    if (out) *out = suite.report;
    return 0;
  }
  EditorSession* s = session.get();
  ResetEditorSession(s);
  G_ActiveTab->activeSession = s;

  // All groups share this one session and run in a fixed order. Each loads the text or file it
  // needs, and MappedCases must have left the large-file mode before EmptyDocumentCases loads text
  // again.
  WordCases(suite, s);
  TripleClickCases(suite, s);
  DragCases(suite, s);
  GridTripleClickCase(suite, s);
  DiffAndTabCases(suite, s);
  MappedCases(suite, s);
  EmptyDocumentCases(suite, s);

  // The session goes back while G_ActiveTab still points to the tab that was changed, and only
  // then the tab pointer itself. Both come before the free, so the tab is never left holding a
  // freed session.
  G_ActiveTab->activeSession = savedSession;
  G_ActiveTab = savedTab;
  FreeEditorSession(session.release());
  suite.report += suite.allPassed ? "status=PASS\r\n" : "status=FAIL\r\n";
  // The failure details follow the status line and appear only when there are some.
  if (!suite.failures.empty()) suite.report += "details:\r\n" + suite.failures;
  if (out) *out = suite.report;
  return suite.allPassed;
}
