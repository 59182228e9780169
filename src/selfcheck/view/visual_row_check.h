// One case of a suite that compares what the view reports for a display row (pane 0) with an
// expectation: line, start column, length and the continuation flag (compared as truth values).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct EditorSession;

void CheckVisualRowInfo(EditorSession* session, int64_t visualRow, int64_t expectedLine, int64_t expectedStart,
                        int64_t expectedLength, int64_t expectedContinuation, std::string_view name,
                        int64_t* allPassed, std::string* report, std::string* failures);
