// The headless script run of the command line: a script file over an optional input document in
// a private session that belongs to no tab, the document written to an output file afterwards.
#pragma once

#include <string>

enum HeadlessScriptOutcome : int {
  kHeadlessOutputFailed = -1,  // the script ran, the output file could not be written (*error)
  kHeadlessScriptFailed = 0,   // the script file is missing or unreadable, or the run failed (*error)
  kHeadlessScriptDone = 1,     // *result holds the completion value
  kHeadlessInputCut = 2,       // the input was cut short under the run: *result holds what the script made of what
                               // it read, *error says so; an output file is not written
};

// An input path that is empty, "-" or names no file gives an empty document; an output path
// that is empty or "-" writes nothing. The output goes through a temp file beside it, renamed
// into place only when whole.
int RunScriptFromCommandLine(const std::string& scriptPath, const std::string& inputPath,
                             const std::string& outputPath, std::string* result, std::string* error);
