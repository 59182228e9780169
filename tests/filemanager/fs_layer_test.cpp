// The panels' file-system layer: listing a folder, the natural order, masks and the filter, the
// drive list, folder creation and the selection marks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filemanager/ftp/profiles/ftp_profiles.h"
#include "filemanager/panels/fs_drives.h"
#include "filemanager/panels/fs_listing.h"
#include "filemanager/panels/fs_marks.h"
#include "filemanager/panels/fs_masks.h"
#include "filemanager/panels/fs_paths.h"
#include "filemanager/panels/fs_sorting.h"
#include "tests/filemanager/fm_tree.h"

namespace {

using namespace FmTree;

// Exercises the panel's file-system helpers on rows built in memory and on real folders. The small
// builders here make rows without touching the disk for sorting and filtering, while listing and
// folder creation work in a fresh folder per test, so those leave nothing for each other to trip
// over. The drive test is the exception: it writes the saved FTP profiles, a file at a fixed path,
// and therefore removes it before and after use.
FmEntry File(const std::string& name, int64_t size = 0, int64_t modified = 0) {
  FmEntry e;
  e.Name = name;
  e.Ext = FmEntryExtension(name);
  e.Size = size;
  e.Modified = modified;
  return e;
}
// Ext stays empty, as ListDirectory also leaves it for a directory.
FmEntry Folder(const std::string& name) {
  FmEntry e;
  e.Name = name;
  e.IsDir = true;
  return e;
}

// Keeps the row order, so one comparison checks both which rows are present and how they are
// sorted.
std::vector<std::string> Names(const std::vector<FmEntry>& rows) {
  std::vector<std::string> out;
  for (const FmEntry& e : rows) out.push_back(e.Name);
  return out;
}

TEST(FsLayer, PathsHaveOneRoot) {
  // A trailing slash is dropped except where it is the whole path, so the root never turns into an
  // empty string.
  EXPECT_EQ(NormalizeFmPath("/data/logs/"), "/data/logs");
  EXPECT_EQ(NormalizeFmPath("/"), "/");
  EXPECT_EQ(NormalizeFmPath("//"), "/");
  EXPECT_EQ(NormalizeFmPath("a\\b\\"), "a\\b\\");  // a backslash is a name character
  std::string longPath(300, 'x');
  longPath.push_back('/');
  // Only the slash goes: a path of 300 characters gets no prefix and is not shortened.
  EXPECT_EQ(ToLongPath(longPath), std::string(300, 'x'));
  EXPECT_EQ(IsRootPath("/"), 1);
  EXPECT_EQ(IsRootPath("/home"), 0);
  // A drive letter has no special meaning here; the only root is "/".
  EXPECT_EQ(IsRootPath("C:\\"), 0);
}

TEST(FsLayer, ListsAFolderWithItsParentRowLinksAndSpecialFiles) {
  const std::string dir = FreshDir("list");
  WriteBytes(dir + "/notes.txt", "12345");
  MakeDir(dir + "/sub");
  // Link targets are relative, so they resolve inside dir: "sub" exists there and "missing" does
  // not.
  ASSERT_EQ(symlink("sub", (dir + "/to-sub").c_str()), 0);
  ASSERT_EQ(symlink("missing", (dir + "/dangling").c_str()), 0);
  ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
  // The 0xff byte is not valid UTF-8, so the name survives only if the listing does no conversion.
  WriteBytes(dir + "/weird\\name \xff.bin", "");
  std::vector<FmEntry> rows;
  // Old text in error shows that a successful call clears it.
  std::string error = "old";
  ASSERT_EQ(ListDirectory(dir + "/", rows, &error), 1);  // a FIFO is listed, never opened
  EXPECT_EQ(error, "");
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(rows[0].IsParent && rows[0].IsDir);
  // The parent row carries the bare directory type, without permission bits.
  EXPECT_EQ(rows[0].Attributes, uint32_t(S_IFDIR));
  std::map<std::string, FmEntry> byName;
  // Disk order is not fixed, so rows are looked up by name; row 0 is the parent row and is
  // skipped.
  for (size_t i = 1; i < rows.size(); ++i) byName[rows[i].Name] = rows[i];
  ASSERT_EQ(byName.size(), 6u);
  EXPECT_EQ(byName["notes.txt"].Size, 5);
  EXPECT_EQ(byName["notes.txt"].Ext, "txt");
  EXPECT_GT(byName["notes.txt"].WriteTimeUtc, kFileTimeUnixEpoch);
  EXPECT_TRUE(byName["sub"].IsDir && !byName["sub"].IsLink);
  EXPECT_EQ(byName["sub"].Ext, "");
  // IsDir follows the link while IsLink records the entry itself, so a link to a folder sets both
  // and a dangling one only IsLink.
  EXPECT_TRUE(byName["to-sub"].IsDir && byName["to-sub"].IsLink);
  EXPECT_TRUE(byName["dangling"].IsLink && !byName["dangling"].IsDir);
  EXPECT_TRUE(S_ISFIFO(mode_t(byName["pipe"].Attributes)));
  EXPECT_EQ(byName.count("weird\\name \xff.bin"), 1u);  // the bytes as the disk has them

  ASSERT_EQ(ListDirectory("/", rows), 1);
  // The root has nothing above it, so its listing has no parent row.
  for (const FmEntry& e : rows) EXPECT_FALSE(e.IsParent);
  EXPECT_EQ(ListDirectory(dir + "/missing", rows, &error), 0);
  EXPECT_EQ(error, "Path not found");
  // rows still held the root's listing before this failed call, so a failure must empty it.
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(ListDirectory(dir + "/notes.txt", rows, &error), 0);
  EXPECT_EQ(error, "Path not found");
  EXPECT_EQ(ListDirectory("", rows, &error), 0);
  EXPECT_EQ(error, "Path is empty");
  // Root may read a folder whatever its mode, so the refusal can be checked only as another user.
  if (geteuid() != 0) {
    chmod((dir + "/sub").c_str(), 0);
    EXPECT_EQ(ListDirectory(dir + "/sub", rows, &error), 0);
    EXPECT_EQ(error, "Access denied");
    chmod((dir + "/sub").c_str(), 0755);
  }
}

TEST(FsLayer, NaturalOrderWithFoldersFirstInBothDirections) {
  // Runs of digits compare by value and letters without case, which gives a2 < A3 < a10; plain
  // byte order would put a10 before a2.
  EXPECT_LT(NaturalCompare("a2", "A3"), 0);
  EXPECT_LT(NaturalCompare("A3", "a10"), 0);
  EXPECT_LT(NaturalCompare("file9", "file10"), 0);
  EXPECT_LT(NaturalCompare("x007", "x8"), 0);
  EXPECT_LT(NaturalCompare("ärger", "ÄRGER2"), 0);  // case folding reaches beyond ASCII
  EXPECT_EQ(NaturalCompare("same", "same"), 0);
  EXPECT_NE(NaturalCompare("README", "readme"), 0);  // a fixed order, never "equal"
  // Swapping the arguments must flip the sign, or a sort using this comparison would have no
  // consistent order.
  EXPECT_EQ(NaturalCompare("README", "readme"), -NaturalCompare("readme", "README"));

  std::vector<FmEntry> rows = {File("a10", 5), Folder("zdir"), File("A3", 50), MakeParentEntry(), File("a2", 500),
                               Folder("Adir")};
  // The second argument picks the column (0 name, 1 extension, 2 size, 3 date) and the third
  // reverses it. Reversal works inside the groups only: the parent row stays first and folders
  // stay ahead of files.
  SortFmEntries(rows, 0, 0);
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"..", "Adir", "zdir", "a2", "A3", "a10"}));
  SortFmEntries(rows, 0, 1);
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"..", "zdir", "Adir", "a10", "A3", "a2"}));
  // By size downwards the files go 500, 50, 5, that is a2, A3, a10.
  SortFmEntries(rows, 2, 1);
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"..", "zdir", "Adir", "a2", "A3", "a10"}));
  std::vector<FmEntry> byExt = {File("b.txt"), File("a.csv"), File("c"), File("a.txt")};
  SortFmEntries(byExt, 1, 0);
  // An empty extension sorts first. The two txt files tie, and the name decides: b.txt came first
  // in the input but ends up last.
  EXPECT_EQ(Names(byExt), (std::vector<std::string>{"c", "a.csv", "a.txt", "b.txt"}));
  std::vector<FmEntry> byDate = {File("new", 0, 300), File("old", 0, 100), File("mid", 0, 200)};
  SortFmEntries(byDate, 3, 0);
  EXPECT_EQ(Names(byDate), (std::vector<std::string>{"old", "mid", "new"}));
}

