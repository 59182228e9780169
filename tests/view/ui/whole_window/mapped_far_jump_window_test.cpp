// A far jump in a file too big for the editor's own buffer while its line index is still being
// built: the file is opened from disk by the File road in the real main window (the mapped view,
// its threshold lowered) with the indexing thread held between steps, and the user drags the
// scroll bar's thumb far down, goes to a far line with Ctrl+G or to the end with Ctrl+End, in the
// text view and in the CSV grid. The window's step returns without the index having grown past where the thread is held,
// and the rows drawn meanwhile are the file's known lines. Once the thread is let go, the view
// stands at the line asked for and draws the file's text there. A move just past the indexed end
// (Ctrl+G a few lines on, Page Down) is made at once, as before, and a move made meanwhile drops
// the far one.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "core/document/io/document_open.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/recent_files.h"
#include "core/text/text_utf.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/bars/status_messages.h"
#include "search/editor/find/mapped_find_next.h"
#include "search/editor/results/find_all.h"
#include "search/ui/find_bar.h"
#include "shell/window/control_numbers.h"
#include "tabular/state/table_state.h"
#include "tests/support/file_bytes.h"
#include "tests/support/held_index_thread.h"
#include "tests/support/test_env.h"
#include "tests/support/window/drawn_rows.h"
#include "tests/support/window/main_window_fixture.h"
#include "view/paint/draw_list.h"
#include "view/paint/row_renderer.h"
#include "view/state/pane_state.h"
#include "view/state/view_metrics.h"
#include "view/ui/scroll_bar_canvas.h"
#include "view/state/caret_state.h"
#include "view/carets/selections.h"
#include "view/find/find_scope.h"

