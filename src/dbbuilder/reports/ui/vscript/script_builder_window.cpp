// The Visual Script Builder window (see script_builder_window.h).
#include "dbbuilder/reports/ui/vscript/script_builder_window.h"

#include <algorithm>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "dbbuilder/reports/scripts/builder/script_builder_catalog.h"
#include "dbbuilder/reports/scripts/builder/script_builder_inspector.h"
#include "dbbuilder/reports/scripts/script_text.h"
#include "dbbuilder/reports/ui/canvas/design_window.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

// Runs the script builder as a modal window: an action catalog on the left, the step list and the
// generated JavaScript in the middle, a parameter inspector on the right. The script's state lives
// in the window record; handlers change it through the builder functions and then refill the
// gadgets from it. Name and trigger are read from their boxes when a save or a close needs them.
// The dialog function loads the script, opens the window, creates, lays out and fills the gadgets
// in that order, then handles events until a close is granted.
constexpr int kWidth = 880, kHeight = 620, kMinWidth = 640, kMinHeight = 400;
constexpr char16_t kTitlePrefix[] = u"Visual Script Builder - ";

// Points at a record on the stack of DBB_ScriptBuilderDialog, so it holds only while that dialog's
// loop runs. The dialog puts the former value back, which lets builders nest.
ScriptBuilderWindow* g_running = nullptr;

// The sizes the layout rules derive from the inner width and height.
struct BuilderGeometry {
  int W, H, B, L, X, C, I, J, K;
};

// Later values build on earlier ones, so the order of the lines counts. An inner size of 880 x 620
// gives B 545, L 470, X 625, C 380, I 372, J 438 and K 282. The lower bounds keep the sizes
// positive in a small window: at a width of 640, X stays at 450 instead of 385.
BuilderGeometry GeometryFor(int width, int height) {
  BuilderGeometry g{};
  g.W = width;
  g.H = height;
  g.B = height - 75;
  g.L = std::max(g.B - 75, 150);
  g.X = std::max(width - 255, 450);
  g.C = std::max(g.X - 245, 180);
  g.I = std::max(g.C - 8, 100);
  g.J = std::max(g.L - 32, 100);
  g.K = std::max(g.I - 90, 210);
  return g;
}

// Skips a gadget that was not made, so a layout can run over an incomplete window.
void Place(int gadget, int x, int y, int width, int height) {
  if (gadget >= 0 && Ui::IsGadget(gadget)) Ui::ResizeGadget(gadget, x, y, width, height);
}

// The provider reads the caller's vector through a pointer, so that vector must live as long as
// the list. The caller must also set the row count whenever the vector's length changes.
int SingleColumnList(const Ui::Place& at, const std::u16string& title, int columnWidth,
                     const std::vector<std::u16string>* lines) {
  const int list = Ui::VirtualListGadget(Ui::Any, at, {title}, {columnWidth});
  if (list >= 0)
    Ui::SetVirtualListProvider(list, [lines](int64_t row, int column) {
      // The list may ask for a row that is gone while lines and row count are being changed one
      // after the other; it gets empty text.
      if (column != 0 || row < 0 || size_t(row) >= lines->size()) return std::u16string();
      return (*lines)[size_t(row)];
    });
  return list;
}

// The step list brings the JavaScript view along. The inspector then takes its texts from the
// state again, which replaces text typed there but not applied.
void Refresh(ScriptBuilderWindow* w) {
  ScriptBuilder_RefreshStepList(w);
  ScriptBuilder_RefreshInspector(w);
}

void SetStatus(ScriptBuilderWindow* w, const std::u16string& text) { Ui::SetGadgetText(w->statusLine, text); }

std::u16string Box(int gadget) { return Ui::GetGadgetText(gadget); }

void InsertFromCatalog(ScriptBuilderWindow* w) {
  const int64_t row = Ui::GetGadgetState(w->catalog);
  // Without a selected catalog row nothing is inserted.
  if (row < 0 || size_t(row) >= w->catalogLines.size()) return;
  if (ScriptBuilder_InsertStep(&w->state, ScriptBuilder_CatalogType(w->catalogLines[size_t(row)]), -1)) Refresh(w);
}

