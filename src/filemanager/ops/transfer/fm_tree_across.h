// A folder tree copied, or for Kind 2 moved, when a side is remote: local -> FTP, FTP -> local,
// or between servers. Each file goes to the transfer of one file (fm_transfer.h).
//
// The walk lists each source folder once and each destination folder that existed before once,
// and hands the facts it read to the transfers (no stat of a missing file, which a server without
// MLST answers by listing the parent). A source folder whose listing fails fails the folder: it
// is never "copied, empty", nor deleted. ".", ".." and names holding "/" are skipped; links and
// special files are listed as not copied (SkippedLinks and a failed item; the run ends partly done). A target folder that exists is merged into; one that is a
// link fails ("Target is a link, not a folder: "). A move removes a source folder only once
// everything in it went: a skipped file or a link keeps its folder (and the folders above).
#pragma once

#include <string>

#include "filemanager/ops/fm_operation.h"

// Uses the operation's SrcFs and DstFs. 1 when every entry succeeded, else 0 (recorded).
int FM_CopyTreeAcross(const std::string& src, const std::string& dst, FmRunContext* ctx);
