// Opening a big file without blocking the window: files from 32 MiB up to the large-file view's
// threshold (automatic or UTF-8 encoding) open in the normal editor through a background
// operation of kind 1 that the 16 ms timer advances.
//
//   BeginTimeSlicedOpen   empties the tab, maps the file and starts its scan on worker threads
//                         (core/buffer/mapped/mapped_scan_parts.h); a file that cannot be mapped is read
//                         in slices instead (road 1). The tab paints the file's head at once.
//   RunAsyncOpenStep      one timer tick: the token and cancel check, the progress status, and
//                         once the scan is done FinishAsyncOpen; never waits for the workers
//   FinishAsyncOpen       installs the scanned mapping as the session's text (no copy), restores
//                         the editor state and ends the operation
//   ResetAsyncOpenState   (through CancelAsyncOpen's slot) stops and joins the workers, then
//                         unmaps and closes what the open held
//
// While the scan runs the session stays empty, unmodified and without a path; its tab shows the
// lines of the mapping's first 64 KiB from a head document of its own, read-only and without a
// caret, and the finished document shows the same rows. Only one open runs at a time.
//
// Threads: everything here runs on the GUI thread except the scan, whose workers share only the
// record's cancel flag, progress counters and finished flag (atomics) with it; the scan's tables
// are read only after the finished flag is seen.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/buffer/line_start_index.h"
#include "core/buffer/mapped/mapped_scan_parts.h"
#include "core/text/encodings/text_encodings.h"
#include "platform/os/files/mapped_file.h"

struct EditorSession;

// Mapped road from this size on (tests lower it).
inline int64_t G_TimeSlicedMappedMinimumBytes = 33554432;
inline constexpr int64_t kOpenHeadBytes = 65536;              // what the tab shows at once
inline constexpr int64_t kStreamSliceBytes = 1 << 20;          // road 1: bytes read per slice
inline constexpr int64_t kStreamInsertUnits = 0x40000;         // road 1: units per insertion
inline constexpr int64_t kOpenSliceMs = 25;

struct AsyncOpenState {
  int64_t active = 0;
  std::atomic<int> cancel{0};
  int64_t token = 0;
  int64_t phase = 1;                  // 2 mapped scan, 1 reading in slices
  std::string path;
  EditorSession* session = nullptr;   // the tab being filled
  int file = -1;                      // road 1
  TextEncodingId readFormat = 0;      // road 1: the encoding its byte-order mark names
  int64_t markBytes = 0;              // bytes of that mark
  int64_t total = 1;                  // bytes to process, at least 1
  int64_t lines = 0;
  std::u16string carry;               // road 1: decoded text not yet inserted
  std::string undecoded;              // road 1: bytes of a sequence cut by the read
  int64_t pendingCr = 0;              // road 1: a CR ended the last slice (its LF may follow)
  int64_t stampSize = -1, stampModified = 0;  // the file as the open found it
  Platform_Files::MappedFileView view;
  int64_t textStart = 0;              // 3 after a UTF-8 byte-order mark
  int64_t lineEndingKind = 1;         // 1 LF, 2 CR LF, 3 CR (the first line break's)
  int64_t lineEndingDecided = 0;
  // The scan on workers (road 2): the joined tables once `scanFinished` is set, the line starts
  // already as the document's index (built by the worker, so the GUI thread only moves it in).
  Document_Core::MappedTextScan scan;
  Document_Core::LineStartIndex lineIndex;
  Document_Core::MappedScanProgress progress;
  std::atomic<int> scanFinished{0};
  std::unique_ptr<std::thread> scanThread;
  // The first screen while the scan runs.
  EditorSession* head = nullptr;
  // A scan still running when the program ends stops before its record goes.
  ~AsyncOpenState() {
    cancel.store(1);
    if (scanThread && scanThread->joinable()) scanThread->join();
  }
};
inline AsyncOpenState G_AsyncOpen;
// Head paints so far (the first-screen benchmark watches it).
inline int64_t G_OpenHeadPaints = 0;

// 1 when the open has started (the tab is then empty until it finishes), 0 when it could not.
int BeginTimeSlicedOpen(EditorSession* session, const std::string& path);
void RunAsyncOpenStep(EditorSession* session);
int FinishAsyncOpen(EditorSession* session);
// Stops the open and releases all it holds; the record returns to its reset values.
void ResetAsyncOpenState();
// The head document the tab shows while `session` is being opened, else null.
EditorSession* TimeSlicedOpenHead(EditorSession* session);
// The file `session` is being opened from (its tab and the window title show its name at once,
// while the session itself has no path yet), else "".
std::string PathBeingOpened(const EditorSession* session);
// Fills the slots through which the open road, the timer step, Esc and CancelAsyncOpen reach
// this module.
void RegisterTimeSlicedOpen();
