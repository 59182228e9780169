// The SQL bar's controls: the query field's keys (Enter runs, Esc cancels a running query or
// closes the bar, Up and Down recall the history, Ctrl+Space completes; while the popup is shown
// Esc, Up, Down, Enter and Tab are its), the field's right-click menu, and the buttons (Run,
// Close, History, Save, Copy CLI). GUI thread only.
#pragma once

#include <string>

#include "platform/ui/input/ui_events.h"

// Puts the key handling on the query field (once per field; harmless to repeat).
void InstallSqlBarFieldFilter();
// One control event of the bar (controls 88 to 92 and 101 to 105).
void HandleSqlBarControlEvent(const Ui::UiEvent& event);
// The query field's key filter: true when the key was the bar's.
bool HandleSqlFieldKey(const Ui::UiEvent& event);
// 1 while the bar shows its expanded multi-line view (the \u2922 button toggles it).
int SqlBarExpanded();
// Esc as the window's Cancel Operation sees it (the shortcut takes the key before the field):
// closes the popup, else closes the bar when its query field has the focus. 1 when it did.
int HandleSqlBarEscape();
// The clipboard's text pasted over the field's selection: as typed when it is one line or the field
// is expanded, else flattened to one line.
void PasteSqlAsSingleLine();
// The text (already one line) replaces the field's selection, and the field is re-coloured.
void PasteIntoSqlBar(const std::u16string& text);
// The query (when not empty) becomes the field's text, coloured, with the caret at its end; the
// field gets the focus. Nothing runs.
void FocusSqlBarQuery(const std::u16string& sql);
// Save with Ctrl or Shift held (a plain click lists the saved queries): asks a name for the query and keeps it ("No query to save." for an empty one).
void PromptSaveSqlQuery();
