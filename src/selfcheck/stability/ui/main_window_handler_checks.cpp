// The find bar layout and main window handler groups; see main_window_handler_checks.h.
#include "selfcheck/stability/ui/main_window_handler_checks.h"

#include <string>

#include "core/document/session/editor_session.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "search/ui/find_bar.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "selfcheck/stability/ui/window_group_seams.h"
#include "shell/window/control_numbers.h"
#include "shell/window/main_window.h"
#include "shell/window/panel_visibility.h"
#include "shell/window/window_messages.h"

namespace {

// Drives the main window's layout and message helper in the program's window, or in an invisible
// one opened and closed here, and reports deviations through the run. The find bar check lays the
// window out at its starting width, at 800 and at 1000, and compares later positions with those
// measured first, so its steps must stay in order. The handler check sends messages through Send,
// which clears the shared G_WindowHandlerProbes; the probe callbacks write there and Expect judges
// the result.
constexpr int kMainWindowNumber = 1;

// ---- the find bar's layout

struct Named {
  int gadget;
  const char* name;
};
// Entries stand from left to right: CheckNoOverlaps compares each with the one after it, so a
// control listed out of order would be reported as an overlap.
constexpr Named kRow1[] = {{FindCtl_Label, "Text_FindLabel"},     {FindCtl_Field, "String_Find"},
                           {FindCtl_Next, "Button_FindNext"},      {FindCtl_Previous, "Button_FindPrev"},
                           {FindCtl_Close, "Button_FindClose"},    {FindCtl_CopyCli, "Button_FindCopyCli"},
                           {FindCtl_MatchCase, "Check_FindCase"},  {FindCtl_WholeWord, "Check_FindWhole"},
                           {FindCtl_Regex, "Check_FindRegex"}};
constexpr Named kRow2[] = {{FindCtl_ReplaceLabel, "Text_ReplaceLabel"}, {FindCtl_ReplaceField, "String_Replace"},
                           {FindCtl_Replace, "Button_Replace"},         {FindCtl_ReplaceAll, "Button_ReplaceAll"},
                           {FindCtl_ScopeLabel, "Text_FindScopeLabel"}, {FindCtl_Scope, "Combo_FindScope"}};
constexpr int kChecks[] = {FindCtl_MatchCase, FindCtl_WholeWord, FindCtl_Regex};
constexpr int kRowStep = 28;

std::string N(int value) { return std::to_string(value); }

bool ChecksAt(int y) {
  for (int g : kChecks)
    if (Ui::GadgetY(g) != y) return false;
  return true;
}

// The first x past the gadget: at x 100 and 40 wide it gives 140, so a neighbour starting at 140
// touches without overlapping.
int Right(int gadget) { return Ui::GadgetX(gadget) + Ui::GadgetWidth(gadget); }

template <size_t n>
void CheckNoOverlaps(StabilitySuiteRun& run, const Named (&row)[n]) {
  for (size_t i = 0; i + 1 < n; ++i) {
    if (Right(row[i].gadget) > Ui::GadgetX(row[i + 1].gadget)) {
      run.Fail(std::string("Find/Replace layout test: ") + row[i].name + " right edge overlaps " + row[i + 1].name +
               ".");
    }
  }
}

// The hook runs after the real layout and before anything is measured, so what it moves is what
// the checks see.
void Layout(EditorSession* session) {
  LayoutMainWindow(session);
  if (G_WindowGroupSeamsForTest.afterLayout) G_WindowGroupSeamsForTest.afterLayout(session);
}

void CheckFindBarLayout(StabilitySuiteRun& run) {
  // The checks need an editor canvas and an SQL bar to measure. Missing ones are created here, and
  // the two flags make sure that only those are freed at the end.
  const bool madeCanvas = !Ui::IsGadget(Gadget_EditorCanvas);
  if (madeCanvas) Ui::CanvasGadget(Gadget_EditorCanvas, {kMainWindowNumber, -1, 0, 0, 100, 100});
  const bool madeSqlBar = !Ui::IsGadget(Gadget_SqlBar);
  if (madeSqlBar) Ui::ContainerGadget(Gadget_SqlBar, {kMainWindowNumber, -1, 0, 0, 100, 32});
  // The SQL bar is forced on because its top marks the lower end of the find panel; the saved
  // value goes back at the end.
  const int64_t savedSqlBar = G_SqlBarVisible;
  G_SqlBarVisible = 1;
  FindBar_Show(1, 1);
  Layout(run.session);

  const int sqlTop = Ui::GadgetY(Gadget_SqlBar), editorTop = Ui::GadgetY(Gadget_EditorCanvas);
  // Expected rows are worked out from the label, taken to sit 9 below the panel's top. With the
  // label at 109 the panel starts at 100, row 1 at 106, the boxes at 108, row 2 at 134 and row 3
  // at 162. They are reused after both resizes, so the panel's top must not move.
  const int panelTop = Ui::GadgetY(FindCtl_Label) - 9;
  const int row1 = panelTop + 6, row2 = row1 + kRowStep, checkY = row1 + 2, row3 = row2 + kRowStep;
  if (!ChecksAt(checkY)) {
    run.Fail("Find/Replace layout test: Checkboxes not on row 1 at wide width (got " + N(Ui::GadgetY(FindCtl_MatchCase)) +
             ", expected " + N(checkY) + ").");
  }
  // 6 above row 1 plus two row steps of 28 make 62, so at the wide width the SQL bar starts
  // exactly where row 3 would.
  if (sqlTop - panelTop != 62)
    run.Fail("Find/Replace layout test: Wide panel height is " + N(sqlTop - panelTop) + ", expected 62.");
  if (const int w = Ui::GadgetWidth(FindCtl_ReplaceLabel); w < 57)
    run.Fail("Find/Replace layout test: Replace label width is " + N(w) + "px, expected >= 57px to fit 'Replace:'.");
  if (Ui::GadgetX(FindCtl_Field) != Ui::GadgetX(FindCtl_ReplaceField)) {
    run.Fail("Find/Replace layout test: String_Find X (" + N(Ui::GadgetX(FindCtl_Field)) +
             ") does not align with String_Replace X (" + N(Ui::GadgetX(FindCtl_ReplaceField)) + ").");
  }
  CheckNoOverlaps(run, kRow1);
  CheckNoOverlaps(run, kRow2);

  Ui::ResizeWindow(kMainWindowNumber, -1, -1, 800, 600);
  Layout(run.session);
  const int clientW = Ui::WindowWidth(kMainWindowNumber);
  if (!ChecksAt(row3)) {
    run.Fail("Find/Replace layout test: Checkboxes not on row 3 at narrow width (got " +
             N(Ui::GadgetY(FindCtl_MatchCase)) + ", expected " + N(row3) + ").");
  }
  for (const Named& g : kRow1) {
    if (Right(g.gadget) > clientW)
      run.Fail(std::string("Find/Replace layout test: ") + g.name + " right edge exceeds clientW at narrow width.");
  }
  // One extra row must push the SQL bar and the editor down by the same 28: a top of 162 becomes
  // 190.
  if (const int d = Ui::GadgetY(Gadget_SqlBar) - sqlTop; d != kRowStep) {
    run.Fail("Find/Replace layout test: sqlTop did not move down by row step at narrow width (expected delta 28, got " +
             N(d) + ").");
  }
  if (const int d = Ui::GadgetY(Gadget_EditorCanvas) - editorTop; d != kRowStep) {
    run.Fail(
        "Find/Replace layout test: editorTop did not move down by row step at narrow width (expected delta 28, got " +
        N(d) + ").");
  }

  // Going back to wide must give exactly the first positions, which shows that the layout computes
  // them afresh instead of adding shifts to the old ones.
  Ui::ResizeWindow(kMainWindowNumber, -1, -1, 1000, 600);
  Layout(run.session);
  if (!ChecksAt(checkY)) run.Fail("Find/Replace layout test: Checkboxes did not return to row 1 on restore to wide.");
  if (Ui::GadgetY(Gadget_SqlBar) != sqlTop) run.Fail("Find/Replace layout test: sqlTop did not restore to wide position.");
  if (Ui::GadgetY(Gadget_EditorCanvas) != editorTop)
    run.Fail("Find/Replace layout test: editorTop did not restore to wide position.");

  G_SqlBarVisible = savedSqlBar;
  // The created gadgets are freed before the closing layout, which then runs with the find bar
  // hidden and the SQL bar's earlier visibility.
  if (madeSqlBar && Ui::IsGadget(Gadget_SqlBar)) Ui::FreeGadget(Gadget_SqlBar);
  if (madeCanvas && Ui::IsGadget(Gadget_EditorCanvas)) Ui::FreeGadget(Gadget_EditorCanvas);
  FindBar_Show(0, 0);
  Layout(run.session);
}

// ---- the message helper

void Expect(StabilitySuiteRun& run, bool holds, const char* failure) {
  // Besides failing the suite, this lowers the group's own status flag, so the flag must be set to
  // 1 before the first call.
  if (holds) return;
  run.Fail(failure);
  run.mainWindowHandlerFlag = 0;
}

int64_t Send(int handle, int message, int64_t first, int64_t second, int primary, int secondary) {
  // Clearing first makes each count cover one message; the fill answer survives, so callers set it
  // before they send.
  ResetTestProbes();
  if (const auto& planted = G_WindowGroupSeamsForTest.handler) return planted(handle, message, first, second, primary, secondary);
  return HandleWindowSizeAndScroll(handle, message, first, second, handle, primary, secondary, 0, 1,
                                   TestProbeRecordArgs3, TestProbeRecordArgs2, TestProbeRecordScroll);
}

}  // namespace

