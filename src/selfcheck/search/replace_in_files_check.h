// The Replace in Files self-check (--test-replace-in-files): six small trees of text files run
// through the Replace in Files worker on the calling thread — 50 files in near-constant memory
// with a ".bak" of every changed file only, 10,500 replacements with no cap, a read-only and a
// locked file skipped while the rest of the batch is rewritten, a dry run that touches nothing,
// a run whose operation has ended that leaves no temp file, and the restore from the backups.
// Everything lives in one private temp folder per run, removed at the end (the transcript too).
#pragma once

#include <string>

// 1 when all six cases passed; the key=value report goes to *details when it is not null.
int RunReplaceInFilesTests(std::string* details);