namespace {

using QuorvexTest::HeldIndexThread;

constexpr int kLines = 100000;  // about 3 MB

// The file's lines as the view draws them: the text view's line, or the grid's cells.
std::vector<std::string> FileLines(bool csv) {
  std::vector<std::string> lines;
  if (csv) lines.push_back("id,word,amount");
  for (int i = int(lines.size()); i < kLines; ++i)
    lines.push_back(csv ? std::to_string(i) + ",word number " + std::to_string(i % 97) + "," + std::to_string(i * 7 % 1000)
                        : "2026-01-01 INFO far line " + std::to_string(i + 1));
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, const std::string& lineBreak = "\r\n") {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + lineBreak;
  return bytes;
}

// The texts drawn on view row `row`, run together: its number in the gutter, then its text (or
// its cells, each followed by a comma, as a grid row is compared with its line).
bool GridShown(EditorSession* s) { return TableModeOf(s).CsvTableMode && TableModeOf(s).CsvGridView; }

// A grid row's cells are joined by commas, as the file holds them.
std::string DrawnRow(EditorSession* s, int64_t row) {
  return QuorvexTest::DrawnRowLine(s, row, 2000, GridShown(s) ? "," : "");
}

std::string Expected(const std::vector<std::string>& lines, int64_t line) {
  return std::to_string(line + 1) + "|" + lines[size_t(line)];
}

enum class Jump { kThumbDrag, kGoToLine, kCtrlEnd };

struct FarJumpCase {
  const char* name;
  bool grid;
  Jump jump;
};

void PrintTo(const FarJumpCase& c, std::ostream* os) { *os << c.name; }

// The window with a mapped file whose index thread is held.
class MappedIndexWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    threshold_ = Document_Core::G_LargeViewThresholdBytes;
    G_MappedFindNextHeld = 0;
  }
  void TearDown() override {
    Ui::SetRequesterHook({});
    G_MappedFindNextHeld = 0;
    CancelMappedFindNext();
    HeldIndexThread::Release();  // a held thread finishes before its tab closes
    MainWindowFixture::TearDown();
    HeldIndexThread::Restore();
    Document_Core::G_LargeViewThresholdBytes = threshold_;
  }
  // The file opened mapped, its index thread held after `steps` steps of 64 KiB.
  EditorSession* OpenHeld(const std::string& name, const std::vector<std::string>& lines, int steps,
                          const std::string& lineBreak = "\r\n") {
    const std::string path = QuorvexTest::TestDir() + "/" + name;
    QuorvexTest::WriteBytes(path, Joined(lines, lineBreak));
    Document_Core::G_LargeViewThresholdBytes = 1 << 20;
    HeldIndexThread::Install(65536);
    HeldIndexThread::Allow(steps);
    EditorSession* s = Open(path);
    if (!s) return nullptr;
    Ui::SetActiveGadget(Gadget_EditorCanvas);
    for (int i = 0; i < 5000 && HeldIndexThread::Taken().load() < steps; ++i) MainLoopPass(1);
    for (int i = 0; i < 20; ++i) MainLoopPass(1);  // the last step's lines appended, its report handled
    Pump();
    return s;
  }
  static std::string StatusText() {
    Pump();
    std::u16string text;
    ReadStatusBarText(&text);
    return Utf16ToUtf8(text);
  }
  static void WaitForTheWholeIndex(EditorSession* s) {
    HeldIndexThread::Release();
    for (int i = 0; i < 10000 && s->largeIndex.indexingThread; ++i) MainLoopPass(1);
    Pump();
  }
  // The main loop's passes, with its frame timer as start-up sets it, until the search on the
  // worker has answered.
  static void FinishFindNext() {
    Ui::AddWindowTimer(kMainWindow, kTimerFrame, 16);
    for (int i = 0; i < 5000 && IsMappedFindNextRunning(); ++i) MainLoopPass(1);
    Ui::RemoveWindowTimer(kMainWindow, kTimerFrame);
    Pump();
  }
  // A few of the main loop's passes with its frame timer: the window's steps while the worker
  // is held.
  static void StepWhileHeld() {
    Ui::AddWindowTimer(kMainWindow, kTimerFrame, 16);
    for (int i = 0; i < 5; ++i) MainLoopPass(1);
    Ui::RemoveWindowTimer(kMainWindow, kTimerFrame);
    Pump();
  }
  // The thumb pressed, dragged to `fraction` of the track in one move, released.
  static void DragThumb(EditorSession* s, double fraction) {
    int64_t trackTop = 0, trackLength = 0, thumbTop = 0, thumbLength = 0, largest = 0;
    GetScrollBarThumbGeometry(s, &trackTop, &trackLength, &thumbTop, &thumbLength, &largest, 0);
    const int bar = Gadget_VScrollPane0, x = 5;
    const int y0 = int(thumbTop + thumbLength / 2);
    const int y1 = int(trackTop + double(trackLength - thumbLength) * fraction + double(thumbLength) / 2);
    Ui::SimulateMouse(bar, Ui::Mouse_Press, x, y0);
    Pump();
    Ui::SimulateMouse(bar, Ui::Mouse_Drag, x, y1);
    Pump();
    Ui::SimulateMouse(bar, Ui::Mouse_Release, x, y1);
    Pump();
  }
  static void ExpectRowsDrawnAsTheFile(EditorSession* s, const std::vector<std::string>& lines, const char* when) {
    for (int64_t row = PaneStateOf(s).TopLineValue; row < PaneStateOf(s).TopLineValue + G_VisibleRows && row < int64_t(lines.size());
         ++row)
      ASSERT_EQ(DrawnRow(s, row), Expected(lines, row)) << "row " << row << " " << when;
  }
  int64_t threshold_ = 0;
};

class MappedFarJumpWindow : public MappedIndexWindow, public testing::WithParamInterface<FarJumpCase> {};

