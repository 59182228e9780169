// The piece-table fuzz mode (fuzz-piece-table): seeded random inserts, deletes, undos and redos
// against a model text with its own undo stacks. The first disagreement ends the run; its
// report names the step and the operation, so the same seed repeats it.
#pragma once

#include <cstdint>
#include <string>

#include "selfcheck/frame/mode_table.h"

// A position for a text of n units: 70 % inside (ends included), 15 % before, 15 % past it.
int64_t FuzzPickPosition(int64_t n);
// A delete length: 80 % 1..32, 20 % longer than the whole text.
int64_t FuzzPickDeleteLength(int64_t n);
// 1..maxCodePoints code points mixing ASCII, control characters, lone surrogates, characters
// above U+FFFF and other BMP characters.
std::u16string FuzzRandomText(int64_t maxCodePoints);
std::u16string CodePointToUtf16(int64_t cp);

// seed 0 derives one from the clock; iterations below 1 count as 1. 1 when every step agreed.
int64_t RunPieceTableFuzz(int64_t seed, int64_t iterations, std::string* details);
int64_t RunPieceTableFuzzMode(const ModeRunArgs& args, std::string* detail);
