// The Live Tail self-check ("--test-live-tail"): six cases on one editor session over fixture
// files in a temporary folder: a line appended to a tailed file reaching an in-memory document,
// the same for a mapped large file, an active level filter extended by appended lines only, the
// follow/freeze switch, dropping the oldest lines, and the time compacting a 100,000-line
// document and trimming the heap take. Opens an invisible window 0 when none exists.
#pragma once

#include <string>

// 1 when all six cases passed; the key=value report goes to *details when it is not null.
int RunLiveTailTests(std::string* details);
