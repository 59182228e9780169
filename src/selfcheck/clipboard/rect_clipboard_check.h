// The rectangle clipboard check (mode "test-rect-clipboard"): a rectangular selection copied by
// the text tools' block copy arrives on the clipboard exactly as the view's rectangle text (short
// lines padded with spaces), and a rectangle of width zero leaves the clipboard alone. The user's
// clipboard text is put back at the end. Until the block copy is in the build every case says
// "not built". As in the range check, an empty read-back fails only where the clipboard reads
// back what was put on it.
#pragma once

#include <cstdint>
#include <string>

// 1 when all three cases passed; the report begins "mode=test-rect-clipboard".
int64_t RunRectClipboardTests(std::string* report);
