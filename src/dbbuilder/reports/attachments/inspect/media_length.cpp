// Media lengths and media paths; see media_length.h.
#include "dbbuilder/reports/attachments/inspect/media_length.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "core/text/text_utf.h"
#include "dbbuilder/reports/attachments/inspect/source_bytes.h"
#include "dbbuilder/reports/attachments/media/media_runtime_slots.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/regular_open.h"

namespace Dbb {
namespace {

// The top byte is widened before the shift: as an int, a value of 128 or more would be shifted
// into the sign bit.
uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

}  // namespace

std::u16string DBB_Media_MciSafePath(const std::u16string& path, int64_t* outCopied) {
  if (outCopied) *outCopied = 0;
  return path;
}

int64_t WavDurationMs(const std::u16string& path) {
  const int fd = Platform_Files::OpenRegularForRead(Utf16ToUtf8(path));
  if (fd < 0) return 0;
  struct stat st {};
  int64_t result = 0, byteRate = 0;
  unsigned char head[12];
  if (fstat(fd, &st) == 0 && Platform_Files::PreadAllBytes(fd, head, 12, 0) && std::memcmp(head, "RIFF", 4) == 0 &&
      std::memcmp(head + 8, "WAVE", 4) == 0) {
    // Chunks follow one another (each padded to an even size); at most a few hundred are looked at.
    int64_t at = 12;
    for (int chunks = 0; chunks < 256 && at + 8 <= st.st_size; ++chunks) {
      unsigned char c[16];
      if (!Platform_Files::PreadAllBytes(fd, c, 8, at)) break;
      // Held in 64 bits, so that adding a chunk size near 4 GiB to the position does not wrap.
      const int64_t size = Le32(c + 4), body = at + 8;
      if (std::memcmp(c, "fmt ", 4) == 0 && size >= 16 && Platform_Files::PreadAllBytes(fd, c, 16, body)) {
        // The average bytes per second sit at offset 8 of the format chunk. The chunk must come
        // before the data chunk; otherwise the rate is still 0 there and so is the result.
        byteRate = Le32(c + 8);
      } else if (std::memcmp(c, "data", 4) == 0) {
        // A declared size beyond the end of the file is cut to what is there. 441,000 bytes at
        // 176,400 bytes a second give 2,500 ms.
        const int64_t bytes = std::min<int64_t>(size, st.st_size - body);
        if (byteRate > 0 && bytes > 0) result = bytes * 1000 / byteRate;
        break;
      }
      // An odd size is followed by one pad byte: a body of 5 bytes moves on by 6.
      at = body + size + (size & 1);
    }
  }
  close(fd);
  return result;
}

int64_t DBB_Media_ProbeDurationMs(const std::u16string& path) {
  if (path.empty() || RegularFileSize(path) <= 0) return 0;
  // Only a positive probe result is taken; 0 or a negative one falls through to the WAV header.
  if (G_DbbMediaRuntimeSlots.probeMediaLength) {
    const int64_t ms = G_DbbMediaRuntimeSlots.probeMediaLength(DBB_Media_MciSafePath(path, nullptr));
    if (ms > 0) return ms;
  }
  return WavDurationMs(path);
}

}  // namespace Dbb