void CheckSyntax(ScriptBuilderWindow* w) {
  std::u16string message;
  int64_t position = -1;
  if (ScriptBuilder_Validate(&w->state, &message, &position)) {
    SetStatus(w, u"Syntax OK: Action tree is balanced and structurally valid.");
  } else {
    // Positions count from 0 and are shown from 1: position 2 reads as step 3.
    SetStatus(w, u"Syntax Error at step " + FormatIntU16(position + 1) + u": " + message);
    // The selection moves to the reported step only if there is one; a position just past the last
    // step leaves it alone.
    if (position >= 0 && size_t(position) < w->state.steps.steps.size()) w->state.steps.selected = position;
  }
  // Needed after a good check too, because the step lines are built with the state's error
  // position and text.
  Refresh(w);
}

bool Save(ScriptBuilderWindow* w) {
  std::u16string status;
  // Name and trigger come straight from the boxes, as typing in them does not change the state.
  const int saved = ScriptBuilder_Save(&w->state, Box(w->nameBox), Box(w->triggerBox), &status);
  SetStatus(w, status);
  // The title uses the name the state holds after the save, not the text of the box.
  if (saved) Ui::SetWindowTitle(w->window, kTitlePrefix + w->state.scriptName);
  Refresh(w);
  return saved != 0;
}

void Revert(ScriptBuilderWindow* w) {
  if (!ScriptBuilder_Revert(&w->state)) return;
  // Refresh does not touch the name and trigger boxes, so they are set back here.
  Ui::SetGadgetText(w->nameBox, w->state.scriptName);
  Ui::SetGadgetText(w->triggerBox, w->state.triggerBinding);
  SetStatus(w, u"Reverted to saved version");
  Refresh(w);
}

// Close and the close box: edits since the last load or save are asked about; false stays open.
bool MayClose(ScriptBuilderWindow* w) {
  if (!ScriptBuilder_HasUnsavedChanges(w->state, Box(w->nameBox), Box(w->triggerBox))) return true;
  // The question names the script as typed, without outer blanks, and falls back to the state's
  // name when the box is blank.
  std::u16string name(TrimBlanks(Box(w->nameBox)));
  if (name.empty()) name = w->state.scriptName;
  const int answer = Ui::MessageRequester(u"Visual Script Builder", u"Save changes to script '" + name + u"'?",
                                          Ui::Msg_YesNoCancel | Ui::Msg_IconQuestion, w->window);
  if (answer == Ui::Answer_No) return true;
  // Yes closes only if the save succeeds; otherwise the window stays open with the save's status
  // text on the status line.
  if (answer == Ui::Answer_Yes) return Save(w);
  return false;
}

// The step list and the catalog come first because they also act on events other than a single
// click. After them only clicks pass, plus a change of the panel's tab, so the later branches need
// not test the event type.
int HandleGadget(ScriptBuilderWindow* w, const Ui::UiEvent& e) {
  const int g = e.gadget;
  const bool click = e.type == Ui::TypeLeftClick;
  ScriptBuilderState& s = w->state;
  const int64_t selected = s.steps.selected;
  const int64_t count = int64_t(s.steps.steps.size());
  if (g == w->stepList) {
    if (e.type == Ui::TypeLeftClick || e.type == Ui::TypeChange) {
      s.steps.selected = Ui::GetGadgetState(w->stepList);
      // A new selection changes no step, so the list and the JavaScript stay as they are.
      ScriptBuilder_RefreshInspector(w);
    }
  } else if ((g == w->catalog && e.type == Ui::TypeLeftDoubleClick) || (g == w->insert && click)) {
    InsertFromCatalog(w);
  } else if (!click && !(g == w->panel && e.type == Ui::TypeChange)) {
    return Ui::Modal_Continue;
  } else if (g == w->panel || g == w->debugCheck) {
    // Switching tabs or ticking the debug box changes no step; only the generated text is made
    // again.
    ScriptBuilder_RefreshJsView(w);
  } else if (g == w->moveUp) {
    if (selected > 0 && ScriptBuilder_MoveStepUp(&s, selected)) Refresh(w);
  } else if (g == w->moveDown) {
    // The last step has nowhere to go: with 4 steps, index 3 stops here and index 2 may move.
    if (selected >= 0 && selected < count - 1 && ScriptBuilder_MoveStepDown(&s, selected)) Refresh(w);
  } else if (g == w->deleteStep) {
    if (ScriptBuilder_DeleteStep(&s, selected)) Refresh(w);
  } else if (g == w->apply) {
    // Rebuilds the list and the JavaScript but not the inspector, whose boxes keep the text just
    // applied.
    if (ScriptBuilder_ApplyInspector(&s, Box(w->firstBox), Box(w->secondBox))) ScriptBuilder_RefreshStepList(w);
  } else if (g == w->checkSyntax) {
    CheckSyntax(w);
  } else if (g == w->save) {
    Save(w);
  } else if (g == w->revert) {
    Revert(w);
  } else if (g == w->copyCode) {
    // Takes the text as shown, so the debug instrumentation is included when its box is ticked.
    Ui::SetClipboardText(Ui::GetGadgetText(w->jsView));
    SetStatus(w, u"JavaScript code copied to clipboard.");
  } else if (g == w->close) {
    return MayClose(w) ? Ui::Modal_End : Ui::Modal_Continue;
  }
  return Ui::Modal_Continue;
}

