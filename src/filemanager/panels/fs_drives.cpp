// The drive list and checked folder creation; see fs_drives.h.
#include "filemanager/panels/fs_drives.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "filemanager/ftp/profiles/ftp_profiles.h"
#include "platform/os/folders.h"

namespace {

// Mount table fields escape blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A first digit of 0 to 3 keeps the value within one byte: "\040" gives 0 * 64 + 4 * 8 + 0 =
    // 32, a blank. A backslash with fewer than three characters after it is kept as it stands.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3') {
      out.push_back(char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool UnderAny(const std::string& point, std::initializer_list<const char*> roots) {
  for (const char* r : roots) {
    const std::string root = r;
    // The added "/" stops at a whole path component: "/mnt/usb/a" is under "/mnt/usb", "/mnt/usb2"
    // is not.
    if (point == root || StartsWith(point, root + "/")) return true;
  }
  return false;
}

// The type is tested before the place, so an nfs mount below /media is "Network", not "Removable".
const char* KindOf(const std::string& type, const std::string& point) {
  static const char* const kNetwork[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "afs", "ceph",
                                         "glusterfs", "davfs", "fuse.rclone"};
  for (const char* t : kNetwork)
    if (type == t) return "Network";
  if (type == "iso9660" || type == "udf") return "CD-ROM";
  if (type == "tmpfs" || type == "ramfs") return "RAMDisk";
  if (UnderAny(point, {"/media", "/run/media", "/mnt/usb"})) return "Removable";
  return "Fixed";
}

bool IsPseudo(const std::string& type) {
  static const char* const kPseudo[] = {
      "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs", "pstore", "bpf", "debugfs",
      "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "autofs", "binfmt_misc", "rpc_pipefs", "nsfs",
      "efivarfs", "selinuxfs", "squashfs", "overlay", "fuse.gvfsd-fuse", "fuse.portal", "ramfs"};
  for (const char* t : kPseudo)
    if (type == t) return true;
  return false;
}

}  // namespace

// Keeps the table's order. A line ending in "/mnt/my\040disk rw - ext4 /dev/sdb1 rw" gives
// "/mnt/my disk [Fixed]"; a line that lacks a field needed here is skipped.
std::vector<std::string> DriveEntriesFromMountInfo(std::string_view mountInfo) {
  std::vector<std::string> points, entries;
  std::istringstream in{std::string(mountInfo)};
  std::string line;
  while (std::getline(in, line)) {
    // id parent major:minor root mount-point options [optional fields] - type source options
    std::istringstream f(line);
    std::string id, parent, dev, root, point;
    if (!(f >> id >> parent >> dev >> root >> point)) continue;
    // The number of optional fields varies, so the type is found from the separator and not by
    // counting.
    const size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    std::string type;
    if (!(tail >> type)) continue;
    point = Unescape(point);
    // /run/media lies below the hidden /run but holds removable disks, so it is let through again.
    const bool hidden = UnderAny(point, {"/proc", "/sys", "/dev", "/run", "/snap", "/boot/efi"}) &&
                        !UnderAny(point, {"/run/media"});
    if (point == "/" || IsPseudo(type) || hidden) continue;
    bool seen = false;
    for (const std::string& p : points) seen = seen || p == point;
    // Only kept mounts are remembered: an autofs line filtered out above does not hide the nfs
    // mount that follows at the same point.
    if (seen) continue;
    points.push_back(point);
    entries.push_back(point + " [" + KindOf(type, point) + "]");
  }
  return entries;
}

int64_t ListDrives(std::vector<std::string>& drives) {
  drives.clear();
  drives.push_back("/ [Fixed]");
  const std::string home = Platform_Folders::HomeDir();
  if (home != "/") drives.push_back(home + " [Home]");
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  // If the table can't be opened the text stays empty, and the list still has the root, home and
  // FTP rows.
  text << in.rdbuf();
  for (std::string& e : DriveEntriesFromMountInfo(text.str()))
    if (e != home + " [Fixed]" && e.rfind(home + " [", 0) != 0) drives.push_back(std::move(e));
  drives.push_back("FTP\u2026");
  for (const std::string& name : FtpProfileNames()) drives.push_back("FTP: " + name);
  return int64_t(drives.size());
}

// Returns 1 when the folder was made, else 0 with the reason in errorText, which may be null and
// is left empty on success.
int CreateDirectoryChecked(std::string_view parent, std::string_view name, std::string* errorText) {
  auto fail = [&](const char* text) {
    if (errorText) *errorText = text;
    return 0;
  };
  if (errorText) errorText->clear();
  if (name.empty()) return fail("Directory name cannot be empty");
  if (name == "." || name == "..") return fail("Directory name cannot end with a dot");
  // A "/" would reach into another folder, and a zero byte would cut the path short at c_str().
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
    return fail("Directory name contains invalid characters");
  std::string full(parent);
  // An empty parent becomes "/", so the folder is then made in the root.
  if (full.empty() || full.back() != '/') full.push_back('/');
  full.append(name);
  struct stat st {};
  // lstat doesn't follow links, so even a link with a missing target counts as existing.
  if (lstat(full.c_str(), &st) == 0) return fail("Directory already exists");
  // EEXIST can still come here when something else takes the name after the lstat above.
  if (mkdir(full.c_str(), 0777) != 0) return fail(errno == EEXIST ? "Directory already exists" : "Failed to create directory");
  return 1;
}
