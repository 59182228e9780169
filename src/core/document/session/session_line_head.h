// The start of a session's line, for sniffers that decide from how lines begin (the language of
// a first line, the kind of a log): a line of millions of characters is not copied whole for them.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

inline constexpr int64_t kSniffedLineUnits = 0x10000;
// What of a line the CSV grid reads, lays out and splits: a line of tens of millions of characters
// shows the fields of its first 1 Mi units (the last cut there), so no paint or layout step
// decodes, copies or splits more of it.
inline constexpr int64_t kGridRowHeadUnits = int64_t(1) << 20;

// The line's first `maxUnits` UTF-16 units (all of it when shorter); "" outside the document.
std::u16string GetSessionLineHead(EditorSession* session, int64_t line, int64_t maxUnits);
