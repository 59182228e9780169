// Console output of the command line and the self-check runs.
//
// There is no console to attach on Linux: report lines go to standard output and end with LF
// (texts built with CR LF for the result log are printed with LF). A reader that went away (a
// closed pipe) is ignored; the exit code is what counts (main() ignores SIGPIPE for that reason).
// Any other failed write to standard output is remembered, and the run then fails.
// Data a command writes to standard output is a separate channel (CliWriteData), copied raw.
//
// Tests and the public-command self-check read what was printed through CliOutputCapture.
#pragma once

#include <string>
#include <string_view>

// One report line: the text, then LF.
void CliPrintLine(std::string_view text);
// A multi-line text as printed: every CR LF (and lone CR) becomes LF; nothing is added.
void CliPrintText(std::string_view text);
// Raw bytes of command data (standard output), unchanged. Answers 1 when all were written, 0
// when the reader went away (a closed pipe: `... | head`), -1 for any other failure.
int CliWriteData(std::string_view bytes);
// A guard line on standard error.
void CliPrintError(std::string_view text);
// The errno of the first write to standard output that failed (a full disk, a closed
// descriptor; not a reader that went away), 0 when none did. Reset for tests.
int CliStdoutError();
void CliResetStdoutError();

// While one exists, printed lines and data collect here instead of reaching the process's
// output. Captures nest; the innermost one receives. GUI thread only.
struct CliOutputCapture {
  CliOutputCapture();
  ~CliOutputCapture();
  CliOutputCapture(const CliOutputCapture&) = delete;
  CliOutputCapture& operator=(const CliOutputCapture&) = delete;

  std::string lines;   // report lines, LF-ended
  std::string data;    // CliWriteData bytes
  std::string errors;  // CliPrintError lines
  CliOutputCapture* previous = nullptr;
};

// Console form of a text: CR LF and lone CR become LF.
std::string CliConsoleText(std::string_view text);
