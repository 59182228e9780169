// The records the operation engine shares: the request (FmOperation), its planned
// synchronisation actions (FmSyncItem), the outcome (FmResult, FmItemResult), the progress
// snapshot (FmProgress), the journal record of one item (FmJournalItem) and the working record
// of one run (FmRunContext).
//
// Paths are the file system's bytes (UTF-8), local ones absolute POSIX paths, remote ones "ftp://"
// or "ftps://" URLs or paths of a session (SrcFs / DstFs): a leading "/" alone never makes a path
// remote. Item codes are errno values (EEXIST, ECANCELED, EIO for a size mismatch ...), -1 for a
// remote failure without a system code, 0 when there is none.
//
// Ownership: the caller owns the FmOperation and the FmResult; the engine only reads the one and
// appends to the other. An FmRunContext lives for one call of FM_RunOperation, on its thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct FtpSession;
struct FmListingCache;
class FmDownloadsAhead;
class FmUploadsAhead;

enum FmKind : int64_t { kFmCopy = 1, kFmMove = 2, kFmDelete = 3, kFmRename = 4, kFmSync = 5 };
// Conflict policies, and the answers of the conflict callback (2 to 5).
// kFmRenameTo answers a question only: the item goes beside the target under the name that
// ConflictNameCallback gives.
enum FmPolicy : int64_t { kFmAsk = 1, kFmOverwrite = 2, kFmSkip = 3, kFmKeep = 4, kFmCancel = 5, kFmRenameTo = 6 };
// FmResult::Status.
enum FmStatus : int64_t { kFmDone = 0, kFmRefused = 1, kFmCancelled = 2, kFmFailed = 3, kFmPartlyDone = 4 };

struct FmSyncItem {
  std::string Src;          // empty for a delete
  std::string Dst;          // the target, or the path to delete
  bool Delete = false;      // the action deletes Dst
  FtpSession* SrcFs = nullptr;
  FtpSession* DstFs = nullptr;
  int64_t Size = 0;         // bytes to copy, or the size of what is deleted
  int64_t Modified = 0;     // the source's calendar date value
};

struct FmItemResult {
  std::string Src, Dst;
  bool Ok = false;
  int32_t Code = 0;         // errno of the failing call; 0 none; -1 a remote failure
  std::string Message;      // empty on success (except "Skipped (exists)")
};

struct FmResult {
  int64_t Status = kFmDone;
  std::string Message;                     // the headline shown to the user
  std::vector<FmItemResult> Items;         // in the order attempted
  std::vector<std::string> SkippedLinks;   // entries of a tree walk that could not be copied
};

struct FmProgress {
  int64_t ItemsDone = 0, ItemsTotal = 0;   // files (folders are not items)
  int64_t BytesDone = 0, BytesTotal = 0;
  std::string CurrentPath;
};

struct FmJournalItem {
  std::string Src, Dst;
  bool TargetExistedBefore = false;
  std::string SrcVfs, DstVfs;              // "local", "ftp", or empty when not filled
  std::string SrcProfile, DstProfile;      // the profile names of SrcProfileId / DstProfileId
  int64_t SrcMtime = 0;                    // calendar date value; 0 when unknown
  int64_t SrcSize = 0;
};

struct FmOperation {
  int64_t Kind = 0;                        // FmKind
  std::vector<std::string> SrcPaths;       // rename: exactly one, the old path
  std::vector<FmSyncItem> SyncItems;       // synchronise only, in running order
  std::string DstDir;                      // copy/move: the destination folder; rename: the new path
  int64_t Policy = kFmAsk;                 // FmPolicy 1 to 4
  bool UseRecycleBin = false;              // a local delete moves to the Trash
  FtpSession* SrcFs = nullptr;
  FtpSession* DstFs = nullptr;
  std::string SrcProfileId, DstProfileId;  // FTP profile names; empty for local
  // Each may be empty. They run on the engine's thread.
  std::function<int(FmProgress*)> ProgressCallback;  // 1 go on, 0 stop
  // (source, target, source size, source time, target size, target time) -> 2 overwrite, 3 skip,
  // 4 keep the target and fail the item, 5 cancel the run, 6 copy under another name in the
  // target's folder (ConflictNameCallback: the name). Sizes -1 and times 0 when unknown.
  std::function<int64_t(const std::string&, const std::string&, int64_t, int64_t, int64_t, int64_t)>
      ConflictCallback;
  std::function<std::string()> ConflictNameCallback;
  std::function<void(FmJournalItem*)> ItemStartCallback;   // before the item's data is touched
  std::function<void(FmJournalItem*, int)> ItemEndCallback;
  std::function<void(const std::string&)> FileWrittenHook;  // the written file, before its size check
  std::function<int64_t(const std::string&)> FreeSpaceHook;  // free bytes of a folder, in place of statvfs
};

struct FmRunContext {
  FmOperation* Op = nullptr;
  FmResult* Result = nullptr;
  FmProgress Progress;
  std::string CurrentSrc, CurrentDst;
  int64_t BytesBase = 0;      // bytes of the files finished in this run
  bool Cancel = false;        // once set, every loop stops before its next entry
  std::atomic<int32_t> AbortCopy{0};  // the flag the copy of one file (or a transfer) polls
  FmListingCache* Listings = nullptr;  // remote listings the count read, for the walk (fm_counting.h)
  FmDownloadsAhead* Ahead = nullptr;  // a tree's second download lane (fm_downloads_ahead.h)
  FmUploadsAhead* UpLane = nullptr;   // a tree's second upload lane (fm_uploads_ahead.h)
};
