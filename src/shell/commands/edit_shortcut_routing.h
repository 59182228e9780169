// The editing shortcuts Ctrl+Z, Ctrl+Y, Ctrl+X, Ctrl+C, Ctrl+V and Ctrl+A are window-wide
// accelerators, so they arrive as commands 23..28 even while the caret is in a small input field.
// Before the main loop dispatches them, the focused input field (the SQL field, the find and
// replace fields, the palette's query, an open grid cell editor) gets them instead of the
// document. GUI thread only.
#pragma once

#include <string>

// 1 when an input field took the command; 0 when it goes to the document.
int RouteEditShortcutToFocusedField(int commandId);
// 1 when RouteEditShortcutToFocusedField would take the command now (nothing is done).
int FocusedFieldTakesEditShortcut(int commandId);
// Clipboard text as one line for the SQL field: line breaks become single blanks.
std::u16string FlattenToOneLine(const std::u16string& text);
