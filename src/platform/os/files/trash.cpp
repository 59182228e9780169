// The freedesktop.org Trash; see trash.h.
#include "platform/os/files/trash.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/folders.h"
#include "platform/os/path_parts.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform_Trash {
namespace {

using Platform_Files::FolderOfPath;
using Platform_Files::NameOfPath;

// Moves an item into a trash folder by rename and records where it came from. MoveToTrash asks
// FindTrashFor for the place, makes files/ and info/, writes the info record and then renames the
// item under the same name. CanMoveToTrash runs the same lookup with creation off. Failures come
// back as an errno in TrashOutcome, and the user id given here is both part of the per-mount
// folder names and the owner those folders must have.
uid_t TrashUid() { return G_TrashUidForTest >= 0 ? uid_t(G_TrashUidForTest) : getuid(); }

// The device of the nearest existing folder at or above `path`.
bool DeviceOfNearest(std::string path, dev_t& dev) {
  // Walking up lets a trash that does not exist yet be compared by device: if only its parent
  // folder exists, the parent's device counts, as a folder made there would lie on it.
  for (int depth = 0; depth < 4096; ++depth) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
      dev = st.st_dev;
      return true;
    }
    if (path == "/" || path.empty()) return false;
    path = FolderOfPath(path);
  }
  return false;
}

// A usable trash folder: a real folder (not a link) of ours. With `create` a missing one is made.
bool UsableOwnFolder(const std::string& dir, bool create) {
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT) return false;
    // Nothing may be created here, so a missing folder counts as usable when its parent lets us
    // write and search, which mkdir would need.
    if (!create) return access(FolderOfPath(dir).c_str(), W_OK | X_OK) == 0;
    // EEXIST is no failure: something else may have made the name since the lstat. The second
    // lstat then puts whatever is there through the same folder and owner check.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (lstat(dir.c_str(), &st) != 0) return false;
  }
  return S_ISDIR(st.st_mode) && st.st_uid == TrashUid();
}

// The highest folder above the (real) folder of the item that still lies on its device.
std::string MountTop(const std::string& realFolder, dev_t dev) {
  // With /mnt/usb mounted on its own device, /mnt/usb/a/b climbs to /mnt/usb and stops, because
  // /mnt answers with another device. The path must be free of links, or its textual parent need
  // not be its real one.
  std::string top = realFolder;
  while (top != "/") {
    const std::string up = FolderOfPath(top);
    struct stat st {};
    if (stat(up.c_str(), &st) != 0 || st.st_dev != dev) break;
    top = up;
  }
  return top;
}

// The root is the one folder that already ends in a slash: "/" and "x" give "/x", not "//x".
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string DeletionDate() {
  const time_t now = time(nullptr);
  struct tm local {};
  // tm_year counts from 1900 and tm_mon from 0, hence the additions below; January, month 0, is
  // written as 01.
  localtime_r(&now, &local);
  char buf[64];
  snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
           local.tm_hour, local.tm_min, local.tm_sec);
  return buf;
}

}  // namespace

std::string EncodeTrashPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  // The bytes are taken as unsigned so that the shift gives an index from 0 to 15 for values above
  // 127 too. A space (0x20) becomes %20, and the UTF-8 bytes C3 A9 become %C3%A9.
  for (unsigned char c : path) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.' || c == '~' || c == '/';
    if (keep) {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

bool FindTrashFor(const std::string& path, TrashPlace& place, bool create) {
  place = TrashPlace{};
  struct stat item {};
  // lstat describes a link itself, so the device compared below is the one the link lies on, not
  // its target's.
  if (path.empty() || path[0] != '/' || lstat(path.c_str(), &item) != 0) return false;

  const std::string home = Platform_Folders::DataHomeDir() + "/Trash";
  dev_t homeDev = 0;
  if (DeviceOfNearest(home, homeDev) && homeDev == item.st_dev) {
    // Once the home trash matches by device, failing to create it ends the search; the per-mount
    // folders are not tried.
    if (create && !Platform_Folders::MakeDirectories(home, 0700)) return false;
    place.root = home;
    return true;
  }

  char real[PATH_MAX];
  // Only the parent folder is resolved. Resolving the whole path would follow an item that is
  // itself a link and could lead to another mount.
  if (!realpath(FolderOfPath(path).c_str(), real)) return false;
  const std::string top = MountTop(real, item.st_dev);
  const std::string uid = std::to_string(TrashUid());
  // $topdir/.Trash: shared, sticky and no link; our folder inside it.
  const std::string shared = Join(top, ".Trash");
  struct stat st {};
  if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
    const std::string mine = shared + "/" + uid;
    // An unusable folder inside the shared one is not final: the search goes on to .Trash-<uid> at
    // the same top.
    if (UsableOwnFolder(mine, create)) {
      place.root = mine;
      place.topdir = top;
      return true;
    }
  }
  const std::string own = Join(top, ".Trash-" + uid);
  if (!UsableOwnFolder(own, create)) return false;
  place.root = own;
  place.topdir = top;
  return true;
}

