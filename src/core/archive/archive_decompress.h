// Turning compressed data into something the editor can open: a whole single-stream file
// streamed into a temp file (progress, cancel, result codes), or one compressed file or zip
// entry extracted into memory under a hard size limit.
//
// Temp files are "qv_archive_decomp_<pid>_<ms>_<random>.tmp" in the private temp folder,
// created with O_EXCL (mode 0600). A result other than DecompressStatus_Ok leaves no temp file.
// Against decompression bombs (a gzip size field is only modulo 2^32, so the estimate can lie)
// the free space of the temp volume is checked again every 64 MiB written; below the 50 MiB
// reserve the run stops with DecompressStatus_NoSpace.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace Platform_Archive {

enum DecompressStatus : int {
  DecompressStatus_Ok = 0,
  DecompressStatus_Failed = -1,
  DecompressStatus_Canceled = -2,
  DecompressStatus_Corrupt = -3,
  DecompressStatus_NoSpace = -4,
};

// (userData, bytes written so far, estimated total) -> nonzero to go on, 0 to cancel.
using DecompressProgress = int (*)(void* userData, int64_t written, int64_t estimate);

inline constexpr int64_t kDefaultExtractLimit = 33554432;
inline constexpr int64_t kSpaceRecheckInterval = int64_t(64) << 20;

int DecompressToTempFile(const std::string& path, int64_t kind, std::string* tempPath, DecompressProgress progress,
                         void* userData, const std::atomic<int>* cancelFlag);

// 1 when the path names one of these temp copies (the private temp folder, the prefix above):
// the file a tab of a compressed file reads, never the file it shows.
int IsDecompressedTempCopy(const std::string& path);

// maxBytes <= 0 means 32 MiB. The bytes are decoded as UTF-8 (NULs kept). 1 success, 0 failure
// (never a partial text).
int ExtractInnerFileToMemory(const std::string& path, const std::string& entryName, std::u16string* text,
                             int64_t maxBytes);
// The same, handing out the raw bytes.
int ExtractInnerFileBytes(const std::string& path, const std::string& entryName, std::string* bytes,
                          int64_t maxBytes);

}  // namespace Platform_Archive
