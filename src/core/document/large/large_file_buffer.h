// The mapped large-file view and its line index (one MappedLineIndex per session).
//
// Files too large for the piece table are mapped read-only; the byte offsets of their line
// starts are found lazily, on demand up to the line asked for, and by one indexing thread per
// file that works in 64 MiB steps and reports to the main window (0x1000c progress, 0x1000d
// done, 0x1000e ended incomplete; the data is the index's address).
//
// Invariants (checked by the tests):
//   1. lineStarts[0] is the text start; every further entry is the offset just after a line
//      break: an LF, a CR LF, or a CR that no LF follows (the lines a whole-file open shows);
//      entries ascend; lineStartCount == lineStarts.size().
//   2. Every break below indexedTo has its entry, and none at or above it.
//   3. complete == 1 exactly when indexedTo has reached the file size; a complete index has one
//      more line than the file has breaks (a file ending in a break has an empty last line).
//   4. count, array, indexedTo and complete are read and changed only under the index's mutex;
//      the indexing thread scans its step outside it and holds it only to append what it found.
// Positions are byte offsets counted from the text start. Every read of mapped bytes is guarded:
// a file truncated by another process makes the scan stop (and the read answer empty) instead
// of crashing the program.
#pragma once

#include <cstdint>
#include <string>

#include <vector>

#include "core/buffer/mapped/mapped_line_index.h"
#include "core/document/large/wal_chunk.h"

namespace LargeFile_Buffer {

inline constexpr int64_t kIndexStep = int64_t(64) << 20;
inline constexpr int64_t kMaxDecodedLine = 1048576;

void Init(MappedLineIndex& index);
int Open(MappedLineIndex& index, const std::string& path);
// Stops and joins the indexing thread, unmaps the file, and resets the record.
void Close(MappedLineIndex& index);
int IsOpen(const MappedLineIndex& index);
// Whether every line start is known, read under the index's mutex (another thread may be indexing).
int IsIndexComplete(const MappedLineIndex& index);
// The file's line-ending kind (kLineEndingLf, kLineEndingCrLf or kLineEndingCr) by its first line
// break, as the editor's own open of a mapped text decides it; LF when none comes in the first MiB.
int64_t FirstLineEndingKind(const MappedLineIndex& index);
int IndexTo(MappedLineIndex& index, int64_t offset);
// Whether a window step may read `line` now: it is indexed, or close enough past the index's end
// (kReachLines lines, about kReachBytes at the lines' average length) for a short scan, or no
// indexing thread works on the rest (the scan on demand is then the only way to it). A line
// further on is left to the indexing thread: scanning up to it here would hold the window.
inline constexpr int64_t kReachLines = 512;
inline constexpr int64_t kReachBytes = int64_t(4) << 20;
int IsLineWithinReach(MappedLineIndex& index, int64_t line);
// The same for a text offset: indexed, within kReachLines lines (at most kReachBytes) past the
// index's end, or no indexing thread works on the rest.
int IsOffsetWithinReach(MappedLineIndex& index, int64_t pos);
// The line holding text offset `pos`, read from the mapped bytes around it without the index:
// the text offsets of its start and of the next line's start (-1 when it runs to the text's
// end) and its text, decoded as GetLineTextWithChunks decodes it. 0 when no line break comes
// within kReachBytes on either side (the line's number is then the only road to it).
int ReadLineAroundOffset(MappedLineIndex& index, int64_t pos, const std::vector<WalChunk>& chunks, int64_t* start,
                         int64_t* next, std::u16string* text);
// The lines whose text and end are known so far (the last indexed line's end is not, until the
// line after it is found), or -1 once the index is whole.
int64_t KnownLineCount(MappedLineIndex& index);
// 1 when the whole file is indexed and none of its breaks is a lone CR (a reader of its bytes may
// then end lines at LFs alone), 0 once the index met one, -1 while the rest is not indexed yet.
int BreaksAreLineFeedsOnly(MappedLineIndex& index);
// How much of the file the index has scanned, 0..100 (what the indexing progress reports).
int64_t IndexedPercent(MappedLineIndex& index);
int EnsureLineIndexed(MappedLineIndex& index, int64_t line);
int64_t GetLineStart(MappedLineIndex& index, int64_t line);
int GetLineBounds(MappedLineIndex& index, int64_t line, int64_t* start, int64_t* end);
std::u16string GetLineText(MappedLineIndex& index, int64_t line);
// The line as it reads once the same-length edits waiting in `chunks` are written (they are
// laid over the mapped bytes, so an edit shows before it is saved).
std::u16string GetLineTextWithChunks(MappedLineIndex& index, int64_t line, const std::vector<WalChunk>& chunks);
// The text of the n bytes of a line (its break left out) at `bytes`, absolute offset `offset` of
// a mapping of the file, decoded as GetLineText decodes them, `chunks` (when given) laid over
// them. Any thread, for a mapping it holds.
std::u16string DecodeMappedLine(const unsigned char* bytes, int64_t n, int64_t offset,
                                const std::vector<WalChunk>* chunks);
int GetLineBytes(MappedLineIndex& index, int64_t line, const unsigned char** bytes, int64_t* length);
int64_t GetLineLength(MappedLineIndex& index, int64_t line);
int64_t GetTextLength(const MappedLineIndex& index);
int64_t LineColToPos(MappedLineIndex& index, int64_t line, int64_t column);
int64_t LineFromPos(MappedLineIndex& index, int64_t pos);
// The line holding `pos` for a progress figure: LineFromPos within the index's reach; past it, an
// estimate from the average line length indexed so far, so that a far offset is never indexed up
// to on the caller's thread.
int64_t EstimateLineFromPos(MappedLineIndex& index, int64_t pos);
int64_t ClampColumn(MappedLineIndex& index, int64_t pos);
// Indexes the whole file first.
int64_t GetLineCount(MappedLineIndex& index);
// The count to show while the background scan may still run (an estimate until complete).
int64_t GetDisplayLineCount(MappedLineIndex& index);
// Remaps after the file grew and indexes the new bytes (live tail).
int Refresh(MappedLineIndex& index);
// Joins and frees a finished (or finishing) indexing thread; the done/failed event handlers and
// Close call it. Never joins a thread that is still working unless the index was closed.
void ReapIndexingThread(MappedLineIndex& index);


}  // namespace LargeFile_Buffer

// Closes the session's index, leaves large-file mode and deletes the session's temporary
// decompressed copy.
void ReleaseSessionLargeFile(EditorSession* session);

// Starts the indexing thread unless the index is closed, complete, or a thread already runs.
void StartLineIndexThread(MappedLineIndex& index);


// Called by the indexing thread before each step (tests hold the thread here). Null: nothing.
inline void (*G_IndexingStepHook)(MappedLineIndex& index) = nullptr;
// The bytes the indexing thread scans in one step (tests lower it to see a small file in steps).
inline int64_t G_IndexingStepBytes = LargeFile_Buffer::kIndexStep;
inline constexpr int kEventIndexingProgress = 0x1000c;
inline constexpr int kEventIndexingDone = 0x1000d;
inline constexpr int kEventIndexingFailed = 0x1000e;
