// The SQL filter fuzz target: random statements of the in-place filter's language over a small
// private table, each one applied and its row map cleared again; with each, the column filter's
// pattern reader and the LIKE matcher read the same input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

std::string GenerateSqlFilterFuzzInput();
// "" when the oracle holds: the call returned and the row map is gone after the clear.
std::string RunSqlFilterFuzzInput(std::string_view input);
void RegisterSqlFilterFuzzTarget();
