// Snapshot files for the undo history of bulk rewrites.
//
// A bulk rewrite of a whole document (the row operations of the table tools) records no text:
// the document before and after the change is a file in "Quorvex_Snapshots" inside the private
// temp folder (0700; files 0600, created O_EXCL), and undo and redo map those files. The usual
// order: SaveSnapshot (before) -> SnapshotTempPath (after) -> write the new document there ->
// RestoreSnapshot(after) -> RecordSnapshot(before, after, old length, keep). When the restore
// fails the caller deletes the after file and records nothing.
//
// Files are deleted only inside the snapshot folder: a path elsewhere (the user's own file, which
// a snapshot may share) is never touched.
#pragma once

#include <cstdint>
#include <string>

#include "core/buffer/piece_table.h"

namespace Document_Core {

inline int64_t G_SnapshotCounter = 0;

// The snapshot folder, created when missing; "" when the private temp folder is unusable.
std::string SnapshotFolder();
// A fresh snapshot file name (not created); "" when there is no snapshot folder.
std::string SnapshotTempPath(const std::string& tag);
int SaveSnapshot(PieceTable& pt, const std::string& tag, std::string& outPath);
int RestoreSnapshot(PieceTable& pt, const std::string& path);
int RecordSnapshot(PieceTable& pt, const std::string& beforePath, const std::string& afterPath, int64_t oldLength,
                   int64_t keep);
void DiscardRedoSnapshots(PieceTable& pt);
void DeleteSnapshotFiles(PieceTable& pt);
// True for an existing regular file directly inside the snapshot folder.
bool IsSnapshotFile(const std::string& path);

}  // namespace Document_Core
