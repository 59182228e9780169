// The save road: an editor session written back to disk without ever leaving the target
// half-written.
//
//   full save:   text --write+fsync--> ".<name>.saving.tmp" (".saving.tmp.1", ... when taken)
//                target --copy--> target.bak.next ; target.bak --rename--> target.bak.prev ;
//                target.bak.next --rename--> target.bak
//                temp --rename over--> target (fsync of the folder)
//   chunk road:  pending same-length edits of a mapped large file saved to its own path:
//                chunks --> "<target>.qv_chunk_wal" (fsync) --> in place (fsync) --> log deleted
//
// States of the full save and what holds in each:
//   | state          | reached by            | on disk                                        |
//   | temp written   | the encoder's write   | target untouched; a failure deletes the temp   |
//   | rotated        | RotateBackupFiles     | target untouched, .bak = target, .bak.prev old |
//   | replaced       | ReplaceWithTempFile   | new target; a failed replace that lost the     |
//   |                |                       | target puts the .bak back; a folder flush that |
//   |                |                       | failed after the rename fails the save, the    |
//   |                |                       | new target staying                             |
// Every failure returns 0 and leaves the reason in LastSaveError(); the user-level operations
// show "Could not save file:" with it. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/text/encodings/text_encodings.h"
#include "platform/os/files/file_replace.h"

struct EditorSession;
struct TabContext;

namespace Document_Core {

// The command that saves a large file's pending same-length edits in place.
inline constexpr int64_t Cmd_Save_Chunk = 568;

int SaveDocumentToPath(EditorSession* session, const std::string& path);
int SaveCurrentDocument(EditorSession* session);
int SaveSessionAs(EditorSession* session);
int SaveCsvWithoutHiddenColumns(EditorSession* session, const std::string& path, int reload);
int PromptSaveChanges(EditorSession* session);
int PromptSaveAllSessions(TabContext* tab);
// The result-coded save of batch conversion and scripting: "OK", "FAILED_NO_SESSION",
// "FAILED_LOSSY", "FAILED_SAVE" in *outCode. Writing to disk takes the full save's temp file,
// backups and replacement.
int SaveSessionWithOutcome(EditorSession* session, TextEncodingId encoding, int64_t lineEndingKind, int writeToDisk,
                           int allowLossy, std::string* outCode);

// The temp file's name beside the target, reserved by creating it empty (O_EXCL, so an entry of
// that name is never touched); "" for an empty path or when no name could be created.
std::string MakeSavingTempPath(EditorSession* session, const std::string& path);
int RotateBackupFiles(EditorSession* session, const std::string& path);
// `last`, when given, receives the replacement's result (see AtomicReplaceFile).
int ReplaceWithTempFile(EditorSession* session, const std::string& tempPath, const std::string& targetPath,
                        Platform_Files::ReplaceResult* last = nullptr);

// Why the last save of this thread failed, a whole sentence ("" when it gave no reason).
const std::u16string& LastSaveError();

// Room kept free beyond the estimated size of the new file and its backup (bytes).
inline int64_t G_SaveSpaceReserveBytes = 65536;
// A CSV save without hidden columns writes its text in pieces of this many characters.
inline int64_t G_CsvSaveChunkChars = 1048576;
// Test seam: called between the backup rotation and the replacement.
inline std::function<void(const std::string& target)> G_BeforeReplaceForTest;

}  // namespace Document_Core
