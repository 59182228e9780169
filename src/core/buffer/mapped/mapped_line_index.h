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
#include "core/buffer/lines/chunked_line_starts.h"
#include "platform/os/files/mapped_file.h"

struct MappedLineIndex {
  std::atomic<int> open{0};                 // 1 while the view is mapped (polled by the indexer)
  std::string path;
  Platform_Files::MappedFileView view;
  int64_t textStart = 0;                    // 3 after a UTF-8 byte-order mark, else 0
  // Absolute byte offsets, ascending, first = textStart. Blocks of fixed size: a growing file
  // appends in constant time and nothing stored moves (a tailed log grows for hours).
  Document_Core::ChunkedLineStarts lineStarts;
  int64_t lineStartCount = 0;               // lineStarts.size(), kept beside it for readers
  int64_t indexedTo = 0;                    // scanned for line feeds below this byte offset
  int64_t complete = 0;                     // 1 once the scan reached the file size
  int64_t loneCrSeen = 0;                   // 1 once a scan met a CR that no LF follows (a break)
  std::thread* indexingThread = nullptr;    // owned by the index module; null when none runs
  // Created with the record and kept for its life; guards the fields above against the indexer.
  std::unique_ptr<std::mutex> mutex = std::make_unique<std::mutex>();
  // Held by the indexing thread while it reads the mapping outside `mutex`; remapping takes it
  // first, so the view never moves under a scan.
  std::unique_ptr<std::mutex> scanMutex = std::make_unique<std::mutex>();
};

struct EditorSession;

