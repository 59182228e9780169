// The Replace in Files benchmark (--bench-replace-in-files [--files=N]): N generated files of
// three lines (half of them holding the search text) rewritten by the Replace in Files worker on
// a thread of its own, as a run from the editor starts it; the generation and replace times and
// the working set before and after are reported. It passes when the done event arrived, the odd
// files hold the replacement (spot-checked), the working set could be read and grew by at most
// 15 MB. The fixture lives in a private temp folder, removed at the end.
#pragma once

#include <cstdint>
#include <string>

// 1 on pass; the key=value report goes to *details when it is not null.
int RunBenchReplaceInFiles(int64_t fileCount, std::string* details);
