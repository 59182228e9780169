// The control events of the main window and the preferences window; see control_events.h.
#include "shell/window/control_events.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "core/work/slot_call.h"
#include "core/document/search_result_open.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/window_helpers.h"
#include "scripting/macros/macro_state.h"
#include "search/editor/find/replace_commands.h"
#include "shell/canvas/canvas_input.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/command_services.h"
#include "shell/commands/command_states.h"
#include "shell/window/control_numbers.h"
#include "shell/favorites/favorite_files.h"
#include "shell/startup/main_loop.h"
#include "shell/window/main_window.h"
#include "shell/window/main_window_slots.h"
#include "shell/settings/preferences_window.h"
#include "shell/startup/session_registry.h"
#include "shell/bars/status_messages.h"
#include "shell/bars/status_bar_fields.h"
#include "shell/wiring/ui_hooks.h"
#include "view/chrome/tab_strip.h"
#include "view/rows/split_panes.h"
#include "view/ui/scroll_bar_mouse.h"
#include "search/editor/find/find_options.h"
#include "shell/palette/command_palette.h"
#include "shell/favorites/favorites_bar.h"
#include "shell/assistant/nl_sql_popup.h"
#include "cli/copy/cli_copy_command.h"
#include "search/editor/find/find_commands.h"
#include "view/preview/session_preview.h"
#include "search/state/find_texts_state.h"

