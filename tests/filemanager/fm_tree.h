// Small file trees for the file manager's tests: made in a fresh folder per test, and read back
// whole (every file's bytes, every link's target) so a test can say "nothing else changed".
#pragma once

#include <dirent.h>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"

namespace FmTree {

using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

// A fresh folder under the test's temp folder.
inline std::string FreshDir(const std::string& name) {
  static int counter = 0;
  const std::string dir = QuorvexTest::TempDir() + "/" + name + "." + std::to_string(++counter);
  mkdir(dir.c_str(), 0755);
  return dir;
}

inline void MakeDir(const std::string& path) { mkdir(path.c_str(), 0755); }

// `n` bytes of a pattern that differs with the seed and never repeats within a block.
inline std::string PatternBytes(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 31 + size_t(seed) * 7 + i / 97) & 0xff);
  return s;
}

// relative path -> "file:<bytes>", "dir", "link:<target>" or "special", for everything below.
inline void Snapshot(const std::string& root, const std::string& rel, std::map<std::string, std::string>& out) {
  DIR* d = opendir((root + rel).c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    const std::string r = rel + "/" + n, full = root + r;
    struct stat st {};
    if (lstat(full.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      char buf[4096];
      const ssize_t len = readlink(full.c_str(), buf, sizeof buf);
      out[r] = "link:" + std::string(buf, size_t(len > 0 ? len : 0));
    } else if (S_ISDIR(st.st_mode)) {
      out[r] = "dir";
      Snapshot(root, r, out);
    } else if (S_ISREG(st.st_mode)) {
      out[r] = "file:" + ReadBytes(full);
    } else {
      out[r] = "special";
    }
  }
  closedir(d);
}

inline std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> out;
  Snapshot(root, "", out);
  return out;
}

inline bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// A new folder under /tmp that "nobody" may enter and write ("" when none could be made), with
// a folder "out" in it for the copies of a run as nobody.
inline std::string FolderForNobody(const std::string& stem) {
  std::string name = "/tmp/quorvex-fm-" + stem + "-XXXXXX";
  if (!mkdtemp(name.data())) return {};
  chmod(name.c_str(), 0777);
  mkdir((name + "/out").c_str(), 0777);
  chmod((name + "/out").c_str(), 0777);
  return name;
}

// Runs `body` in a child process as the user "nobody" (for what root is never refused: an
// unreadable file, an unlistable folder). Answers the child's exit code, or -1 when it could not
// run; the child's own checks report through that code.
inline int RunAsNobody(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    _exit(body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace FmTree