// The window's close box and the Close button ask the same question, so neither can drop edits
// unasked.
int HandleEvent(ScriptBuilderWindow* w, const Ui::UiEvent& e) {
  switch (e.kind) {
    case Ui::Ev_CloseWindow: return MayClose(w) ? Ui::Modal_End : Ui::Modal_Continue;
    case Ui::Ev_SizeWindow:
      ScriptBuilder_LayoutGadgets(w, Ui::WindowWidth(w->window), Ui::WindowHeight(w->window));
      return Ui::Modal_Continue;
    case Ui::Ev_Gadget: return HandleGadget(w, e);
    default: return Ui::Modal_Continue;
  }
}

}  // namespace

ScriptBuilderWindow* ScriptBuilder_Running() { return g_running; }

void ScriptBuilder_WindowSize(int workWidth, int workHeight, int* width, int* height) {
  DesignWindowSize(workWidth, workHeight, kWidth, kHeight, kMinWidth, kMinHeight, width, height);
}

// Needs an open window and a loaded state, as the name and trigger boxes start with the state's
// texts. Some gadgets get a provisional place, such as x 0 for Save and Revert, so
// ScriptBuilder_LayoutGadgets must follow.
void ScriptBuilder_CreateGadgets(ScriptBuilderWindow* w) {
  const int window = w->window;
  const BuilderGeometry g = GeometryFor(Ui::WindowWidth(window), Ui::WindowHeight(window));
  // Without a parent the place is relative to the window; gadgets on a tab or in the inspector
  // pass their container and count from its corner.
  const auto at = [window](int x, int y, int width, int height, int parent = -1) {
    return Ui::Place{window, parent, x, y, width, height};
  };
  w->nameLabel = Ui::TextGadget(Ui::Any, at(15, 15, 75, 20), u"Script Name:");
  w->nameBox = Ui::StringGadget(Ui::Any, at(95, 12, 280, 24), w->state.scriptName);
  w->triggerLabel = Ui::TextGadget(Ui::Any, at(395, 15, 95, 20), u"Trigger Binding:");
  w->triggerBox = Ui::StringGadget(Ui::Any, at(495, 12, 120, 24), w->state.triggerBinding);
  w->save = Ui::ButtonGadget(Ui::Any, at(0, 10, 65, 28), u"Save");
  w->revert = Ui::ButtonGadget(Ui::Any, at(0, 10, 65, 28), u"Revert");

  w->catalogLabel = Ui::TextGadget(Ui::Any, at(15, 48, 200, 18), u"Action Catalog:");
  w->catalogLines.clear();
  // Filled in catalog order, so a row number of the list is also the index InsertFromCatalog uses
  // to find the step type.
  for (const ScriptCatalogRow& row : ScriptBuilder_Catalog()) w->catalogLines.push_back(row.text);
  w->catalog = SingleColumnList(at(15, 68, 200, g.L), u"Action Category / Step", 175, &w->catalogLines);
  Ui::SetVirtualListRowCount(w->catalog, int64_t(w->catalogLines.size()));
  w->insert = Ui::ButtonGadget(Ui::Any, at(15, g.B, 200, 28), u"+ Insert Selected Action");

  w->panel = Ui::PanelGadget(Ui::Any, at(230, 48, g.C, g.L));
  const int stepsTab = Ui::AddPanelTab(w->panel, Ui::Any, u"Step Sequence");
  // Has no row count yet; the first ScriptBuilder_RefreshStepList fills the lines and sets it.
  w->stepList = SingleColumnList(at(4, 4, g.I, g.J, stepsTab), u"Step", g.I - 25, &w->stepLines);
  const int jsTab = Ui::AddPanelTab(w->panel, Ui::Any, u"View as JavaScript");
  w->debugCheck = Ui::CheckBoxGadget(Ui::Any, at(8, 8, g.K - 12, 20, jsTab), u"Show Debug Instrumentation");
  w->copyCode = Ui::ButtonGadget(Ui::Any, at(g.I - 85, 6, 80, 24, jsTab), u"Copy Code");
  // The 34 points of offset leave room for the check box and the Copy Code button above, and the
  // height is cut by the same amount.
  w->jsView = Ui::EditorGadget(Ui::Any, at(4, 34, g.I, g.J - 34, jsTab), Ui::Editor_ReadOnly | Ui::Editor_NoWrap);
  // Opens on the first tab, the step sequence.
  Ui::SetGadgetState(w->panel, 0);

  w->moveUp = Ui::ButtonGadget(Ui::Any, at(230, g.B, 80, 28), u"Move Up");
  w->moveDown = Ui::ButtonGadget(Ui::Any, at(315, g.B, 85, 28), u"Move Down");
  w->deleteStep = Ui::ButtonGadget(Ui::Any, at(405, g.B, 75, 28), u"Delete");
  w->checkSyntax = Ui::ButtonGadget(Ui::Any, at(485, g.B, 110, 28), u"Check Syntax");

  w->inspectorLabel = Ui::TextGadget(Ui::Any, at(g.X, 48, 240, 18), u"Step Parameter Inspector:");
  w->inspector = Ui::ContainerGadget(Ui::Any, at(g.X, 68, 240, g.L), 1);
  w->inspectorHeader = Ui::TextGadget(Ui::Any, at(10, 10, 220, 20, w->inspector), u"No step selected");
  w->firstLabel = Ui::TextGadget(Ui::Any, at(10, 40, 220, 18, w->inspector), u"Parameter:");
  w->firstBox = Ui::StringGadget(Ui::Any, at(10, 60, 220, 24, w->inspector), u"");
  w->secondLabel = Ui::TextGadget(Ui::Any, at(10, 95, 220, 18, w->inspector), u"Expression / Formula:");
  w->secondBox = Ui::StringGadget(Ui::Any, at(10, 115, 220, 24, w->inspector), u"");
  w->apply = Ui::ButtonGadget(Ui::Any, at(10, 155, 220, 28, w->inspector), u"Apply Step Changes");

  w->statusLine = Ui::TextGadget(Ui::Any, at(15, g.H - 35, 100, 25), u"Ready");
  w->close = Ui::ButtonGadget(Ui::Any, at(0, 0, 110, 28), u"Close");
}

