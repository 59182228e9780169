// The caret, the selection and typing under the filters that hide lines, on the real main window,
// offscreen, with a log read from disk by the program's own loader: under the level filter
// (Ctrl+Alt+E, Errors only) and the line filter, every key that moves the caret lands on a line
// the view shows, the view follows it and the thumb stands where the shown rows put it, and
// typed text goes into the line the caret is seen on (read back from the saved file). The CSV
// grid's column filter keeps the cursor on the rows it shows. With QUORVEX_SHOT_DIR set the window
// is saved there as filtered_caret_<case>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/document/background/deferred_jobs.h"
#include "core/text/text_utf.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "search/editor/filter/line_filter.h"
#include "shell/bars/status_messages.h"
#include "tabular/editor/filter/csv_column_filter.h"
#include "tests/support/window/canvas_pixels.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/rows/display_rows.h"
#include "view/rows/row_mappings.h"
#include "view/state/view_metrics.h"
#include "view/ui/scroll_bar_canvas.h"
#include "view/wiring/view_settings.h"
#include "tabular/state/table_state.h"
#include "logs/levels/session_log_levels.h"
#include "search/state/line_filter_state.h"
#include "search/state/find_texts_state.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

using QuorvexTest::MainWindowFixture;

struct FilterCase {
  const char* name;
  std::function<void(EditorSession*)> apply;
  const char16_t* refusal;  // what typing says when the filter takes no edits, else null
};

// Main loop passes with the frame timer's steps (the fixture starts no timers) until `done`.
bool PassUntil(EditorSession* s, const std::function<bool()>& done) {
  for (int i = 0; i < 1000 && !done(); ++i) {
    MainLoopPass(2);
    PumpDeferredJobs();
    RunBackgroundOpStep(s);
  }
  MainWindowFixture::Pump();
  return done();
}

void LevelFilter(EditorSession* s) {
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | Ui::KeyAlt | 'E');  // Errors only
  MainWindowFixture::Pump();
  ASSERT_TRUE(PassUntil(s, [s] { return SessionLogLevelsOf(s).levelFilterActive == 1; }));
}

void LineFilter(EditorSession* s) {
  FindTextsOf(s).SearchText = u"ERROR";
  SetFilterAsYouType(s, 1);
  ASSERT_TRUE(PassUntil(s, [s] { return IsLineFilterRunning(s) == 0; }));
  ASSERT_EQ(LineFilterOf(s).visibleCount, 120);
}

class FilteredCaretWindow : public MainWindowFixture, public testing::WithParamInterface<FilterCase> {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ClearStatusMessage();  // what an earlier test said is not this one's
    path_ = QuorvexTest::TestDir() + "/app.log";
    std::string text;
    for (int i = 0; i < 1200; ++i) {
      const bool error = i % 10 == 7;
      text += "2026-01-01T00:00:00Z " + std::string(error ? "ERROR broke " : "INFO fine ") + std::to_string(i) + "\n";
      if (error) shown_.push_back(i);
    }
    QuorvexTest::WriteBytes(path_, text);
  }
  void TearDown() override {
    ClearDeferredJobs();
    MainWindowFixture::TearDown();
  }
  static void Press(int key) {
    Ui::SimulateKey(1, -1, key);
    Pump();
  }
  // The caret on the k-th shown line, the status line saying so, its row in view.
  void ExpectCaretOnShown(EditorSession* s, size_t k, const char* after) {
    ASSERT_LT(k, shown_.size());
    EXPECT_EQ(CaretOf(s).caretLine, shown_[k]) << after;
    const std::u16string status = Ui::GetGadgetText(Gadget_StatusBar);
    const std::u16string line = u"Line: " + Utf8ToUtf16(std::to_string(shown_[k] + 1)) + u" ";
    EXPECT_NE(status.find(line), std::u16string::npos) << after << ": " << Utf16ToUtf8(status);
    EXPECT_LE(PaneStateOf(s).TopLineValue, int64_t(k)) << after;
    EXPECT_LT(int64_t(k), PaneStateOf(s).TopLineValue + G_VisibleRows) << after;
  }
  std::string path_;
  std::vector<int64_t> shown_;
};

