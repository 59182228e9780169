// The toolbar's icon sets and toggle states; see toolbar_icon_sets.h.
#include "shell/bars/toolbar_icon_sets.h"

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/settings_record.h"
#include "icons/icon_shapes.h"
#include "icons/toolbar_icons.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/commands/command_services.h"
#include "shell/commands/command_states.h"
#include "shell/window/control_numbers.h"
#include "shell/bars/main_toolbar.h"
#include "shell/window/panel_visibility.h"
#include "view/rows/row_mappings.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_slots.h"
#include "scripting/macros/macro_state.h"
#include "logs/levels/session_log_levels.h"
#include "logs/state/live_tail_state.h"
#include "view/state/pane_state.h"

namespace {

// The hot, pressed and disabled sets (index 0 unused: the normal set is the icons module's).
int g_stateImages[4][kToolbarIconCount];
// False until StateSet has filled the table with -1. Static storage starts as zeros, and 0 would
// pass for a stored image, because a slot counts as filled when it is >= 0.
bool g_stateImagesReady = false;

// Gives the row for states 1 to 3 and null for any other state, 0 included. The first use, even a
// mere lookup, marks all slots empty, so go through here rather than index the table directly.
int* StateSet(int state) {
  if (state < 1 || state > 3) return nullptr;
  if (!g_stateImagesReady) {
    for (auto& set : g_stateImages)
      for (int& image : set) image = -1;
    g_stateImagesReady = true;
  }
  return g_stateImages[state];
}

void BuildStateSet(int state) {
  // An icon that fails to paint keeps its earlier image, and the loop goes on to the next one.
  for (int i = 0; i < kToolbarIconCount; ++i) BuildToolbarStateIcon(state, i, -1);
}

// The short-circuit order matters: the height is asked only of a window that exists, and a toolbar
// of height 0 counts as absent.
bool ToolbarUp(int window) {
  return Ui::HasGuiContext() && Ui::IsWindow(window) && Ui::ToolbarHeight(window) > 0;
}

void Check(int id, bool on) { Ui::SetToolbarButtonChecked(kMainWindow, id, on); }
void Enable(int id, bool on) { Ui::EnableToolbarButton(kMainWindow, id, on); }

bool MacroRecording() {
  return MacroIsRecording != 0;
}

}  // namespace

// The index is checked before the state, so the normal set gets the same bounds as the others. An
// unknown state such as 4 gives -1, just like an empty slot.
int ToolbarStateIconImage(int state, int index) {
  if (index < 0 || index >= kToolbarIconCount) return -1;
  if (state == 0) return ToolbarIconImage(index);
  const int* set = StateSet(state);
  return set ? set[index] : -1;
}

int BuildToolbarStateIcon(int state, int index, int64_t foreground) {
  int* set = StateSet(state);
  if (!set || index < 0 || index >= kToolbarIconCount) return 0;
  const int image = PaintToolbarIconImage(index, state, foreground);
  if (image < 0) return 0;
  // The slot owns its image, so a handle taken from this table is dead once its icon has been
  // rebuilt.
  if (set[index] >= 0) Ui::FreeImage(set[index]);
  set[index] = image;
  return 1;
}

int BuildHotToolbarIcon(int index, int64_t foreground) { return BuildToolbarStateIcon(1, index, foreground); }
int BuildPressedToolbarIcon(int index, int64_t foreground) { return BuildToolbarStateIcon(2, index, foreground); }
int BuildDisabledToolbarIcon(int index, int64_t foreground) { return BuildToolbarStateIcon(3, index, foreground); }
void BuildToolbarIconsState1() { BuildStateSet(1); }
void BuildToolbarIconsState2() { BuildStateSet(2); }
void BuildToolbarIconsState3() { BuildStateSet(3); }

// The slots go back to -1 even when there is no GUI context to free the images in. A second call
// therefore finds nothing to free, and a later build does not release an old handle again.
void FreeToolbarStateIcons() {
  for (int state = 1; state <= 3; ++state)
    for (int i = 0; i < kToolbarIconCount; ++i) {
      int* set = StateSet(state);
      if (set[i] >= 0 && Ui::HasGuiContext()) Ui::FreeImage(set[i]);
      set[i] = -1;
    }
}

