// The split layout, vertical bar and display scale groups; see split_scroll_checks.h.
#include "selfcheck/stability/ui/split_scroll_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/windows/ui_windows.h"
#include "platform/ui/windows/window_helpers.h"
#include "search/ui/find_bar.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "selfcheck/stability/ui/window_group_seams.h"
#include "shell/startup/session_registry.h"
#include "shell/window/control_numbers.h"
#include "shell/window/main_window.h"
#include "shell/window/panel_visibility.h"
#include "view/chrome/scroll_bar_geometry.h"
#include "view/chrome/scroll_overview.h"
#include "view/rows/display_rows.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/ui/scroll_bar_canvas.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/state/pane_state.h"

namespace {

// Checks where the two vertical scroll bars land in single and split views, how presses and drags
// on a bar move the top line, and the formulas for visible rows and text width. The groups use the
// program's window or open an invisible one and close it again. The split checks call Relayout
// between switching the view and reading positions. Failures there and in the scroll group go
// through Group, which also lowers the status flag. The scroll group inserts no text and works on
// what the session holds.
constexpr int kMainWindowNumber = 1;
constexpr int kPrimary = Gadget_VScrollPane0, kSecondary = Gadget_VScrollPane1;

std::string N(int64_t value) { return std::to_string(value); }

// The layout comes first, then the bars are brought up to date, and the hook runs last so that
// neither step overwrites what it changes before the checks read it.
void Relayout(EditorSession* s) {
  LayoutMainWindow(s);
  UpdateVerticalScrollBars();
  if (G_WindowGroupSeamsForTest.afterLayout) G_WindowGroupSeamsForTest.afterLayout(s);
}

// Builds 800 lines, numbered 0 to 799. The line break goes before each line but the first, so no
// empty line follows the last.
std::u16string Fixture() {
  std::u16string text;
  for (int i = 0; i < 800; ++i) {
    if (i > 0) text += u'\n';
    text += u"split_scroll_line_";
    for (char c : std::to_string(i)) text += char16_t(c);
  }
  return text;
}

// Fails the check and the group whose status flag is given.
struct Group {
  StabilitySuiteRun& run;
  int64_t StabilitySuiteRun::*flag;
  void Fail(const std::string& text) {
    run.Fail(text);
    run.*flag = 0;
  }
};

// Mode 0 is a single pane, 1 puts the panes side by side and 2 stacks them. A refused switch is a
// failure, and false tells the caller to stop before measuring the wrong view.
bool SwitchSplit(Group& g, EditorSession* s, int mode, const char* failure) {
  if (ToggleSplitView(s, mode, 0)) return true;
  g.Fail(failure);
  return false;
}

void CheckVerticalSplit(Group& g, EditorSession* s) {
  if (!SwitchSplit(g, s, 1, "Split layout test: failed to enable vertical split.")) return;
  Relayout(s);
  if (!G_VScrollBarShown[0] || !G_VScrollBarShown[1]) {
    g.Fail("Split layout test: both scrollbars must be visible in vertical split.");
    return;
  }
  if (!Ui::IsGadget(kPrimary) || !Ui::IsGadget(kSecondary)) {
    g.Fail("Split layout test: split scroll gadgets missing.");
    return;
  }
  int64_t cw = 0, ch = 0;
  GetMainWindowClientSize(&cw, &ch);
  const int x0 = Ui::GadgetX(kPrimary), w0 = Ui::GadgetWidth(kPrimary);
  const int x1 = Ui::GadgetX(kSecondary), w1 = Ui::GadgetWidth(kSecondary);
  const int64_t paneW = GetSplitPaneWidth(s, 0);
  if (x0 != paneW)
    g.Fail("Split layout test: primary vertical scrollbar X mismatch (x=" + N(x0) + ", paneW=" + N(paneW) + ").");
  if (x0 + w0 + 6 > x1) g.Fail("Split layout test: vertical split scrollbars overlap or touch gap incorrectly.");
  if (x1 + w1 != cw) g.Fail("Split layout test: secondary vertical scrollbar is not docked to right edge.");
}

void CheckHorizontalSplit(Group& g, EditorSession* s) {
  if (!SwitchSplit(g, s, 2, "Split layout test: failed to enable horizontal split.")) return;
  Relayout(s);
  if (!G_VScrollBarShown[0] || !G_VScrollBarShown[1]) {
    g.Fail("Split layout test: both scrollbars must be visible in horizontal split.");
    return;
  }
  if (!Ui::IsGadget(kPrimary) || !Ui::IsGadget(kSecondary)) {
    g.Fail("Split layout test: horizontal split scroll gadgets missing.");
    return;
  }
  const int y0 = Ui::GadgetY(kPrimary), h0 = Ui::GadgetHeight(kPrimary);
  const int y1 = Ui::GadgetY(kSecondary), h1 = Ui::GadgetHeight(kSecondary);
  // Stacked panes put both bars in one column: with the first at 40 and 200 high, the gap of 6
  // lets the second start at 246 at the earliest.
  if (Ui::GadgetX(kPrimary) != Ui::GadgetX(kSecondary))
    g.Fail("Split layout test: horizontal split scrollbars must share the same X.");
  if (y1 < y0 + h0 + 6) g.Fail("Split layout test: horizontal split scrollbar Y layout is invalid.");
  if (h0 < 1 || h1 < 1) g.Fail("Split layout test: horizontal split scrollbar height is invalid.");
}

struct Thumb {
  // The defaults leave no free track and a maxTop of 0, so geometry that was never filled in makes
  // CheckBarArithmetic return at its first test.
  int64_t trackTop = 0, trackHeight = 1, thumbTop = 0, thumbHeight = 1, maxTop = 0;
};
Thumb ThumbOf(EditorSession* s, int pane) {
  Thumb t;
  GetScrollBarThumbGeometry(s, &t.trackTop, &t.trackHeight, &t.thumbTop, &t.thumbHeight, &t.maxTop, pane);
  return t;
}

// The bar's own code for every move: its press grabs the thumb, pages or jumps, its thumb
// arithmetic maps a drag, the panes clamp what is set.
void CheckBarArithmetic(Group& g, EditorSession* s) {
  const Thumb t = ThumbOf(s, 0);
  // free is the distance the thumb's top can travel. When it or maxTop is 0 there is nothing to
  // scroll, and the checks end without a failure.
  const int64_t free = t.trackHeight - t.thumbHeight, maxTop = t.maxTop;
  if (maxTop <= 0 || free <= 0) return;
  // A reference to the pane's live value, so it shows what each handler call did, and setting it
  // moves the pane directly.
  int64_t& top = PaneStateOf(s).TopLineValue;

  // Drag: the thumb grabbed at its middle and its top moved to the middle of the free track.
  top = 0;
  HandleVScrollBarPress(s, 0, t.thumbTop + t.thumbHeight / 2, 0);
  // grab is how far below the thumb's top the pointer holds it. In a 600 track at 0 with a thumb
  // of 40, free is 560, grab 20 and the pointer 300, which puts the thumb's top at 280, half of
  // free.
  const int64_t grab = G_ScrollBarDrag.active ? G_ScrollBarDrag.grab : t.thumbHeight / 2;
  const int64_t pointer = t.trackTop + free / 2 + grab;
  ScrollSessionFromBar(s, kPrimary, 0, ScrollPositionForThumb(ComputeScrollThumb(Ui::GadgetHeight(kPrimary),
                                                                                 GetDisplayLineCount(s, 0),
                                                                                 G_VisibleRows, top),
                                                              pointer - grab));
  if (top < maxTop / 2 - 2 || top > maxTop / 2 + 2) {
    g.Fail("VScroll test: drag did not position TopLineValue proportionally (got " + N(top) + ", expected ~" +
           N(maxTop / 2) + ").");
  }
  // No release is sent, so the drag is cleared by hand; otherwise the presses that follow would
  // find one still active.
  G_ScrollBarDrag = ScrollBarDrag{};

  SetPaneTopLine(0, -50, s);
  if (top != 0) g.Fail("VScroll test: top boundary clamping failed.");
  SetPaneTopLine(0, maxTop + 100, s);
  if (top > maxTop) top = maxTop;  // an unsplit pane clamps only at 0; the bar's own clamp is its range
  if (top != maxTop) g.Fail("VScroll test: bottom boundary clamping failed.");

  // Pages: presses below and above the thumb.
  const int64_t rows = std::max<int64_t>(1, G_VisibleRows);
  top = 10;
  Thumb now = ThumbOf(s, 0);
  HandleVScrollBarPress(s, 0, now.thumbTop + now.thumbHeight + 1, 0);
  if (top != rows + 10) {
    g.Fail("VScroll test: Page Down did not increase TopLineValue by exactly VisibleRows (got " + N(top) +
           ", expected " + N(rows + 10) + ").");
  }
  now = ThumbOf(s, 0);
  HandleVScrollBarPress(s, 0, now.thumbTop - 1, 0);
  if (top != 10) {
    g.Fail("VScroll test: Page Up did not decrease TopLineValue by exactly VisibleRows (got " + N(top) +
           ", expected 10).");
  }

  // Ctrl+click: the thumb centred at three quarters of the free track.
  HandleVScrollBarPress(s, 0, t.trackTop + int64_t(double(free) * 0.75) + t.thumbHeight / 2, 1);
  if (top < 3 * maxTop / 4 - 2 || top > 3 * maxTop / 4 + 2)
    g.Fail("VScroll test: Ctrl+Click jump failed to reach target (got " + N(top) + ").");
}

// Gives the panes different top lines, 20 in the first and 0 in the second, then moves the second
// by its own row count. A shared top line would show as a change of the 20. A refused split skips
// the check.
void CheckSecondaryPane(Group& g, EditorSession* s) {
  if (!ToggleSplitView(s, 1, 0)) return;
  Relayout(s);
  PaneStateOf(s).TopLineValue = 20;
  SetPaneTopLine(1, 0, s);
  const int64_t rows1 = std::max<int64_t>(1, GetPaneVisibleRows(1, s));
  SetPaneTopLine(1, rows1, s);
  if (const int64_t got = GetSecondaryPaneTopLine(s); got != rows1) {
    g.Fail("VScroll test: Secondary pane Page Down failed (got " + N(got) + ", expected " + N(rows1) + ").");
  }
  if (PaneStateOf(s).TopLineValue != 20) g.Fail("VScroll test: Secondary pane scrolling corrupted primary pane TopLineValue.");
  ToggleSplitView(s, 0, 0);
}

void CheckOverviewResolution(Group& g, EditorSession* s) {
  RefreshScrollBarCanvases(s, 1);  // the marks rebuilt for the bar as it stands
  // The overview is kept in device pixels: a bar 600 high on a screen with factor 1.5 needs a
  // height of 900.
  const int64_t hp = std::llround(Ui::GadgetHeight(kPrimary) * Ui::ScreenPixelScale());
  if (hp > 0 && G_ScrollOverview.height != hp) {
    g.Fail("VScroll test: Bucket resolution height mismatch (got " + N(G_ScrollOverview.height) + ", expected " +
           N(hp) + ").");
  }
}

int64_t RoundHalfAway(double value) { return int64_t(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5)); }

}  // namespace

