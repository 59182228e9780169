// The run folder; see run_folder.h.
#include "selfcheck/core/suite/run_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/os/folders.h"

// Makes and removes the folder of a run and writes fixture files, reporting failure through an
// empty string or a FixtureWrite value.
std::string MakeRunFolder() {
  const std::string base = Platform_Folders::EnsurePrivateTempDir();
  if (base.empty()) return {};
  std::string pattern = base + "/core-tests-XXXXXX";
  // mkdtemp writes the final name over the X characters, so it needs a writable buffer ending in
  // NUL.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return {};
  return std::string(buffer.data());
}

void RemoveRunFolder(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

FixtureWrite WriteNewFixture(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return FixtureWrite::CreateFailed;
  size_t done = 0;
  // One write may take only part of the bytes, so the loop goes on from done; an interrupted call
  // is repeated.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  // Closes after a failed write too, and a failing close counts as a write failure.
  const bool closed = ::close(fd) == 0;
  return done == bytes.size() && closed ? FixtureWrite::Written : FixtureWrite::WriteFailed;
}
