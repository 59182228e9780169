// One UpdateCommandStates over a full menu bar and toolbar, offscreen. It runs after every mode
// change and many keystrokes, inside the 5 ms keystroke-to-paint goal: goal at most 0.5 ms. The
// menu bar holds every registered command in nine menus, as the main window's does; the toolbar
// holds the 35 buttons of the main toolbar's command ids.
#include <benchmark/benchmark.h>

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/commands/command_states.h"
#include "shell/commands/command_table.h"
#include "shell/wiring/shell_hooks.h"

namespace {

void BuildWindow() {
  if (Ui::IsWindow(1)) return;
  Ui::EnsureGuiContext();
  Ui::OpenWindow(1, 0, 0, 1000, 700, u"Quorvex", Ui::Window_Invisible);
  const int bar = Ui::CreateMenuBar(1);
  RegisterCommands();
  int menu = 0, inMenu = 0;
  for (int id = 1; id < kCommandTableSize; ++id) {
    if (!CommandTable[size_t(id)].registered) continue;
    if (!menu || inMenu == 19) {
      menu = Ui::AddSubMenu(bar, u"Menu");
      inMenu = 0;
    }
    Ui::AddMenuItem(menu, id, CommandMenuLabel(id), Ui::MenuItem_Checkable);
    ++inMenu;
  }
  Ui::CreateToolbar(1);
  const int buttons[] = {1, 2, 3, 4, 5, 23, 24, 25, 26, 27, 29, 33, 30, 77, 44, 45, 43, 135, 139,
                         63, 56, 57, 58, 86, 87, 88, 120, 121, 70, 123, 78, 82, 84, 590, 591};
  for (int id : buttons) Ui::AddToolbarButton(1, id, -1, CommandMenuLabel(id), Ui::Toolbar_Toggle);
}

void BM_UpdateCommandStates(benchmark::State& state) {
  BuildWindow();
  RegisterShellHooks();
  static TabContext tab;
  G_ActiveTab = &tab;
  EditorSession* s = G_SessionList.empty() ? CreateEditorSession(&tab) : G_SessionList.front();
  s->path = "/tmp/readme.md";
  for (auto _ : state) UpdateCommandStates(s);
  state.SetLabel("goal <= 0.5 ms");
}
BENCHMARK(BM_UpdateCommandStates)->Unit(benchmark::kMicrosecond);

}  // namespace