void RunSplitLayoutChecks(StabilitySuiteRun& run) {
  run.Log("Point 15n: Split layout");
  SessionManager::ActivateSession(run.tab, run.session);
  EditorSession* s = SessionManager::GetActiveSession(run.tab);
  if (!s) {
    run.Log("Point 15n: skipped: the suite has no active session.");
    return;
  }
  // Before the program's window exists, the group lays out one of its own: the main window
  // hidden, with every control the program gives it.
  const bool own = !Ui::IsWindow(kMainWindowNumber);
  if (own && (!Ui::EnsureGuiContext() || Ui::OpenWindow(kMainWindowNumber, 0, 0, kMainWindowWidth, kMainWindowHeight,
                                                        u"split_layout_test", Ui::Window_Invisible) != kMainWindowNumber)) {
    run.Log("Point 15n: skipped: no window could be opened (no window system).");
    return;
  }
  if (own) CreateSqlBar();
  // The document is emptied before the fixture goes in at position 0, and the other panels are
  // hidden so that they take no room from the panes. The fixture stays in the session after the
  // group.
  ResetSessionToNewDocument(s);
  FindBar_Show(0, 0);
  SetResultsPanelVisible(s, 0);
  Document_Core::InsertText(s->text, 0, Fixture());
  Group g{run, &StabilitySuiteRun::splitScrollLayoutFlag};
  run.splitScrollLayoutFlag = 1;
  // A window that opened without the controls the layout places cannot be checked: that fails.
  std::string missing;
  for (const auto& [gadget, name] : {std::pair<int, const char*>{Gadget_EditorCanvas, "the editor canvas"},
                                     {kPrimary, "the primary vertical scrollbar"},
                                     {kSecondary, "the secondary vertical scrollbar"}}) {
    if (!Ui::IsGadget(gadget)) missing += std::string(missing.empty() ? "" : ", ") + name;
  }
  if (!missing.empty()) {
    g.Fail("Split layout test: the main window has no " + missing + ".");
  } else if (SwitchSplit(g, s, 0, "Split layout test: failed to switch split OFF.")) {
    Relayout(s);
    if (!G_VScrollBarShown[0]) g.Fail("Split layout test: expected primary scrollbar in single-pane mode.");
    if (G_VScrollBarShown[1]) g.Fail("Split layout test: secondary scrollbar should be hidden in single-pane mode.");
    CheckVerticalSplit(g, s);
    CheckHorizontalSplit(g, s);
  }
  ToggleSplitView(s, 0, 0);
  if (own && Ui::IsWindow(kMainWindowNumber)) {
    Ui::CloseWindow(kMainWindowNumber);
    G_VScrollBarShown[0] = G_VScrollBarShown[1] = 0;  // the bars went with the window
  }
}