void ResetTestProbes() {
  const int answer = G_WindowHandlerProbes.fillAnswer;
  // The fresh record puts the scroll position at -2, which stays distinct from the -1 expected
  // when a message carries no thumb position.
  G_WindowHandlerProbes = WindowHandlerProbes{};
  G_WindowHandlerProbes.fillAnswer = answer;
}

int TestProbeRecordArgs3(int window, int width, int height, int64_t) {
  WindowHandlerProbes& p = G_WindowHandlerProbes;
  ++p.sizeCalls;
  p.sizeWindow = window, p.sizeWidth = width, p.sizeHeight = height;
  return 0;
}

int TestProbeRecordArgs2(int window, int64_t first) {
  WindowHandlerProbes& p = G_WindowHandlerProbes;
  ++p.fillCalls;
  p.fillWindow = window, p.fillFirst = first;
  return p.fillAnswer;
}

int TestProbeRecordScroll(int gadget, int pane, int position) {
  WindowHandlerProbes& p = G_WindowHandlerProbes;
  ++p.scrollCalls;
  p.scrollGadget = gadget, p.scrollPane = pane, p.scrollPosition = position;
  return 0;
}

void RunFindBarLayoutChecks(StabilitySuiteRun& run) {
  run.Log("Point 15q: Find/Replace bar layout invariants");
  bool opened = false;
  if (!Ui::IsWindow(kMainWindowNumber)) {
    opened = Ui::OpenWindow(kMainWindowNumber, 0, 0, 1000, 600, u"find_layout_test",
                            Ui::Window_Invisible | Ui::Window_Borderless) == kMainWindowNumber;
    if (opened) FindBar_Create();
  }
  // Without the bar's label and fields nothing can be measured, and the group ends without a
  // failure.
  const bool ready = Ui::IsWindow(kMainWindowNumber) && Ui::IsGadget(FindCtl_Label) && Ui::IsGadget(FindCtl_Field) &&
                     Ui::IsGadget(FindCtl_ReplaceLabel) && Ui::IsGadget(FindCtl_ReplaceField);
  if (ready) CheckFindBarLayout(run);
  if (opened && Ui::IsWindow(kMainWindowNumber)) Ui::CloseWindow(kMainWindowNumber);
}

