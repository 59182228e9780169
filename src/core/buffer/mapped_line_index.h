// The record of a mapped large file's line index, as every session embeds it.
//
// Files too large for the piece table are mapped read-only and their line starts are found
// lazily, on demand and by one indexing thread per file. This header holds only the record and
// the slots through which the session accessors reach the index; the index module fills the
// slots when it is built into the program, and until then every slot answers the neutral value
// (no mapped file: one empty line).
//
// Positions in a mapped session are byte offsets from the text start; the text length is the
// file size minus the text start.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/mapped_file.h"

struct MappedLineIndex {
  std::atomic<int> open{0};                 // 1 while the view is mapped (polled by the indexer)
  std::string path;
  Platform_Files::MappedFileView view;
  int64_t textStart = 0;                    // 3 after a UTF-8 byte-order mark, else 0
  std::vector<int64_t> lineStarts;          // absolute byte offsets, ascending, first = textStart
  int64_t lineStartCount = 0;
  int64_t capacity = 0;                     // elements reserved in lineStarts
  int64_t indexedTo = 0;                    // scanned for line feeds below this byte offset
  int64_t complete = 0;                     // 1 once the scan reached the file size
  std::thread* indexingThread = nullptr;    // owned by the index module; null when none runs
  // Created with the record and kept for its life; guards the fields above against the indexer.
  std::unique_ptr<std::mutex> mutex = std::make_unique<std::mutex>();
};

struct EditorSession;

// The index module's answers for the session accessors. Empty slots answer the neutral value.
struct LargeFileSlots {
  // Displayed line count (an estimate while indexing runs).
  int64_t (*lineCount)(MappedLineIndex& index) = nullptr;
  // Text of the line without its line break.
  std::u16string (*lineText)(MappedLineIndex& index, int64_t line) = nullptr;
  // Direct bytes of a line without its break (length capped at 0x7FFFFFFF); 1 when given.
  int (*lineBytes)(MappedLineIndex& index, int64_t line, const unsigned char** bytes, int64_t* length) = nullptr;
  int64_t (*lineFromPos)(MappedLineIndex& index, int64_t pos) = nullptr;
  int64_t (*lineColToPos)(MappedLineIndex& index, int64_t line, int64_t column) = nullptr;
  int64_t (*clampColumn)(MappedLineIndex& index, int64_t pos) = nullptr;
  // Releases the session's mapping (and stops its indexing thread) before the record goes.
  void (*releaseSessionLargeFile)(EditorSession* session) = nullptr;
};
inline LargeFileSlots G_LargeFileSlots;