TEST(FsLayer, MasksAndTheFilter) {
  // A mask must match the whole name, so "*.txt" refuses notes.TXT.bak. Parts are split at
  // semicolons and an exclusion beats an inclusion. A mask of exclusions alone admits whatever
  // they don't match; blank parts and a lone "!" count for nothing. Folders pass any mask here,
  // even "!*", so that they can still be entered.
  const struct {
    const char* name;
    const char* mask;
    bool folder;
    int pass;
  } cases[] = {
      {"notes.TXT.bak", "*.txt", false, 0}, {"README.TXT", "*.txt", false, 1}, {"data.csv", "*.CSV", false, 1},
      {"a.log", "*.log;*.txt", false, 1},   {"a.tmp", "*;!*.tmp", false, 0},   {"a.tmp", "!*.tmp", false, 0},
      {"a.txt", "!*.tmp", false, 1},        {"anything", "!*", false, 0},      {"anything", ";;", false, 1},
      {"anything", "  ", false, 1},         {"sub", "*.txt", true, 1},         {"sub", "!*", true, 1},
      {"x", "!", false, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask, c.folder), c.pass) << c.name << " / " << c.mask;

  std::vector<FmEntry> rows = {MakeParentEntry(), File("Catalog.csv"), File("log"), Folder("Logs"), File("other.txt"),
                               Folder("src")};
  std::vector<FmEntry> shown;
  // The search text is trimmed and found anywhere in the name without regard to case,
  // "Catalog.csv" included. Unlike the mask it also applies to folders, so src disappears; the
  // parent row stays.
  FilterFmEntries(rows, shown, "", " log ");
  EXPECT_EQ(Names(shown), (std::vector<std::string>{"..", "Catalog.csv", "log", "Logs"}));
  // shown still holds the previous result, so the filter has to replace its contents, not add to
  // them.
  FilterFmEntries(rows, shown, "*.csv", "");
  EXPECT_EQ(Names(shown), (std::vector<std::string>{"..", "Catalog.csv", "Logs", "src"}));
  EXPECT_EQ(StartsWithNoCase("Catalog.csv", "cAT"), 1);
  EXPECT_EQ(StartsWithNoCase("Cat", "catalog"), 0);
  EXPECT_EQ(StartsWithNoCase("x", ""), 1);
}

