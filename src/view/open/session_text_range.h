// The text of an offset range of a session, in the piece table or in a mapped large file. In a
// mapped file offsets are those of its store, and every line break in the range reads as one LF
// whatever bytes the file has there. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

// Empty without a session or for a length below 1; the range is cut to the text.
std::u16string GetSessionTextRange(EditorSession* session, int64_t start, int64_t length);
