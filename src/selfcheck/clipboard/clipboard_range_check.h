// The clipboard range check (mode "test-clipboard-range"): copying a character range of a text
// store puts exactly that range on the clipboard, for text added by editing, loaded from a file,
// mapped from a UTF-8 file and across the seams between them, for characters of one to four
// UTF-8 bytes; an empty or out-of-range request leaves the clipboard alone. The user's clipboard
// text is put back at the end.
//
// A clipboard that does not read back what was just put on it (no clipboard to be had) makes
// an empty read-back count as a pass; one that does (always offscreen) must read back the range.
#pragma once

#include <cstdint>
#include <string>

// 1 when every case passed; the report begins "mode=test-clipboard-range".
int64_t RunClipboardRangeTests(std::string* report);
