// The DB Builder launch log (see dbb_log.h).
#include "dbbuilder/data/dbb_log.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/expr/value_format.h"
#include "platform/os/folders.h"

namespace Dbb {

std::string DbbLogPath() { return Platform_Folders::StateDir() + "/dbbuilder.log"; }

void DbbLog(int64_t level, const std::u16string& message) {
  if (Platform_Folders::EnsureStateDir().empty()) return;
  const int fd = open(DbbLogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string line = Utf16ToUtf8(FormatIsoDateTime(CurrentLocalDate(), 0, 0)) + " [" + FormatInt(level) +
                           "] " + Utf16ToUtf8(message) + "\r\n";
  // One write with O_APPEND: lines of two processes never interleave.
  [[maybe_unused]] const ssize_t n = write(fd, line.data(), line.size());
  close(fd);
}

}  // namespace Dbb
