// The operation journal on disk: what an interrupted operation needs at the next start.
//
// Folder: the data folder's "fm_journal/" (mode 0700; files 0600), with "recovered/" inside.
// Layout of one operation (frozen; readers look members up by name):
//
//   <op_id>.json    the operation, written once (a temp beside it, then a rename), UTF-8 JSON,
//                   pretty-printed: "op_id", "kind", "src_paths", "sync_items" (kind 5 only:
//                   objects "src", "dst", "del", "sz"), "dst_dir", "targets" (where the
//                   operation may write: each source's name below "dst_dir", the rename target,
//                   each synchronisation target), "dst_vfs" (copy, move, rename: "ftp" when the
//                   targets are on a server), "policy", "started_at"
//                   (calendar seconds, local time) and an empty "items" array.
//   <op_id>.items   its items, one compact JSON object per line, appended as the engine starts
//                   and ends each file or folder: "src", "dst", "src_vfs", "dst_vfs",
//                   "src_profile", "dst_profile", "src_mtime", "src_size",
//                   "target_existed_before", "status" ("in-progress", "done", "failed").
//                   An item is the pair "src"/"dst"; its last line tells its status. A torn last
//                   line (a crash mid-write) is ignored; so are end lines of pairs never started.
//                   The running process holds an exclusive flock on this file.
//   recovered/<op_id>.json   the whole document: the operation with its merged "items" (and,
//                   after recovery, "recovery_summary"). Never deleted by the program.
//
// Writing an item costs one appended line, whatever the number of items before it; an end line
// waits for the next start (or the end of the run), since an item left "in-progress" is handled
// safely by recovery anyway.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "filemanager/ops/fm_operation.h"

using FmJson = nlohmann::ordered_json;

// Journal text of path bytes and back: valid UTF-8 stays, every other byte becomes NUL and two
// hex digits (a path never holds NUL, so the escape is unambiguous), so a path that is not UTF-8
// reads back byte for byte. Other readers see the escape as "\u0000" and two digits.
std::string FmJournalText(const std::string& bytes);
std::string FmJournalBytes(const std::string& text);

// The journal folder with a final "/" (FM_JournalDir) and its recovered folder; EnsureFolders
// creates both (0700) and answers false when it cannot.
std::string FmJournalFolder();
std::string FmRecoveredFolder();
bool FmJournalEnsureFolders();
// Opens a journal folder (without following a link; ours only): a descriptor, or -1.
int FmOpenJournalFolder(const std::string& folder);

// The operation document of a request (members as above, "items" empty).
FmJson FmJournalDocument(const FmOperation& op, const std::string& opId, int64_t startedAt);
// An item line's object.
FmJson FmJournalItemJson(const FmJournalItem& item, const char* status);

// Writes `doc` to `path` whole: a 0600 temp beside it, then a rename. false on failure (nothing
// half-written stays).
bool FmWriteJsonFile(const std::string& path, const FmJson& doc);

// The journal of the running operation: its document is written at Open; item lines go to the
// companion file, which stays open and locked until Close.
class FmJournalWriter {
 public:
  ~FmJournalWriter();
  bool Open(const FmOperation& op, const std::string& opId, int64_t startedAt);
  bool IsOpen() const { return fd_ >= 0; }
  void ItemStarted(const FmJournalItem& item);
  void ItemEnded(const FmJournalItem& item, bool ok);
  // Writes the pending end lines (the file stays open and locked).
  void Flush();
  // Writes the pending end lines and makes them durable (the operation's last lines).
  void Sync();
  // Writes the pending end lines; closes and unlocks.
  void Close();
  const std::string& JsonPath() const { return jsonPath_; }
  const std::string& ItemsPath() const { return itemsPath_; }

 private:
  void Append(std::string lines);
  int fd_ = -1;
  std::string jsonPath_, itemsPath_;
  std::string pendingEnds_;
};

// Reads a journal: the document of `jsonPath` with "items" merged from its companion file.
// false when the file is not ours to read (not a regular file of this user, a link) or is no
// JSON object.
bool FmReadJournal(const std::string& jsonPath, FmJson& doc);
// The companion file of a journal document path.
std::string FmItemsPathOf(const std::string& jsonPath);
// true when another process (or this one) holds the journal's lock: its operation runs.
bool FmJournalLockedElsewhere(const std::string& jsonPath);
