// Replacing a file's contents so that readers see the old file or the new one, never a mix.
//
// The new bytes go to a uniquely named temp file beside the target (created O_EXCL, with the
// target's mode and, where allowed, its owner), are flushed with fsync, and the temp is renamed
// over the target; then the folder is flushed so the rename survives a crash. When the target is
// a symlink, the file it points to is replaced and the link stays. On failure the temp file is
// removed and the target is untouched.
#pragma once

#include <string>
#include <string_view>

namespace Platform_Files {

struct ReplaceResult {
  bool ok = false;
  int error = 0;        // errno of the step that failed
  std::string message;  // a whole sentence naming the file, empty on success
};

ReplaceResult ReplaceFileContents(const std::string& path, std::string_view bytes, unsigned newFileMode = 0644);

// Resolves symlinks in the last component chain (not the folders): the path a replacement must
// write to. Answers `path` itself when it is not a link or cannot be resolved.
std::string ResolveLinkTarget(const std::string& path);

// fsync of a folder, so that a rename or create inside it is durable.
bool SyncDirectory(const std::string& dir);

}  // namespace Platform_Files
