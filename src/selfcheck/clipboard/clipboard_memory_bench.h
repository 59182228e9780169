// The clipboard memory benchmark (mode "bench-clipboard-memory"): how much the working set grows
// when a large selection goes to the clipboard: a 25-million-character range, a rectangle over
// 10,000 lines and a block of 100,000 CSV grid cells, each next to the size of its text. The
// ratios are reported, not judged; the run passes when every copy succeeded. A copy whose owner
// is not in the build yet says "not built". The range copy is also read back: what arrives must
// be the copied text. The user's clipboard text is put back at the end.
#pragma once

#include <cstdint>
#include <string>

// 1 when every copy succeeded; the report begins "mode=bench-clipboard-memory".
int64_t RunBenchClipboardMemory(std::string* report);
