// The encoding-error detection self-check (--test-encoding-errors): hand-made broken byte
// sequences against the scan, F4 / Shift+F4 stepping on a session, and the error highlight of a
// drawn line.
#pragma once

#include <cstdint>
#include <string>

#include "core/text/encodings/text_encodings.h"

// Scans the bytes and compares the first error with the expectation; prints the case's line.
int64_t CheckExpectedEncodingError(const std::string& label, TextEncodingId encoding, const unsigned char* bytes,
                                   int64_t count, int64_t kind, int64_t offset, int64_t line, int64_t column);

int64_t RunEncodingErrorsTests(std::string* details);
