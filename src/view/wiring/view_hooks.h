// The editor view's start-up registration: fills the slots through which the document core and
// the session record (below the view) reach the view: the highlighter, the display text of a
// line, the text area's width, the line filter's state, and the caret, selection and editing
// operations the session record and the open roads call. Called once at start-up,
// before any document opens; calling it again changes nothing.
#pragma once

void RegisterViewHooks();