void RunMainWindowHandlerChecks(StabilitySuiteRun& run) {
  run.Log("Point 15o: MainWindow handler contract");
  int window = kMainWindowNumber, primary = Gadget_VScrollPane0, secondary = Gadget_VScrollPane1;
  bool owned = false;
  if (!(Ui::IsWindow(window) && Ui::IsGadget(primary) && Ui::IsGadget(secondary))) {
    window = Ui::OpenWindow(Ui::Any, 0, 0, 320, 220, u"stability_mainwindow_handler", Ui::Window_Invisible);
    owned = window >= 0;
    // The runtime's scroll bars are canvases the program draws; two stand for the editor's.
    primary = owned ? Ui::CanvasGadget(Ui::Any, {window, -1, 0, 0, 16, 120}) : -1;
    secondary = owned ? Ui::CanvasGadget(Ui::Any, {window, -1, 20, 0, 16, 120}) : -1;
  }
  if (window < 0 || primary < 0 || secondary < 0) {
    run.mainWindowHandlerFlag = -1;
  } else {
    run.mainWindowHandlerFlag = 1;
    // A reference, not a copy: ResetTestProbes assigns into the same object, so p shows the latest
    // message's recordings.
    const WindowHandlerProbes& p = G_WindowHandlerProbes;
    // With a fill answer of 1 the helper must return 1; with 0 it must leave the message to the
    // default handling.
    G_WindowHandlerProbes.fillAnswer = 1;
    int64_t r = Send(window, kMessageEraseBackground, 123, 0, primary, secondary);
    Expect(run, r == 1, "MainWindow handler WM_ERASEBKGND success must return 1.");
    Expect(run, p.fillCalls == 1, "MainWindow handler WM_ERASEBKGND must call fill callback once.");
    Expect(run, p.sizeCalls == 1 && p.sizeWidth == -1 && p.sizeHeight == -1,
           "MainWindow handler WM_ERASEBKGND must request live status width refresh with -1/-1.");
    G_WindowHandlerProbes.fillAnswer = 0;
    r = Send(window, kMessageEraseBackground, 456, 0, primary, secondary);
    Expect(run, r == kProcessDefaultEvents, "MainWindow handler WM_ERASEBKGND fallback must return #ProcessDefaultEvents.");
    // The low word holds the width and the high word the height: 0x007B is 123 and 0x004D is 77.
    r = Send(window, kMessageSize, 0, 0x4D007B, primary, secondary);
    Expect(run, r == kProcessDefaultEvents, "MainWindow handler WM_SIZE must return #ProcessDefaultEvents.");
    Expect(run, p.sizeCalls == 1 && p.sizeWidth == 123 && p.sizeHeight == 77,
           "MainWindow handler WM_SIZE must pass extracted client width/height to status callback.");
    r = Send(window, kMessageVScroll, 0, primary, primary, secondary);
    Expect(run, r == kProcessDefaultEvents, "MainWindow handler WM_VSCROLL primary must return #ProcessDefaultEvents.");
    Expect(run, p.scrollCalls == 1 && p.scrollGadget == primary && p.scrollPane == 0 && p.scrollPosition == -1,
           "MainWindow handler WM_VSCROLL primary routing mismatch.");
    // The upper half carries the thumb position, 37, and the lower the scroll code; the bar is
    // named by the second value, which must select pane 1.
    r = Send(window, kMessageVScroll, 37 * 65536 + kScrollThumbTrack, secondary, primary, secondary);
    Expect(run, r == kProcessDefaultEvents,
           "MainWindow handler WM_VSCROLL secondary must return #ProcessDefaultEvents.");
    Expect(run, p.scrollCalls == 1 && p.scrollGadget == secondary && p.scrollPane == 1 && p.scrollPosition == 37,
           "MainWindow handler WM_VSCROLL secondary thumb routing mismatch.");
  }
  if (owned && Ui::IsWindow(window)) Ui::CloseWindow(window);
}