namespace {

// Routes each gadget event to one handler, chosen by window and then by gadget number.
// HandleMainWindowGadgetEvent is the entry point: it may hand the event to a DB Builder window or
// to the canvas, then runs ClickAway, then goes on to the preferences window or the main window's
// controls. Work owned by other modules is reached through slots. The only state kept here is the
// flag of the preview splitter drag, set by a press and cleared by EndPreviewSplitterDrag.
ControlEventSlots& S() { return G_ControlEventSlots; }


constexpr int kPreviewSplitter = 18, kPreview = 19;
// The numbers 6 to 9 must stay consecutive and in this order: the router tests them as one range,
// and OnFindButton subtracts kFindNext to index its command table.
constexpr int kReplaceField = 5, kFindNext = 6, kFindPrevious = 7, kReplace = 8, kReplaceAll = 9, kCloseFindBar = 10;
constexpr int kCopyFindFilterCli = 106;
constexpr int kAddToFavorites = 1;

// True from a left press on the splitter until EndPreviewSplitterDrag, which releases the mouse
// only while this is set.
bool g_previewDrag = false;

bool Live(int gadget) { return Ui::IsGadget(gadget); }
// Accepts all three kinds, so one physical click may pass more than once; ClickAway therefore
// checks that a panel is showing before it closes it.
bool Press(int type) {
  return type == Ui::TypeLeftClick || type == Ui::TypeLeftButtonDown || type == Ui::TypeLeftDoubleClick;
}
bool In(int gadget, int first, int last) { return gadget >= first && gadget <= last; }

// The event's mouse position in the window's client coordinates (gadget events carry the
// gadget's own).
void WindowPoint(const Ui::UiEvent& e, int* x, int* y) {
  *x = e.mouseX + (Live(e.gadget) ? Ui::GadgetX(e.gadget) : 0);
  *y = e.mouseY + (Live(e.gadget) ? Ui::GadgetY(e.gadget) : 0);
}

// The right and bottom edges are outside: a gadget at x 10 with width 20 covers 10 to 29. A
// missing or hidden gadget contains no point.
bool Inside(int gadget, int x, int y) {
  if (!Live(gadget) || !Ui::IsGadgetVisible(gadget)) return false;
  const int gx = Ui::GadgetX(gadget), gy = Ui::GadgetY(gadget);
  return x >= gx && x < gx + Ui::GadgetWidth(gadget) && y >= gy && y < gy + Ui::GadgetHeight(gadget);
}

bool PaletteVisible() { return G_PaletteVisible != 0; }

// The three panels are tested independently, so one press can close several. This runs before the
// event is routed, so each test must exempt the panel's own controls, or a press on a panel would
// hide it before its handler ran.
void ClickAway(const Ui::UiEvent& e) {
  if (!Press(e.type)) return;
  const int g = e.gadget;
  if (e.window == kMainWindow && PaletteVisible() && !In(g, Gadget_PaletteContainer, Gadget_PaletteList))
    HideCommandPalette(0);
  // 103 and 104 are the completion popup's container and canvas; the field itself is exempt so
  // that clicking in the query keeps the list open.
  if (CallSlot(G_MainWindowSlots.sqlCompletionVisible) && g != Gadget_SqlField && !In(g, 101, 105))
    CallSlot(G_MainWindowSlots.hideSqlCompletionPopup);
  if (e.window == kMainWindow && G_NlSqlPopupVisible && !In(g, 88, 92) && g != 101 && g != 102 &&
      g != 105 && g != 107 && g != 108 && !In(g, 109, 117)) {
    // The gadget number alone does not settle it: a press reported by another gadget still keeps
    // the popup open when its point lies within container 109 or the SQL bar.
    int x = 0, y = 0;
    WindowPoint(e, &x, &y);
    if (!Inside(109, x, y) && !Inside(Gadget_SqlBar, x, y)) HideNlSqlAssistantPanel();
  }
}

void FocusEditor() {
  if (Live(Gadget_EditorCanvas)) Ui::SetActiveGadget(Gadget_EditorCanvas);
}

// Besides being hidden, the button is parked outside the client area: at x -100 with width 18 it
// ends at -82.
void HideClearButton() {
  if (!Live(Gadget_FindClearButton)) return;
  Ui::HideGadget(Gadget_FindClearButton, true);
  Ui::ResizeGadget(Gadget_FindClearButton, -100, -100, 18, 20);
}

// The options are read even when there is no clear button to update. The button must be unhidden
// before it is drawn, because DrawFindClearButton returns at once for an invisible gadget.
void OnFindFieldChange() {
  CallSlot(S().readFindBarOptions, CurrentSession());
  if (!Live(Gadget_FindClearButton)) return;
  const bool shown = G_FindBarVisible != 0;
  if (shown && Live(Gadget_FindField) && !Ui::GetGadgetText(Gadget_FindField).empty()) {
    Ui::HideGadget(Gadget_FindClearButton, false);
    LayoutMainWindow(CurrentSession());
    Platform_Input::BringGadgetToTop(Gadget_FindClearButton);
    DrawFindClearButton(0);
  } else {
    HideClearButton();
  }
}

// The gadget must be 6 to 9, as it indexes kCommand without a check: 7 - 6 = 1 gives
// Cmd_FindPrevious.
void OnFindButton(int gadget) {
  EditorSession* s = CurrentSession();
  // Read first, so that the macro step and the search below use what the find bar holds now.
  CallSlot(S().readFindBarOptions, s);
  static const int kCommand[] = {Cmd_FindNext, Cmd_FindPrevious, Cmd_Replace, Cmd_ReplaceAll};
  if (s) RecordMacroCommandWithText(kCommand[gadget - kFindNext], FindTextsOf(s).SearchText);  // a macro step
  switch (gadget) {
    case kFindNext: ExecuteFindNext(s); break;
    case kFindPrevious: ExecuteFindPrevious(s); break;
    case kReplace: ExecuteReplace(); break;
    default: ReplaceAllInDocument(); break;
  }
}

// The pattern comes from the find field, else from the session's last search text, else it is one
// that matches everything.
void CopyFindFilterAsCommandLine() {
  EditorSession* s = CurrentSession();
  if (!s) return;
  std::u16string pattern = Live(Gadget_FindField) ? Ui::GetGadgetText(Gadget_FindField) : std::u16string();
  if (pattern.empty()) pattern = FindTextsOf(s).SearchText;
  if (pattern.empty()) pattern = u".*";
  std::u16string input;
  // Each byte becomes one UTF-16 unit, so the UTF-8 pair C3 A9 gives two units, 00C3 and 00A9. The
  // unsigned type matters: a signed C3 would widen to FFC3.
  for (const unsigned char c : s->path) input += char16_t(c);  // the command line shows the path's bytes
  if (s->path.empty()) input = u"document.txt";
  const std::u16string feedback = CopyCliCommand(BuildFilterCliCommand(input, pattern, -1, 0, u""), u"Find Filter",
                                                 int(s->stamp.modified));
  if (!feedback.empty()) ShowStatusMessage(feedback, 0);
}

// A missing list or no selected row gives a negative row, and nothing opens.
void OnResultsList(const Ui::UiEvent& e, bool refreshStatus) {
  const int64_t row = Live(e.gadget) ? Ui::GetGadgetState(e.gadget) : -1;
  if (row < 0) return;
  CallSlot(Document_Core::G_SearchResultHooks.selectDiffHunkByLine, row);
  Document_Core::OpenSearchResultRow(row, CurrentSession());
  if (refreshStatus) UpdateStatusBar();
}

void OnTabBar(const Ui::UiEvent& e) {
  // While a background operation runs, no hit is looked for, so tabs can't be switched, closed or
  // scrolled; a press still returns the focus to the editor.
  const bool busy = IsBackgroundOpRunning() != 0;
  // The gadget's width times the display scale, so 800 at scale 1.5 becomes 1200; the hit test and
  // the scroll limit share this value.
  const int64_t width = int64_t(double(Ui::GadgetWidth(Gadget_TabBar)) * ViewDisplayScale());
  TabHit hit;
  const bool hitSomething = !busy && TabBarHitTest(e.mouseX, width, &hit);
  if (e.type == Ui::TypeLeftButtonDown && hitSomething) {
    if (hit.kind == kTabHitScrollLeft || hit.kind == kTabHitScrollRight) {
      // The step may overshoot either end; the clamp right after it corrects the offset before the
      // bar is drawn.
      G_TabBarScrollOffset += hit.kind == kTabHitScrollLeft ? -kTabScrollStep : kTabScrollStep;
      ClampTabBarScroll(width);
      CallSlot(G_SessionHooks.drawTabBar);
    } else if (hit.kind == kTabHitTab && hit.onClose) {
      // The close mark is tested before the plain tab case, or pressing it would merely activate
      // the tab.
      SessionManager::CloseSessionAtIndex(GetActiveTabContext(), hit.index);
    } else if (hit.kind == kTabHitTab) {
      SessionManager::ActivateTabIndex(GetActiveTabContext(), hit.index);
    }
  } else if (e.type == Ui::TypeRightClick && hitSomething && hit.kind == kTabHitTab) {
    EditorSession* s = GetSessionAt(hit.index);
    // The menu has a single entry, so it is not shown for an unsaved document or for a file that
    // is already a favorite.
    if (s && !s->path.empty() && !IsFavoriteFile(s->path)) {
      const int menu = Ui::CreatePopupMenu();
      if (menu) {
        Ui::AddMenuItem(menu, kAddToFavorites, u"Add to Favorites");
        int x = 0, y = 0;
        WindowPoint(e, &x, &y);
        const int chosen = Ui::DisplayPopupMenu(menu, kMainWindow, x, y);
        Ui::FreeMenu(menu);
        if (chosen == kAddToFavorites) {
          AddFavoriteFile(s->path);
          LayoutMainWindow(CurrentSession());
          UpdateCommandStates(CurrentSession());
        }
      }
    }
  }
  // Runs whether or not a tab was hit, so the tab bar doesn't keep the keyboard after a press.
  if (e.type == Ui::TypeLeftButtonDown || e.type == Ui::TypeRightClick) FocusEditor();
}

bool SideBySideMarkdown(EditorSession* s) {
  return s && IsMarkdownFile(s->path) && PreviewOf(s).previewMode == 1;
}

void OnPreviewSplitter(const Ui::UiEvent& e) {
  EditorSession* s = CurrentSession();
  switch (e.type) {
    case Ui::TypeMouseEnter: Ui::SetGadgetCursor(kPreviewSplitter, Ui::Cursor_SizeWE); return;
    case Ui::TypeLeftButtonDown:
      if (!SideBySideMarkdown(s)) return;
      g_previewDrag = true;
      Platform_Input::CaptureGadgetMouse(kPreviewSplitter);
      Ui::SetCurrentCursor(Ui::Cursor_SizeWE);
      return;
    case Ui::TypeMouseMove: {
      Ui::SetCurrentCursor(Ui::Cursor_SizeWE);
      if (!g_previewDrag) return;
      // Checked again on every move, because the current session or its preview mode may have
      // changed since the press; ending the drag also gives the mouse capture back.
      if (!SideBySideMarkdown(s)) {
        EndPreviewSplitterDrag();
        return;
      }
      if (!Live(Gadget_EditorCanvas) || !Live(kPreview)) return;
      const int left = Ui::GadgetX(Gadget_EditorCanvas), right = Ui::GadgetX(kPreview) + Ui::GadgetWidth(kPreview);
      // Keeps the division below from a zero or negative width.
      if (right - left <= 0) return;
      // The event's x is relative to the splitter. With the canvas at 0, the preview ending at
      // 1000, the splitter at 600 and the mouse at 5, x is 605 and the ratio 0.605. An x of 50
      // would give 0.05 and is clamped to 0.1, so neither side vanishes.
      const int x = e.mouseX + Ui::GadgetX(kPreviewSplitter);
      PreviewOf(s).previewSplitRatio = std::clamp(float(x - left) / float(right - left), 0.1f, 0.9f);
      LayoutMainWindow(s);
      return;
    }
    case Ui::TypeLeftButtonUp:
    case Ui::TypeLostFocus: EndPreviewSplitterDrag(); return;
    default: return;
  }
}

// For 370 to 372 any event but a left click is dropped here and does not reach
// PreferencesGadgetEvent.
void OnPreferencesWindow(const Ui::UiEvent& e) {
  switch (e.gadget) {
    case 370:
      if (e.type == Ui::TypeLeftClick) CommitPreferencesDraft();
      return;
    case 371:
    case 372:
      if (e.type == Ui::TypeLeftClick) ClosePreferencesWindow(e.gadget == 371 ? 1 : 0);
      return;
    default: PreferencesGadgetEvent(e.gadget, e.type); return;
  }
}

// The field lookup takes the x within the bar, while the general click handler takes window
// coordinates, hence the conversion.
void OnStatusBar(const Ui::UiEvent& e) {
  if (e.type != Ui::TypeLeftClick) return;
  if (StatusBarFieldAt(e.mouseX) == 4) {
    HandleMenuCommand(CurrentSession(), 139, 0, &G_QuitRequested);
    return;
  }
  int x = 0, y = 0;
  WindowPoint(e, &x, &y);
  HandleStatusBarClickAt(x, y);
}

}  // namespace