bool CanMoveToTrash(const std::string& path) {
  TrashPlace place;
  return FindTrashFor(path, place, false);
}

int MoveToTrash(const std::string& path, TrashOutcome& out) {
  out = TrashOutcome{};
  struct stat item {};
  if (lstat(path.c_str(), &item) != 0) {
    out.error = errno;
    return 0;
  }
  TrashPlace place;
  if (!FindTrashFor(path, place, true)) {
    // FindTrashFor gives no errno, so every refusal is reported as EXDEV, whatever its cause.
    out.error = EXDEV;
    return 0;
  }
  const std::string files = place.root + "/files", info = place.root + "/info";
  for (const std::string& dir : {files, info}) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      out.error = errno;
      return 0;
    }
  }

  std::string original = path;
  // An empty topdir means the home trash, which keeps the absolute path. Otherwise the mount
  // prefix is cut off: with topdir /mnt/usb, /mnt/usb/a/b.txt is recorded as a/b.txt.
  if (!place.topdir.empty()) {
    char real[PATH_MAX];
    if (realpath(FolderOfPath(path).c_str(), real)) {
      original = Join(real, NameOfPath(path));
      const std::string prefix = place.topdir == "/" ? "/" : place.topdir + "/";
      if (original.compare(0, prefix.size(), prefix) == 0) original = original.substr(prefix.size());
    }
  }
  const std::string body = "[Trash Info]\nPath=" + EncodeTrashPath(original) + "\nDeletionDate=" + DeletionDate() + "\n";

  std::string base = NameOfPath(path);
  // The longest name is 230 bytes plus ".9999" (5) and ".trashinfo" (10), 245 in all.
  if (base.size() > 230) base.resize(230);  // room for ".N" and ".trashinfo" within 255 bytes
  for (int n = 1; n < 10000; ++n) {
    const std::string name = n == 1 ? base : base + "." + std::to_string(n);
    const std::string infoPath = info + "/" + name + ".trashinfo";
    // O_EXCL makes the info file a reservation of the name: whoever creates it owns the name, and
    // anyone else gets EEXIST and tries the next number.
    const int fd = Platform_Files::FileOpen(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      out.error = errno;
      return 0;
    }
    const bool wrote = Platform_Files::WriteAllBytes(fd, body.data(), body.size());
    // Saved before close and unlink, either of which may overwrite errno.
    const int writeError = errno;
    close(fd);
    if (!wrote) {
      unlink(infoPath.c_str());
      out.error = writeError ? writeError : EIO;
      return 0;
    }
    const std::string target = files + "/" + name;
    int moved = Platform_Files::FileRenameNoReplace(path.c_str(), target.c_str());
    if (moved != 0 && errno == EINVAL) {
      // A file system without RENAME_NOREPLACE: the name is free when nothing answers lstat.
      struct stat st {};
      // moved is still nonzero here, so setting EEXIST sends a taken name down the same retry path
      // as a refused rename.
      if (lstat(target.c_str(), &st) == 0) errno = EEXIST;
      else moved = Platform_Files::FileRename(path.c_str(), target.c_str());
    }
    if (moved != 0) {
      const int e = errno;
      // The item has not moved, so its record must go too, or the trash would list an entry with
      // no file. errno is read first because unlink can change it.
      unlink(infoPath.c_str());
      if (e == EEXIST) continue;  // a stray entry in files/ without its info
      out.error = e;
      return 0;
    }
    out.trashedAs = target;
    out.infoPath = infoPath;
    return 1;
  }
  // Reached only after all 9999 names were found taken.
  out.error = EEXIST;
  return 0;
}

}  // namespace Platform_Trash
