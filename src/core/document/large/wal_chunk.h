// One same-length in-place edit of a mapped large file, as a session's chunk list holds it until
// the write-ahead log commits it to the file.
#pragma once

#include <cstdint>
#include <vector>

struct WalChunk {
  int64_t offset = 0;                 // absolute byte offset in the file
  int64_t length = 0;                 // bytes, above 0
  uint32_t beforeCrc = 0;             // CRC-32 of the before-image
  uint32_t afterCrc = 0;              // CRC-32 of the after-image
  std::vector<unsigned char> before;  // `length` bytes
  std::vector<unsigned char> after;   // `length` bytes
};
