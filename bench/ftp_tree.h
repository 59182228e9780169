// What the FTP tree benchmarks share: a tree of small files to copy, and lftp run over it as the
// tool a user would pick instead.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace FtpTreeBench {

// A tree of `files` files of 1-64 KiB spread over `folders` folders.
inline bool MakeTree(const std::string& root, int files, int folders) {
  std::filesystem::create_directories(root);
  uint32_t x = 2463534242u;
  std::vector<char> bytes(64 << 10);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 17 + i / 251);
  for (int i = 0; i < files; ++i) {
    const std::string folder = root + "/d" + std::to_string(i % folders);
    std::filesystem::create_directories(folder);
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    FILE* f = std::fopen((folder + "/f" + std::to_string(i) + ".dat").c_str(), "wb");
    if (!f) return false;
    const size_t n = 1024 + x % (63 << 10);
    const bool ok = std::fwrite(bytes.data(), 1, n, f) == n;
    if (std::fclose(f) != 0 || !ok) return false;
  }
  return true;
}

// lftp -c with an anonymous login on the loopback server at `port`, then `command`; true when it
// exited 0.
inline bool Lftp(int port, const std::string& command) {
  const std::string script = "set net:max-retries 1; set net:timeout 20; set ftp:ssl-allow no; open -u anonymous,guest -p " +
                             std::to_string(port) + " 127.0.0.1; " + command;
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("lftp", "lftp", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Ours and theirs in one round, the first going first in even rounds: neither always finds the
// server's caches warm.
template <class Ours, class Theirs>
void TakeTurns(int round, Ours&& ours, Theirs&& theirs) {
  if (round % 2 == 0) {
    ours();
    theirs();
  } else {
    theirs();
    ours();
  }
}

// The regular files below `root` and their bytes.
struct TreeCount {
  int64_t files = 0, bytes = 0;
  bool operator==(const TreeCount&) const = default;
};
inline TreeCount CountTree(const std::string& root) {
  TreeCount c;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    ++c.files;
    c.bytes += int64_t(it->file_size(ec));
  }
  return c;
}

}  // namespace FtpTreeBench
