// Crash files: the input a target crashed, hung or broke an oracle on, saved so that
// "quorvex --fuzz-parsers --target <t> --fuzz-replay <file>" runs it again. A crash file holds
// exactly the input's bytes; its name is "<target>-<FNV-1a of the bytes, 8 hex digits>.bin", so
// one input is saved once however often it is found.
#pragma once

#include <string>
#include <string_view>

// "<private temp>/QuorvexBench/fuzz-crashes", created when missing; "" when it cannot be had.
std::string FuzzCrashFolder();
std::string FuzzCrashFileName(std::string_view target, std::string_view input);
// Writes the input into the crash folder; its path, or "" when it could not be written.
std::string SaveFuzzCrashFile(std::string_view target, std::string_view input);
// Lower-case hex of the bytes.
std::string FuzzHex(std::string_view bytes);
// Reads an input file of at most kFuzzMaxInputBytes. false with a sentence in *error otherwise.
bool ReadFuzzInputFile(const std::string& path, std::string* bytes, std::string* error);