TEST_P(MappedFarJumpWindow, TheViewGoesThereWhenTheIndexDoesAndTheWindowNeverWaits) {
  const FarJumpCase& c = GetParam();
  const std::vector<std::string> lines = FileLines(c.grid);
  EditorSession* s = OpenHeld(c.grid ? "far.csv" : "far.txt", lines, 3);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(IsMappedLargeFile(s), 1);
  ASSERT_EQ(GridShown(s), c.grid);
  const int64_t held = HeldIndexThread::IndexedLines(s);
  ASSERT_LT(held, kLines / 2) << "the index is held well before the far line";
  ASSERT_GT(held, G_VisibleRows * 2);

  int64_t target = -1;
  if (c.jump == Jump::kThumbDrag) {
    int64_t trackTop = 0, trackLength = 1, thumbTop = 0, thumbLength = 0, largest = 0;
    GetScrollBarThumbGeometry(s, &trackTop, &trackLength, &thumbTop, &thumbLength, &largest, 0);
    DragThumb(s, 0.75);
    target = PaneStateOf(s).jumpLine;  // the top the drag asked for, kept for the index
    EXPECT_NEAR(double(target), 0.75 * double(largest), double(largest) / double(trackLength - thumbLength) + 2);
  } else if (c.jump == Jump::kGoToLine) {
    target = kLines * 9 / 10;
    GoToLine(target + 1);
  } else {
    target = c.grid ? kLines - 1 : kLines;  // the grid shows no row for the empty line after the final break
    Key(Ui::KeyCtrl | Ui::VK_End);
  }
  EXPECT_EQ(HeldIndexThread::IndexedLines(s), held) << "the window step scanned past the held index";
  ASSERT_GT(target, held + 1000) << "the jump was a far one";
  EXPECT_LT(PaneStateOf(s).TopLineValue + G_VisibleRows, held) << "meanwhile the view shows known rows";
  ExpectRowsDrawnAsTheFile(s, lines, "while the index is held");
  const std::string progress = "Indexing file... " + std::to_string(LargeFile_Buffer::IndexedPercent(s->largeIndex)) + "%";
  EXPECT_NE(StatusText().find(progress), std::string::npos) << StatusText();
  if (c.jump != Jump::kCtrlEnd) {
    ClearStatusMessage();  // once the progress message is gone, the line itself says where the view goes
    EXPECT_NE(StatusText().find(progress + " (going to line " + std::to_string(target + 1) + "; Esc stays here)"),
              std::string::npos)
        << StatusText();
  }
  EXPECT_EQ(HeldIndexThread::IndexedLines(s), held) << "drawing the known rows scanned on";

  WaitForTheWholeIndex(s);
  ASSERT_EQ(LargeFile_Buffer::IsIndexComplete(s->largeIndex), 1);
  if (c.jump == Jump::kThumbDrag) {
    EXPECT_EQ(PaneStateOf(s).TopLineValue, target);
  } else {
    EXPECT_EQ(PaneStateOf(s).jumpLine, -1);
    EXPECT_EQ(CaretOf(s).caretLine, target);
    EXPECT_GE(target, PaneStateOf(s).TopLineValue);
    EXPECT_LT(target, PaneStateOf(s).TopLineValue + G_VisibleRows);
  }
  ExpectRowsDrawnAsTheFile(s, lines, "once the index is whole");
  EXPECT_EQ(StatusText().find("Indexing"), std::string::npos) << StatusText();
}

INSTANTIATE_TEST_SUITE_P(Views, MappedFarJumpWindow,
                         testing::Values(FarJumpCase{"text_thumb_drag", false, Jump::kThumbDrag},
                                         FarJumpCase{"text_go_to_line", false, Jump::kGoToLine},
                                         FarJumpCase{"grid_thumb_drag", true, Jump::kThumbDrag},
                                         FarJumpCase{"grid_go_to_line", true, Jump::kGoToLine},
                                         FarJumpCase{"text_ctrl_end", false, Jump::kCtrlEnd},
                                         FarJumpCase{"grid_ctrl_end", true, Jump::kCtrlEnd}),
                         [](const testing::TestParamInfo<FarJumpCase>& info) { return std::string(info.param.name); });

// Just past the indexed end the keys move at once, scanning the few lines they need.
TEST_F(MappedFarJumpWindow, AMoveJustPastTheIndexedEndIsMadeAtOnce) {
  const std::vector<std::string> lines = FileLines(false);
  EditorSession* s = OpenHeld("near.txt", lines, 2);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(IsMappedLargeFile(s), 1);
  const int64_t held = HeldIndexThread::IndexedLines(s);
  GoToLine(held + 10);
  EXPECT_EQ(CaretOf(s).caretLine, held + 9);
  EXPECT_EQ(PaneStateOf(s).jumpLine, -1) << "nothing kept for later";
  Key(Ui::VK_Next);
  EXPECT_GT(CaretOf(s).caretLine, held + 9 + G_VisibleRows / 2) << "Page Down went on past the index";
  EXPECT_GT(HeldIndexThread::IndexedLines(s), held);
  ExpectRowsDrawnAsTheFile(s, lines, "after Page Down");
  WaitForTheWholeIndex(s);
}

