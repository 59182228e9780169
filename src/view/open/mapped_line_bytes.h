// A line of a mapped ASCII document handed out in place: a pointer into the mapping and a length,
// without decoding or copying. The session's line accessor (GetSessionLineBytes) tries it before
// it copies a line into the session's line buffer (EnsureLineScratchBuffer).
//
// Only a document whose mapped original holds no byte of 0x80 or more qualifies (positions are
// then byte offsets from the text start), and only a line that lies wholly inside one piece of
// the original: after an edit, lines touched by inserted text are copied instead. The bytes
// carry no terminating zero and no line break, and stay valid until the document changes or
// closes. GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

// 1 with *bytes and *length set (either may be null), else 0 and the caller copies the line.
int GetMappedLineBytes(EditorSession* session, int64_t line, const unsigned char** bytes, int64_t* length);