// Repeats the fixed places of ScriptBuilder_CreateGadgets, so a gadget moved in one must be moved
// in the other. It runs once before the loop and again at each size event.
void ScriptBuilder_LayoutGadgets(ScriptBuilderWindow* w, int width, int height) {
  const BuilderGeometry g = GeometryFor(width, height);
  Place(w->nameLabel, 15, 15, 75, 20);
  Place(w->nameBox, 95, 12, 280, 24);
  Place(w->triggerLabel, 395, 15, 95, 20);
  // Takes the width left before Save: at 880 the box is 230 wide and ends at 725, Save starts at
  // 735 and Revert ends at 870. Below a width of 770 it stays at 120.
  Place(w->triggerBox, 495, 12, std::max(g.W - 650, 120), 24);
  Place(w->save, g.W - 145, 10, 65, 28);
  Place(w->revert, g.W - 75, 10, 65, 28);
  Place(w->catalogLabel, 15, 48, 200, 18);
  Place(w->catalog, 15, 68, 200, g.L);
  Place(w->insert, 15, g.B, 200, 28);
  Place(w->panel, 230, 48, g.C, g.L);
  Place(w->stepList, 4, 4, g.I, g.J);
  Place(w->debugCheck, 8, 8, g.K - 12, 20);
  Place(w->copyCode, g.I - 85, 6, 80, 24);
  Place(w->jsView, 4, 34, g.I, g.J - 34);
  Place(w->moveUp, 230, g.B, 80, 28);
  Place(w->moveDown, 315, g.B, 85, 28);
  Place(w->deleteStep, 405, g.B, 75, 28);
  Place(w->checkSyntax, 485, g.B, 110, 28);
  Place(w->inspectorLabel, g.X, 48, 240, 18);
  Place(w->inspector, g.X, 68, 240, g.L);
  Place(w->inspectorHeader, 10, 10, 220, 20);
  Place(w->firstLabel, 10, 40, 220, 18);
  Place(w->firstBox, 10, 60, 220, 24);
  Place(w->secondLabel, 10, 95, 220, 18);
  Place(w->secondBox, 10, 115, 220, 24);
  Place(w->apply, 10, 155, 220, 28);
  // Ends 10 short of the Close button: at 880 it runs from 15 to 750 and Close starts at 755, so
  // the gap is really set by both offsets from the right edge.
  Place(w->statusLine, 15, g.H - 35, g.W - 145, 25);
  Place(w->close, g.W - 125, g.H - 38, 110, 28);
}

