// The DB Builder window and its session; see dbb_window.h.
#include "dbbuilder/ui/window/dbb_window.h"

#include <algorithm>
#include <new>

#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/database/database_files.h"
#include "dbbuilder/forms/database/user_tables.h"
#include "dbbuilder/forms/labels/label_map.h"
#include "dbbuilder/ui/boxes/dbb_boxes.h"
#include "dbbuilder/ui/database/dbb_database.h"
#include "dbbuilder/ui/designer/designer_window.h"
#include "dbbuilder/ui/form/edit/form_focus.h"
#include "dbbuilder/ui/form/edit/form_readback.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/form_view.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/list/list_layout_view.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "dbbuilder/ui/window/dbb_designer_view.h"
#include "dbbuilder/ui/window/dbb_list_view.h"
#include "dbbuilder/ui/window/dbb_toolbar_row.h"
#include "dbbuilder/ui/window/dbb_view_modes.h"
#include "dbbuilder/ui/window/dbb_window_menu.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

// Builds a DB Builder window from a fixed toolbar row and three views that share the area below
// it, and ties them to one session registered under the window's number. Creation makes the
// window, session, toolbar, menu and views, then attaches the table source, and registers the
// session last. Most entry points take a session pointer and let CurrentDbbSession stand in for a
// null one. Closing first stages typed text and settles unsaved work; only then are the views, the
// source, the window and the session released, in that order. Activation reloads the source and
// the shown view when the session is out of date.
constexpr int kLabelFront = Ui::Rgb(200, 200, 200);
constexpr int kCounterFront = Ui::Rgb(180, 180, 180);
constexpr int kFormBack = Ui::Rgb(30, 30, 30);
constexpr int kDesignerBack = Ui::Rgb(30, 32, 36);

int Label(int window, int x, int y, int w, int h, const std::u16string& text, int front) {
  const int g = Ui::TextGadget(Ui::Any, Ui::Place{window, -1, x, y, w, h}, text);
  if (g >= 0) {
    Ui::SetGadgetColor(g, Ui::Color_Front, front);
    Ui::SetGadgetColor(g, Ui::Color_Back, kDbbWindowBackground);
  }
  return g;
}

// Made hidden, because the containers cover the same area as the canvas, and a new window starts
// in view mode 0, the grid.
int Container(int window, int width, int height, int back) {
  const int g = Ui::ContainerGadget(Ui::Any, Ui::Place{window, -1, 0, kDbbToolbarHeight, width, height});
  if (g >= 0) {
    Ui::SetGadgetColor(g, Ui::Color_Back, back);
    Ui::HideGadget(g, true);
  }
  return g;
}

// Until the grid paints it, the canvas shows the window's background rather than nothing.
void ClearCanvas(int canvas) {
  // A failed start returns before StopDrawing, which is reached only after a drawing has begun.
  if (!Ui::IsGadget(canvas) || !Ui::StartDrawingCanvas(canvas)) return;
  Ui::Box(0, 0, Ui::GadgetWidth(canvas), Ui::GadgetHeight(canvas), kDbbWindowBackground);
  Ui::StopDrawing();
}

void BuildToolbarRow(DbbSession* s) {
  const int w = int(s->window);
  s->table_label = Label(w, 10, 8, 45, 20, u"Table:", kLabelFront);
  s->table_combo = Ui::ComboBoxGadget(Ui::Any, Ui::Place{w, -1, 60, 5, 180, 25});
  s->find_label = Label(w, 260, 8, 35, 20, u"Find:", kLabelFront);
  s->find_field = Ui::StringGadget(Ui::Any, Ui::Place{w, -1, 300, 5, 180, 24}, u"");
  s->find_clear_button = Ui::ButtonGadget(Ui::Any, Ui::Place{w, -1, 485, 5, 24, 24}, u"X");
  s->counter_label = Label(w, 520, 8, 250, 20, u"0 of 0", kCounterFront);
  s->view_button = Ui::ButtonGadget(Ui::Any, Ui::Place{w, -1, 780, 5, 85, 24}, u"Form View");
  s->designer_button = Ui::ButtonGadget(Ui::Any, Ui::Place{w, -1, 875, 5, 85, 24}, u"Designer");
}

