// Copying one regular file's bytes, mode and times: our stand-in for the system's file copy with
// a progress routine. The editor's copy command and the file manager's copies share it.
//
// How the bytes move: first the FICLONE ioctl, which shares the source's blocks on file systems
// that can (as cp tries); else copy_file_range in chunks (the kernel copies, on one volume
// often without reading); else read and write. The progress routine and the cancel flag are
// asked between chunks. Mode and access/modification times go along (set-user and set-group
// bits only when the source is ours).
//
// Nothing is lost on failure:
//   - a new target is created O_EXCL (an existing entry of that name gives EEXIST and is never
//     touched) and removed again when the copy fails: ENOSPC, EIO, a source that vanished or
//     changed size, a cancel;
//   - with `replace` the bytes go to a temp beside the target (".<name>.qvcopy-<id>", created
//     O_EXCL) that is renamed over the target only when it is whole, so the old target stays
//     until the new one can take its place. A symlinked target is replaced where it points,
//     unless the request asks to replace the link itself.
// With `sync` the target is fsynced (and its folder after a rename) before the call answers:
// a move deletes its source only after that.
//
// Every write, sync, rename and create goes through the file-call seam (file_calls.h).
// Any thread; nothing is shared between calls but the answer to "can these two volumes clone".
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace Platform_Files {

struct FileCopyRequest {
  std::string source;   // a regular file (links are followed; anything else is refused)
  std::string target;
  // Folders the two names are relative to (as for openat), so that a tree walk holding its
  // folders open neither walks every path again nor follows a folder swapped for a link. A
  // replacing copy takes its target as a path (sourceDirFd may still be given).
  int sourceDirFd = -100;  // AT_FDCWD
  int targetDirFd = -100;
  bool replace = false;  // false: the target must not exist; true: it may, and is replaced whole
  bool sync = false;     // fsync the target before answering
  // With `replace`: a target that is a link is replaced as the link (the file manager writes
  // nothing through a link at its destination); false replaces the file it points to.
  bool replaceLinkItself = false;
  // (bytes of this file copied so far, its size, data) -> 0 to go on, non-zero to cancel.
  int (*progress)(int64_t copied, int64_t total, void* data) = nullptr;
  void* data = nullptr;
  const std::atomic<int32_t>* cancel = nullptr;  // non-zero cancels between chunks (any thread)
  int64_t chunkBytes = 0;  // bytes between progress calls; 0 = G_FileCopyChunkBytes
  // Called once the source is open and known to be a regular file, before the target is touched
  // (the file manager journals the item there, with the facts of the open source). May be empty.
  void (*started)(const struct stat& source, void* data) = nullptr;
  // Called with the path that holds the written bytes (the target, or the temp) after the data,
  // mode and times are in place and before the size is checked. May be empty.
  void (*written)(const std::string& path, void* data) = nullptr;
};

struct FileCopyOutcome {
  int error = 0;                // errno of the failing step; ECANCELED when cancelled; EIO on a
                                // size mismatch; 0 on success
  bool sizeMismatch = false;    // the target's size differed from the source's after the copy
  int64_t sourceSize = -1;      // the source's size after the copy (-1 when unknown)
  int64_t targetSize = -1;      // the bytes the target held at the size check
  int64_t copied = 0;           // bytes moved
};

// 1 when the target holds a whole copy; 0 with `out.error` set, the target as it was before.
int CopyRegularFile(const FileCopyRequest& request, FileCopyOutcome& out);

// The process's umask, read once (umask() itself would have to change it to read it).
mode_t ProcessUmask();

// The temp prefix of a replacing copy of `target` (".<name>.qvcopy-"; a long name is shortened
// so the temp stays a legal name). Recovery after a crash removes leftovers that begin with it.
std::string CopyTempPrefix(const std::string& target);
// Removes the regular files in the target's folder whose names begin with CopyTempPrefix(target)
// and that belong to this user. Answers how many were removed.
int RemoveCopyTemps(const std::string& target);

// The size of the chunks between progress calls; tests make it small.
inline int64_t G_FileCopyChunkBytes = 8 << 20;

}  // namespace Platform_Files