// The user moves on before the index gets there (Ctrl+Home): the kept jump is dropped, the view
// stays where the user went.
TEST_F(MappedFarJumpWindow, AMoveMadeMeanwhileDropsTheKeptJump) {
  const std::vector<std::string> lines = FileLines(false);
  EditorSession* s = OpenHeld("moved.txt", lines, 2);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(IsMappedLargeFile(s), 1);
  GoToLine(kLines - 10);
  ASSERT_GE(PaneStateOf(s).jumpLine, 0) << "the far line was kept for the index";
  Key(Ui::KeyCtrl | Ui::VK_Home);
  WaitForTheWholeIndex(s);
  EXPECT_EQ(CaretOf(s).caretLine, 0);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 0);
  EXPECT_EQ(PaneStateOf(s).jumpLine, -1);
  ExpectRowsDrawnAsTheFile(s, lines, "after Ctrl+Home");
}

// A search hit far past the held index: Find Next (F3) from the top, Find Previous (Shift+F3)
// from the top, which wraps round to a hit near the end, and the hit's row of Find All's results
// list opened with Enter. The hit's line is not looked up on the window thread (the index stays
// where it is held); the status line says the view goes to the match, and once the index gets
// there the match is selected and shown. Esc meanwhile drops the wait and the view stays on the
// known rows. The file is CR LF with multibyte text before the hit on its line, so the
// selection's column is counted in the line's text; and the same with lone CRs for breaks. A
// needle with a multibyte letter, ignoring case, is searched line by line; an ASCII one by its
// byte candidates.
struct FarMatchCase {
  const char* name;
  int key;
  bool escape;
  const char* needle;
  bool resultsRow = false;
  const char* lineBreak = "\r\n";
};

void PrintTo(const FarMatchCase& c, std::ostream* os) { *os << c.name; }

class MappedFarMatchWindow : public MappedIndexWindow, public testing::WithParamInterface<FarMatchCase> {};

constexpr char kNeedle[] = "needle\xC3\xBC";  // "needleü"
constexpr char kAsciiNeedle[] = "needle";

std::vector<std::string> FileLinesWithAHit(int64_t hitLine, const std::string& needle) {
  std::vector<std::string> lines;
  for (int i = 0; i < kLines; ++i) lines.push_back("2026-01-01 caf\xC3\xA9 line " + std::to_string(i + 1));
  lines[size_t(hitLine)] = "2026-01-01 caf\xC3\xA9 \xE2\x82\xAC " + needle + " here";
  return lines;
}

