// The main toolbar; see main_toolbar.h.
#include "shell/bars/main_toolbar.h"

#include "core/document/settings_record.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/commands/command_states.h"
#include "shell/commands/command_table.h"
#include "shell/window/control_numbers.h"
#include "shell/startup/session_registry.h"
#include "shell/bars/toolbar_icon_sets.h"

// Builds the toolbar from one table whose order is the order of the buttons on the strip.
// CreateMainToolbar walks it to add buttons and separators, ToolbarGroupInfo cuts it into groups
// at the same marks, and ToolbarTooltipText looks ids up in it. UpdateToolbarSpacer then measures
// the finished strip and stretches one separator to push the last groups to the right. The cached
// height links these steps: while it is 0, the spacer step does nothing.
const ToolbarButtonSpec kToolbarButtons[kToolbarButtonCount] = {
    {Cmd_New, Toolbar_Push, 0, u"New (Ctrl+N)", Before_Nothing},
    {Cmd_Open, Toolbar_Push, 1, u"Open... (Ctrl+O)", Before_Nothing},
    {Cmd_Save, Toolbar_Push, 2, u"Save (Ctrl+S)", Before_Nothing},
    {Cmd_Undo, Toolbar_Push, 9, u"Undo (Ctrl+Z)", Before_Separator},
    {Cmd_Redo, Toolbar_Push, 10, u"Redo (Ctrl+Y)", Before_Nothing},
    {Cmd_Find, Toolbar_Push, 3, u"Find... (Ctrl+F)", Before_Separator},
    {Cmd_Replace, Toolbar_Push, 33, u"Replace... (Ctrl+H)", Before_Nothing},
    {Cmd_CommandPalette, Toolbar_Push, 4, u"Command Palette... (Ctrl+Shift+P)", Before_Nothing},
    {Cmd_FilterAsYouType, Toolbar_ToggleButton, 11, u"Filter-as-you-type (Ctrl+Shift+F)", Before_Nothing},
    {Cmd_ToggleWordWrap, Toolbar_ToggleButton, 12, u"Toggle Word Wrap (Ctrl+Alt+W)", Before_Separator},
    {Cmd_SplitVertical, Toolbar_ToggleButton, 13, u"Split: Vertical (F6)", Before_Nothing},
    {Cmd_SplitHorizontal, Toolbar_ToggleButton, 28, u"Split: Horizontal (Shift+F6)", Before_Nothing},
    {Cmd_CsvTableMode, Toolbar_ToggleButton, 14, u"CSV Table Mode (Ctrl+Shift+C)", Before_Separator},
    {Cmd_JsonOpenAsGrid, Toolbar_ToggleButton, 30, u"JSON Grid Mode (Ctrl+Shift+J)", Before_Nothing},
    {Cmd_FormatJsonToNewTab, Toolbar_Push, 31, u"Format JSON to New Tab (Ctrl+J)", Before_Nothing},
    {Cmd_FilterColumn, Toolbar_Push, 15, u"Filter Column... (Ctrl+Shift+F in CSV mode)", Before_Nothing},
    {Cmd_ClearColumnFilter, Toolbar_Push, 34, u"Clear Column Filter (Ctrl+Shift+X)", Before_Nothing},
    {Cmd_SortAscending, Toolbar_Push, 16, u"Sort Column Ascending (Alt+Shift+Up)", Before_Nothing},
    {Cmd_SortDescending, Toolbar_Push, 17, u"Sort Column Descending (Alt+Shift+Down)", Before_Nothing},
    {Cmd_ToggleFreezeHeader, Toolbar_ToggleButton, 18, u"Toggle Freeze Header (Ctrl+Shift+G)", Before_Nothing},
    {Cmd_JoinFiles, Toolbar_Push, 32, u"Join Files...", Before_Nothing},
    {Cmd_ExportFilteredRows, Toolbar_Push, 19, u"Export Filtered Rows... (Ctrl+Shift+E)", Before_Nothing},
    {Cmd_SqlQuery, Toolbar_ToggleButton, 27, u"SQL Query (Ctrl+Q)", Before_Nothing},
    {Cmd_LogFilterErrorsOnly, Toolbar_ToggleButton, 20, u"Errors only - ERROR + FATAL (Ctrl+Alt+E)", Before_Separator},
    {Cmd_LogFilterAllLevels, Toolbar_ToggleButton, 21, u"Show All Levels (Ctrl+Alt+A)", Before_Nothing},
    {Cmd_NextError, Toolbar_Push, 22, u"Next Error (F8)", Before_Nothing},
    {Cmd_NextWarning, Toolbar_Push, 23, u"Next Warning (F9)", Before_Nothing},
    {Cmd_DiffWithFile, Toolbar_Push, 24, u"Diff With File... (Ctrl+Alt+D)", Before_Separator},
    {Cmd_StartStopMacroRecording, Toolbar_ToggleButton, 25, u"Start/Stop Macro Recording (Ctrl+Shift+R)",
     Before_Nothing},
    {Cmd_PlayLastMacro, Toolbar_Push, 29, u"Play Last Macro (Ctrl+Shift+M)", Before_Nothing},
    {Cmd_CancelOperation, Toolbar_Push, 5, u"Cancel Operation (Esc)", Before_Separator},
    {Cmd_LiveTail, Toolbar_ToggleButton, 26, u"Live Tail (Ctrl+Shift+T)", Before_Spacer},
    {Cmd_MarkdownEditorOnly, Toolbar_ToggleButton, 6, u"Markdown: Editor Only (Ctrl+Alt+1)", Before_Separator},
    {Cmd_MarkdownSplit, Toolbar_ToggleButton, 7, u"Markdown: Split (Ctrl+Alt+2)", Before_Nothing},
    {Cmd_MarkdownPreviewOnly, Toolbar_ToggleButton, 8, u"Markdown: Preview Only (Ctrl+Alt+3)", Before_Nothing},
};

