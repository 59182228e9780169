// How much of a mapping the process has mapped in now: the kernel's page map says which pages
// have an entry. For tests of what an open leaves resident.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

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

}  // namespace QuorvexTest