TEST_P(MappedFarMatchWindow, TheMatchIsSelectedWhenTheIndexGetsThereAndTheWindowNeverWaits) {
  const FarMatchCase& c = GetParam();
  const bool backward = (c.key & Ui::KeyShift) != 0;
  const int64_t hitLine = backward ? kLines - 3 : kLines * 8 / 10;
  const std::string needle = c.needle;
  const std::vector<std::string> lines = FileLinesWithAHit(hitLine, needle);
  EditorSession* s = OpenHeld(std::string(c.name) + ".log", lines, 3, c.lineBreak);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(IsMappedLargeFile(s), 1);
  const int64_t held = HeldIndexThread::IndexedLines(s);
  ASSERT_LT(held, hitLine - 1000) << "the index is held well before the hit";

  Key(Ui::KeyCtrl | 'F');
  Ui::SetGadgetText(FindCtl_Field, Utf8ToUtf16(needle));
  if (c.resultsRow) Ui::SetGadgetState(FindCtl_Scope, kFindInAllTabs);
  Ui::SetActiveGadget(Gadget_EditorCanvas);
  Key(c.key);
  FinishFindNext();
  if (c.resultsRow) {
    // Find All steps on the main loop's frame timer, as start-up sets it.
    Ui::AddWindowTimer(kMainWindow, kTimerFrame, 16);
    for (int i = 0; i < 5000 && IsFindAllActive(); ++i) MainLoopPass(1);
    Ui::RemoveWindowTimer(kMainWindow, kTimerFrame);
    Pump();
    ASSERT_EQ(Ui::VirtualListRowCount(Gadget_SearchResultsList), 2) << "the file's row and its one match";
    // The run goes to its first hit; the user opens its row again from the list.
    Ui::SetGadgetState(Gadget_SearchResultsList, 1);
    Ui::SimulateKey(1, Gadget_SearchResultsList, Ui::VK_Return);
    Pump();
  }
  EXPECT_EQ(HeldIndexThread::IndexedLines(s), held) << "the window step indexed up to the hit";
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 0) << "nothing selected before the hit's line is known";
  EXPECT_LT(PaneStateOf(s).TopLineValue + G_VisibleRows, held) << "meanwhile the view shows known rows";
  ExpectRowsDrawnAsTheFile(s, lines, "while the index is held");
  ClearStatusMessage();
  EXPECT_NE(StatusText().find("% (going to the match; Esc stays here)"), std::string::npos) << StatusText();

  const int64_t caretMeanwhile = CaretOf(s).caretLine;
  if (c.escape) Key(Ui::VK_Escape);
  WaitForTheWholeIndex(s);
  ASSERT_EQ(LargeFile_Buffer::IsIndexComplete(s->largeIndex), 1);
  EXPECT_EQ(StatusText().find("going to"), std::string::npos) << StatusText();
  if (c.escape) {
    EXPECT_EQ(CaretOf(s).caretLine, caretMeanwhile) << "Esc kept the view where it was";
    EXPECT_EQ(CaretOf(s).hasStreamSelection, 0);
    ExpectRowsDrawnAsTheFile(s, lines, "after Esc");
    return;
  }
  const std::u16string hitText = Utf8ToUtf16(lines[size_t(hitLine)]);
  const int64_t column = int64_t(hitText.find(Utf8ToUtf16(needle)));
  const int64_t needleLength = int64_t(Utf8ToUtf16(needle).size());
  EXPECT_EQ(CaretOf(s).caretLine, hitLine);
  EXPECT_EQ(CaretOf(s).caretColumn, backward ? column : column + needleLength);
  EXPECT_EQ(GetSessionLine(s, hitLine).substr(size_t(column), size_t(needleLength)), Utf8ToUtf16(needle));
  EXPECT_EQ(GetSelectionEnd(s) - GetSelectionStart(s), needleLength);
  EXPECT_EQ(GetSelectionStart(s), LineColToSessionPos(s, hitLine, column));
  EXPECT_GE(hitLine, PaneStateOf(s).TopLineValue);
  EXPECT_LT(hitLine, PaneStateOf(s).TopLineValue + G_VisibleRows);
  ExpectRowsDrawnAsTheFile(s, lines, "at the match");
}

INSTANTIATE_TEST_SUITE_P(Keys, MappedFarMatchWindow,
                         testing::Values(FarMatchCase{"find_next", Ui::VK_F1 + 2, false, kNeedle},
                                         FarMatchCase{"find_next_ascii", Ui::VK_F1 + 2, false, kAsciiNeedle},
                                         FarMatchCase{"find_previous_wraps_round", (Ui::VK_F1 + 2) | Ui::KeyShift,
                                                      false, kNeedle},
                                         FarMatchCase{"find_previous_ascii", (Ui::VK_F1 + 2) | Ui::KeyShift, false,
                                                      kAsciiNeedle},
                                         FarMatchCase{"results_row", Ui::VK_F1 + 2, false, kAsciiNeedle, true},
                                         FarMatchCase{"find_next_lone_cr", Ui::VK_F1 + 2, false, kNeedle, false, "\r"},
                                         FarMatchCase{"find_next_ascii_lone_cr", Ui::VK_F1 + 2, false, kAsciiNeedle,
                                                      false, "\r"},
                                         FarMatchCase{"results_row_lone_cr", Ui::VK_F1 + 2, false, kAsciiNeedle, true,
                                                      "\r"},
                                         FarMatchCase{"esc_stays", Ui::VK_F1 + 2, true, kNeedle}),
                         [](const testing::TestParamInfo<FarMatchCase>& info) { return std::string(info.param.name); });

// A wait for the index dropped by the user: Esc, or another jump made meanwhile. When the index
// is whole the view stands where the user went last, not where the dropped wait would have
// taken it.
enum class Wait { kCtrlEnd, kFarLine };
enum class Then { kEscape, kNearLine, kCtrlEnd };

struct DroppedWaitCase {
  const char* name;
  Wait wait;
  Then then;
};

void PrintTo(const DroppedWaitCase& c, std::ostream* os) { *os << c.name; }

class MappedDroppedWaitWindow : public MappedIndexWindow, public testing::WithParamInterface<DroppedWaitCase> {};

