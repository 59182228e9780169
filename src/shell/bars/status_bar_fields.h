// The status bar's fields and popup menus: which field of the status line (control 25) a click
// lies on, found from the line's own text; the popup menus for the encoding, line ending and tab
// settings (menus 2000 full, 2001 encodings, 2002 line endings, 2003 tabs), their check marks
// from the active session, and the choices applied. The status line's text itself is the
// view's. GUI thread only.
#pragma once

#include <cstdint>
#include <string_view>

// Item ids of the status popups.
enum StatusPopupItem : int {
  StatusItem_Utf8 = 60000,
  StatusItem_Utf16Le = 60001,
  StatusItem_Utf16Be = 60002,
  StatusItem_Ansi = 60003,
  StatusItem_Lf = 60004,
  StatusItem_Crlf = 60005,
  StatusItem_UseTabs = 60006,
  StatusItem_UseSpaces = 60007,
  StatusItem_Size2 = 60008,
  StatusItem_Size4 = 60009,
  StatusItem_Size8 = 60010,
};
// Clicks closer than this to the last accepted one are swallowed (a double click opens one popup).
inline constexpr int64_t kStatusClickGapMs = 120;

// The field of a status text at a character column (1-based): 1 "Enc:", 2 "EOL:", 3 "Tab:",
// 4 "[Open in Grid]", 5 "Encoding Errors:", 0 none. Labels are found ignoring case; a field ends
// at the next four spaces (the grid label at its own end).
int StatusTextFieldAtColumn(std::u16string_view text, int64_t column);
// The field under x pixels from the status control's left edge, the character under it measured
// with the control's font; 0 without the control or text, and beside the text.
int StatusBarFieldAt(int x);
// A left click at (x, y) in the main window: 1 when it lay on the status control (the field's
// popup shown, or the click swallowed as too soon after the last), 0 otherwise.
int HandleStatusBarClickAt(int x, int y);
// Creates the four popup menus once (their handles: G_StatusPopupMenus).
void BuildStatusBarPopupMenus();
// The check marks and enabled states of the popups from the active session and the live tab
// settings (a tab size outside 1..16 is brought inside first).
void UpdateStatusBarMenuStates();
// Applies a popup choice to the active session or the settings: 1 for 60000..60010 (also with
// no session, when the encoding and line-ending choices change nothing), 0 for other ids.
int HandleStatusBarPopupCommand(int id);
