// Crash-recovery records: every modified document is copied every 15 s into the recovery
// folder, and after a crash the next start offers to restore the copies into tabs.
//
// The folder is "QuorvexEditorRecovery/" under the state folder ($XDG_STATE_HOME/quorvex/),
// so the records survive a reboot; it is mode 0700 and must belong to this user, else
// recovery is off. A record is a pair of files named by its id (seconds "_" counter, e.g.
// "1767700000_3"): id + ".txt", the text as UTF-8, and id + ".meta", UTF-8 without a byte-order
// mark, one value per line, every line ended by CR LF (the layout is frozen; readers check
// line 1):
//
//   1  "QUORVEX_RECOVERY_V1"
//   2  the document's path ("" for an unsaved document)
//   3  caret line, 0-based        4  caret column, 0-based
//   5  top line of pane 0         6  first column of pane 0
//   7  the write time in seconds (written, never read)
//   8  the line-end kind a save writes (1 LF, 2 CR LF, 3 CR)
//   9  the encoding a save writes (ids of core/text_encodings.h)
//  10  1 when a UTF-8 save writes a byte-order mark   11  the same for UTF-16
//
// The text file holds the document's line ends; restored, its breaks are LF like any loaded text,
// and lines 8 to 11 give back how it is saved. Lines 8 to 11 came after the first seven: a record
// without them is restored with the line ends its text file holds, as UTF-8 without a mark.
//
// Both files are 0600 and are rewritten under the same id through a temp file and a rename.
// A running program holds an open-file-description lock on id + ".lock" for each record it owns
// (the kernel drops it when the program ends, however it ends): the start-up scan offers and
// deletes only records nobody holds, so a second instance never takes the first one's records.
// Records are used only when they are plain files of this user (a planted record, or a link,
// is skipped and left). Every failure is silent: a record that cannot be read stays and is
// skipped. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

inline constexpr int64_t kRecoveryIntervalMs = 15000;
inline constexpr const char* kRecoveryMagic = "QUORVEX_RECOVERY_V1";

// Set while the start-up restore runs: the autosave and the external-change check wait.
inline int G_RecoveryRestoreActive = 0;
// Elapsed ms of the last autosave (0 at start).
inline int64_t G_LastRecoveryAutosaveMs = 0;
// The date value in seconds for ids and line 7 (local time); tests replace it.
int64_t RecoveryDateSeconds();
inline int64_t (*G_RecoveryDateClock)() = RecoveryDateSeconds;

// The folder path ending in "/", or "" when recovery is off. Computed once per run.
std::string GetRecoveryFolder();
// Forgets the computed folder (tests that move the state folder).
void ForgetRecoveryFolder();
// While non-empty, GetRecoveryFolder answers this folder (a trailing "/" added) in place of the
// user's: a self-check run keeps its records out of the folder the next start offers. "" ends it.
void SetRecoveryFolderOverride(const std::string& folder);

int WriteRecoveryFiles(EditorSession* session);
void DeleteRecoveryFiles(EditorSession* session);
// An end without questions (a terminate request): a session with unsaved changes has its record
// written now and let go of (unlocked, forgotten), so that freeing the session leaves it for the
// next start to offer. 1 when such a record is on disk.
int HandOverRecoveryFiles(EditorSession* session);
void ClearRecoveryFolder();
// Called on every fast timer tick, right before the external-change check. The records are
// written on a worker from copies of the text stores taken here.
void AutoSaveRecoveryTick();
// Waits until the autosave's writes in flight are done.
void FinishRecoveryWrites();
// How a recovered document is written back (meta lines 8 to 11); 0 where the record says nothing.
struct RecoveredSaveFormat {
  int64_t lineEndingKind = 0;
  int64_t saveEncoding = 0;
  int64_t writeUtf8Bom = 0;
  int64_t writeUtf16Bom = 0;
};

// Every out value may be null. 1 when the record is usable.
int ReadRecoveryMeta(const std::string& metaPath, std::string* textPath, std::string* documentPath,
                     int64_t* caretLine, int64_t* caretColumn, int64_t* topLine, int64_t* firstColumn,
                     RecoveredSaveFormat* format = nullptr);
int RestoreRecoveryRecord(EditorSession* session, const std::string& textPath, const std::string& documentPath,
                          int64_t caretLine, int64_t caretColumn, int64_t topLine, int64_t firstColumn,
                          const RecoveredSaveFormat& format = {});
// Asks once at start-up, after the first session exists; 1 when a document was restored.
int PromptCrashRecovery();

// The program-wide handler of fatal signals: prints "CRASH DETECTED: ..." to the console and
// ends the process with exit code 1, leaving the recovery folder as it is.
void InstallCrashHandler();