TEST(FsLayer, DrivesAreRootHomeRealMountsThenFtp) {
  // Field five is the mount point and the type follows the lone dash. The kernel writes a space in
  // a path as \040, which has to be decoded.
  const std::string mountInfo =
      "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
      "25 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
      "26 25 0:5 / /dev rw - devtmpfs udev rw\n"
      "27 26 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
      "28 25 8:2 / /mnt/My\\040Data rw - ext4 /dev/sda2 rw\n"
      "29 25 0:40 / /srv/share rw - nfs4 server:/x rw\n"
      "30 25 11:0 / /media/cd rw - iso9660 /dev/sr0 ro\n"
      "31 25 8:17 / /run/media/me/STICK rw - vfat /dev/sdb1 rw\n"
      "32 25 0:41 / /tmp rw - tmpfs tmpfs rw\n"
      "33 25 0:42 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
      "34 25 8:2 / /mnt/My\\040Data rw - ext4 /dev/sda2 rw\n";
  // Kernel file systems and the mounts under /dev are left out, yet the tmpfs on /tmp stays. The
  // root is missing because ListDrives adds it itself, and /mnt/My Data, mounted twice, appears
  // once.
  EXPECT_EQ(DriveEntriesFromMountInfo(mountInfo),
            (std::vector<std::string>{"/mnt/My Data [Fixed]", "/srv/share [Network]", "/media/cd [CD-ROM]",
                                      "/run/media/me/STICK [Removable]", "/tmp [RAMDisk]"}));
  std::vector<std::string> drives = {"stale"};
  unlink(FtpSettingsPath().c_str());  // no saved profiles
  const int64_t n = ListDrives(drives);
  EXPECT_EQ(n, int64_t(drives.size()));
  EXPECT_EQ(drives.front(), "/ [Fixed]");
  // HOME must be set for this test, since a std::string cannot be built from a null pointer.
  EXPECT_EQ(drives[1], std::string(getenv("HOME")) + " [Home]");
  EXPECT_EQ(drives.back(), "FTP\u2026");
  std::vector<FtpProfile> profiles(2);
  for (FtpProfile& p : profiles) InitFtpProfile(p);
  profiles[0].name = "work";
  profiles[1].name = "backup";
  ASSERT_EQ(FtpProfiles_Save(profiles), 1);
  ListDrives(drives);
  // Profiles follow the general FTP entry in the order they were saved, not by name: work comes
  // before backup.
  EXPECT_EQ(drives[drives.size() - 3], "FTP\u2026");
  EXPECT_EQ(drives[drives.size() - 2], "FTP: work");
  EXPECT_EQ(drives.back(), "FTP: backup");
  // Leaves no profiles behind for a later test that reads the same settings file.
  unlink(FtpSettingsPath().c_str());
}

