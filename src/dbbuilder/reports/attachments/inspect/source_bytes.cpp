// Bounded whole reads of attachment sources; see source_bytes.h.
#include "dbbuilder/reports/attachments/inspect/source_bytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/text/text_utf.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/regular_open.h"

namespace Dbb {

int ReadSourceBytes(const std::u16string& path, int64_t maxBytes, std::string* out) {
  out->clear();
  const int fd = Platform_Files::OpenRegularForRead(Utf16ToUtf8(path));
  if (fd < 0) return 0;
  struct stat st {};
  int ok = fstat(fd, &st) == 0 && st.st_size <= maxBytes;
  if (ok) {
    out->resize(static_cast<size_t>(st.st_size));
    ok = Platform_Files::ReadAllBytes(fd, out->data(), out->size());
    // Nothing may follow: a file that grew meanwhile is not taken half.
    char extra = 0;
    if (ok) ok = read(fd, &extra, 1) == 0;
  }
  close(fd);
  if (!ok) out->clear();
  return ok;
}

int64_t RegularFileSize(const std::u16string& path) {
  struct stat st {};
  if (stat(Utf16ToUtf8(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

}  // namespace Dbb
