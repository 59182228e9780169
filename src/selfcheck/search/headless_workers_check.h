// The headless workers self-check (--test-headless-workers): the workers of Replace in Files and
// Find in Files, each started on a thread of its own before any main window exists, must deliver
// their completion events to the worker-event window within 5 seconds. The batch conversion and
// CSV export workers are judged here too once they are in the build; until then their cases fail
// saying so. Fixtures live in one private temp folder per run, removed at the end.
#pragma once

#include <string>

// 1 when all four cases passed; the key=value report goes to *details when it is not null.
int RunHeadlessWorkersTests(std::string* details);
