// The Markdown UI smoke check; see markdown_ui_smoke.h.
#include "selfcheck/view/markdown_ui_smoke.h"

#include <array>
#include <initializer_list>
#include <string_view>

#include "core/document/session/editor_session.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/commands/command_states.h"
#include "shell/commands/command_table.h"
#include "shell/window/control_numbers.h"
#include "shell/window/main_window.h"
#include "shell/startup/session_registry.h"
#include "view/preview/session_preview.h"

namespace {

// The position in this array is also the preview mode: index 0 is mode 0, index 1 is mode 1, index
// 2 is mode 2. ExpectChecks relies on that order, and the values also serve as indexes into
// CommandTable.
constexpr int kIds[] = {86, 87, 88};
constexpr const char* kFolder = "/tmp/quorvex-ui-smoke/";

struct ItemState {
  int found = 0, enabled = 0, checked = 0;
};

ItemState Menu(int id) {
  // A negative result means the item was not found and gives an all-zero state. Otherwise bit 1
  // means disabled and bit 8 means checked: 8 becomes found, enabled and checked, while 9 becomes
  // found, disabled and checked.
  const int bits = Ui::GetMenuItemStateBits(G_MainMenuBar, id);
  if (bits < 0) return {};
  return {1, (bits & 1) ? 0 : 1, (bits & 8) ? 1 : 0};
}

bool ButtonEnabled(int id) { return Ui::IsToolbarButtonEnabled(kMainWindow, id); }
bool ButtonPressed(int id) { return Ui::IsToolbarButtonChecked(kMainWindow, id); }

std::string N(int id) { return std::to_string(id); }

// One failure line: the pieces in order, then CR LF.
void Fail(std::string& out, std::initializer_list<std::string_view> pieces) {
  out += "Markdown UI smoke: ";
  for (const std::string_view p : pieces) out.append(p.data(), p.size());
  out += "\r\n";
}

// Steps 2 and 3: everything disabled and unchecked.
void ExpectAllOff(std::string& out, const char* state, const char* label) {
  // A missing menu item gives one query failure in place of the enabled and checked tests. The
  // toolbar button with the same number is tested either way.
  for (const int id : kIds) {
    const ItemState m = Menu(id);
    const std::string n = N(id);
    if (!m.found) {
      Fail(out, {"menu state query failed in ", state, " for command ", n, "."});
    } else {
      if (m.enabled) Fail(out, {label, " menu command must be disabled (", n, ")."});
      if (m.checked) Fail(out, {label, " menu command must be unchecked (", n, ")."});
    }
    if (ButtonEnabled(id)) Fail(out, {label, " toolbar button must be disabled (", n, ")."});
    if (ButtonPressed(id)) Fail(out, {label, " toolbar button must be unpressed (", n, ")."});
  }
}

// Steps 4 and 5: exactly the mode's item checked and its button pressed.
void ExpectChecks(std::string& out, int mode, const char* state) {
  static const char* const kNames[] = {"Editor Only", "Split", "Preview Only"};
  // Menu and toolbar are walked in separate loops, so the menu failures of a state come before its
  // toolbar failures.
  for (int i = 0; i < 3; ++i) {
    const bool want = i == mode;
    if (Menu(kIds[i]).checked != (want ? 1 : 0))
      Fail(out, {state, want ? " must check " : " must not check ", kNames[i], " in menu."});
  }
  for (int i = 0; i < 3; ++i) {
    const bool want = i == mode;
    if (ButtonPressed(kIds[i]) != want)
      Fail(out, {state, want ? " must press " : " must not press ", kNames[i], " on toolbar."});
  }
}

}  // namespace

int CheckMarkdownUiSmoke(std::string* message) {
  // Every return goes through here, so *message is always overwritten, with an empty string after
  // a pass.
  auto done = [message](int result, const std::string& text) {
    if (message) *message = text;
    return result;
  };
  if (!Ui::HasGuiContext() || !Ui::IsWindow(kMainWindow) || !Ui::IsMenu(G_MainMenuBar) ||
      Ui::ToolbarHeight(kMainWindow) <= 0)
    return done(1, "Markdown UI smoke: skipped (main UI is not initialized).\r\n");
  if (G_MainMenuBar == 0) return done(1, "Markdown UI smoke: skipped (menu/toolbar handles are unavailable).\r\n");

  RegisterCommands();
  // The commands' own enabled flags are forced to 1 for the run, so that a command switched off in
  // the table cannot be mistaken for one disabled by the document state. The old values go back at
  // the end.
  std::array<int, 3> saved{};
  for (int i = 0; i < 3; ++i) {
    saved[size_t(i)] = CommandTable[size_t(kIds[i])].enabled;
    CommandTable[size_t(kIds[i])].enabled = 1;
  }
  std::string out;

  UpdateMarkdownModeCommands(nullptr);
  ExpectAllOff(out, "welcome state", "welcome state");

  // Owned by this function until FreeEditorSession below. No return lies in between, and one added
  // there would have to free the session first.
  EditorSession* scratch = new EditorSession;
  ResetEditorSession(scratch);
  scratch->path = std::string(kFolder) + "ui-smoke.txt";
  // The split mode is set although the path is no Markdown file: the commands must stay off
  // because of the document's kind, whatever its stored mode says.
  PreviewOf(scratch).previewMode = 1;
  UpdateMarkdownModeCommands(scratch);
  ExpectAllOff(out, "non-markdown state", "non-markdown");

  scratch->path = std::string(kFolder) + "ui-smoke.md";
  PreviewOf(scratch).previewMode = 1;
  UpdateMarkdownModeCommands(scratch);
  for (const int id : kIds) {
    const ItemState m = Menu(id);
    const std::string n = N(id);
    if (!m.found)
      Fail(out, {"menu state query failed in split mode for command ", n, "."});
    else if (!m.enabled)
      Fail(out, {"markdown split menu command must be enabled (", n, ")."});
    if (!ButtonEnabled(id)) Fail(out, {"markdown split toolbar button must be enabled (", n, ")."});
  }
  ExpectChecks(out, 1, "split mode");

  // This step changes both the extension and the mode, so the second Markdown extension is covered
  // and the check mark has to move from index 1 to index 2.
  scratch->path = std::string(kFolder) + "ui-smoke.markdown";
  PreviewOf(scratch).previewMode = 2;
  UpdateMarkdownModeCommands(scratch);
  ExpectChecks(out, 2, "preview-only mode");
  FreeEditorSession(scratch);

  // The flags must be back before the last update. That update then computes the menu and toolbar
  // from the real flags and the session really active, and removes what the scratch document left
  // on screen.
  for (int i = 0; i < 3; ++i) CommandTable[size_t(kIds[i])].enabled = saved[size_t(i)];
  UpdateMarkdownModeCommands(SessionManager::GetActiveSession(nullptr));
  return done(out.empty() ? 1 : 0, out);
}
