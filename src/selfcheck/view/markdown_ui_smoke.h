// The Markdown UI smoke check: the three Markdown view commands (86 "Editor Only", 87 "Split",
// 88 "Preview Only") follow the document shown, in the main menu and on the main toolbar:
// disabled and unchecked on the welcome page and for a document that is not Markdown, enabled
// for a Markdown document with exactly the item of its preview mode checked and its button
// pressed. It drives the command states with made-up documents (the files are never opened) and
// reads the real menu and toolbar back; afterwards they show the active document again. Needs the
// main window; without one it is skipped, which counts as a pass. GUI thread only.
#pragma once

#include <string>

// 1 when passed or skipped; *message gets the skip line or the failure lines (CR LF each).
int CheckMarkdownUiSmoke(std::string* message);
