// Highlight state: per document, a chained 32-bit state per line kept by a background pass,
// and a cache of each painted line's style runs.
//
// The highlighter never reads a document itself: a line provider, registered at start-up, hands
// it a line's UTF-8 bytes (without the line break; valid until the next call). A document is
// known by its key, the identity of its session (0 is never a key).
//
// Line state: the language id in the top 8 bits, a 24-bit value below. A line's state chains
// the hashes of every line from where the pass last restarted, so a changed line changes every
// state after it until the pass meets a line whose stored state it reproduces (convergence).
//
// Cached runs are valid while their line key, the language and a 24-bit hash of the line's
// bytes, is unchanged: they survive scrolling and are recomputed only for lines whose text
// changed (two texts of one line that share a key reuse the runs). The cache is bounded: at most
// kRunCacheLineLimit lines and kRunCacheRunLimit runs per document, the least recently painted
// line leaving first; invalidation drops every line from the edited one down, a language change
// drops all.
//
// Bytes may point into a mapping that another program shrinks: every read of them runs inside
// the mapped-read guard, and a line whose pages are gone simply has no runs.
//
// Record lifecycle:
//   created by the first SetDocumentLanguage, InvalidateHighlightFrom or GetLineStyleRuns of a
//   document (AdvanceHighlightStates never creates one); freed by FreeHighlightState when the
//   session is freed.
// Pending: set to (language > 0) by every invalidation and language change; cleared by the pass
// at the end of the document, at convergence, or when the language is 0. While set, each tick of
// timer 2 runs one slice of at most G_HighlightSliceMs for the active document.
// GUI thread only; no lock is taken.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "core/document/app_helpers.h"

inline constexpr uint32_t kUnknownLineState = 0xFFFFFFFF;
inline constexpr int64_t kRunCacheLineLimit = 4096;
inline constexpr int64_t kRunCacheRunLimit = 1000000;
inline constexpr int64_t kInitialStateCapacity = 256;
inline constexpr int64_t kStateLookahead = 1024;  // lines ensured past the first dirty one per slice

// Time budget of one background slice in milliseconds (a parameter so tests and benchmarks can
// change it).
inline int64_t G_HighlightSliceMs = 5;

// Returns non-zero when the line exists, with *bytes/*count set to its UTF-8 text.
using HighlightLineProvider = int (*)(const void* document, int64_t line, const unsigned char** bytes, int64_t* count);
void SetHighlightLineProvider(HighlightLineProvider provider);
HighlightLineProvider GetHighlightLineProvider();

// The line states, in blocks of kLineStateBlock entries that are allocated when a state is first
// stored in them: growing the array never copies or fills what is there, so a slice that grows
// a long document's array costs no more than any other. A missing block reads as unknown.
inline constexpr int64_t kLineStateBlock = 65536;
struct LineStateBlocks {
  std::vector<std::unique_ptr<uint32_t[]>> blocks;  // one slot per block of the capacity
  uint32_t Get(int64_t line) const;
  // False when the block could not be allocated.
  bool Set(int64_t line, uint32_t state);
};

struct CachedLineRuns {
  uint32_t lineKey = kUnknownLineState;  // MakeLineState(language, hash); kUnknownLineState = empty
  std::vector<StyleRun> runs;
  std::list<int64_t>::iterator paintPosition;  // this line's place in the record's paint order
};

struct HighlightRecord {
  const void* key = nullptr;
  uint64_t generation = 0;             // of the last invalidation or language change; 0 = new
  int64_t firstDirtyLine = 0;          // where the pass resumes (0-based)
  uint32_t carriedState = kUnknownLineState;  // carried into firstDirtyLine; unknown = take the line above's
  int64_t pending = 0;                 // background work remains
  int64_t knownStates = 0;             // one more than the highest line whose state was stored
  int64_t capacity = 0;                // entries lineStates can hold
  LineStateBlocks lineStates;          // kUnknownLineState = unknown
  int8_t language = 0;
  std::map<int64_t, CachedLineRuns> lineRuns;  // by line
  std::list<int64_t> paintOrder;       // cached lines, least recently painted first
  int64_t cachedRunCount = 0;          // runs held by lineRuns
};

uint32_t MakeLineState(int64_t language, uint32_t value);
uint32_t InitialLineState(int64_t language);
// h = ((h * 33) XOR byte) over the bytes, from the seed's low 24 bits with its top byte kept (a
// seed of kUnknownLineState starts from 0 with a top byte of 0).
uint32_t HashLineBytes(const unsigned char* bytes, int64_t count, uint32_t seed);

// The document's record, created when absent and `create` is set; null for key 0.
HighlightRecord* HighlightState(const void* key, bool create);
void SetDocumentLanguage(const void* key, int64_t language);
void InvalidateHighlightFrom(const void* key, int64_t line);
// The runs of a line inside the window [firstColumn, firstColumn + columnCount) (a count of 0
// or less reaches the end of the line), cut at the window's edges, in line columns.
int64_t GetLineStyleRuns(const void* key, int64_t line, int64_t firstColumn, int64_t columnCount,
                         std::vector<StyleRun>& runsOut);
// One background slice.
void AdvanceHighlightStates(const void* key);
void FreeHighlightState(const void* key);
int64_t HighlightRecordCount();

// Record helpers.
int EnsureLineStateCapacity(HighlightRecord& record, int64_t lines);
void SetLineStartState(HighlightRecord& record, int64_t line, uint32_t state);
uint32_t GetLineStartState(const HighlightRecord* record, int64_t line);
void DropCachedRunsFrom(HighlightRecord& record, int64_t line);
void ClearCachedRuns(HighlightRecord& record);
int64_t CopyClippedRuns(const CachedLineRuns& entry, int64_t firstColumn, int64_t columnCount,
                        std::vector<StyleRun>& runsOut);
