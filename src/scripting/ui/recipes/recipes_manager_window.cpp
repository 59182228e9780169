// The Recipes Manager window; see recipes_manager_window.h.
#include "scripting/ui/recipes/recipes_manager_window.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "cli/copy/cli_copy_command.h"
#include "core/document/io/document_open.h"
#include "core/text/text_utf.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "scripting/editor_host/editor_host.h"
#include "scripting/recipes/recipe_folders.h"
#include "scripting/recipes/recipe_run.h"
#include "scripting/ui/recipes/recipe_dialogs.h"

namespace {

constexpr int kOwnerWindow = 1;  // the main window
constexpr int kWidth = 720, kHeight = 480;
constexpr char16_t kNoSelection[] = u"Select a recipe to view details.";

// The state of the one open manager, kept at file level because the list's cell provider and the
// event handler are plain functions that receive no state. It is reset when the window opens and
// again after it closes.
struct ManagerState {
  std::vector<RecipeInfo> recipes;
  // Set only by Run Recipe; still empty after the dialog means that there is nothing to run.
  std::string runPath;
  EditorSession* session = nullptr;
  bool done = false;
};

RecipesManagerControls g_c;
ManagerState g_state;

// Reads g_c.window, so the window must be open before any gadget is placed.
Ui::Place At(int x, int y, int w, int h) { return Ui::Place{g_c.window, -1, x, y, w, h}; }

// Null when no row is selected (state -1). The pointer leads into g_state.recipes, so refilling
// the list or erasing from it makes it invalid.
const RecipeInfo* Selected() {
  const int64_t row = Ui::GetGadgetState(g_c.list);
  return row >= 0 && row < int64_t(g_state.recipes.size()) ? &g_state.recipes[size_t(row)] : nullptr;
}

// The full heading reads like "Sort Lines (v1.2) by Team"; titleOnly leaves just "Sort Lines".
void ShowDetails(const RecipeInfo& r, bool titleOnly) {
  Ui::SetGadgetText(g_c.heading, titleOnly ? r.title : r.title + u" (v" + r.version + u") by " + r.author);
  Ui::SetGadgetText(g_c.path, r.path);
  Ui::SetGadgetText(g_c.description, r.description);
}

void ClearDetails(const std::u16string& heading) {
  Ui::SetGadgetText(g_c.heading, heading);
  Ui::SetGadgetText(g_c.path, u"");
  Ui::SetGadgetText(g_c.description, u"");
}

// The list gadget gets only a row count and fetches its texts through Cell. Call this after each
// change to g_state.recipes, or the gadget keeps the old count. It also drops the selection, so
// callers select a row or clear the details next.
void FillRows() {
  Ui::SetVirtualListRowCount(g_c.list, int64_t(g_state.recipes.size()));
  Ui::SetGadgetState(g_c.list, -1);
}

// The row must exist: callers test for an empty list first. The details are written here directly,
// without waiting for a selection event from the list.
void SelectRow(size_t row, bool titleOnly) {
  Ui::SetGadgetState(g_c.list, int64_t(row));
  Ui::EnsureVirtualListRowVisible(g_c.list, int64_t(row));
  ShowDetails(g_state.recipes[row], titleOnly);
}

// The range check answers a request for a row that the list no longer has with an empty text.
std::u16string Cell(int64_t row, int column) {
  if (row < 0 || row >= int64_t(g_state.recipes.size())) return u"";
  const RecipeInfo& r = g_state.recipes[size_t(row)];
  switch (column) {
    case 0: return r.title;
    case 1: return r.scope;
    case 2: return r.fileName;
    case 3: return r.version;
    case 4: return r.author;
    default: return u"";
  }
}

// The folders are read again even after a cancelled prompt, and then the last row is selected.
void OnNewRecipe() {
  NewRecipeDialog(g_state.session, g_c.window);
  ListRecipes(&g_state.recipes);
  FillRows();
  if (g_state.recipes.empty()) ClearDetails(kNoSelection);
  else SelectRow(g_state.recipes.size() - 1, false);
}

void OnCopyCli() {
  const RecipeInfo* r = Selected();
  if (!r) return;
  const std::u16string command = RecipeCliCommand(r->path);
  Ui::SetClipboardText(command);
  EditorHostStatus(u"Copied CLI command: " + command);
}

void OnDelete() {
  const RecipeInfo* r = Selected();
  if (!r) return;
  // Bundled recipes are turned away before the confirmation, so the user is never asked about a
  // file that will not be deleted.
  if (r->scope == u"Bundled") {
    Ui::MessageRequester(u"Cannot Delete", u"Bundled system recipes cannot be deleted.",
                         Ui::Msg_Ok | Ui::Msg_IconWarning, g_c.window);
    return;
  }
  if (Ui::MessageRequester(u"Confirm Delete", u"Delete recipe '" + r->title + u"'?\r\n" + r->path,
                           Ui::Msg_YesNo | Ui::Msg_IconWarning, g_c.window) != Ui::Answer_Yes)
    return;
  // This removes the file itself, with no trash to restore it from. On failure errno becomes text
  // before the requester opens, since later calls may overwrite it.
  if (::unlink(Utf16ToUtf8(r->path).c_str()) != 0) {
    // The row stays: the file is still there.
    const std::u16string reason = Utf8ToUtf16(std::strerror(errno));
    Ui::MessageRequester(u"Recipes Manager", u"Could not delete " + r->path + u": " + reason + u".",
                         Ui::Msg_Ok | Ui::Msg_IconError, g_c.window);
    return;
  }
  // Erasing shifts the entries behind this one, so r must not be used from here on. The index is
  // read before FillRows sets the selection to -1.
  g_state.recipes.erase(g_state.recipes.begin() + Ui::GetGadgetState(g_c.list));
  FillRows();
  if (g_state.recipes.empty()) ClearDetails(u"No recipes found.");
  else SelectRow(0, true);
}

void OnGadget(const Ui::UiEvent& e) {
  // Any event of the list refreshes the details; the buttons below react to a left click only.
  if (e.gadget == g_c.list) {
    if (const RecipeInfo* r = Selected()) ShowDetails(*r, false);
    return;
  }
  if (e.type != Ui::TypeLeftClick) return;
  const RecipeInfo* r = Selected();
  // Running only notes the path and ends the dialog; RecipesManagerWindow starts the recipe
  // afterwards. Without a selection, Run and Edit match no branch and do nothing.
  if (e.gadget == g_c.run && r) {
    g_state.runPath = Utf16ToUtf8(r->path);
    g_state.done = true;
  } else if (e.gadget == g_c.newRecipe) {
    OnNewRecipe();
  } else if (e.gadget == g_c.edit && r) {
    // done stays false, so the manager remains open after the recipe opens in its tab.
    Document_Core::OpenFileInNewSession(nullptr, Utf16ToUtf8(r->path));
  } else if (e.gadget == g_c.copyCli) {
    OnCopyCli();
  } else if (e.gadget == g_c.openFolder) {
    const std::string project = GetRecipesFolder();
    Ui::OpenWithDesktop(Utf8ToUtf16(IsRecipeFolder(project) ? project : GetRecipesUserFolder()));
  } else if (e.gadget == g_c.remove) {
    OnDelete();
  } else if (e.gadget == g_c.close) {
    g_state.done = true;
  }
}

int DialogEvent(const Ui::UiEvent& e) {
  // Closing by the title bar leaves runPath empty, so no recipe runs.
  if (e.kind == Ui::Ev_CloseWindow) return Ui::Modal_End;
  if (e.kind == Ui::Ev_Gadget) OnGadget(e);
  return g_state.done ? Ui::Modal_End : Ui::Modal_Continue;
}

// Creates the window and its gadgets, and fills g_c. False means the window could not be opened;
// no gadget has been made then.
bool Build() {
  g_c = RecipesManagerControls{};
  const bool owned = Ui::IsWindow(kOwnerWindow);
  int x = 0, y = 0, flags = Ui::Window_Invisible | Ui::Window_StayOnTop;
  if (owned) {
    // Centres the window on its owner: with the owner at x 100 and 1200 wide, x is 100 + (1200 -
    // 720) / 2 = 340. An owner narrower than 720 gives a negative offset, so the manager sticks
    // out on both sides.
    x = Ui::WindowX(kOwnerWindow) + (Ui::WindowWidth(kOwnerWindow) - kWidth) / 2;
    y = Ui::WindowY(kOwnerWindow) + (Ui::WindowHeight(kOwnerWindow) - kHeight) / 2;
  } else {
    flags |= Ui::Window_ScreenCentered;
  }
  // Must be stored before the first At call below, which places gadgets in g_c.window.
  g_c.window = Ui::OpenWindow(kRecipesManagerWindow, x, y, kWidth, kHeight, u"Recipes Manager (Pipelines)", flags,
                              owned ? kOwnerWindow : -1);
  if (g_c.window < 0) return false;
  g_c.list = Ui::VirtualListGadget(Ui::Any, At(10, 10, 700, 240),
                                   {u"Recipe Title", u"Scope", u"File Name", u"Version", u"Author"},
                                   {220, 70, 140, 60, 100});
  Ui::SetVirtualListProvider(g_c.list, Cell);
  g_c.heading = Ui::TextGadget(Ui::Any, At(15, 260, 690, 20), kNoSelection, Ui::Text_Center);
  g_c.path = Ui::TextGadget(Ui::Any, At(15, 282, 690, 18), u"", Ui::Text_Center);
  g_c.description = Ui::EditorGadget(Ui::Any, At(15, 305, 690, 110), Ui::Editor_ReadOnly);
  // 435, so the buttons, 30 high, end at 465 and leave 15 below them; the description above ends
  // at 415.
  const int buttonsY = kHeight - 45;
  g_c.run = Ui::ButtonGadget(Ui::Any, At(10, buttonsY, 95, 30), u"Run Recipe");
  g_c.newRecipe = Ui::ButtonGadget(Ui::Any, At(115, buttonsY, 95, 30), u"New Recipe...");
  g_c.edit = Ui::ButtonGadget(Ui::Any, At(220, buttonsY, 95, 30), u"Edit Recipe");
  // Wide enough for its caption in the toolkit's button font (115 cut the ends off).
  g_c.copyCli = Ui::ButtonGadget(Ui::Any, At(325, buttonsY, 130, 30), u"Copy CLI Command");
  g_c.openFolder = Ui::ButtonGadget(Ui::Any, At(463, buttonsY, 84, 30), u"Open Folder");
  g_c.remove = Ui::ButtonGadget(Ui::Any, At(555, buttonsY, 66, 30), u"Delete");
  g_c.close = Ui::ButtonGadget(Ui::Any, At(630, buttonsY, 80, 30), u"Close");
  return true;
}

}  // namespace

