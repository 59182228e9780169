// DB Builder's mode flag and its entry counter: the flag is set when DB Builder starts (as the
// application mode or next to the editor) and the counter counts its 0 -> 1 changes, never reset.
// The lazy start-up check reads the counter and expects 0 after an ordinary editor start.
// GUI thread only.
#pragma once

#include <cstdint>

namespace Dbb {

// Sets the flag; counts an entry only when it was clear. Answers 1.
int EnterDbbMode();
// Clears the flag (the windows themselves are the DB Builder window's to close). Answers 1.
int LeaveDbbMode();
int IsDbbModeActive();
int64_t GetDbbOpenCount();

}  // namespace Dbb