TEST_P(FilteredCaretWindow, EveryCaretMoveLandsOnAShownLine) {
  EditorSession* s = Open(path_);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(IsMappedLargeFile(s), 0);
  Ui::SetActiveGadget(Gadget_EditorCanvas);
  Press(Ui::KeyCtrl | Ui::VK_End);  // the view away from the top before the filter comes on
  GetParam().apply(s);
  ASSERT_EQ(GetDisplayLineCount(s, 0), int64_t(shown_.size()));
  ASSERT_GT(int64_t(shown_.size()), G_VisibleRows);
  EXPECT_TRUE(std::binary_search(shown_.begin(), shown_.end(), CaretOf(s).caretLine))
      << "the filter puts the caret on a shown line, not on " << CaretOf(s).caretLine;

  Press(Ui::KeyCtrl | Ui::VK_Home);
  ExpectCaretOnShown(s, 0, "Ctrl+Home");
  int64_t trackTop = 0, thumbTop = -1, trackHeight = 0, thumbHeight = 0;
  GetScrollBarThumbGeometry(s, &trackTop, &trackHeight, &thumbTop, &thumbHeight, nullptr, 0);
  EXPECT_EQ(thumbTop, trackTop) << "the thumb at the top with the first shown row";
  Press(Ui::VK_Down);
  ExpectCaretOnShown(s, 1, "Down");
  Press(Ui::VK_Next);
  ExpectCaretOnShown(s, size_t(1 + G_VisibleRows), "Page Down");
  Press(Ui::VK_Up);
  ExpectCaretOnShown(s, size_t(G_VisibleRows), "Up");
  Press(Ui::VK_Prior);
  ExpectCaretOnShown(s, 0, "Page Up");
  Press(Ui::KeyCtrl | Ui::VK_End);
  ExpectCaretOnShown(s, shown_.size() - 1, "Ctrl+End");
  GetScrollBarThumbGeometry(s, &trackTop, &trackHeight, &thumbTop, &thumbHeight, nullptr, 0);
  EXPECT_EQ(thumbTop + thumbHeight, trackTop + trackHeight) << "the thumb at the bottom with the last shown row";
  Press(Ui::VK_Down);
  ExpectCaretOnShown(s, shown_.size() - 1, "Down on the last shown line");
  Press(Ui::VK_Right);
  ExpectCaretOnShown(s, shown_.size() - 1, "Right at the end of the last shown line");
  EXPECT_EQ(CaretOf(s).caretColumn, GetSessionLineLength(s, shown_.back()));

  // Across the hidden lines sideways: Left at column 0 goes to the end of the line shown above,
  // Right at the end of a line to the start of the line shown below, Ctrl+Left too.
  Press(Ui::KeyCtrl | Ui::VK_Home);
  Press(Ui::VK_Down);
  Press(Ui::VK_Left);
  ExpectCaretOnShown(s, 0, "Left at column 0");
  EXPECT_EQ(CaretOf(s).caretColumn, GetSessionLineLength(s, shown_[0]));
  Press(Ui::VK_Right);
  ExpectCaretOnShown(s, 1, "Right at the line end");
  EXPECT_EQ(CaretOf(s).caretColumn, 0);
  Press(Ui::KeyCtrl | Ui::VK_Left);
  ExpectCaretOnShown(s, 0, "Ctrl+Left at column 0");
  Press(Ui::VK_Home);

  // Shift+Down selects from one shown line to the next.
  Press(Ui::KeyShift | Ui::VK_Down);
  ExpectCaretOnShown(s, 1, "Shift+Down");
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 1);
  EXPECT_EQ(CaretOf(s).selectionAnchor, LineColToSessionPos(s, shown_[0], 0));
  EXPECT_EQ(CaretOf(s).selectionActive, LineColToSessionPos(s, shown_[1], 0));
  Press(Ui::VK_Home);

  // Typed text goes into the line the caret is seen on, and shows there; or the filter takes no
  // edits and says so.
  const std::vector<int> before = QuorvexTest::CanvasPixels();
  Ui::SimulateKey(1, -1, 'Z', u"Z");
  Ui::SimulateKey(1, -1, 'Z', u"Z");
  Pump();
  std::string expected;
  for (int i = 0; i < 1200; ++i) {
    const bool typed = !GetParam().refusal && i == shown_[1];
    expected += (typed ? "ZZ" : "") + std::string("2026-01-01T00:00:00Z ") +
                (i % 10 == 7 ? "ERROR broke " : "INFO fine ") + std::to_string(i) + "\n";
  }
  if (GetParam().refusal) {
    EXPECT_NE(Ui::GetGadgetText(Gadget_StatusBar).find(GetParam().refusal), std::u16string::npos)
        << Utf16ToUtf8(Ui::GetGadgetText(Gadget_StatusBar));
    ClearStatusMessage();
    Pump();
  } else {
    EXPECT_EQ(GetSessionLine(s, shown_[1]).substr(0, 4), u"ZZ20");
    EXPECT_NE(QuorvexTest::CanvasPixels(), before) << "the typed text shows";
    EXPECT_EQ(QuorvexTest::CanvasPixels(), QuorvexTest::CanvasPixelsDrawnAfresh(s)) << "where a fresh paint puts it";
  }
  ExpectCaretOnShown(s, 1, "typing");
  QuorvexTest::SaveWindowShot(std::string("filtered_caret_") + GetParam().name + ".png");
  Press(Ui::KeyCtrl | 'S');
  EXPECT_EQ(QuorvexTest::ReadBytes(path_), expected);
}