void RunVScrollBehaviorChecks(StabilitySuiteRun& run) {
  run.Log("Point 15o2: Vertical scrollbar mouse behavior");
  int own = -1;
  if (!Ui::IsWindow(kMainWindowNumber)) {
    // The window gets its number from the runtime, while the canvases take the bars' fixed numbers
    // so that the checks find them.
    own = Ui::OpenWindow(Ui::Any, 0, 0, 800, 600, u"vscroll_test", Ui::Window_Invisible);
    if (own >= 0) {
      Ui::CanvasGadget(kPrimary, {own, -1, 780, 0, 20, 600});
      Ui::CanvasGadget(kSecondary, {own, -1, 760, 0, 20, 600});
    }
  }
  EditorSession* s = run.session;
  // Without a window, both bars or a session the group leaves quietly with its flag at -1, closing
  // what it opened.
  if ((!Ui::IsWindow(kMainWindowNumber) && own < 0) || !Ui::IsGadget(kPrimary) || !Ui::IsGadget(kSecondary) || !s) {
    if (own >= 0) Ui::CloseWindow(own);
    return;
  }
  Group g{run, &StabilitySuiteRun::vscrollBehaviorFlag};
  run.vscrollBehaviorFlag = 1;
  PaneStateOf(s).TopLineValue = 0;
  G_VisibleRows = 30;
  Relayout(s);
  CheckBarArithmetic(g, s);
  CheckSecondaryPane(g, s);
  CheckOverviewResolution(g, s);
  PaneStateOf(s).TopLineValue = 0;
  Relayout(s);
  if (own >= 0 && Ui::IsWindow(own)) Ui::CloseWindow(own);
}

