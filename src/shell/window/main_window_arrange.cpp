// Applying the main window's geometry to its gadgets; see main_window.h.
#include "shell/window/main_window.h"

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/settings_record.h"
#include "core/work/background_op.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/assistant/nl_sql_popup.h"
#include "shell/canvas/welcome_page.h"
#include "shell/favorites/favorites_bar.h"
#include "shell/palette/command_palette.h"
#include "shell/window/control_numbers.h"
#include "shell/bars/main_toolbar.h"
#include "shell/window/main_window_slots.h"
#include "shell/window/panel_visibility.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/ui/scroll_bar_canvas.h"
#include "view/wiring/view_settings.h"
#include "search/editor/find/find_options.h"
#include "view/preview/session_preview.h"
#include "view/state/pane_state.h"

namespace {

// Reads the window's live state, has a geometry computed from it and puts the result on the
// gadgets. A layout pass records the inputs and the result in the shared last-layout globals and
// resizes the gadgets before it places popups, counts rows, corrects the caret and repaints, so
// those steps run on the new sizes. The split-gap hit test reads the recorded pair between passes,
// so it answers for the last layout applied. Pane scroll bars are painted separately, and only on
// canvases that exist and are visible.
const MainWindowSlots& Slots() { return G_MainWindowSlots; }

// Calling an empty std::function throws, so an unfilled slot is tested first and counts as 0.
bool Flag(const std::function<int()>& f) { return f && f() != 0; }

// Gadgets that do not exist are skipped, so the geometry may list controls that were never
// created. Width and height are raised to 1 here because the layout can yield zero or negative
// sizes in a tiny window. A show value of -1 moves the gadget without touching its visibility.
void Apply(const MainLayout& l) {
  for (const auto& [control, r] : l.controls) {
    if (!Ui::IsGadget(control)) continue;
    Ui::ResizeGadget(control, r.x, r.y, r.width < 1 ? 1 : r.width, r.height < 1 ? 1 : r.height);
    if (r.show >= 0) Ui::HideGadget(control, r.show == 0);
  }
}

}  // namespace

// Without a session the session fields keep their defaults; every read through the pointer sits
// inside the null check.
MainLayoutInputs GatherLayoutInputs(EditorSession* session) {
  MainLayoutInputs in;
  in.clientWidth = Ui::WindowWidth(kMainWindow);
  in.clientHeight = Ui::WindowHeight(kMainWindow);
  in.toolbarHeight = 0;  // the runtime keeps the toolbar above the client area
  in.favoritesHeight = GetFavoritesBarHeight();
  in.hasSession = session != nullptr;
  const Document_Core::DocumentHooks& doc = Document_Core::G_DocumentHooks;
  in.welcome = !session || (doc.shouldShowWelcomePage && doc.shouldShowWelcomePage());
  if (session) {
    in.splitMode = int(PaneStateOf(session).splitMode);
    in.splitRatio = GetSplitRatio(session);
    in.splitPaneLeast = int(GetSplitPaneLeastWidth(session));
    in.markdownFile = IsMarkdownFile(session->path) != 0;
    in.markdownMode = int(PreviewOf(session).previewMode);
    in.previewRatio = PreviewOf(session).previewSplitRatio;
    in.gutterWidth = int(GetGutterWidthPx(session));
    in.pane0VisibleRows = int(GetPaneVisibleRows(0, session));
    in.wordWrapActive = IsWordWrapActive(session) != 0;
  }
  in.sideBySideDiff = doc.isSideBySideDiffActive && doc.isSideBySideDiffActive();
  in.findBarVisible = G_FindBarVisible != 0;
  in.findFieldHasText = Ui::IsGadget(Gadget_FindField) && !Ui::GetGadgetText(Gadget_FindField).empty();
  in.sqlBarExists = Ui::IsGadget(Gadget_SqlBar);
  in.sqlBarVisible = G_SqlBarVisible != 0;
  in.sqlBarExpanded = Flag(Slots().sqlBarExpanded);
  in.aiEnabled = AppConfig.AI.Enabled != 0;
  // The flag alone is not enough: without the list gadget the panel counts as hidden and the
  // editor keeps its height.
  in.resultsPanelVisible = G_ResultsPanelVisible != 0 && Ui::IsGadget(Gadget_SearchResultsList);
  in.resultsContainerExists = Ui::IsGadget(Gadget_ResultsPanel);
  in.primaryVScroll = G_VScrollBarShown[0] != 0;
  in.secondaryVScroll = G_VScrollBarShown[1] != 0;
  in.hScroll = G_HScrollBarShown != 0;
  // At least 1, because LayoutMainWindow divides by it.
  in.lineHeight = G_LineHeight < 1 ? 1 : int(G_LineHeight);
  in.displayScale = Ui::DisplayScale();
  return in;
}