void BuildViews(DbbSession* s, int width, int height) {
  const int w = int(s->window);
  // The floor keeps the views at a usable height: a window 100 high would leave 65 and gets 100
  // instead. ResizeDbbWindow has its own floor of 50.
  const int viewHeight = std::max(height - kDbbToolbarHeight, 100);
  s->canvas = Ui::CanvasGadget(Ui::Any, Ui::Place{w, -1, 0, kDbbToolbarHeight, width, viewHeight}, Ui::Canvas_Keyboard | Ui::Canvas_ClaimTab);
  s->form_container = Container(w, width, viewHeight, kFormBack);
  s->designer_container = Container(w, width, viewHeight, kDesignerBack);
  ClearCanvas(int(s->canvas));
  s->grid = CreateGridContext(s->canvas, s->window, nullptr);
  s->form = DBB_Form_New(int(s->form_container), s->window, nullptr);
  // Runs after the form is made, since it works on that form's fields through the session.
  InstallDbbFindEnd(s);
  OpenDbbDesigner(s);
  s->list_view = CreateListLayoutView(s->canvas, w, nullptr);
}

// The form that edits the window's records, when it is built over the window's table source.
DbbForm* EditingForm(const DbbSession* s) {
  return s->form && s->source && s->form->source == s->source ? s->form : nullptr;
}

// What the close is about: the open cell of the grid and the text typed into a form field are
// part of the pending record, staged first; then the one test of unsaved work.
bool StageAndTestUnsaved(DbbSession* s, DbbFormField** refused) {
  GridCommitEdit(s->grid);
  DbbForm* form = EditingForm(s);
  *refused = DbbFormStageTypedFields(form);
  // Tested after both stagings, so that text which was still only typed counts as unsaved. A field
  // that would not take its text is handed to SaveBeforeClose through `refused`.
  return (s->source && DbbTableSource_IsRowDirty(s->source, -1)) || DbbFormHasUnsavedEdits(form);
}

void ShowCloseRefused(DbbSession* s, const std::u16string& error) {
  ShowDbbMessage(s->window, u"DB Builder - Validation Error",
                 u"Cannot save record: " + error + u"\nWindow close cancelled.", DbbIcon_Error);
}

// Asks (or, for a shutdown request, answers Yes at once) and commits; false keeps the window.
bool SaveBeforeClose(DbbSession* s, bool ask, DbbFormField* refused) {
  if (ask) {
    const int answer = ShowDbbMessage(s->window, u"DB Builder", u"Save changes to current record before closing?",
                                      DbbIcon_Warning, Ui::Msg_YesNoCancel);
    // No only lets the close go on. Nothing is undone here; the pending edits go when
    // CloseDbbWindow frees the form and the source.
    if (answer == Ui::Answer_No) return true;
    // Any other answer than Yes counts as Cancel and keeps the window open.
    if (answer != Ui::Answer_Yes) return false;
  }
  // Looked at after the question, so a user who answers No can still close over an invalid text.
  // With `ask` false there is no such way out, and the window stays.
  if (refused) {
    // A text the record would not take cannot be saved, nor dropped without the user's word.
    ShowCloseRefused(s, refused->validation_error.empty() ? u"Invalid value for field '" + refused->label + u"'."
                                                          : refused->validation_error);
    return false;
  }
  if (!s->source || !DbbTableSource_IsRowDirty(s->source, -1)) return true;
  std::u16string error;
  const int64_t row = DbbTableSource_EditRow(s->source);
  if (DbbTableSource_Commit(s->source, row, &error, 1, 0, s->window, 0)) return true;
  // A commit can fail without filling `error`; the source's last error text then gives the box its
  // reason.
  if (error.empty()) error = DbbTableSource_LastErrorText(s->source);
  ShowCloseRefused(s, error);
  return false;
}

}  // namespace

DbbSession* CurrentDbbSession(DbbSession* session) {
  if (session) return session;
  if (DbbSession* s = G_DbbSessionMap.Find(Ui::EventWindow())) return s;
  // Without a GUI context the active window is not asked for, and the lookup goes straight to the
  // first session. An event window or active window without a session falls through in the same
  // way.
  if (Ui::HasGuiContext()) {
    const int active = Ui::ActiveWindow();
    if (active >= 0)
      if (DbbSession* s = G_DbbSessionMap.Find(active)) return s;
  }
  return G_DbbSessionMap.First();
}

