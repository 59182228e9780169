// The editor host procedures behind the document, selection, csv, log and app members of an
// editor script: they read and edit the EditorSession a script runs on (its host handle) and
// show what a script asks to show.
//
// A null host handle (a plugin context) gives the neutral answer and changes nothing. Edits are
// refused (answer 1) unless CanScriptEditSession allows them. Without a main window (headless
// runs) status texts go to standard output as "[Status]: " lines, message boxes are skipped and
// confirmations answer No. GUI thread only, like every script run.
#pragma once

#include <cstdint>
#include <string>

#include "scripting/host/js_host_tables.h"

struct EditorSession;

// Fills slots 0 to 17, 19, 22 and 24 to 27 and 35 of the table.
void FillEditorHostCallbacks(QVCallbackTable& table);

// 1 when the main window exists (the headless forms apply otherwise).
int EditorHostHasWindow();
// A status text for 2500 ms in the window, else the console line "[Status]: " + text.
void EditorHostStatus(const std::u16string& text);

// The host procedures, for the script runs and tests that call them directly.
int HostDocumentInsert(void* host, int64_t line, int64_t column, const char* text);
int HostDocumentReplaceRange(void* host, int64_t startLine, int64_t startColumn, int64_t endLine, int64_t endColumn,
                             const char* text);
int64_t HostLogGetSeverityCount(void* host, const char* level);