namespace {

// The spacer's smallest width in pixels, and also the width it has while the strip is being
// measured.
constexpr int kSpacerMinimum = 16;
// Shared by all buttons at creation and made once; a later toolbar reuses the image as long as it
// still exists.
int g_blankIcon = -1;
constexpr int kTailMargin = 6;

// Gives the position on the strip, not in kToolbarButtons: separators count as entries too, which
// is why the spacer can be addressed as the position after a button. The result is -1 when the id
// is not on the strip.
int IndexOfButton(int window, int id) {
  const int n = Ui::ToolbarButtonCount(window);
  for (int i = 0; i < n; ++i)
    if (Ui::ToolbarButtonId(window, i) == id) return i;
  return -1;
}

}  // namespace

// Captions and keys are matched to groups by position alone, so this list must follow the order of
// the marks in kToolbarButtons. The table has nine marks after its first button, which makes ten
// groups; another mark needs another entry here, a higher loop limit and a larger G_ToolbarGroups.
int ToolbarGroupInfo() {
  const struct {
    const char16_t* caption;
    const char16_t* key;
  } groups[] = {{u"File", u"ShowGroupFile"},
                {u"Edit", u"ShowGroupEdit"},
                {u"Search", u"ShowGroupSearch"},
                {u"View", u"ShowGroupView"},
                {u"CSV / JSON", u"ShowGroupCsvJson"},
                {u"Log Navigation", u"ShowGroupLog"},
                {u"Tools & Macros", u"ShowGroupTools"},
                {u"Cancel Operation", u"ShowGroupCancel"},
                {u"Live Tail", u"ShowGroupLiveTail"},
                {u"Markdown Preview", u"ShowGroupMarkdown"}};
  for (int g = 1; g <= 10; ++g) {
    // The reset sets buttonCount back to 0, so a second call fills the lists afresh instead of
    // appending to them. It also sets visible back to 1.
    G_ToolbarGroups[g] = {};
    G_ToolbarGroups[g].id = g;
    G_ToolbarGroups[g].caption = groups[g - 1].caption;
    G_ToolbarGroups[g].settingsKey = groups[g - 1].key;
  }
  // A new group starts at every separator or spacer.
  int group = 1;
  for (int i = 0; i < kToolbarButtonCount; ++i) {
    // New, Open and Save stay in group 1; Undo carries a separator mark and so opens group 2. The
    // test on i keeps the first button in group 1 whatever its mark.
    if (i > 0 && kToolbarButtons[i].before != Before_Nothing) ++group;
    ToolbarGroup& g = G_ToolbarGroups[group];
    // A group holds at most 16 buttons and nothing here checks it; the largest, CSV / JSON, has
    // 11.
    g.buttons[g.buttonCount++] = kToolbarButtons[i].id;
  }
  return 0;
}