TEST_P(MappedDroppedWaitWindow, TheViewStaysWhereTheUserWent) {
  const DroppedWaitCase& c = GetParam();
  const std::vector<std::string> lines = FileLines(false);
  EditorSession* s = OpenHeld(std::string(c.name) + ".txt", lines, 2);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(IsMappedLargeFile(s), 1);
  if (c.wait == Wait::kCtrlEnd) Key(Ui::KeyCtrl | Ui::VK_End);
  else GoToLine(kLines - 10);
  const int64_t caretMeanwhile = CaretOf(s).caretLine;
  int64_t expected = caretMeanwhile;
  if (c.then == Then::kEscape) {
    Key(Ui::VK_Escape);
  } else if (c.then == Then::kNearLine) {
    GoToLine(20);
    expected = 19;
  } else {
    Key(Ui::KeyCtrl | Ui::VK_End);
    expected = kLines;  // the empty line after the final break
  }
  WaitForTheWholeIndex(s);
  ASSERT_EQ(LargeFile_Buffer::IsIndexComplete(s->largeIndex), 1);
  EXPECT_EQ(CaretOf(s).caretLine, expected);
  EXPECT_EQ(StatusText().find("going to"), std::string::npos) << StatusText();
  ExpectRowsDrawnAsTheFile(s, lines, "once the index is whole");
}

INSTANTIATE_TEST_SUITE_P(Drops, MappedDroppedWaitWindow,
                         testing::Values(DroppedWaitCase{"ctrl_end_then_esc", Wait::kCtrlEnd, Then::kEscape},
                                         DroppedWaitCase{"ctrl_end_then_near_line", Wait::kCtrlEnd, Then::kNearLine},
                                         DroppedWaitCase{"far_line_then_esc", Wait::kFarLine, Then::kEscape},
                                         DroppedWaitCase{"far_line_then_ctrl_end", Wait::kFarLine, Then::kCtrlEnd}),
                         [](const testing::TestParamInfo<DroppedWaitCase>& info) {
                           return std::string(info.param.name);
                         });

// The thumb dragged to the very bottom while the index is held: the count is an estimate padded
// for the bar's sake, so the rows asked for lie past the known ones. The window scans nothing
// meanwhile, and once the index is whole the file's last lines are drawn.
TEST_F(MappedFarJumpWindow, ADragToTheBottomShowsTheLastLinesOnceIndexedAndNeverScansMeanwhile) {
  const std::vector<std::string> lines = FileLines(false);
  EditorSession* s = OpenHeld("bottom.txt", lines, 3);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(IsMappedLargeFile(s), 1);
  const int64_t held = HeldIndexThread::IndexedLines(s);
  DragThumb(s, 1.0);
  EXPECT_EQ(HeldIndexThread::IndexedLines(s), held) << "the window step scanned past the held index";
  EXPECT_LT(PaneStateOf(s).TopLineValue + G_VisibleRows, held) << "meanwhile the view shows known rows";
  ExpectRowsDrawnAsTheFile(s, lines, "while the index is held");
  WaitForTheWholeIndex(s);
  ASSERT_EQ(LargeFile_Buffer::IsIndexComplete(s->largeIndex), 1);
  EXPECT_GE(PaneStateOf(s).TopLineValue + G_VisibleRows, int64_t(lines.size())) << "the last line is on the page";
  ExpectRowsDrawnAsTheFile(s, lines, "once the index is whole");
}

// A file reopened at the far line it was left on (its remembered position), while its index
// is held: the open reads nothing up to that line, and the caret goes there when the index does.
TEST_F(MappedFarJumpWindow, AFileReopenedAtAFarRememberedLineGoesThereWhenTheIndexDoes) {
  const std::vector<std::string> lines = FileLines(false);
  const std::string path = QuorvexTest::TestDir() + "/remembered.txt";
  const int64_t remembered = kLines * 9 / 10;
  Document_Core::G_FilePositions.clear();
  Document_Core::G_FilePositions[Document_Core::FilePositionKey(path)] =
      Document_Core::FilePositionMemo{remembered, 3, remembered - 5, 0};
  EditorSession* s = OpenHeld("remembered.txt", lines, 2);
  Document_Core::G_FilePositions.clear();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(IsMappedLargeFile(s), 1);
  const int64_t held = HeldIndexThread::IndexedLines(s);
  ASSERT_LT(held, remembered - 1000);
  EXPECT_LT(PaneStateOf(s).TopLineValue + G_VisibleRows, held) << "meanwhile the view shows known rows";
  ExpectRowsDrawnAsTheFile(s, lines, "while the index is held");
  WaitForTheWholeIndex(s);
  EXPECT_EQ(CaretOf(s).caretLine, remembered);
  EXPECT_GE(remembered, PaneStateOf(s).TopLineValue);
  EXPECT_LT(remembered, PaneStateOf(s).TopLineValue + G_VisibleRows);
  ExpectRowsDrawnAsTheFile(s, lines, "once the index is whole");
}