INSTANTIATE_TEST_SUITE_P(Filters, FilteredCaretWindow,
                         testing::Values(FilterCase{"level", LevelFilter, nullptr},
                                         FilterCase{"line", LineFilter,
                                                    u"Edit: unavailable while Filter-as-you-type is active."}),
                         [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

using CsvFilterCaretWindow = MainWindowFixture;

// The CSV grid's column filter: a cursor on a row the filter hides moves onto a shown one, and the
// cursor keys, Ctrl+Home and Ctrl+End stay on the rows it shows (the frozen header, the matches).
TEST_F(CsvFilterCaretWindow, TheColumnFilterKeepsTheCursorOnItsRows) {
  const std::string path = QuorvexTest::TestDir() + "/cities.csv";
  std::string text = "id,name,city\n";
  const char* cities[] = {"Oslo", "Accra", "Lima"};
  std::vector<int64_t> shown = {0};  // the header
  for (int i = 0; i < 300; ++i) {
    text += std::to_string(i) + ",name" + std::to_string(i) + "," + cities[i % 3] + "\n";
    if (i % 3 == 2) shown.push_back(i + 1);
  }
  QuorvexTest::WriteBytes(path, text);
  EditorSession* s = Open(path);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(TableModeOf(s).CsvGridView, 1);
  Ui::SetActiveGadget(Gadget_EditorCanvas);
  Ui::SimulateKey(1, -1, Ui::VK_Down);
  Ui::SimulateKey(1, -1, Ui::VK_Down);
  Pump();
  ASSERT_EQ(CaretOf(s).caretLine, 2);  // id 1, Accra
  ASSERT_EQ(LaunchCsvColumnFilter(s, 2, u"Lima", 0), 1);
  ASSERT_TRUE(PassUntil(s, [s] { return TableModeOf(s).CsvFilterRowCount == 100; }));
  EXPECT_EQ(GetDisplayLineCount(s, 0), int64_t(shown.size()));
  EXPECT_GE(DocLineToGridRow(s, CaretOf(s).caretLine), 0) << "the cursor left on hidden line " << CaretOf(s).caretLine;
  const auto press = [](int key) {
    Ui::SimulateKey(1, -1, key);
    Pump();
  };
  press(Ui::KeyCtrl | Ui::VK_Home);
  EXPECT_EQ(CaretOf(s).caretLine, 0);
  press(Ui::VK_Down);
  EXPECT_EQ(CaretOf(s).caretLine, shown[1]);
  press(Ui::VK_Down);
  EXPECT_EQ(CaretOf(s).caretLine, shown[2]);
  press(Ui::VK_Next);
  EXPECT_EQ(CaretOf(s).caretLine, shown[size_t(2 + G_VisibleRows)]);
  press(Ui::KeyCtrl | Ui::VK_End);
  EXPECT_EQ(CaretOf(s).caretLine, shown.back());
  press(Ui::VK_Up);
  EXPECT_EQ(CaretOf(s).caretLine, shown[shown.size() - 2]);
  QuorvexTest::SaveWindowShot("filtered_caret_csv.png");
  ClearStatusMessage();  // the filter's message is this test's
}

}  // namespace