std::u16string ToolbarTooltipText(int id) {
  for (const ToolbarButtonSpec& b : kToolbarButtons)
    if (b.id == id) return b.tooltip;
  return {};
}

int ToolbarBackgroundColor() {
  // The mask keeps the 24 colour bits. A result of 0 counts as unset, so a pure black background
  // also becomes 30,30,30.
  const int64_t bg = AppConfig.Theme.BgColor & 0xFFFFFF;
  return int(bg != 0 ? bg : ConfigRgb(30, 30, 30));
}

int GetToolbarHeight() {
  if (Ui::HasGuiContext() && Ui::IsWindow(kMainWindow)) {
    const int h = Ui::ToolbarHeight(kMainWindow);
    // A measured 28 is cached as 26, while a 2 stays 2. A height of 0 or less leaves the last good
    // value in place.
    if (h > 0) G_ToolbarHeightCache = h >= 3 ? h - 2 : h;
  }
  return G_ToolbarHeightCache;
}

// Returns 0 on success as well as on failure, so the result tells the caller nothing;
// G_ToolbarHeightCache above 0 is the sign of a measured toolbar.
int CreateMainToolbar(int window) {
  G_ToolbarHeightCache = 0;
  if (window < 1 || !Ui::IsWindow(window) || !Ui::CreateToolbar(window, 16)) return 0;
  RegisterCommands();
  ToolbarGroupInfo();
  // Until the icon sets paint them, the buttons show a blank image of the icon size (a button
  // without one would show its text and take the width of it).
  if (!Ui::IsImage(g_blankIcon)) g_blankIcon = Ui::CreateImage(Ui::Any, 16, 16, 0);
  for (const ToolbarButtonSpec& b : kToolbarButtons) {
    // The spacer starts as an ordinary separator; only UpdateToolbarSpacer makes it wider.
    if (b.before != Before_Nothing) Ui::AddToolbarSeparator(window);
    Ui::AddToolbarButton(window, b.id, g_blankIcon, b.tooltip, b.kind == Toolbar_ToggleButton ? Ui::Toolbar_Toggle : 0);
  }
  Ui::SetToolbarColor(window, ToolbarBackgroundColor());
  // Must come before UpdateToolbarSpacer, which returns at once while the cached height is 0.
  G_ToolbarHeightCache = GetToolbarHeight();
  RefreshToolbarTheme(0);
  UpdateCommandStates(SessionManager::GetCurrentSession());
  UpdateToolbarSpacer();
  return 0;
}

void UpdateToolbarSpacer() {
  if (G_ToolbarHeightCache <= 0 || !Ui::HasGuiContext() || !Ui::IsWindow(kMainWindow)) return;
  const int cancel = IndexOfButton(kMainWindow, 77), tail = IndexOfButton(kMainWindow, 45),
            last = IndexOfButton(kMainWindow, 88);
  // Nothing is done when a button is absent, or when the tail directly follows the cancel button,
  // as there is then no separator between them to widen.
  if (cancel < 0 || tail < 0 || last < 0 || cancel + 1 >= tail) return;
  // Measured with the smallest spacer, every pixel the tail ends short of the edge (less the
  // margin) goes to the spacer; a tail that does not fit keeps the smallest one.
  Ui::SetToolbarSeparatorWidth(kMainWindow, cancel + 1, kSpacerMinimum);
  // The positions are read only after the spacer was set to its minimum, so a width left from an
  // earlier call does not count. If the last button does not start to the right of the cancel
  // button's end, the spacer keeps that minimum.
  int cx = 0, cw = 0, lx = 0, lw = 0;
  if (!Ui::ToolbarButtonRect(kMainWindow, cancel, &cx, nullptr, &cw, nullptr) ||
      !Ui::ToolbarButtonRect(kMainWindow, last, &lx, nullptr, &lw, nullptr) || lx <= cx + cw)
    return;
  // In a window 1200 wide with the last button at 1000 and 24 wide, room is 1200 - 6 - 1024 = 170.
  // The spacer becomes 186 and the last button ends at 1194.
  const int room = Ui::WindowWidth(kMainWindow) - kTailMargin - (lx + lw);
  if (room > 0) Ui::SetToolbarSeparatorWidth(kMainWindow, cancel + 1, kSpacerMinimum + room);
}
