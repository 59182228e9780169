// The colour of a syntax token: a base colour by token kind (the log levels take the settings'
// log colours) mixed with the line's default colour as (default + 2 x base) / 3 per channel; a
// kind without a base colour keeps the default. Reads AppConfig. GUI thread only.
#pragma once

#include <cstdint>

int64_t GetTokenColor(int64_t tokenKind, int64_t defaultColor);
