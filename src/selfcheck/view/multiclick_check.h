// The multi-click selection self-check ("--test-multiclick-selection"): on a private session,
// the word a double click selects (classes, punctuation runs, surrogate pairs), the line a
// triple click selects (also under word wrap), drags after a double or triple click driven
// through the canvas's press routine and ExtendSelectionByDrag, the grid's triple-click no-op,
// per-session click counting, word motion, the same probes on two memory-mapped files of
// 34 MB written to the private temp folder, and empty documents and lines. It restores the
// active session and every program-wide value it changes.
#pragma once

#include <cstdint>
#include <string>

// 1 when every case passed. The report: "mode=test-multiclick-selection", a "test=... status=..."
// line per case, "status=PASS|FAIL", and "details:" with the failures (CR LF lines).
int64_t RunMultiClickSelectionTests(std::string* report);
