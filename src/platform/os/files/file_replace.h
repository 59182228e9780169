// Replacing a file's contents so that readers see the old file or the new one, never a mix.
//
// The new bytes go to a uniquely named temp file beside the target (created O_EXCL, with the
// target's mode and, where allowed, its owner), are flushed with fsync, and the temp is renamed
// over the target; then the folder is flushed so the rename survives a crash. When the target is
// a symlink, the file it points to is replaced and the link stays. On failure the temp file is
// removed and the target is untouched; a folder flush that fails after the rename is a failure
// too, with the rename left standing (ReplaceResult::replaced).
//
// Callers that stream the new contents themselves (a document written piece by piece) use the
// three-step form: BeginReplacement creates the temp, they write to its descriptor, and
// CommitReplacement (or AbortReplacement) finishes. There is never a delete-then-rename road:
// it would open a moment in which the file is gone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform_Files {

struct ReplaceResult {
  bool ok = false;
  int error = 0;        // errno of the step that failed
  std::string message;  // a whole sentence naming the file, empty on success
  // The new contents are under the target's name. Also set when only the folder flush after the
  // rename failed: then `ok` is false and the target is not put back (it holds the new version).
  bool replaced = false;
};

// What a replacement must outlive. SystemCrash (the default): the temp and then the folder are
// flushed to disk, so the new version survives a power cut. ProgramCrash: no flush; readers still
// see the old file or the new one, never a mix, but a power cut may leave the old one. For a run's
// own report, read at once by whoever waits for the run (the flushes were most of a short run's
// end on a busy disk).
enum class ReplaceDurability { SystemCrash, ProgramCrash };

ReplaceResult ReplaceFileContents(const std::string& path, std::string_view bytes, unsigned newFileMode = 0644,
                                  ReplaceDurability durability = ReplaceDurability::SystemCrash);

// A replacement in progress: the temp file is open for writing at `fd`.
struct PendingReplacement {
  std::string path;      // what the caller named
  std::string target;    // the file that will be replaced (links resolved)
  std::string tempPath;  // beside `target`
  int fd = -1;
  bool targetExisted = false;
  unsigned mode = 0644;  // the target's permission bits, or the new file's
  unsigned uid = 0, gid = 0;
  ReplaceDurability durability = ReplaceDurability::SystemCrash;
};

// Creates the temp file beside the target. With `tempSuffix` empty the temp is named
// target + ".tmp.<pid>.<n>"; otherwise target + tempSuffix, then target + tempSuffix + ".1",
// ".2", ... until a free name (O_EXCL, so an existing entry is never touched).
ReplaceResult BeginReplacement(const std::string& path, PendingReplacement& out, unsigned newFileMode = 0644,
                               const std::string& tempSuffix = {});
// write() of all bytes to the temp, retrying short writes.
ReplaceResult WriteReplacement(PendingReplacement& r, const void* bytes, int64_t n);
// Gives the temp the target's mode (and owner where allowed), fsyncs it, renames it over the
// target and fsyncs the folder. On failure the temp is removed and the target is untouched, except
// for a failed folder flush after the rename (see ReplaceResult::replaced).
ReplaceResult CommitReplacement(PendingReplacement& r);
// Closes and removes the temp; the target is untouched.
void AbortReplacement(PendingReplacement& r);

// Puts an already written file `tempPath` in place of `path` (links resolved): the target's
// mode and owner are copied onto it, it is fsynced, renamed over the target, and the folder is
// fsynced. When the two are on different file systems the temp is first copied beside the
// target. `tempPath` is gone afterwards on success, kept on failure.
ReplaceResult ReplaceWithFile(const std::string& tempPath, const std::string& path);

// Copies the file `from` to `to` through a temp beside `to` and a rename, so `to` holds either
// its old contents or a whole copy. Keeps the mode of `from` for a new `to`.
ReplaceResult CopyFileReplacing(const std::string& from, const std::string& to);

// Resolves symlinks in the last component chain (not the folders): the path a replacement must
// write to. Answers `path` itself when it is not a link or cannot be resolved.
std::string ResolveLinkTarget(const std::string& path);

// fsync of a folder, so that a rename or create inside it is durable.
bool SyncDirectory(const std::string& dir);

}  // namespace Platform_Files
