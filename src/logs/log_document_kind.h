// Whether a document is a log, and of which kind: the score of its extension and of what its
// first 200 lines look like, and the five line patterns that score reads.
//
// Kinds: 0 not a log; 1 no session given; 2 JSON lines; 3 plain log; 5 a log of threaded level
// lines ("2024-03-01 10:15:02,007 [main] INFO ..."); 6 a log of bracketed level lines
// ("[2024-03-01 10:15:02.007][INFO] ..." or "10:15:02.007 [INFO] ..."). The level index is built
// for kinds 2, 3, 5 and 6.
//
// The patterns are compiled once per process, on first use, and shared by every thread.
#pragma once

#include <cstdint>
#include <string_view>

struct EditorSession;

// Compiles the five log line patterns that are not compiled yet (thread-safe, idempotent).
void CompileLogLinePatterns();

// Width of the leading indentation: 1 per blank, 4 per tab, up to the first other character.
int64_t LeadingIndentWidth(std::u16string_view line);

// The log kind of the session's document (its path and its first 200 lines).
int64_t DetectLogDocumentKind(EditorSession* session);
