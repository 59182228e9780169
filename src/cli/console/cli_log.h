// The result log of the self-check, benchmark and fuzz runs.
//
// A run's result text (key=value lines ending in CR LF) is written to the --cli-log path, or to
// its mode's default file "<mode>_last.log" in the folder "QuorvexBench" of the program's private
// temp folder. The file holds exactly the text, UTF-8 without a byte-order mark; a new run
// replaces it whole (temp file beside it, then rename), so an older, longer text leaves nothing
// behind; it is not flushed to disk, as whoever waits for the run reads it at once. Missing
// parent folders are created; nothing else is created anywhere.
#pragma once

#include <string>
#include <string_view>

// "<private temp>/QuorvexBench/<mode>_last.log" ("cli" for an empty name), creating the folder.
// Empty when the private temp folder cannot be had (a hostile entry in its place).
std::string CliLogDefaultPath(std::string_view modeName);

// 1 when the text was written to the path, 0 otherwise (empty path, folder or file that cannot
// be created).
int WriteCliLog(const std::string& path, std::string_view text);

// A value for a key=value result line that holds outside text (a path, a name): every control
// character (a line break above all, which would start a line of its own) and the backslash are
// written as "\xNN", so one value is always one line and reads back unambiguously.
std::string CliReportValue(std::string_view value);
