// What the Markdown preview renders for a session, and how a session's preview fields are
// cleared when its preview ends. The preview module knows nothing of sessions; start-up hands it
// these two as its resolver and its reset callback.
//
// The source is at most the first 2,097,152 characters of the document, as UTF-8; a memory-mapped
// large file never has one. The page style is one of two light style sheets, one that breaks long
// words and code lines (the MarkdownPreviewWrap setting) and one that scrolls sideways instead.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

inline constexpr int64_t kPreviewSourceMaxChars = 0x200000;

// 1 when the session has Markdown to show: its preview is enabled, its grammar is Markdown (6)
// and it is not a mapped large file. Each out argument may be null; `source` is emptied first.
int ResolvePreviewSource(EditorSession* session, std::string* source, std::string* styleSheet);
// Clears the session's preview fields: the flag and the web view it is attached to, the two
// preview URLs and the preview's numbers. Nothing without a session.
void ResetSessionPreviewState(EditorSession* session);
// The two page styles (one line of CSS each).
const std::string& PreviewStyleSheet(int wrap);
