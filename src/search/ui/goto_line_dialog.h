// The Go to Line prompt (Ctrl+G): asks for a line number of the session, with the caret's line
// as the preset answer, and moves the caret there. An empty answer or Cancel does nothing.
// GUI thread only.
#pragma once

struct EditorSession;

void GotoLineDialog(EditorSession* session);