// Find Next and Find Previous in a mapped file search its bytes on a worker: while the worker is
// held the window goes on drawing the file's rows, the status line says what it is finding, and
// nothing is selected; once it is let go the match is selected as the window thread's search
// selected it (match case, whole word, wrapping round backwards). Esc meanwhile drops the search,
// a new search or a jump (Ctrl+End) replaces it, and a text the file lacks says so. The keys are F3 and Shift+F3 in
// the editor and Enter and Shift+Enter in the find bar; the index is whole, so the match is
// selected at once.
enum class Road { kF3, kShiftF3, kEnter, kShiftEnter };
enum class Meanwhile { kNothing, kEscape, kNewSearch, kJump };

struct WorkerFindCase {
  const char* name;
  Road road;
  const char* needle;
  bool matchCase, wholeWord;
  Meanwhile meanwhile;
  int hit;  // the line of the match: 0 "NEEDLE", 1 "needles", 2 "needle"; -1 none
};

void PrintTo(const WorkerFindCase& c, std::ostream* os) { *os << c.name; }

class MappedWorkerFindWindow : public MappedIndexWindow, public testing::WithParamInterface<WorkerFindCase> {};

TEST_P(MappedWorkerFindWindow, TheWindowDrawsWhileTheWorkerSearchesAndTheMatchIsSelectedAfter) {
  const WorkerFindCase& c = GetParam();
  const int64_t hitLines[3] = {kLines * 4 / 10, kLines * 6 / 10, kLines * 8 / 10};
  std::vector<std::string> lines = FileLinesWithAHit(hitLines[2], "needle");
  lines[size_t(hitLines[0])] = "2026-01-01 caf\xC3\xA9 NEEDLE here";
  lines[size_t(hitLines[1])] = "2026-01-01 caf\xC3\xA9 needles here";
  EditorSession* s = OpenHeld(std::string(c.name) + ".log", lines, 3);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(IsMappedLargeFile(s), 1);
  WaitForTheWholeIndex(s);

  G_MappedFindNextHeld = 1;
  Key(Ui::KeyCtrl | 'F');
  const std::string first = c.meanwhile == Meanwhile::kNewSearch ? "absent" : c.needle;
  Ui::SetGadgetText(FindCtl_Field, Utf8ToUtf16(first));
  Ui::SetGadgetState(FindCtl_MatchCase, c.matchCase ? 1 : 0);
  Ui::SetGadgetState(FindCtl_WholeWord, c.wholeWord ? 1 : 0);
  auto search = [&] {
    if (c.road == Road::kF3 || c.road == Road::kShiftF3) {
      Ui::SetActiveGadget(Gadget_EditorCanvas);
      Key((Ui::VK_F1 + 2) | (c.road == Road::kShiftF3 ? Ui::KeyShift : 0));
    } else {
      Ui::SetActiveGadget(FindCtl_Field);
      Ui::SimulateKey(1, FindCtl_Field, Ui::VK_Return | (c.road == Road::kShiftEnter ? Ui::KeyShift : 0));
      Pump();
    }
  };
  search();
  ASSERT_TRUE(IsMappedFindNextRunning()) << "the search went to the worker";
  StepWhileHeld();
  EXPECT_TRUE(IsMappedFindNextRunning());
  EXPECT_NE(StatusText().find("Finding " + first), std::string::npos) << StatusText();
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 0) << "nothing selected while the worker searches";
  EXPECT_EQ(CaretOf(s).caretLine, 0);
  ExpectRowsDrawnAsTheFile(s, lines, "while the worker is held");
  if (c.meanwhile == Meanwhile::kEscape) {
    Ui::SetActiveGadget(Gadget_EditorCanvas);
    Key(Ui::VK_Escape);
    StepWhileHeld();
    EXPECT_FALSE(IsMappedFindNextRunning()) << "Esc ended the search";
  } else if (c.meanwhile == Meanwhile::kJump) {
    Ui::SetActiveGadget(Gadget_EditorCanvas);
    Key(Ui::KeyCtrl | Ui::VK_End);
    EXPECT_FALSE(IsMappedFindNextRunning()) << "the jump replaced the search";
    EXPECT_EQ(CaretOf(s).caretLine, kLines) << "the jump was made";
  } else if (c.meanwhile == Meanwhile::kNewSearch) {
    Ui::SetGadgetText(FindCtl_Field, Utf8ToUtf16(c.needle));
    search();
    ASSERT_TRUE(IsMappedFindNextRunning()) << "the new search went to the worker";
  }
  G_MappedFindNextHeld = 0;
  FinishFindNext();
  EXPECT_FALSE(IsMappedFindNextRunning());
  EXPECT_EQ(StatusText().find("Finding"), std::string::npos) << StatusText();
  if (c.meanwhile == Meanwhile::kEscape || c.meanwhile == Meanwhile::kJump || c.hit < 0) {
    EXPECT_EQ(CaretOf(s).hasStreamSelection, 0);
    EXPECT_EQ(CaretOf(s).caretLine, c.meanwhile == Meanwhile::kJump ? kLines : 0);
    if (c.hit < 0) {
      EXPECT_NE(StatusText().find("Find: no matches."), std::string::npos) << StatusText();
    }
    ExpectRowsDrawnAsTheFile(s, lines, "after the search");
    return;
  }
  const bool backward = c.road == Road::kShiftF3 || c.road == Road::kShiftEnter;
  const int64_t hitLine = hitLines[c.hit];
  const std::u16string hitText = Utf8ToUtf16(lines[size_t(hitLine)]);
  const std::u16string shown = c.hit == 0 ? u"NEEDLE" : u"needle";
  const int64_t column = int64_t(hitText.find(shown));
  const int64_t length = int64_t(shown.size());
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 1) << StatusText();
  EXPECT_EQ(CaretOf(s).caretLine, hitLine);
  EXPECT_EQ(CaretOf(s).caretColumn, backward ? column : column + length);
  EXPECT_EQ(GetSelectionStart(s), LineColToSessionPos(s, hitLine, column));
  EXPECT_EQ(GetSelectionEnd(s) - GetSelectionStart(s), length);
  EXPECT_GE(hitLine, PaneStateOf(s).TopLineValue);
  EXPECT_LT(hitLine, PaneStateOf(s).TopLineValue + G_VisibleRows);
  ExpectRowsDrawnAsTheFile(s, lines, "at the match");
}

