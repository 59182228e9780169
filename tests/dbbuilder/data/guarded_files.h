// Databases the reading user may not write, made the three ways a user meets one: another user's
// file in a shared folder (read by a child process that really runs as a second user), a file
// with the immutable flag, and a file seen through a read-only bind mount (both refuse root).
// Each folder is under /tmp so that every user can reach it, and is taken away with its guard.
#pragma once

#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace DbbTest {

inline constexpr uid_t kOwnerUid = 1234;    // user A: owns the shared database
inline constexpr uid_t kReaderUid = 65534;  // user B ("nobody"): opens it

// Runs `body` in a child process as `uid` (0: as this process) and answers the text it returned,
// or "<the child could not run>".
inline std::string RunAs(uid_t uid, const std::function<std::string()>& body) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "<the child could not run>";
  const pid_t pid = fork();
  if (pid < 0) return "<the child could not run>";
  if (pid == 0) {
    close(pipeFds[0]);
    if (uid != 0 && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) _exit(99);
    const std::string text = body();
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = write(pipeFds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    _exit(0);
  }
  close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "<the child could not run>";
  return text;
}

enum class Guard { OtherOwner, Immutable, ReadOnlyMount };

inline const char* GuardName(Guard g) {
  return g == Guard::OtherOwner ? "another user's file" : g == Guard::Immutable ? "immutable file" : "read-only mount";
}

// A folder every user may write (mode 1777, as /tmp) holding a database, and the guard that keeps
// the reader from writing it; the destructor lifts the guard and removes it all.
class GuardedFolder {
 public:
  explicit GuardedFolder(const std::string& stem) {
    std::string name = "/tmp/quorvex-dbb-" + stem + "-XXXXXX";
    if (mkdtemp(name.data())) {
      dir_ = name;
      chmod(dir_.c_str(), 01777);
    }
  }
  ~GuardedFolder() {
    if (!mountPoint_.empty()) {
      umount(mountPoint_.c_str());
      rmdir(mountPoint_.c_str());
    }
    for (const std::string& f : immutable_) Shell("chattr -i '" + f + "'");
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  GuardedFolder(const GuardedFolder&) = delete;
  GuardedFolder& operator=(const GuardedFolder&) = delete;

  const std::string& Dir() const { return dir_; }
  // Who owns the database under the guard, and who reads it.
  static uid_t OwnerOf(Guard g) { return g == Guard::OtherOwner ? kOwnerUid : 0; }
  static uid_t ReaderOf(Guard g) { return g == Guard::OtherOwner ? kReaderUid : 0; }

  // The path the reader opens under the guard, or "" when this machine cannot make the guard
  // (said on the test's output as a skip, with the reason).
  std::string Protect(Guard g, const std::string& file) {
    std::string skip;
    const std::string path = Guarded(g, file, &skip);
    if (path.empty()) std::cout << "[  SKIPPED ] " << GuardName(g) << ": " << skip << "\n";
    return path;
  }

  // The names in the folder with their owners and sizes, to compare before and after.
  std::vector<std::string> Listing() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) {
      struct stat st {};
      lstat(e.path().c_str(), &st);
      out.push_back(e.path().filename().string() + " uid " + std::to_string(st.st_uid));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::string Guarded(Guard g, const std::string& file, std::string* skip) {
    const std::string path = dir_ + "/" + file;
    switch (g) {
      case Guard::OtherOwner:
        return path;  // made by its owner, mode 0644: the reader's own uid is the guard
      case Guard::Immutable:
        if (Shell("chattr +i '" + path + "' 2> /dev/null") != 0) {
          *skip = "this file system does not take the immutable flag (chattr +i)";
          return "";
        }
        immutable_.push_back(path);
        return path;
      case Guard::ReadOnlyMount: {
        const std::string view = dir_ + ".ro";
        mkdir(view.c_str(), 0755);
        if (mount(dir_.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0) {
          rmdir(view.c_str());
          *skip = "bind mounts are not allowed here (mount: " + std::string(strerror(errno)) + ")";
          return "";
        }
        mountPoint_ = view;
        if (mount(nullptr, view.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
          *skip = "a bind mount cannot be made read-only here";
          return "";
        }
        return view + "/" + file;
      }
    }
    return "";
  }

  static int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_, mountPoint_;
  std::vector<std::string> immutable_;
};

}  // namespace DbbTest
