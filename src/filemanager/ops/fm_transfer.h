// The transfer routines the driver hands items to when a side may be remote: one file, a remote
// delete, a remote folder chain. A pair of local paths goes to the local copy; transfers with an
// FTP server are not part of this build yet, so a remote side fails with kFmNoFtpTransfers
// (validation refuses such requests before they start).
#pragma once

#include <string>

#include "filemanager/ops/fm_operation.h"

// Copies (or, for Kind 2, moves) one file. The pair's own connections are given (for a
// synchronisation item its own, else the operation's).
int FM_TransferFile(const std::string& src, const std::string& dst, FmRunContext* ctx, FtpSession* srcFs,
                    FtpSession* dstFs);
int FM_DeleteRemoteItem(FtpSession* fs, const std::string& path, FmRunContext* ctx);
void FM_MakeRemoteDirs(FtpSession* fs, const std::string& path);