int LayoutMainWindow(EditorSession* session) {
  if (!Ui::IsWindow(kMainWindow)) return 0;
  UpdateToolbarSpacer();
  const MainLayoutInputs in = GatherLayoutInputs(session);
  const MainLayout l = ComputeMainWindowLayout(in);
  // Both records are stored together, since the hit test needs the inputs that produced this
  // result.
  G_LastLayoutInputs = in;
  G_LastLayout = l;
  SetFavoritesBarPlacement(0, in.clientWidth < 1 ? 1 : in.clientWidth);
  Apply(l);

  // Popups hang from the SQL bar's lower edge: a bar at 28 that is 32 high puts them at 60. Their
  // x of 8 is the SQL field's own left margin.
  const int popupY = l.sqlTop + l.sqlHeight;
  if (in.sqlBarExists && in.sqlBarVisible) {
    if (Flag(Slots().sqlCompletionVisible) && Slots().layoutSqlCompletionPopup)
      Slots().layoutSqlCompletionPopup(8, popupY, l.sqlTextWidth);
    if (G_NlSqlPopupVisible) LayoutNlToSqlPopup(8, popupY, in.clientWidth);
  } else if (in.sqlBarExists) {
    // With the bar hidden its popups would have nothing to hang from, so open ones are closed
    // instead of moved.
    if (Flag(Slots().sqlCompletionVisible) && Slots().hideSqlCompletionPopup) Slots().hideSqlCompletionPopup();
    if (G_NlSqlPopupVisible) HideNlSqlAssistantPanel();
  }
  LayoutCommandPalette();

  // The rows the canvas shows, in device pixels of the line height.
  int64_t rows = 1;
  // The canvas height is logical and the line height is in device pixels, so the height is scaled
  // first: 600 at scale 1.5 is 900, and 900 / 24 gives 37 rows. The integer division drops the
  // partly visible row.
  if (l.showEditor) rows = int64_t(l.canvasHeight * in.displayScale) / in.lineHeight;
  G_VisibleRows = rows < 1 ? 1 : rows;
  // Stored before the caret hooks below run, so they do not work against the previous page size.
  if (session) PaneStateOf(session).rowsPerPage = G_VisibleRows;

  if (session && l.showEditor) {
    if (G_SessionHooks.clampCaret) G_SessionHooks.clampCaret(session);
    if (G_SessionHooks.ensureCaretVisible) G_SessionHooks.ensureCaretVisible(session);
    RefreshVerticalScrollBarCanvases();
  } else {
    // The layout takes the vertical bars from their shown flags even without a session, so Apply
    // may just have shown one; this hides all four again.
    for (int bar : {int(Gadget_VScrollPane0), int(Gadget_VScrollPane1), int(Gadget_HScrollPane0), int(Gadget_HScrollPane1)})
      if (Ui::IsGadget(bar)) Ui::HideGadget(bar, true);
  }
  // horizontalBar is set only when there is a session, so the pointer is not null here. A bar the
  // layout hid is skipped inside DrawPaneScrollBar.
  if (l.horizontalBar) {
    DrawPaneScrollBar(session, 0);
    DrawPaneScrollBar(session, 1);
  }
  if (G_SessionHooks.drawTabBar) G_SessionHooks.drawTabBar();
  if (session && l.showEditor) {
    if (G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
  } else if (l.showEditor && in.welcome && Ui::IsGadget(Gadget_EditorCanvas) &&
             Ui::StartDrawingCanvas(Gadget_EditorCanvas)) {
    // Reached only without a session; a session with a visible editor goes through the refresh
    // hook, welcome page or not. Starting the drawing is the last condition tested, so StopDrawing
    // runs only after a successful start.
    ShowWelcomePage(Ui::GadgetWidth(Gadget_EditorCanvas), Ui::GadgetHeight(Gadget_EditorCanvas));
    Ui::StopDrawing();
  }
  return 0;
}

// The split mode is read from the session now, while the geometry is that of the last layout; the
// canvas size is taken live.
int IsOverSplitGap(int x, int y, EditorSession* session) {
  if (!session || PaneStateOf(session).splitMode == 0 || !Ui::IsGadget(Gadget_EditorCanvas)) return 0;
  return SplitGapContains(G_LastLayout, G_LastLayoutInputs, x, y, Ui::GadgetWidth(Gadget_EditorCanvas),
                           Ui::GadgetHeight(Gadget_EditorCanvas));
}

void DrawPaneScrollBar(EditorSession* session, int pane) {
  const int canvas = pane == 1 ? Gadget_HScrollPane1 : Gadget_HScrollPane0;
  if (!Ui::IsGadget(canvas) || !Ui::IsGadgetVisible(canvas)) return;
  const int w = Ui::GadgetWidth(canvas), h = Ui::GadgetHeight(canvas);
  // Drawing is started last, after the size checks, so no early return leaves it open.
  if (w < 1 || h < 1 || !Ui::StartDrawingCanvas(canvas)) return;
  const ThemeConfig& t = AppConfig.Theme;
  // A background colour of 0 means unset and falls back to the scroll bar's face colour.
  Ui::Box(0, 0, w, h, int(t.BgColor != 0 ? t.BgColor : t.HScrollFaceColor));
  int64_t trackX = 0, trackW = w, thumbX = 0, thumbW = 1, largest = 0;
  GetHScrollBarThumbGeometry(session, &trackX, &trackW, &thumbX, &thumbW, &largest, pane == 1 ? 1 : 0);
  const bool scrolls = largest > 0;
  // Centres the 8-pixel track: a bar 14 high gives 3. The minimum of 1 is applied last, so it wins
  // in a very low bar.
  int trackY = (h - 8) / 2;
  if (trackY > h - 9) trackY = h - 9;
  if (trackY < 1) trackY = 1;
  Ui::Box(int(trackX), trackY, int(trackW), 8, int(t.HScrollTrackColor));
  // With nothing to scroll (largest is 0) the track stays but no thumb is drawn.
  if (scrolls) {
    const bool dragged = G_HScrollBarDrag.active && G_HScrollBarDrag.pane == (pane == 1 ? 1 : 0);
    Ui::Box(int(thumbX), trackY, int(thumbW), 8, int(dragged ? t.HScrollThumbActiveColor : t.HScrollThumbColor));
  }
  Ui::StopDrawing();
}
