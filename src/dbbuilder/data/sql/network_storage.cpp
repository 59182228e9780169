// Network-storage test by file-system magic numbers.
#include "dbbuilder/data/sql/network_storage.h"

#include <sys/stat.h>
#include <sys/statfs.h>

#include <climits>
#include <cstdlib>
#include <fstream>

#include "core/text/text_utf.h"

namespace Dbb {

namespace {

// Tells network storage from local storage by the file-system number that statfs reports. FUSE
// uses one number for local and remote file systems alike, so there the mount type is looked up in
// /proc/self/mounts as well. IsNetworkStoragePath gathers both facts and IsNetworkFileSystem
// decides on them without touching the disk.
constexpr int64_t kNfs = 0x6969, kSmb = 0x517B, kSmb2 = 0xFE534D42, kCifs = 0xFF534D42, kAfs = 0x5346414F,
                  kCoda = 0x73757245, kCeph = 0x00C36400, kFuse = 0x65735546;

// Undoes the octal escapes of /proc/self/mounts ("\040" for a blank).
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string oct = field.substr(i + 1, 3);
      if (oct.find_first_not_of("01234567") == std::string::npos) {
        out += char(std::stoi(oct, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// The type of the mount that holds `path` (the longest mount point that is a prefix of it).
std::string MountTypeOf(const std::string& path) {
  std::ifstream mounts("/proc/self/mounts");
  std::string device, point, type, rest, best, bestType;
  while (mounts >> device >> point >> type && std::getline(mounts, rest)) {
    point = Unescape(point);
    // The character after the prefix must be a slash, so /mnt/a does not claim /mnt/ab. The root
    // is exempt, as it already ends in its slash.
    const bool prefix = path.compare(0, point.size(), point) == 0 &&
                        (point == "/" || path.size() == point.size() || path[point.size()] == '/');
    // With >= the later of two mounts on the same point wins, since it covers the earlier one.
    if (prefix && point.size() >= best.size()) {
      best = point;
      bestType = type;
    }
  }
  return bestType;
}

}  // namespace

bool IsNetworkFileSystem(int64_t magic, const std::string& fuseType) {
  switch (magic) {
    case kNfs:
    case kSmb:
    case kSmb2:
    case kCifs:
    case kAfs:
    case kCoda:
    case kCeph: return true;
    case kFuse: {
      static const char* network[] = {"fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.gcsfuse", "fuse.glusterfs",
                                      "fuse.cephfs", "fuse.ceph-fuse", "fuse.davfs", "fuse.curlftpfs", "fuse.smbnetfs"};
      for (const char* t : network)
        if (fuseType == t) return true;
      return false;
    }
    default: return false;
  }
}

bool IsNetworkStoragePath(const std::u16string& path) {
  std::string p = Utf16ToUtf8(path);
  if (p.empty()) return false;
  struct statfs fs {};
  if (statfs(p.c_str(), &fs) != 0) {
    const size_t slash = p.find_last_of('/');
    // "data/x.db" gives "data", "x.db" gives "." and "/x.db" keeps the slash and gives "/".
    p = slash == std::string::npos ? "." : p.substr(0, slash == 0 ? 1 : slash);
    if (statfs(p.c_str(), &fs) != 0) return false;
  }
  // The type of f_type varies by platform; going through uint32_t stops values with the top bit
  // set, such as kSmb2, from turning negative.
  const int64_t magic = int64_t(uint32_t(fs.f_type));
  if (magic != kFuse) return IsNetworkFileSystem(magic, "");
  char real[PATH_MAX];
  // Mount points are absolute, so links and relative parts are resolved before the comparison; if
  // that fails, the path is used as it is.
  return IsNetworkFileSystem(magic, MountTypeOf(realpath(p.c_str(), real) ? std::string(real) : p));
}

}  // namespace Dbb
