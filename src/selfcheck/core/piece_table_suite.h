// The piece-table self-check (test-piece-table): 32 cases over inserts and replacements, undo
// and redo with groups, the line index after inline edits, mapped files with mixed line endings,
// two timing gates, and the editing commands of a session. Cases whose subsystems this build
// does not have yet (sessions, editing commands, the editor canvas) report
// FAIL with "not built" under their names; they never pass silently.
#pragma once

#include <cstdint>
#include <string>

#include "selfcheck/frame/mode_table.h"

// 1 when every case passed. *report (when given) receives the whole report.
int64_t RunPieceTableTests(std::string* report);
int64_t RunPieceTableTestsMode(const ModeRunArgs& args, std::string* detail);

// 1 when the two whole texts are byte for byte equal in UTF-8 (a NUL compares like any character).
int TextsEqualUtf8(const std::u16string& a, const std::u16string& b);