DbbSession* DbbSessionByWindow(int64_t window) {
  if (window == -1) return CurrentDbbSession(nullptr);
  return G_DbbSessionMap.Find(window);
}

int IsDbbWindow(int64_t window) {
  if (window == 0) return G_DbbSessionMap.Count() > 0 ? 1 : 0;
  // Both tests are needed: a session can outlive its window, and other windows of the program have
  // no session.
  return Ui::IsWindow(int(window)) && G_DbbSessionMap.Find(window) ? 1 : 0;
}

int64_t CurrentDbbWindow() {
  const DbbSession* s = CurrentDbbSession(nullptr);
  return s ? s->window : 0;
}

bool DbbWindowExists(const DbbSession* session) {
  return session && session->window >= 0 && Ui::IsWindow(int(session->window));
}

std::u16string DbbWindowTitleFor(const std::u16string& databaseFile) {
  const std::u16string part = DbbFilePart(databaseFile);
  return part.empty() ? std::u16string(u"DB Builder") : u"DB Builder - " + part;
}

int64_t CreateDbbWindow(const std::u16string& title, int width, int height, const std::u16string& table) {
  const std::u16string shown = title.empty() ? DBB_GetLabelText(u"app.title", u"DB Builder") : title;
  const int flags = Ui::Window_SizeGadget | Ui::Window_MinimizeGadget | Ui::Window_MaximizeGadget |
                    Ui::Window_ScreenCentered;
  const int window = Ui::OpenWindow(Ui::Any, 0, 0, width, height, shown, flags);
  if (window < 0) return 0;
  Ui::SetWindowColor(window, kDbbWindowBackground);
  // The non-throwing form returns null when memory runs out, so the window just opened can be
  // closed again and 0 returned.
  DbbSession* s = new (std::nothrow) DbbSession;
  if (!s) {
    Ui::CloseWindow(window);
    return 0;
  }
  s->window = window;
  s->view_mode = 0;
  if (G_DbbDatabase) SyncDbbSessionCounters(s);
  BuildToolbarRow(s);
  InstallDbbFindFieldKeys(s);
  s->menu = CreateDbbWindowMenu(window);
  BuildViews(s, width, height);
  Ui::EnableWindowDrop(window, true);

  std::u16string chosen = table;
  // A table named by the caller wins. Without a database the name may stay empty and no source is
  // made; the window still opens, with a null source given to the grid.
  if (chosen.empty() && G_DbbDatabase) chosen = DbbFirstUserTable(G_DbbDatabase);
  // The table is counted on a thread of its own: the grid paints its first rows meanwhile.
  if (G_DbbDatabase && !chosen.empty()) s->source = DbbTableSource_New(G_DbbDatabase, chosen, window);
  GridSetTableSource(s->grid, s->source);
  if (G_DbbDatabase) {
    SyncDbbSessionCounters(s);
    FillDbbTableList(s);
    // Catches a source that could not be made or that opened under another table name. The session
    // is passed explicitly because no lookup can find it until it is registered below.
    if (!chosen.empty() && (!s->source || DbbTableSource_TableName(s->source) != chosen)) SwitchDbbTable(chosen, s);
  }
  UpdateDbbCounter(s);
  UpdateDbbEditMenu(s);
  // Registered only once it is complete, so no lookup by window number returns a half-built
  // session.
  G_DbbSessionMap.Add(window, s);
  return window;
}

int64_t ShowDbbWindow(const std::u16string& title, int width, int height) {
  DbbSession* first = G_DbbSessionMap.First();
  if (!first) return CreateDbbWindow(title, width, height, u"");
  // The title and the size are used only for a new window; one that is already open keeps its own.
  Ui::ActivateWindow(int(first->window));
  return first->window;
}

int ResizeDbbWindow(DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!DbbWindowExists(session)) return 0;
  const int window = int(session->window);
  const int width = Ui::WindowWidth(window);
  const int viewHeight = std::max(Ui::WindowHeight(window) - kDbbToolbarHeight, 50);
  for (int64_t g : {session->canvas, session->form_container, session->designer_container})
    if (Ui::IsGadget(int(g))) Ui::ResizeGadget(int(g), 0, kDbbToolbarHeight, width, viewHeight);
  // The form follows the size in every view mode, while the designer is resized only when it is
  // the view shown.
  if (session->form) DBB_Form_Resize(session->form, width, viewHeight);
  if (session->designer && session->view_mode == 2) ResizeDesigner(session->designer, width, viewHeight);
  // A lower window may have pushed the current row out of sight.
  if (session->grid) GridEnsureRowVisible(session->grid, session->grid->CurRow);
  if (session->grid || DbbListShown(session))
    RepaintDbbCanvas(session);
  else
    ClearCanvas(int(session->canvas));
  UpdateDbbCounter(session);
  return 0;
}

