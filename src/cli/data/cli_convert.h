// The convert command: one delimited file (or standard input) written in another export format,
// optionally with its columns sanitized.
#pragma once

#include <cstdint>
#include <string_view>

#include "cli/cli_options.h"

int CliCommandConvert(CliOptions& options);

// The output encoding id of an --encoding name: 2 UTF-16 LE, 3 UTF-16 BE, 11 Windows-1251,
// 12 Windows-1252 ("ascii" and "ansi" too), 22 ISO-8859-1, else 1 (UTF-8).
int64_t CliEncodingOfName(std::string_view name);
