// The desktop's Trash (the freedesktop.org layout of trashed files and their info records): our
// stand-in for the recycle bin.
//
// An item goes to the trash of its own volume, never across devices, so trashing is always a
// rename: the home trash ($XDG_DATA_HOME/Trash) when the item lies on the same device, else
// $topdir/.Trash/$uid (when $topdir/.Trash is a sticky folder, not a link) or $topdir/.Trash-$uid
// of the item's mount ($topdir). A trash folder that is a link, belongs to someone else or is no
// folder is never used.
//
// Moving an item: its "<name>.trashinfo" is created first with O_EXCL in info/ (so two items of
// one name get two names, "<name>", "<name>.2", ...), then the item is renamed into files/ under
// the same name without replacing anything; when the rename fails the info file goes again. The
// info holds "Path=" (percent-encoded: absolute for the home trash, relative to $topdir otherwise)
// and "DeletionDate=" (local time, YYYY-MM-DDThh:mm:ss).
#pragma once

#include <cstdint>
#include <string>

namespace Platform_Trash {

struct TrashPlace {
  std::string root;    // the trash folder (holding files/ and info/)
  std::string topdir;  // the mount the item lies on; empty for the home trash
};

// The trash that would take the item at `path` (an absolute path; a link is the link). With
// `create` the trash folders are made when missing. false when no trash can take it.
bool FindTrashFor(const std::string& path, TrashPlace& place, bool create);
// Whether some trash can take the item, creating nothing.
bool CanMoveToTrash(const std::string& path);

struct TrashOutcome {
  int error = 0;          // errno of the failing step; EXDEV when no trash can take the item
  std::string trashedAs;  // files/<name> inside the trash, on success
  std::string infoPath;   // info/<name>.trashinfo, on success
};
// 1 when the item is in the trash; 0 with `out.error`, the item where it was.
int MoveToTrash(const std::string& path, TrashOutcome& out);

// "%" encoding of the "Path=" value: letters, digits, "-", "_", ".", "~" and "/" stay.
std::string EncodeTrashPath(const std::string& path);

// The user id in ".Trash-<uid>" and the owner the trash folders must have; tests set another
// (-1: the real user).
inline int64_t G_TrashUidForTest = -1;

}  // namespace Platform_Trash