void ScriptBuilder_RefreshStepList(ScriptBuilderWindow* w) {
  const ScriptBuilderState& s = w->state;
  const std::vector<ActionStep>& steps = s.steps.steps;
  // The lines are complete before the row count is set, so the list never counts rows that have no
  // text yet.
  w->stepLines.resize(steps.size());
  for (size_t k = 0; k < steps.size(); ++k)
    w->stepLines[k] = ActionTree_StepListLine(steps[k], int64_t(k), s.errorPosition, s.errorText);
  Ui::SetVirtualListRowCount(w->stepList, int64_t(steps.size()));
  const int64_t selected = s.steps.selected;
  const bool inList = selected >= 0 && size_t(selected) < steps.size();
  // A selection outside the steps is shown as none, while the state keeps its value.
  Ui::SetGadgetState(w->stepList, inList ? selected : -1);
  if (inList) Ui::EnsureVirtualListRowVisible(w->stepList, selected);
  // The JavaScript is made from the same steps, so whoever refreshes the list need not refresh it
  // separately.
  ScriptBuilder_RefreshJsView(w);
}

void ScriptBuilder_RefreshJsView(ScriptBuilderWindow* w) {
  // The debug choice lives only in the check box and is not part of the script's state.
  const int debug = Ui::GetGadgetState(w->debugCheck) ? 1 : 0;
  Ui::SetGadgetText(w->jsView, ActionTree_PreviewJs(w->state.steps, debug));
}

void ScriptBuilder_RefreshInspector(ScriptBuilderWindow* w) {
  ScriptBuilderState& s = w->state;
  const ScriptInspectorView view = ScriptBuilder_InspectorView(ScriptBuilder_SelectedStep(&s));
  Ui::SetGadgetText(w->inspectorHeader, view.header);
  // Without a step the two labels keep their last wording; header, texts and enabled state are
  // still set from the view.
  if (view.hasStep) {
    Ui::SetGadgetText(w->firstLabel, view.firstLabel);
    Ui::SetGadgetText(w->secondLabel, view.secondLabel);
  }
  Ui::SetGadgetText(w->firstBox, view.firstText);
  Ui::SetGadgetText(w->secondBox, view.secondText);
  Ui::DisableGadget(w->firstBox, !view.firstEnabled);
  Ui::DisableGadget(w->secondBox, !view.secondEnabled);
}

// Answers 0 only when the window cannot be opened, and 1 once it was shown, whether or not the
// script was saved. The record is local, so the gadgets' providers and the event handler may use
// it only until this function returns.
int DBB_ScriptBuilderDialog(int64_t parent, sqlite3* database, const std::u16string& reference) {
  ScriptBuilderWindow builder;
  ScriptBuilderWindow* w = &builder;
  // Comes before the window, whose title already shows the loaded name.
  ScriptBuilder_Load(&w->state, database, reference);
  int width = kWidth, height = kHeight;
  DesignWindowSizeOnDesktop(kWidth, kHeight, kMinWidth, kMinHeight, &width, &height);
  w->window = OpenDesignWindow(parent, width, height, kTitlePrefix + w->state.scriptName,
                               Ui::Window_SizeGadget | Ui::Window_MinimizeGadget | Ui::Window_MaximizeGadget);
  if (w->window < 0) return 0;
  w->parent = parent;
  Ui::SetWindowMinimumSize(w->window, kMinWidth, kMinHeight);
  ScriptBuilder_CreateGadgets(w);
  // Uses the window's real inner size, which may differ from the size asked for.
  ScriptBuilder_LayoutGadgets(w, Ui::WindowWidth(w->window), Ui::WindowHeight(w->window));
  Refresh(w);
  SetStatus(w, u"Ready");
  ScriptBuilderWindow* const previous = g_running;
  g_running = w;
  Ui::ModalDialog dialog;
  dialog.window = w->window;
  // A parent of 0 or less means no owner, passed on as -1.
  dialog.owner = parent > 0 ? int(parent) : -1;
  dialog.pollMs = 50;
  dialog.onEvent = [w](const Ui::UiEvent& e) { return HandleEvent(w, e); };
  Ui::RunModalDialog(dialog);
  g_running = previous;
  return 1;
}

}  // namespace Dbb