// Both accessors return references to the live state, which goes back to its defaults once the
// window has closed.
const RecipesManagerControls& RecipesManagerGadgets() { return g_c; }
const std::vector<RecipeInfo>& RecipesManagerList() { return g_state.recipes; }

// The path is quoted so that one with blanks still reaches the command line as a single argument.
std::u16string RecipeCliCommand(const std::u16string& path) { return u"quorvex --recipe " + QuoteCliArgument(path); }

// Lists the recipes, builds the window and blocks in the modal loop, where DialogEvent handles the
// clicks, until one of them ends it. Only then does the chosen recipe run, on the session given
// here.
void RecipesManagerWindow(EditorSession* session) {
  g_state = ManagerState{};
  g_state.session = session;
  ListRecipes(&g_state.recipes);
  if (!Build()) {
    g_state = ManagerState{};
    return;
  }
  // Needs the list gadget from Build, so it cannot move above it. With no recipes, the placeholder
  // heading from Build stays.
  FillRows();
  if (!g_state.recipes.empty()) SelectRow(0, false);
  Ui::ModalDialog dialog;
  dialog.window = g_c.window;
  dialog.owner = Ui::IsWindow(kOwnerWindow) ? kOwnerWindow : -1;
  dialog.onEvent = DialogEvent;
  Ui::RunModalDialog(dialog);
  // Path and session are copied out first, because the resets below wipe them.
  const std::string runPath = g_state.runPath;
  EditorSession* target = g_state.session;
  g_state = ManagerState{};
  g_c = RecipesManagerControls{};
  // The window is gone before the recipe starts.
  if (!runPath.empty()) RunRecipeFile(target, runPath);
}
