// The transfer of one file when a side may be remote: local <-> FTP, and between two servers
// (or two folders of one). A pair of local paths goes to the local copy and move.
//
// The road of one file: facts of source and target -> resume or conflict decision -> journal
// item -> data -> FileWrittenHook -> size check -> (move) source deleted -> item result.
//
// Nothing is lost on an overwrite: an upload over an existing remote file goes to
// "." + name + ".qvpart-" + id beside it and is renamed over the target (RNTO; DELE then RNTO
// when the server refuses to replace) only after its size check; a download over an existing
// local file goes to a temp that replaces the target (a link as the link) only after its size
// check. A mismatch fails the item (EIO) with the old target unchanged and no temp left. A new
// target is written under its own name, so an interrupted upload can be resumed: a later
// transfer appends to it when its journal item's recorded source time (>= 1) and size both equal
// the source's now.
//
// Times: a download gets the source's time (from a listing without exact times, the one its own
// MDTM gives); an upload sends MFMT only to a server that can set
// times (kFtpCapSetTime). A server-to-server copy passes through a staging file of this process
// (fm_staging.h); a move within one session is one RNTO. A transfer that a dropped connection
// interrupted is tried again on a new connection, as lftp does (kFmReconnectTries); the failure
// names the attempts and the reason when all of them failed.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ops/fm_operation.h"
#include "filemanager/ops/transfer/fm_remote_items.h"

// What a tree walk already knows of a pair, so the transfer asks the servers nothing again.
struct FmTransferFacts {
  bool sourceKnown = false;
  int64_t sourceSize = 0, sourceTime = 0;  // time: a calendar date value, 0 unknown
  bool sourceTimeExact = true;             // false: a listing's minutes; a download takes the server's exact time
  bool targetKnown = false;
  bool targetExists = false;
  bool targetRegular = true;               // false: a link, a folder or a special file
  bool targetFolder = false, targetLink = false;
  int64_t targetSize = 0, targetTime = 0;
};

// Copies (or, for Kind 2, moves) one file with the pair's own connections (a synchronisation
// item's, else the operation's). 1 on success or skip, 0 after recording the failure.
int FM_TransferFile(const std::string& src, const std::string& dst, FmRunContext* ctx, FtpSession* srcFs,
                    FtpSession* dstFs);
// The same with what the caller knows; `sourceKept` (may be null) tells whether a move left the
// source in place (skipped).
int FmTransferFileWith(const std::string& src, const std::string& dst, FmRunContext* ctx, FtpSession* srcFs,
                       FtpSession* dstFs, const FmTransferFacts* known, bool* sourceKept);
// A connection the server or the network dropped is made again and the step tried again: at
// most this many times more, after a pause that grows with each (cancel ends the wait).
inline constexpr int kFmReconnectTries = 3;
// True when one of the sessions (either may be null) lost its connection in its last request, or
// the caller saw it lose it (`droppedBefore`: a later request may have connected again); then
// each such session is disconnected (its next request connects anew) and the wait before
// attempt `attempt` + 1 is served. False when the failure was of another kind or on cancel.
bool FmReconnectAfterDrop(FmRunContext* ctx, FtpSession* a, FtpSession* b, int attempt, bool droppedBefore = false);
// The progress routine of a transfer, the context as data: 1 stops it.
int FM_TransferProgress(int64_t done, int64_t total, FmRunContext* ctx);

// The steps of an upload that the walk's own connection and a second lane's share:
// Sends `local` to `remote` from `offset`; with `sizeWithUpload` the server's size of it is asked
// within the same request. false when the upload failed (the session's error tells why).
bool FmSendFile(FtpSession* fs, const std::string& local, const std::string& remote, int64_t offset,
                FtpProgressRoutine routine, void* data, const std::atomic<int32_t>* stop, bool sizeWithUpload);
// The size the server has of the file just sent (-1 unknown): the one asked within the upload, else
// its own SIZE.
int64_t FmStoredSize(FtpSession* fs, const std::string& remote, bool sizeWithUpload);
// The source's time (a calendar value) given to the stored file, on a server that sets times.
void FmCarryTime(FtpSession* fs, const std::string& remote, int64_t time);

// A new file of a folder the walk made on the server, stored by the second upload lane
// (fm_uploads_ahead.h). Its journal record, the same as the walk's own, written before the lane
// touches the server:
FmJournalItem FmStartLaneUpload(FmRunContext* ctx, const std::string& src, const std::string& dst, int64_t size,
                                int64_t time);
// Its end when nothing of it is on the server and the run goes without it: the journal's end line.
void FmDropLaneUpload(FmRunContext* ctx, FmJournalItem& item);
// Its end after the lane stored it, the server having `storedSize` bytes of it: recorded as the
// walk's own transfer ends (a short file fails with both sizes; a move deletes its source). 1 on
// success, 0 after recording the failure.
int FmEndLaneUpload(FmRunContext* ctx, const std::string& src, const std::string& dst, FmJournalItem& item,
                    int64_t size, int64_t storedSize);