int CloseDbbWindow(int askSave, DbbSession* session) {
  session = CurrentDbbSession(session);
  // No session counts as closed, so the result is 1 and not the 0 that stands for a refusal.
  if (!session) return 1;
  DbbFormField* refused = nullptr;
  // The order of the tests matters. With askSave 0 nothing is staged or asked; otherwise the
  // staging always runs, and the save step follows only if there is unsaved work and the window
  // still exists to own the boxes. A refusal returns before anything is freed, so the session
  // remains usable.
  if (askSave && StageAndTestUnsaved(session, &refused) && DbbWindowExists(session) &&
      !SaveBeforeClose(session, askSave != kDbbCloseSaving, refused))
    return 0;
  // The views go first, the source last.
  FreeDbbDesigner(session);
  DBB_Form_Destroy(session->form);
  session->form = nullptr;
  // Any cell still open is dropped here; when saving was wanted, its text was already staged
  // above.
  GridCancelEdit(session->grid);
  FreeGridContext(session->grid);
  session->grid = nullptr;
  FreeListLayoutView(session->list_view);
  session->list_view = nullptr;
  // Freed after the views because they work on it; the form, for one, keeps a pointer to it.
  if (session->source) DbbTableSource_Free(session->source);
  session->source = nullptr;
  if (DbbWindowExists(session)) Ui::CloseWindow(int(session->window));
  // The number is read from the session, so the entry has to go before the delete. It also keeps
  // lookups from returning a freed session.
  G_DbbSessionMap.Remove(session->window);
  delete session;
  // Runs only after the last window. The database is closed here only when a demo copy path is
  // set; otherwise it stays open without a window.
  if (G_DbbSessionMap.Count() == 0) {
    if (G_DbbAttachmentSlots.deletePreviewFiles) G_DbbAttachmentSlots.deletePreviewFiles();
    if (!G_DbbDemoCopyPath.empty()) CloseDbbSessionDatabase();
  }
  return 1;
}

void RequestDbbWindowClose(int64_t window) {
  // The test for a positive number is needed because IsDbbWindow(0) answers whether any window is
  // open, which would let 0 through.
  if (window > 0 && IsDbbWindow(window)) Ui::RequestWindowClose(int(window));
}

int CloseAllDbbWindows(int askSave) {
  // Each close removes its session from the map, so the first one is always the next to close. The
  // loop must stop at a refusal, or it would meet the same session for ever; windows closed before
  // that stay closed, and the result is 0 either way.
  while (DbbSession* first = G_DbbSessionMap.First())
    if (!CloseDbbWindow(askSave, first)) break;
  return 0;
}

int RefreshDbbWindowOnActivate(DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session || !G_DbbDatabase) return 0;
  if (!DbbSessionOutOfDate(session)) return 0;
  SyncDbbSessionCounters(session);
  DbbTableSource_Reload(session->source);
  if (DbbGridContext* g = session->grid) {
    // The reloaded table may have fewer rows. With 10 rows left, a current row of 12 becomes 9;
    // with none, the inner max turns -1 into 0, so the clamp's range stays valid. The anchor is
    // set to the same row.
    g->CurRow = g->AnchorRow = std::clamp<int64_t>(g->CurRow, 0, std::max<int64_t>(GridRowCount(g) - 1, 0));
    GridEnsureRowVisible(g, g->CurRow);
  }
  // The list or the form shows what the file holds now.
  if (DbbListShown(session)) {
    DBB_ListSelectRow(session->list_view, session->list_view->SelectedRow);  // within the records now
    DBB_DrawLayout(session->list_view);
  } else if (session->view_mode == 1 && session->form && session->form->source == session->source) {
    DBB_Form_ReloadWithinRows(session->form);
  }
  UpdateDbbCounter(session);
  return 0;
}

}  // namespace Dbb
