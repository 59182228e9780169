// Result lines and small helpers shared by the self-check suites of every subsystem.
//
// A suite owns three things and hands them in: its report text (key=value lines ending CR LF,
// beginning "mode=<name>"), its failure list (one "name: detail" line per failed case) and its
// all-passed flag (set to 1 before the first case; only failures change it). Reports are UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Appends "test=<name> status=PASS|FAIL" CR LF to the report; a failed case clears the flag and
// adds "<name>: <detail or "failed">" CR LF to the failures. Any pointer may be null.
void ReportTestResult(std::string_view name, int64_t passed, std::string_view detail, int64_t* allPassed,
                      std::string* report, std::string* failures);

// One log line from any text: CR -> "\r", LF -> "\n" (two characters each), then cut to maxLength
// UTF-16 units (at least 1) with "..." appended when longer.
std::u16string EscapeForLogLine(std::u16string_view text, int64_t maxLength);

// Writes a fixture file whole (created or emptied first); false when any byte was not written.
bool WriteCheckFixture(const std::string& path, const std::string& bytes);

// One word-motion case: the answer of a motion ("next", "prev") from the position must equal
// expected; the failure detail reads <motion>("<text>",<position>)=<answer> expected=<expected>.
void ReportWordStartCase(std::string_view motion, std::u16string_view text, int64_t position, int64_t answer,
                         int64_t expected, std::string_view name, int64_t* allPassed, std::string* report,
                         std::string* failures);

// One word-motion case: FindPrevWordStart(text, position) must equal expected. The failure
// detail reads prev("<text>",<position>)=<answer> expected=<expected>.
void CheckPrevWordStart(std::u16string_view text, int64_t position, int64_t expected, std::string_view name,
                        int64_t* allPassed, std::string* report, std::string* failures);

struct EditorSession;

// Writes a fixture file "<baseFolder>/build/<fileName>" (the folder must exist), replacing one
// that is there; UTF-8 without a byte-order mark. Returns the full path, "" on failure (the
// session then untouched). With a session, its path becomes the file and its JSON-grid badge
// cache is reset, so the next badge check reads the new file.
std::string WriteBuildTestFile(EditorSession* session, std::string_view baseFolder, std::string_view fileName,
                               std::u16string_view content);
// The same with the current folder as the base and no session.
std::string WriteBuildTestFile(std::string_view fileName, std::u16string_view content);
