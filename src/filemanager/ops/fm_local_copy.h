// Copy, move and rename of local items for the operation driver: one file copied with progress,
// one file moved, a folder tree copied, a folder moved, one item renamed.
//
// The road of one file: conflict decision -> journal item started -> data (platform copy, or a
// rename on one volume) -> mode and times -> size check -> journal item ended -> item result.
// A new target is created O_EXCL and removed when its copy fails; an overwrite goes through a
// temp renamed over the target only when whole (platform/os/files/regular_file_copy.h), so nothing is
// lost on failure. A move across volumes fsyncs each target before its source goes, and its
// journal item ends only once the source is gone, so an interrupted move leaves each file whole
// exactly once.
//
// Nothing below the chosen destination is written through a link: a folder target that is a link
// fails its item, a file target that is a link is replaced as the link (the destination folder
// itself may be a link).
//
// Links are never followed out of a tree: a tree copy or a move across volumes makes links,
// FIFOs, sockets and device nodes anew as themselves, with their modes and times (what `cp -a`
// does); one that cannot be made here is listed as not copied (SkippedLinks) and stays. A folder
// move across volumes goes file by file and removes a source folder only when it is empty.

// Every routine answers 1 for success (a skipped file included) and 0 for failure or cancel,
// after recording the outcome: an item result, the result's Status (3 failed, 2 cancelled) and,
// when empty, its Message.
#pragma once

#include <cstdint>
#include <string>

#include "filemanager/ops/fm_operation.h"

int FM_CopyFile(const std::string& src, const std::string& dst, FmRunContext* ctx);
int FM_MoveFile(const std::string& src, const std::string& dst, FmRunContext* ctx);
int FM_CopyTree(const std::string& src, const std::string& dst, FmRunContext* ctx);
int FM_MoveFolder(const std::string& src, const std::string& dst, FmRunContext* ctx);
// Creates the target folder of a tree walk: 1 when it is a folder afterwards (`created` tells
// whether this call made it, mode 0700 until its attributes are set); 0 after recording the
// failure. An entry that is a link fails ("Target is a link, not a folder: ", ELOOP).
int FmMakeLocalTargetFolder(FmRunContext* ctx, const std::string& src, const std::string& dst, bool& created);
// A target folder an interrupted run left as it was while being filled: a folder of this user at
// mode 0700 whose source folder has another mode.
bool FmFolderLeftByRun(const std::string& src, const std::string& dst);
// Such a folder gets its source's mode and times; false when `dst` is no such folder.
bool FmMendLeftFolder(const std::string& src, const std::string& dst);
int FM_RenameLocal(FmOperation* op, FmResult* result);
// The progress routine of one file's copy (the context as data): non-zero stops the copy.
int FM_CopyProgressRoutine(int64_t copied, int64_t total, void* ctx);
