// How much of a mapping the process has mapped in now: the kernel's page map says which pages
// have an entry. For tests of what an open leaves resident.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/buffer/mapped/mapped_scan_parts.h"
#include "core/buffer/scan_parts.h"

namespace QuorvexTest {

// The pages of [begin, begin + bytes) mapped into the process now; -1 when the map cannot be read.
inline int64_t MappedPagesOf(const unsigned char* begin, int64_t bytes) {
  if (!begin || bytes <= 0) return 0;
  const int64_t page = sysconf(_SC_PAGESIZE);
  const uintptr_t first = reinterpret_cast<uintptr_t>(begin) / uintptr_t(page);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(begin) + uintptr_t(bytes) - 1) / uintptr_t(page);
  const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::vector<uint64_t> entries(last - first + 1);
  const ssize_t want = ssize_t(entries.size() * sizeof(uint64_t));
  const ssize_t got = pread(fd, entries.data(), size_t(want), off_t(first * sizeof(uint64_t)));
  close(fd);
  if (got != want) return -1;
  int64_t present = 0;
  for (const uint64_t e : entries) present += int64_t((e >> 63) & 1);
  return present;
}

// The open's scan on eight workers in parts of at least 1 MiB, cut into pieces of at least
// 64 KiB, while this lives: an 8 MiB file meets 63 joins, eight pieces a worker. The program's own
// split comes back when it ends.
struct EightScanParts {
  EightScanParts() {
    LargeFile_Buffer::G_ScanPartMinBytes = 1 << 20;
    LargeFile_Buffer::G_IndexScanThreads = 8;
    Document_Core::G_ScanPieceMinBytes = 64 << 10;
  }
  ~EightScanParts() {
    LargeFile_Buffer::G_ScanPartMinBytes = savedMin;
    LargeFile_Buffer::G_IndexScanThreads = savedThreads;
    Document_Core::G_ScanPieceMinBytes = savedPieceMin;
  }
  const int64_t savedMin = LargeFile_Buffer::G_ScanPartMinBytes;
  const int savedThreads = LargeFile_Buffer::G_IndexScanThreads;
  const int64_t savedPieceMin = Document_Core::G_ScanPieceMinBytes;
};

// The lines of two logs for what an open leaves mapped: ASCII with LF, and one with 2-, 3- and
// 4-byte UTF-8 and CR LF.
inline constexpr const char* kAsciiAndUtf8LogLines[] = {
    "2026-12-30 09:00:01 INFO request served in 12 ms\n",
    "2026-12-30 09:00:01 INFO \xD0\xB7\xD0\xB0\xD0\xBF\xD1\x80\xD0\xBE\xD1\x81 \xE8\xAF\xB7"
    "\xE6\xB1\x82 \xF0\x9F\x98\x80 served\r\n"};

// `line` repeated until the text holds at least 8 MiB.
inline std::string EightMiBOf(const char* line) {
  std::string bytes;
  while (bytes.size() < size_t(8) << 20) bytes += line;
  return bytes;
}

}  // namespace QuorvexTest