TEST(FsLayer, CreateDirectoryRefusesOnlyWhatCannotBeNamed) {
  const std::string dir = FreshDir("mkdir");
  WriteBytes(dir + "/taken", "x");
  // Only "/" and the NUL byte are barred from a Linux file name, so "what?*:<>|" is allowed. "."
  // and ".." are refused as entries every folder already has, while another name may end in a dot.
  // The name with a NUL needs its explicit length 3, or the string would stop at "a".
  const struct {
    std::string name;
    int ok;
    const char* error;
  } cases[] = {
      {"", 0, "Directory name cannot be empty"},
      {".", 0, "Directory name cannot end with a dot"},
      {"..", 0, "Directory name cannot end with a dot"},
      {"a/b", 0, "Directory name contains invalid characters"},
      {std::string("a\0b", 3), 0, "Directory name contains invalid characters"},
      {"taken", 0, "Directory already exists"},
      {"ends with dot.", 1, ""},
      {"what?*:<>|\"\\", 1, ""},
  };
  for (const auto& c : cases) {
    std::string error = "old";
    EXPECT_EQ(CreateDirectoryChecked(dir, c.name, &error), c.ok) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    if (c.ok) {
      struct stat st {};
      EXPECT_EQ(stat((dir + "/" + c.name).c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
    }
  }
  // The error pointer is optional, and a slash at the end of the parent folder does no harm.
  EXPECT_EQ(CreateDirectoryChecked(dir + "/", "second", nullptr), 1);
  EXPECT_TRUE(Exists(dir + "/second"));
}

TEST(FsLayer, SelectionMarks) {
  FmMarks marks;
  ResizeMarks(marks, 0);
  // Even for no rows the marks keep one element.
  EXPECT_EQ(marks.size(), 1u);
  EXPECT_EQ(CountMarks(marks), 0);
  ResizeMarks(marks, 5);
  ToggleMark(marks, 1);
  ToggleMark(marks, 3);
  // Indexes outside 0 to 4 are ignored, so -1 and 5 add nothing and the count stays at two;
  // reading index 9 likewise answers 0.
  ToggleMark(marks, -1);
  ToggleMark(marks, 5);
  EXPECT_EQ(CountMarks(marks), 2);
  EXPECT_EQ(IsMarked(marks, 1), 1);
  EXPECT_EQ(IsMarked(marks, 9), 0);
  ToggleMark(marks, 1);
  EXPECT_EQ(IsMarked(marks, 1), 0);
  ClearMarks(marks);
  EXPECT_EQ(CountMarks(marks), 0);
  // Clearing resets the marks but keeps their number, so they still line up with the rows.
  EXPECT_EQ(marks.size(), 5u);
}

}  // namespace