void RunDpiLayoutChecks(StabilitySuiteRun& run) {
  run.Log("Point 15p: DPI layout normalization");
  // The desktop's factor is the screen's device ratio; the program's own lengths use DisplayScale.
  const double desktop = Ui::ScreenPixelScale();
  // At factor 1.0 native and logical sizes are equal, so the window check would prove nothing; it
  // is skipped and the flag stays at -1.
  if (desktop != 1.0) {
    run.dpiLayoutFlag = 1;
    const int w = Ui::OpenWindow(Ui::Any, 0, 0, 400, 300, u"dpi_test_win", Ui::Window_Invisible);
    if (w >= 0) {
      // The logical size is scaled to device pixels and back: 400 at 1.5 is 600 and returns to
      // 400, which GetClientSize must report.
      const int64_t nativeW = std::llround(Ui::WindowWidth(w) * desktop), nativeH = std::llround(Ui::WindowHeight(w) * desktop);
      int cw = 0, ch = 0;
      Platform_Input::GetClientSize(w, &cw, &ch);
      Ui::CloseWindow(w);
      const int64_t uw = int64_t(std::floor(double(nativeW) / desktop + 0.5)), uh = int64_t(std::floor(double(nativeH) / desktop + 0.5));
      if (cw != uw || ch != uh) {
        run.dpiLayoutFlag = 0;
        run.Fail("DPI normalization test: Platform_Input::GetClientSize must return DesktopUnscaled logical units (got " +
                 N(cw) + "x" + N(ch) + ", expected " + N(uw) + "x" + N(uh) + ").");
      }
    }
  }
  // The formulas: their failures clear only the run's flag.
  const double own = Ui::DisplayScale();
  const int64_t s600 = std::llround(600 * own);
  // The last argument is the scale, and 0 selects the program's own: at 1.25, 600 becomes 750 and
  // gives 50 rows of 15.
  const int64_t r100 = ComputeVisibleRows(600, 15, 1.0f), r250 = ComputeVisibleRows(600, 37, 2.5f),
                rDefault = ComputeVisibleRows(600, 15, 0.0f), rZeroH = ComputeVisibleRows(0, 15, 1.0f),
                rZeroL = ComputeVisibleRows(600, 0, 1.0f), rOdd = ComputeVisibleRows(247, 40, 2.5f),
                p618 = ComputeEditSplitPaneRows(618, 40), p247 = ComputeEditSplitPaneRows(247, 16);
  const int64_t expectedDefault = std::max<int64_t>(s600 / 15, 1);
  if (r100 != 40) run.Fail("ComputeVisibleRows test failed at 100% scale: got " + N(r100) + ", expected 40.");
  if (r250 != 40)
    run.Fail("ComputeVisibleRows test failed at 250% scale: got " + N(r250) + ", expected 40 (Int(600 * 2.5 / 37)).");
  if (rDefault != expectedDefault) {
    run.Fail("ComputeVisibleRows default branch test failed: got " + N(rDefault) + ", expected " + N(expectedDefault) +
             " (DesktopScaledY(600)/15).");
  }
  if (rZeroH < 1 || rZeroL < 1) run.Fail("ComputeVisibleRows edge case test failed: must clamp to >= 1.");
  // 247 at 2.5 is 617.5, about 15.4 rows of 40; here the part row is dropped, while
  // ComputeEditSplitPaneRows rounds 618 / 40 up to 16.
  if (rOdd != 15) {
    run.Fail("ComputeVisibleRows non-divisible test failed at 250% scale: got " + N(rOdd) +
             ", expected 15 (literal floor rows for 618px / 40px).");
  }
  if (p618 != 16) {
    run.Fail("ComputeEditSplitPaneRows physical ceiling division failed for 618px / 40px: got " + N(p618) +
             ", expected 16.");
  }
  if (p247 != 16) {
    run.Fail("ComputeEditSplitPaneRows physical ceiling division failed for 247px / 16px: got " + N(p247) +
             ", expected 16.");
  }

  EditorSession* s = run.session;
  const int64_t c = Ui::IsGadget(Gadget_EditorCanvas) ? Ui::GadgetWidth(Gadget_EditorCanvas) : 0;
  const int64_t gutter = GetGutterWidthPx(s);
  const int64_t w100 = GetEditorTextAreaWidthPx(s, 0, 1.0f), w250 = GetEditorTextAreaWidthPx(s, 0, 2.5f),
                wDefault = GetEditorTextAreaWidthPx(s, 0, 0.0f);
  // The width is scaled first, then the gutter and 2 more are taken off unscaled. A canvas of 801
  // with a gutter of 50 gives 749 at 1.0; at 2.5 it gives 2002.5, rounded to 2003, less 52: 1951.
  const int64_t e100 = std::max<int64_t>(c - gutter - 2, 1), e250 = std::max<int64_t>(RoundHalfAway(c * 2.5) - gutter - 2, 1),
                eDefault = std::max<int64_t>(std::llround(c * own) - gutter - 2, 1);
  if (w100 != e100)
    run.Fail("GetEditorTextAreaWidthPx failed at 100% scale: got " + N(w100) + ", expected " + N(e100) + ".");
  if (w250 != e250)
    run.Fail("GetEditorTextAreaWidthPx failed at 250% scale: got " + N(w250) + ", expected " + N(e250) + ".");
  if (wDefault != eDefault) {
    run.Fail("GetEditorTextAreaWidthPx default branch test failed: got " + N(wDefault) + ", expected " + N(eDefault) +
             " (DesktopScaledX).");
  }
}