INSTANTIATE_TEST_SUITE_P(
    Searches, MappedWorkerFindWindow,
    testing::Values(WorkerFindCase{"f3_whole_word_match_case", Road::kF3, "needle", true, true, Meanwhile::kNothing, 2},
                    WorkerFindCase{"f3_ignoring_case", Road::kF3, "needle", false, false, Meanwhile::kNothing, 0},
                    WorkerFindCase{"f3_match_case", Road::kF3, "needle", true, false, Meanwhile::kNothing, 1},
                    WorkerFindCase{"shift_f3_wraps_round", Road::kShiftF3, "needle", true, true, Meanwhile::kNothing,
                                   2},
                    WorkerFindCase{"enter_in_the_find_bar", Road::kEnter, "needle", true, true, Meanwhile::kNothing, 2},
                    WorkerFindCase{"shift_enter_wraps_round_ignoring_case", Road::kShiftEnter, "needle", false, false,
                                   Meanwhile::kNothing, 2},
                    WorkerFindCase{"esc_drops_the_search", Road::kF3, "needle", true, true, Meanwhile::kEscape, 2},
                    WorkerFindCase{"a_jump_replaces_it", Road::kF3, "needle", true, true, Meanwhile::kJump, 2},
                    WorkerFindCase{"a_new_search_replaces_it", Road::kF3, "needle", true, true, Meanwhile::kNewSearch,
                                   2},
                    WorkerFindCase{"not_found", Road::kEnter, "absent", true, false, Meanwhile::kNothing, -1}),
    [](const testing::TestParamInfo<WorkerFindCase>& info) { return std::string(info.param.name); });

}  // namespace
