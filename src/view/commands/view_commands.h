// The view's commands: undo and redo, the clipboard, Delete and Select All, the document's start
// and end, the wrap modes, the split panes, the Markdown view modes and the preview's Wrap Long
// Lines, and the bookmark at the caret. RegisterViewCommands
// registers them with the command table (core/document/session/command_handlers.h), once at
// start-up.
#pragma once

void RegisterViewCommands();
