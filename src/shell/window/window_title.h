// The main window's title: the product, the active document's name and its modes, and the tab
// position ("Quorvex - data.csv * [CSV]  [2/3]"). GUI thread only.
#pragma once

#include <string>

struct EditorSession;

// The title text for a session (null: the active session's tab position only when tabs exist).
std::u16string MainWindowTitleText(EditorSession* session);
// Sets window 1's title when the window exists.
void UpdateMainWindowTitle(EditorSession* session);
