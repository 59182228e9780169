// The clipboard as the self-checks use it: putting a text on it and finding out whether it reads
// back at all. On a desktop and offscreen the toolkit's clipboard reads back what was put on it,
// so there an empty read-back is a fault; only where no clipboard can be had does an empty
// read-back not count against the text under test.
#pragma once

#include <string>

// Puts the text on the clipboard through the core's setter; true when the clipboard took it.
bool PutCheckClipboardText(const std::u16string& text);
// Puts a probe text on the clipboard and reads it back: true when the clipboard read back what
// it was given. The probe stays on the clipboard; callers save the user's text first.
bool ClipboardReadsBack();
