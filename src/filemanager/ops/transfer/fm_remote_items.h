// Items on a server for the operation engine: a remote file or folder tree deleted, a remote
// folder chain made.
#pragma once

#include <string>

#include "filemanager/ops/fm_operation.h"

// Deletes the file, or the folder with everything inside it, children first (their item results
// come before the folder's); a child that fails keeps its folder and fails it too (code -1,
// "Failed to delete remote item: " + path). A folder whose listing fails is still removed when
// empty. 0 without an item result when the path is not found.
int FM_DeleteRemoteItem(FtpSession* fs, const std::string& path, FmRunContext* ctx);
// A name a listing may hand a walk: not empty, not "." or "..", no "/".
bool FmIsChildName(const std::string& name);
// The session's last error message ("" without one).
std::string FmServerError(FtpSession* fs);
// Makes every folder along a remote path ("ftps://host/a/b" makes /a and /a/b); a folder that
// exists already is fine. Nothing without a session.
void FM_MakeRemoteDirs(FtpSession* fs, const std::string& path);