void RefreshToolbarTheme(int window) {
  if (window == 0) window = kMainWindow;
  if (!ToolbarUp(window)) return;
  // Repainting frees the hot, pressed and disabled images that the buttons received last time, so
  // the button loop below must follow within the same call.
  RebuildToolbarIcons();
  BuildToolbarIconsState1();
  BuildToolbarIconsState2();
  BuildToolbarIconsState3();
  int faces[4];
  // The mask keeps the low 24 bits of the colour: 0xFF203040 becomes 0x203040.
  for (int state = 0; state < 4; ++state) faces[state] = int(ToolbarIconStateColor(state) & 0xFFFFFF);
  const int n = Ui::ToolbarButtonCount(window);
  for (int i = 0; i < n; ++i) {
    const int id = Ui::ToolbarButtonId(window, i);
    const int icon = ToolbarIconForCommand(id);
    // A button without an icon keeps the toolbar's own drawing.
    if (id <= 0 || icon < 0) continue;
    Ui::SetToolbarButtonImages(window, id, ToolbarStateIconImage(0, icon), ToolbarStateIconImage(1, icon),
                               ToolbarStateIconImage(2, icon), ToolbarStateIconImage(3, icon), faces[0], faces[1],
                               faces[2], faces[3]);
  }
  Ui::SetToolbarColor(window, ToolbarBackgroundColor());
  ++G_ToolbarThemeCounter;
}

// Without a visible toolbar this returns at once, and the Markdown commands at the end are not
// updated either.
void UpdateToolbarToggleStates(EditorSession* s) {
  if (!ToolbarUp(kMainWindow)) return;
  if (s) {
    Check(Cmd_FilterAsYouType, IsLineFilterActive(s) != 0);
    Check(Cmd_ToggleWordWrap, G_WordWrapMode != 0);
    // The two split buttons compare one splitMode with 1 and 2, so at most one of them is checked.
    Check(Cmd_SplitVertical, PaneStateOf(s).splitMode == 1);
    Check(Cmd_SplitHorizontal, PaneStateOf(s).splitMode == 2);
    Check(Cmd_CsvTableMode, TableModeOf(s).CsvTableMode != 0);
    Check(Cmd_JsonOpenAsGrid, TableModeOf(s).JsonGridMode != 0);
    Check(Cmd_ToggleFreezeHeader, TableModeOf(s).CsvFreezeHeader != 0);
    // The level filter is remembered as the command that set it. Any other value leaves both log
    // buttons unchecked.
    Check(Cmd_LogFilterErrorsOnly, SessionLogLevelsOf(s).levelFilterCommand == Cmd_LogFilterErrorsOnly);
    Check(Cmd_LogFilterAllLevels, SessionLogLevelsOf(s).levelFilterCommand == Cmd_LogFilterAllLevels);
    Check(Cmd_StartStopMacroRecording, MacroRecording());
    Check(Cmd_LiveTail, LiveTailOf(s).LiveTailEnabledState != 0);
    if (!TableModeOf(s).CsvTableMode) {
      Enable(Cmd_ExportFilteredRows, false);
      Enable(Cmd_SqlQuery, false);
      Check(Cmd_SqlQuery, false);
    } else {
      // The slot is a function pointer that may be unset; that counts as no projection.
      const bool projection =
          G_ViewTabularSlots.filterProjectionActive && G_ViewTabularSlots.filterProjectionActive(s) != 0;
      // Export needs filtered rows to work on, so table mode alone is not enough: a projection or
      // an active line filter must exist too.
      Enable(Cmd_ExportFilteredRows, projection || IsLineFilterActive(s) != 0);
      Enable(Cmd_SqlQuery, true);
      Check(Cmd_SqlQuery, G_SqlBarVisible != 0);
    }
  } else {
    for (int id : {Cmd_FilterAsYouType, Cmd_ToggleWordWrap, Cmd_SplitVertical, Cmd_SplitHorizontal, Cmd_CsvTableMode,
                   Cmd_JsonOpenAsGrid, Cmd_ToggleFreezeHeader, Cmd_LogFilterErrorsOnly, Cmd_LogFilterAllLevels,
                   Cmd_LiveTail, Cmd_SqlQuery})
      Check(id, false);
    // Recording does not depend on a session, so this button keeps its real state while the other
    // toggles are cleared.
    Check(Cmd_StartStopMacroRecording, MacroRecording());
    Enable(Cmd_ExportFilteredRows, false);
    Enable(Cmd_SqlQuery, false);
  }
  UpdateMarkdownModeCommands(s);
}
