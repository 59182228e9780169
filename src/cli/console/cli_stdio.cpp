// Standard input and output of the public commands: raw byte copies through 64 KiB blocks.
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>

#include "cli/console/cli_console.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/fd_io.h"
#include "cli/cli_process.h"
#include "cli/cli_public.h"
#include "platform/os/folders.h"
#include "platform/os/files/regular_open.h"

namespace {

constexpr size_t kBlock = 65536;

// Retries a read that a signal interrupted, so callers see a byte count, 0 at the end of the
// input, or a negative failure. A count below n is normal for a pipe and is not the end.
ssize_t ReadSome(int fd, char* buf, size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, buf, n);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

}  // namespace

void CliWriteStdout(const std::string& path) {
  const int fd = Platform_Files::OpenRegularForRead(path);
  if (fd < 0) return;
  std::string block(kBlock, '\0');
  for (;;) {
    const ssize_t got = ReadSome(fd, block.data(), kBlock);
    if (got <= 0) break;
    // Passes on only the bytes just read: the rest of the block may still hold an earlier, longer
    // read.
    CliWriteData(std::string_view(block.data(), size_t(got)));
  }
  ::close(fd);
}

std::string CliCreatePrivateTempFile(std::string_view prefix, int* fdOut) {
  const std::string folder = Platform_Folders::EnsurePrivateTempDir();
  if (folder.empty()) return {};
  static std::mt19937 rng{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, 999999);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string path = folder + "/" + std::string(prefix) + std::to_string(ProgramMilliseconds()) + "_" +
                             std::to_string(pick(rng)) + ".tmp";
    // O_EXCL fails on a name already taken, so an existing file is never opened or overwritten;
    // 0600 keeps the copy to this user.
    const int fd = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      if (fdOut) *fdOut = fd;
      else ::close(fd);
      return path;
    }
    // Only a taken name is worth another draw; other failures would just repeat.
    if (errno != EEXIST) return {};
  }
  return {};
}

CliRemovedTempFile::~CliRemovedTempFile() {
  // An empty path means nothing to remove, so the object can be declared before it is known
  // whether a file is needed.
  if (!path.empty()) ::unlink(path.c_str());
}

std::string CliReadStdinToTemp() {
  // Asked before the temp file is created: with descriptor 0 closed, the new file could be given
  // that number and then be read as its own input.
  if (::fcntl(STDIN_FILENO, F_GETFD) < 0) return {};
  int fd = -1;
  const std::string path = CliCreatePrivateTempFile("qv_stdin_", &fd);
  if (path.empty()) return {};

  std::string block(kBlock, '\0');
  bool complete = true;
  for (;;) {
    const ssize_t got = ReadSome(STDIN_FILENO, block.data(), kBlock);
    if (got == 0) break;
    // A failed read (standard input a folder, a dropped device) is no end of the input.
    if (got < 0 || !Platform_Files::WriteAllBytes(fd, block.data(), size_t(got))) {
      complete = false;
      break;
    }
  }
  // Closing can report a write failure that the writes themselves did not, so it counts towards
  // completeness.
  if (::close(fd) != 0) complete = false;
  // A cut copy would be taken for the whole input: leave none.
  if (!complete) {
    ::unlink(path.c_str());
    return {};
  }
  return path;
}
