// Removing local items for the operation driver: a whole batch to the Trash, one file, or a
// folder tree, permanently.
//
// Links are removed as links and special files (FIFOs, sockets, devices) are unlinked without
// ever being opened, so a tree holding a link to an outside folder is deleted without touching
// that folder, and a FIFO never blocks. The tree walk works on open folder descriptors
// (openat/unlinkat with O_NOFOLLOW), so a folder swapped for a link mid-walk is not followed.
// With a run context, every removed entry advances the progress and a cancel from the progress
// callback stops the walk before its next entry.
#pragma once

#include <string>

#include "filemanager/ops/fm_operation.h"

// Every path of SrcPaths to the Trash of its volume, in order; each gets an item result by
// whether it is gone. Status 0, 4 (some failed) or 3 (none went), 2 when cancelled between items.
int FM_DeleteToRecycleBin(FmOperation* op, FmResult* result, FmRunContext* ctx = nullptr);
// One file, link or special file.
int FM_DeleteFile(const std::string& path, FmResult* result, FmRunContext* ctx = nullptr);
// A folder and everything below it, depth first, stopping at the first failure; a path that does
// not exist counts as deleted. A link (to a folder or not) is removed as the link.
int FM_DeleteTree(const std::string& path, FmResult* result, FmRunContext* ctx = nullptr);
