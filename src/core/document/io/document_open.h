// The open road: a file path and a tab (EditorSession) in, a document out.
//
// OpenPathUsingCurrentPreferences routes by extension, kind and size:
//
//   missing / folder ............................. 0, silently
//   interrupted in-place save (".qv_chunk_wal") .. settled first (the user may keep the bytes)
//   7z, rar, tar, compressed tar ................. refused with "Unsupported format: <name>"
//   .parquet / .jsonl .ndjson .................... the Parquet / NDJSON grid (slots)
//   .gz .zst .zstd .bz2 .xz or compressed content  the decompressing opener (slot)
//   Auto or UTF-8, no UTF-16 mark, >= 1 GiB ...... the mapped large-file view (slot), else on
//   Auto or UTF-8, no UTF-16 mark, >= 32 MiB ..... the time-sliced open (slot), else on
//   anything else ................................ the whole file into the piece table
//
// A whole-file load reads and decodes the new file before it touches the session: a failed read
// leaves the session exactly as it was (its text, path, mapping and live tail). Around the load
// the road keeps the per-tab bookkeeping: the file stamp, the language, the preview mode, the
// recent list and the remembered position. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/text/encodings/text_encodings.h"
#include "core/text/file_extension.h"  // LowerExtension, for the callers that route by it

struct EditorSession;
struct TabContext;

namespace Document_Core {

// The program-wide open encoding (0 Auto; the Open with Encoding commands and --encoding set it).
inline TextEncodingId G_OpenEncoding = 0;
// Size thresholds of the mapped view and the time-sliced open (bytes, compared with >=).
inline int64_t G_LargeViewThresholdBytes = 1073741824;
inline int64_t G_TimeSlicedThresholdBytes = 33554432;

int OpenPathUsingCurrentPreferences(EditorSession* session, const std::string& path);
// Opens a private temp file (a query result) through the same road, shown untitled: no path (a
// save asks for one), no recent entry, remembered position or file stamp. The tab then owns the
// file and deletes it when it releases its document (closed or replaced): the mapped and
// time-sliced roads read it until then, and the log indexes may reopen it by path. 0 when it
// could not be opened (the file stays the caller's).
int OpenTempFileAsUntitled(EditorSession* session, const std::string& path);
int LoadDocumentFromPathWithEncoding(EditorSession* session, const std::string& path, TextEncodingId encoding);
int LoadDocumentFromPath(EditorSession* session, const std::string& path);
int ReopenFileWithEncoding(EditorSession* session, TextEncodingId encoding);
// Opens into the given tab when it is pristine and the only one, else into a new tab; shows its
// own error boxes. A failed open in a new tab destroys that tab again.
int OpenFileInNewSession(EditorSession* session, const std::string& path);

// Settles a log left by an interrupted in-place save of `path` before anything reads the file.
// The user is asked whether to keep the bytes as they are; the headless answer (and the
// recommended one) is to let recovery finish or roll back the save. When the file could not be
// restored the log stays and the answer is the sentence to show ("\"<path>\" could not be
// restored from its interrupted save: <reason>."); the file is then opened read-only. Empty
// when the file is settled.
std::u16string SettleInterruptedSave(const std::string& path);
std::u16string UnrestoredSaveSentence(const std::string& path, const std::string& reason);
// Opened, but its interrupted save could not be undone: read-only, with the reason shown.
void MarkUnrestoredSave(EditorSession* session, const std::u16string& sentence);

// The bookkeeping around a document just installed in a session from `path`: the path, the
// recent list, the preview mode, the language, the view at its top with the caret at the start,
// the table mode, the remembered position, the file stamp (as given), the log indexes, the
// recovery files, the menus and a repaint.
void ShowLoadedDocument(EditorSession* session, const std::string& path, int64_t stampSize, int64_t stampModified);

// The file stamp of `path` (the session's path when empty): size and modification time.
void RememberFileStamp(EditorSession* session, const std::string& path);
// The same from a size and modification time already known (the open road's probe record).
void RememberFileStampOf(EditorSession* session, int64_t size, int64_t modified);
void RedetectSessionLanguage(EditorSession* session, int force);
void UpdateSessionPreviewMode(EditorSession* session, const std::string& path);
void ResetDiffViewState();
// The open session whose path names the same file (normalised absolute paths, exactly); null
// for an empty path.
EditorSession* FindSessionByPath(const std::string& path);
// Closes the tab at a 0-based position after the unsaved-changes prompt; 1 when closed.
int CloseSessionAtIndex(TabContext* tab, int64_t index);
// Marks the active session read-only for --view.
void MarkOpenedReadOnlyByView();

// The size of a regular file, -1 when it is missing or a folder.
int64_t FileSizeOrMissing(const std::string& path);

}  // namespace Document_Core
