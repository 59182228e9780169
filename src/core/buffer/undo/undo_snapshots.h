// Snapshot files for the undo history of bulk rewrites.
//
// A bulk rewrite of a whole document (the row operations of the table tools) records no text:
// the document before and after the change is a file in "Quorvex_Snapshots" inside the private
// temp folder (0700; files 0600, created O_EXCL), and undo and redo map those files. The usual
// order: SaveSnapshot (before) -> SnapshotTempPath (after) -> write the new document there ->
// RestoreSnapshot(after) -> RecordSnapshot(before, after, old length, keep). When the restore
// fails the caller deletes the after file and records nothing.
//
// Undo and redo need not read a file again: the step keeps the line index (its blocks shared
// with the text's own, see line_start_index.h) and the checkpoints the text had while it stood
// whole on that file, and uses them as long as the file is still the very one they came from.
//
// Files are deleted only inside the snapshot folder: a path elsewhere (the user's own file, which
// a snapshot may share) is never touched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/buffer/piece_table.h"

namespace Document_Core {

// What a scan of a mapped text file gives: where the text starts (after a byte-order mark), its
// length in UTF-16 units, its line starts and checkpoints, its line-ending kind and ASCII flag.
struct MappedTextTables {
  int64_t textStart = 0;
  int64_t units = 0;
  LineStartIndex lineStarts;
  std::vector<int64_t> checkpoints;
  int64_t lineEndingKind = 1;
  int64_t isAscii = 1;
};

// The tables a scan of a snapshot file gives, kept from a text that stood whole on the file.
struct SnapshotTextIndex : MappedTextTables {
  // The file they describe: device, inode, size and change time of the open file.
  uint64_t device = 0, inode = 0;
  int64_t size = 0, mtimeSec = 0, mtimeNsec = 0;
};
// The tables of the table's text as the index of the file at `path`: null unless the text is
// that file, mapped whole and unedited. Costs a pointer per line block, not a read.
std::shared_ptr<const SnapshotTextIndex> KeepSnapshotIndex(const PieceTable& pt, const std::string& path);

// A snapshot file mapped and indexed, ready to become a document's text: made on any thread (a
// worker that wrote the file), installed on the GUI thread without reading the file again. The
// mapping is released with the record unless it was installed.
struct PreparedSnapshot : MappedTextTables {
  std::string path;
  Platform_Files::MappedFileView view;
  bool ready = false;
  // After the install: the text the document held before, handed over so that whoever holds the
  // record decides where it is let go (a big mapping takes a while to unmap).
  Platform_Files::MappedFileView releasedView;
  OriginalText releasedText;
  AddBuffer releasedAdd;
  LineStartIndex releasedLines;
  PreparedSnapshot() = default;
  PreparedSnapshot(const PreparedSnapshot&) = delete;
  PreparedSnapshot& operator=(const PreparedSnapshot&) = delete;
  ~PreparedSnapshot();
};
// Maps and scans the file: 1, or 0 (nothing held) when it cannot be read. Any thread. With
// `known` (KeepSnapshotIndex of this path) the scan is skipped while the file is still the one
// it describes.
int PrepareSnapshot(const std::string& path, PreparedSnapshot& out, const SnapshotTextIndex* known = nullptr);
// The prepared file becomes the document's whole text (as RestoreSnapshot does), keeping the
// document's line-ending kind: 1, or 0 when it is not ready (the document unchanged). GUI thread.
int InstallPreparedSnapshot(PieceTable& pt, PreparedSnapshot& prepared);

inline int64_t G_SnapshotCounter = 0;

// The snapshot folder, created when missing; "" when the private temp folder is unusable.
std::string SnapshotFolder();
// Where it is, whether or not it exists yet.
std::string SnapshotFolderPath();
// A fresh snapshot file name (not created); "" when there is no snapshot folder. The name holds
// the process id ("qv_snap_<pid>_<tag>_..."), so that a start after a kill tells the files a dead
// process left from those of one still running.
std::string SnapshotTempPath(const std::string& tag);
// Start-up: removes from the snapshot folder every snapshot file whose process no longer runs
// (or whose id a process started after the file has taken over), files of the older unowned form
// "qv_snap_<tag>_..." too. Answers the files removed.
int64_t RemoveOrphanedSnapshots();
int SaveSnapshot(PieceTable& pt, const std::string& tag, std::string& outPath);
// The text written as a new snapshot file at `path` (a SnapshotTempPath name): 1, or 0 with no
// file left. Reads the table only, so a worker may write a private copy of it.
int WriteSnapshotFile(const PieceTable& pt, const std::string& path);
int RestoreSnapshot(PieceTable& pt, const std::string& path, const SnapshotTextIndex* known = nullptr);
// Records the step; the text must stand on the after file (just restored). `beforeIndex` is the
// before text's KeepSnapshotIndex, taken before the restore (null: undo scans the file).
int RecordSnapshot(PieceTable& pt, const std::string& beforePath, const std::string& afterPath, int64_t oldLength,
                   int64_t keep, std::shared_ptr<const SnapshotTextIndex> beforeIndex = nullptr);
void DiscardRedoSnapshots(PieceTable& pt);
// A step may stand on the document's own file (the text before a bulk edit, unedited, shares
// it). Before that file is written over, the steps get a file of their own: a hard link in the
// snapshot folder (the same file, no copy), else a copy. 0 when neither could be made (the save
// must not go on: an undo would bring the new text back instead of the old).
int KeepSnapshotsOffFile(PieceTable& pt, const std::string& path);
// The snapshot files of the table's history (its history is going: Reset, Free).
void DeleteSnapshotFiles(PieceTable& pt);
// Those and the snapshot the text itself stands on (after an undo, the file a step was taken
// from): for a document that goes, never for a copy that only reads it.
void DeleteDocumentSnapshotFiles(PieceTable& pt);
// True for an existing regular file directly inside the snapshot folder.
bool IsSnapshotFile(const std::string& path);

}  // namespace Document_Core
