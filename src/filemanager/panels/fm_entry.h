// FmEntry: one row of a folder listing, of an FTP listing or of a Find Files result shown in a
// panel. A plain value record, kept by value in lists and copied whole.
//
// Names and paths are the file system's bytes (UTF-8 as the disk or the server has them), not
// UTF-16: a name that is not valid UTF-8 must still address its file when a panel joins it with
// its folder. Display code converts with Utf8ToUtf16.
//
// Invariants:
//   1. IsParent implies IsDir, Name "..", Size 0 and both times 0; the ".." row of a local listing
//      also has Attributes S_IFDIR.
//   2. A folder row has Size 0 and an empty Ext.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

struct FmEntry {
  std::string Name;          // file or folder name without its folder; ".." for the parent row
  std::string Ext;           // extension without the dot (see FmEntryExtension); empty for folders
  int64_t Size = 0;          // bytes; 0 for folders and ".."
  int64_t WriteTimeUtc = 0;  // last write, 100-ns ticks since 1601-01-01 00:00 UTC; 0 = none
  int64_t Modified = 0;      // the same instant as a calendar value: seconds since 1970 counted in
                             // local time (what panels show and sort by); -1 = not a valid date
  uint32_t Attributes = 0;   // st_mode of the entry itself (lstat): type and permission bits
  bool IsDir = false;        // a folder, also through a link (stat follows it)
  bool IsLink = false;       // a symbolic link (lstat)
  bool IsParent = false;     // only the ".." row
  std::string FullPath;      // empty for local listing rows (folder + "/" + Name); the remote URL
                             // of an FTP row; the full local path of a Find Files row
  bool FromSearch = false;   // a row made from a Find Files result
};

// The text after the last "." of a name; empty when there is no dot, when the only dot is the
// first character, or when a space follows the last dot.
std::string FmEntryExtension(std::string_view name);

// The ".." row (invariant 1).
FmEntry MakeParentEntry();

// Time conversions shared by the listings. 100-ns ticks between 1601-01-01 and 1970-01-01.
inline constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;
int64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds);
// Seconds since 1970 UTC -> the calendar value in local time (seconds + the zone's offset then).
int64_t LocalCalendarFromUnix(int64_t seconds);
// The calendar value in local time -> seconds since 1970 UTC (the zone's rules decide DST).
int64_t UnixFromLocalCalendar(int64_t calendar);
// The calendar value of a date and time taken as they stand; -1 when they are no valid date from
// 1601 to 9999 (31 April, 29 February outside a leap year).
int64_t CalendarFromFields(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second);
