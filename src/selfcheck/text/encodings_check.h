// The text-encodings self-check (--test-encodings): a sample text written and read back in each
// of the 32 encodings, EUC-JP through the converter directly, and the encoding names the command
// line accepts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/encodings/text_encodings.h"

// Writes the sample to "<folder>enc_<id>.dat" in the encoding (no mark), reads it back with the
// encoding given, and prints the case's console line; 1 when text and reported encoding match.
// The folder must end in "/". The file is deleted whatever the outcome.
int64_t RunEncodingRoundTripCase(TextEncodingId encoding, std::u16string_view label, std::u16string_view sample,
                                 const std::string& folder);

// The whole suite; the report (CR LF lines, "mode=test-encodings" first) goes to *details.
int64_t RunEncodingsTests(std::string* details);
