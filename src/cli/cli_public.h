// The public command line: the dispatcher, the JSON envelope and the helpers every command uses.
//
// Contract "1.0". Exit codes: 0 success (also version, help and an empty command), 1 the command
// ran and failed, 2 usage error, 130 canceled. With --json every report is one envelope:
//
//   {
//     "version": "1.0",
//     "command": "<word>",
//     "status": "success" | "error",
//     "exit_code": <n>,
//     "metrics": {...},
//     "warnings": [...],
//     "data": ...,          (left out when the command gives no data)
//     "errors": [...]
//   }
//
// One member per line, two-blank indent; metrics, warnings, data and errors go in exactly as the
// caller built them.
//
// Adding a command: write `int CliCommandX(CliOptions& options)` in its own file of src/cli/
// (it returns the exit code and reports through the contract below), then register it once at
// start-up, in Cli_RegisterBuiltCommands() (cli_commands.cpp):
//     Cli_RegisterCommand("convert", CliCommandConvert);
// The word is the table's primary word; its aliases ("replace", "correlate") follow it. A word
// of the table with no handler answers "<word> is not available in this build." with exit 1.
// (Registration is explicit, never from a static initialiser: the linker drops a library that
// nothing references.)
//
// Reporting contract of a handler:
//   failure:  Json ? CliWriteEnvelope(word, "error", code, metrics or "{}", CliJsonStringArray(msg), "", "[]")
//                  : CliPrintLine("Error: " + msg);  then return the code (1, 2, or 130)
//   success:  Json ? CliWriteEnvelope(word, "success", 0, CliMetricsJson(ms, bytes), "[]", data,
//                                     CliJsonStringArray(warning))
//                  : a plain summary line (Quiet may suppress it; never an error or an envelope)
//   data to standard output (output path empty or "-"): CliWriteStdout of a temp file;
//   input "-": CliReadStdinToTemp, and the handler deletes the copy.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "cli/cli_options.h"

using CliCommandHandler = std::function<int(CliOptions& options)>;

// Fills the handler of a table word; false for a word the table does not hold. An empty handler
// makes the word unbuilt again.
bool Cli_RegisterCommand(std::string_view word, CliCommandHandler handler);
// Whether a table word has a handler in this build.
bool Cli_IsCommandBuilt(std::string_view word);
// Runs the handler of a table word with these options as they are (the self-checks call commands
// this way); a word without a handler answers "<word> is not available in this build." (exit 1).
int Cli_RunCommand(std::string_view word, CliOptions& options);
// Registers every command handler this build has. Called once by start-up.
void Cli_RegisterBuiltCommands();

// Version, help, parse error, or the named command; returns the exit code.
int RunPublicCli(CliOptions& options);

// The failure report of a command: with --json the error envelope (metrics "{}", the message as
// the one error), else "Error: " + message. Returns the code.
int CliReportError(const CliOptions& options, std::string_view command, int code, const std::string& message);
// Under --json standard output holds one JSON document, the envelope: a command whose data would
// go to standard output refuses there (the error envelope, exit code 2) and names --out. 0 when
// the run goes on (no --json).
int CliRefuseDataOnStdoutUnderJson(const CliOptions& options, std::string_view command);

void CliWriteEnvelope(std::string_view command, std::string_view status, int64_t exitCode,
                      std::string_view metrics, std::string_view errors, std::string_view data,
                      std::string_view warnings);
std::string CliJsonStringArray(std::string_view text);  // "" -> [], else ["<escaped>"]
std::string CliMetricsJson(int64_t elapsedMs, int64_t bytesOut);
// Backslash, double quote, LF -> \n, CR removed, TAB -> \t, other control characters -> \u00XX.
std::string CliJsonEscape(std::string_view text);

void CliPrintVersion();
void CliPrintHelp();

// Copies the file's bytes to standard output unchanged; nothing when it cannot be opened.
void CliWriteStdout(const std::string& path);
// Copies standard input to a new file "qv_stdin_<tick>_<n>.tmp" in the private temp folder and
// returns its path; empty when there is no standard input, the file cannot be made, or the copy
// could not be completed (then no partial copy is left). The caller deletes the file.
std::string CliReadStdinToTemp();
// Makes a new empty file "<prefix><tick>_<n>.tmp" in the private temp folder (O_EXCL, mode 0600)
// and returns its path, "" on failure. With fdOut the file stays open for writing there.
std::string CliCreatePrivateTempFile(std::string_view prefix, int* fdOut = nullptr);
// Removes the file it names when it goes, on every road out of a command ("" names none).
struct CliRemovedTempFile {
  std::string path;
  CliRemovedTempFile() = default;
  CliRemovedTempFile(const CliRemovedTempFile&) = delete;
  CliRemovedTempFile& operator=(const CliRemovedTempFile&) = delete;
  ~CliRemovedTempFile();
};

// 1 (already reported) when the input path names a 7z, RAR, TAR or compressed TAR archive by its
// name; 0 otherwise (empty, "-", single compressed files).
int CliRejectArchiveInput(std::string_view command, const std::string& inputPath, const CliOptions& options);
