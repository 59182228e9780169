// The URL splitter's cases, one block of the core self-check: eight addresses that must split
// into the expected host, port, path and secure flag, and two that must be refused.
#pragma once

#include <string>

// Runs every case; `failures` (when given) receives one CR LF-ended line per failed case, in
// case order, empty when all passed. 1 when every case passed, else 0.
int RunHttpUrlParseCases(std::string* failures);