int IsPreviewSplitterDragging() { return g_previewDrag ? 1 : 0; }

// May be called with no drag on, and then leaves capture and cursor alone. The flag is cleared
// first, so a nested call during the release returns at once.
void EndPreviewSplitterDrag() {
  if (!g_previewDrag) return;
  g_previewDrag = false;
  Platform_Input::ReleaseMouseCapture();
  Ui::SetCurrentCursor(Ui::Cursor_Arrow);
}

void HandleMainWindowGadgetEvent(const Ui::UiEvent& e) {
  if (e.window != kMainWindow && e.window != kPreferencesWindow && CallSlot(G_MainLoopSlots.isDbbWindow, e.window)) {
    CallSlot(S().handleDbbGadgetEvent, e);
    return;
  }
  // A queued character ends here, so it reaches neither the click-away rules nor the routing
  // below.
  if (QueueCanvasTypedCharacter(e)) {
    HandleEditorCanvasEvent(e);  // the column caret and the macro step see the character too
    return;
  }
  ClickAway(e);
  if (e.window == kPreferencesWindow) {
    OnPreferencesWindow(e);
    return;
  }
  if (e.window != kMainWindow) return;
  const int g = e.gadget;
  if (g == Gadget_EditorCanvas) {
    HandleEditorCanvasEvent(e);
  } else if (g == Gadget_TabBar) {
    OnTabBar(e);
  } else if (g == Gadget_StatusBar) {
    OnStatusBar(e);
  } else if (g == Gadget_FindField) {
    if (e.type == Ui::TypeChange) OnFindFieldChange();
  } else if (g == Gadget_FindClearButton) {
    if (e.type == Ui::TypeLeftButtonUp) {
      // The options are read again after the text is emptied, so the session's search follows the
      // empty field at once.
      if (Live(Gadget_FindField)) Ui::SetGadgetText(Gadget_FindField, u"");
      CallSlot(S().readFindBarOptions, CurrentSession());
      HideClearButton();
      if (Live(Gadget_FindField)) Ui::SetActiveGadget(Gadget_FindField);
    } else if (e.type == Ui::TypeMouseEnter || e.type == Ui::TypeMouseLeave) {
      DrawFindClearButton(e.type == Ui::TypeMouseEnter ? 1 : 0);
    }
  } else if (g == kReplaceField || g == 11 || g == 12 || g == 13 || g == 15) {
    if (e.type == Ui::TypeChange) CallSlot(S().readFindBarOptions, CurrentSession());
  } else if (In(g, kFindNext, kReplaceAll) || g == kCloseFindBar || g == kCopyFindFilterCli) {
    // A button acts on its click only (it also reports focus and hover).
    if (e.type != Ui::TypeLeftClick) return;
    if (g == kCloseFindBar) CallSlot(G_CommandServices.findBarClose);
    else if (g == kCopyFindFilterCli) CopyFindFilterAsCommandLine();
    else OnFindButton(g);
  } else if (In(g, 88, 92) || In(g, 101, 105) || In(g, 107, 117)) {
    // These ranges leave out 93 to 100, the results panel's controls, and 106, which is answered
    // above.
    CallSlot(S().sqlBarControlEvent, e);
  } else if (g == Gadget_SearchResultsList) {
    // A selection change and a single click both open the row and refresh the status bar; a double
    // click opens it without the refresh.
    if (e.type == Ui::TypeChange || e.type == Ui::TypeLeftClick) OnResultsList(e, true);
    else if (e.type == Ui::TypeLeftDoubleClick) OnResultsList(e, false);
  } else if (g == kPreviewSplitter) {
    OnPreviewSplitter(e);
  } else if (IsScrollBarGadget(g)) {
    HandleScrollBarMouseEvent(CurrentSession(), e);
  }
}
