// The scripting self-check (--test-scripting): evaluation under a time limit, the interrupt of a
// runaway script, one undo step per script run, the edit lock under a line filter, script files
// from the Scripts folder and the routing of script output. It runs before any window exists,
// with a Scripts folder in a private temp folder of its own (removed at the end), so the user's
// Scripts folder is never touched. Cases whose procedures are not part of the program yet
// report FAIL with the reason.
#pragma once

#include <cstdint>
#include <string>

// 1 when every counted case passed; the report ("mode=test-scripting" first, CR LF lines) goes
// to *details.
int64_t RunScriptingTests(std::string* details);
