// A file copy with progress, cancellation and the source's times (the platform's copy of one
// regular file, platform/os/files/regular_file_copy.h, with the editor's result record).
//
// The copy is written to a temp file beside the destination and renamed onto it only when it is
// whole, so a failed or cancelled copy leaves no partial destination and never truncates an
// existing one (its old contents stay). Error codes are errno values; the messages are the
// system's texts for them.
#pragma once

#include <cstdint>
#include <string>

namespace Document_Core {

inline constexpr int64_t kCopyErrorNoMemory = 12;   // ENOMEM: no copy buffer
inline constexpr int64_t kCopyErrorCanceled = 125;  // ECANCELED

struct CopyResult {
  int64_t code = 0;     // 0 none, else an errno value
  std::string message;  // the failure text
};
void ClearCopyResult(CopyResult& result);
void SetCopyResult(CopyResult& result, int64_t code, const std::string& message);

// The system's text for an errno value, trimmed of blanks and line breaks at both ends;
// "System error N" when the system has none.
std::string SystemErrorText(int64_t code);

// Progress: (bytes copied, total bytes, data) -> 0 to go on, non-zero to cancel.
using CopyProgress = int (*)(int64_t copied, int64_t total, void* data);

// Copies `source` to `destination`. The callback (when given) is called once with 0 bytes before
// the first read and after every G_CopyChunkBytes; a non-zero *cancel (when given) cancels after
// a chunk. A whole copy carries the source's access and modification times.
// 1 on success; else 0 with `result` filled (code kCopyErrorCanceled and "Operation cancelled
// by user" when cancelled). `reserved` is not used.
int CopyFileWithProgress(const std::string& source, const std::string& destination, CopyProgress progress,
                         const int32_t* cancel, void* reserved, void* data, CopyResult* result);

// The copy's chunk size; tests make it small.
inline int64_t G_CopyChunkBytes = 65536;

}  // namespace Document_Core
