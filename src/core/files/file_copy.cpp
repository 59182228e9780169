// The buffered file copy; see file_copy.h.
#include "core/files/file_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/file_replace.h"

namespace Document_Core {

void ClearCopyResult(CopyResult& result) {
  result.code = 0;
  result.message.clear();
}

void SetCopyResult(CopyResult& result, int64_t code, const std::string& message) {
  result.code = code;
  result.message = message;
}

std::string SystemErrorText(int64_t code) {
  char buf[256];
  buf[0] = '\0';
  // The GNU strerror_r answers its text (in buf or a static string).
  const char* text = strerror_r(int(code), buf, sizeof buf);
  std::string s = text ? text : "";
  const char* blanks = " \r\n";
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string::npos || s.rfind("Unknown error", 0) == 0) return "System error " + std::to_string(code);
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

namespace {

// The copy's own result variable and its one clean-up path.
struct CopyRun {
  int in = -1;
  Platform_Files::PendingReplacement out;
  bool outOpen = false;
  CopyResult* result;
  bool Fail(int64_t code, const std::string& message) {
    if (result) SetCopyResult(*result, code, message);
    return false;
  }
  bool FailErrno(int error) { return Fail(error, SystemErrorText(error)); }
  ~CopyRun() {
    if (outOpen) Platform_Files::AbortReplacement(out);
    if (in >= 0) close(in);
  }
};

}  // namespace

int CopyFileWithProgress(const std::string& source, const std::string& destination, CopyProgress progress,
                         const int32_t* cancel, void* /*reserved*/, void* data, CopyResult* result) {
  if (result) ClearCopyResult(*result);
  CopyRun run;
  run.result = result;
  run.in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (run.in < 0) return run.FailErrno(errno);
  struct stat st {};
  if (fstat(run.in, &st) != 0) return run.FailErrno(errno);
  if (!S_ISREG(st.st_mode)) return run.FailErrno(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  const int64_t total = int64_t(st.st_size);

  const Platform_Files::ReplaceResult begun =
      Platform_Files::BeginReplacement(destination, run.out, unsigned(st.st_mode & 0777));
  if (!begun.ok) return run.FailErrno(begun.error ? begun.error : EIO);
  run.outOpen = true;

  const size_t chunk = size_t(std::max<int64_t>(1, G_CopyChunkBytes));
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[chunk]);
  if (!buffer) return run.Fail(kCopyErrorNoMemory, "Out of memory allocating copy buffer");

  auto cancelled = [&] { return run.Fail(kCopyErrorCanceled, "Operation cancelled by user"); };
  if (progress && progress(0, total, data) != 0) return cancelled();
  int64_t copied = 0;
  for (;;) {
    const ssize_t got = read(run.in, buffer.get(), chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return run.FailErrno(errno);
    }
    if (got == 0) break;
    const Platform_Files::ReplaceResult wrote = Platform_Files::WriteReplacement(run.out, buffer.get(), got);
    if (!wrote.ok) return run.FailErrno(wrote.error ? wrote.error : EIO);
    copied += got;
    if (progress && progress(copied, total, data) != 0) return cancelled();
    if (cancel && *cancel != 0) return cancelled();
  }

  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (futimens(run.out.fd, times) != 0) return run.FailErrno(errno);
  run.outOpen = false;
  const Platform_Files::ReplaceResult committed = Platform_Files::CommitReplacement(run.out);
  if (!committed.ok) return run.FailErrno(committed.error ? committed.error : EIO);
  return 1;
}

}  // namespace Document_Core
