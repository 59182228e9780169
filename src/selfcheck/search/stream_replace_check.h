// The streaming replace self-check (--test-stream-replace): seven small files in a private work
// folder run through the streaming replace engine — in place with a longer replacement, to a
// separate output, no match, an immediate cancel, a dry run, group references, and a match in
// the middle of a 128 KiB line — each compared with fixed expectations.
#pragma once

#include <string>

// 1 when all seven cases passed; the key=value report goes to *details when it is not null.
int RunStreamReplaceTests(std::string* details);
