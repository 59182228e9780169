// The one road of the calls that change files: creating a file for writing, writing, syncing,
// renaming and truncating. Everything in the program that writes a file makes these calls here,
// so one test hook can fail any of them. The mapping of a file for a mapped view (mapped_file.h)
// goes through here too, so a test can make a mapped open fail as a full address space would.
//
// The hook: SetFileFaultForTest(kinds, nth, error) makes the nth call (1-based, counted from
// the moment it is set) of the chosen kinds fail with `error` (ENOSPC, EIO, EACCES …), as the
// kernel would: -1 and errno. Counting runs whether or not a fault is armed, so a test first runs
// an operation clean to learn how many calls it makes (FileCallCountForTest), then fails each
// one in turn. The counters are atomic: workers may write while a test arms the hook.
// kCallAny is every call that changes a file; a mapping changes none, so it is counted and failed
// only when kCallMap is named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace Platform_Files {

enum FileCallKind : unsigned {
  kCallCreate = 1u << 0,    // open(..., O_CREAT ...) of a file to write
  kCallWrite = 1u << 1,     // write, pwrite
  kCallSync = 1u << 2,      // fsync, fdatasync (also of folders)
  kCallRename = 1u << 3,    // rename
  kCallTruncate = 1u << 4,  // ftruncate, truncate
  kCallAny = 0x1Fu,
  kCallMap = 1u << 5,       // mmap of a file to read
};

ssize_t FileWrite(int fd, const void* data, size_t n);
// copy_file_range (counted as a write) and the FICLONE ioctl that shares a file's blocks with
// another (also a write).
ssize_t FileCopyRange(int fromFd, int toFd, size_t n);
// The same from byte `fromAt` of `fromFd`, leaving its file offset alone (a descriptor shared
// with other readers through dup keeps its place).
ssize_t FileCopyRangeFrom(int fromFd, int64_t fromAt, int toFd, size_t n);
int FileClone(int toFd, int fromFd);
ssize_t FilePwrite(int fd, const void* data, size_t n, off_t at);
int FileSync(int fd);
int FileDataSync(int fd);
int FileRename(const char* from, const char* to);
// renameat2(RENAME_NOREPLACE): EEXIST when `to` exists, never replacing it (counted as a rename).
// A file system without the flag answers EINVAL.
int FileRenameNoReplace(const char* from, const char* to);
int FileTruncate(int fd, off_t size);
int FileTruncatePath(const char* path, off_t size);
// open() with O_CREAT in flags is counted as kCallCreate; other opens pass straight through.
int FileOpen(const char* path, int flags, unsigned mode = 0600);
// openat() likewise, for walks that hold their folders open.
int FileOpenAt(int dirFd, const char* path, int flags, unsigned mode = 0600);
// mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0): the start of the mapping, MAP_FAILED and
// errno when it failed.
void* FileMapToRead(int fd, size_t size);

// Test hook. nth == 0 disarms; counting restarts at every call.
void SetFileFaultForTest(unsigned kinds, int64_t nth, int error);
void ClearFileFaultForTest();
// Calls of the armed kinds (kCallAny when none armed) since the last Set/Clear.
int64_t FileCallCountForTest();
// 1 once the armed fault has fired.
bool FileFaultFiredForTest();
// 1 when the fault that fired was the sync of a folder (the flush that makes a rename durable);
// kept when the hook is disarmed, cleared when it is armed again.
bool FileFaultHitAFolderForTest();

}  // namespace Platform_Files
