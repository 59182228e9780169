// The record of one editor tab, the list of all tabs, and the accessors every editor-side module
// uses to ask a session for lines, lengths, positions and modes.
//
// `EditorSession` holds one open document with its text store (a PieceTable, the first member,
// so every text-store operation serves sessions too) and what every feature needs of it; the
// records that features keep in their own folders (the table mode's, the view's caret, viewport,
// layout, panes, pointer state and rectangle selection, the log tools' levels and live tail, the
// line filter's, the find marks' and the find texts') sit in `features`, opaque here
// (session_feature_state.h); the core asks about them through the features' slots
// (table_mode_slots.h, live_tail_slots.h, line_filter_slots.h, rect_selection_slots.h,
// caret_slots.h). The record is grouped into sub-records, one per field group, in a
// fixed order; each group's default member values are its reset values, and the subsystem named
// at a group owns its logic (this module only resets and frees it).
//
// Units: positions and lengths are UTF-16 units of the piece table, or bytes from the text
// start in a mapped large file. Lines and columns are 0-based. -1 means "none" where a field
// says so. Threads: the record belongs to the GUI thread; the two exceptions are the level
// index (read and swapped under the mutex of the log tools' own record) and the text snapshots,
// which copy what they need on the GUI thread (core/document_snapshot.h). A worker never holds
// a session pointer without its two serials and the request generation, and its results are
// applied on the GUI thread only while those still match (core/worker_events.h).
//
// Identity: the pair (serialA, serialB) is drawn anew at every reset from two program-wide
// counters and is never given twice, while a pointer may be reused after a session is freed.
// Loading another document into a session keeps the serials. Serial A is also the session's id
// in scripts and edit commands.
//
// Lifecycle:  CreateEditorSession -> (ResetEditorSession | document loads)* -> DestroyEditorSession
//             (closing a tab) or FreeEditorSession (program exit, once the workers are joined).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/text/command_ids.h"
#include "core/text/encodings/encoding_errors.h"
#include "core/buffer/mapped/mapped_line_index.h"
#include "core/buffer/piece_table.h"
#include "core/document/large/wal_chunk.h"
#include "core/document/session/session_feature_state.h"

struct TabContext;
struct LogLevelIndex;    // the log tools' shared level index (reference counted)

// Dirty flags: ORed into a session by changes, consumed by the staged-result publisher.
enum SessionDirtyFlag : int64_t {
  kDirtyContent = 1,
  kDirtyLines = 2,
  kDirtyMatchMarkers = 4,
  kDirtyRepaint = 8,
  kDirtyLevelFilterChange = 0x10,
  kDirtyLevelFilter = 0x40,  // implies kDirtyContent
  kDirtyAll = 0xFF,
};

inline constexpr int64_t kLargeDocumentChars = 0x2000000;   // suppresses word wrap
inline constexpr int64_t kLineBytesLimit = 0x40000;         // GetSessionLineBytes: bytes served
inline constexpr int64_t kLineCharsLimit = 0x40002;         // ... characters taken first

// Group 2: the size facts and change flags of the document, which every feature reads.
struct SessionDocumentState {
  int64_t textLengthAtReset = 0;
  int64_t largeDocument = 0;            // at least kLargeDocumentChars; suppresses word wrap
  int64_t dirtyFlags = 0;               // SessionDirtyFlag bits
};

// Group 4 (encoding ids of core/text_encodings.h).
struct SessionEncodingState {
  int64_t requestedEncoding = 0;        // for reading; 0 = automatic
  int64_t decodedEncoding = 1;          // the text was decoded from (1 = UTF-8)
  int64_t hadByteOrderMark = 0;
  int64_t saveEncoding = 1;
  int64_t writeUtf8Bom = 0;
  int64_t writeUtf16Bom = 1;
};

// Group 5: written on open and save, compared by the external-change watcher.
struct SessionFileStamp {
  int64_t modified = 0;                 // 0/1, mirrored into the piece table
  int64_t stampKnown = 0;
  int64_t stampSize = -1;
  int64_t stampDate = 0;
  int64_t changePending = 0;
  int64_t observedSize = -1;
  int64_t observedDate = 0;
};

// Group 7 (crash recovery).
struct RecoveryRecordState;  // core/document/crash_recovery.cpp

struct SessionRecovery {
  std::u16string recoveryId;
  std::string textPath;
  std::string metaPath;
  int64_t revisionAtLastWrite = -1;     // compared with serials.textRevision by the autosave
  int lockFd = -1;                      // holds the record's lock while this program runs
  std::shared_ptr<RecoveryRecordState> writes;  // shared with the autosave's writes in flight
};

// Group 9.
struct SessionLargeFileMode {
  int64_t largeFileMode = 0;
  int64_t chunkEditingAllowed = 0;
  std::vector<WalChunk> chunks;
};

// Group 10.
struct SessionSourceState {
  uint8_t readOnly = 0;
  std::u16string readOnlyReason;        // shown in the status bar (also the status notice)
  // A private temp file the tab reads (a decompressed copy, a query result): deleted when the
  // tab releases its document (closed or replaced).
  std::string tempDecompressedPath;
  int64_t readsTempCopy = 0;
  // The open under way shows its file untitled: no path (a save asks for one), no recent entry,
  // remembered position or file stamp. Set by OpenTempFileAsUntitled, consumed by the open.
  uint8_t opensUntitled = 0;
  std::string compressedSourcePath;
  // The archive entry an archive-item tab shows ("" for every other tab); with the path (the
  // container's) it tells the tabs of one archive's entries apart.
  std::string archiveEntryName;
};

// Group 17: GetSessionLineBytes' UTF-8 buffer (NUL-terminated) and its counters.
struct SessionLineBytes {
  std::string lineBuffer;
  int64_t lineBufferCapacity = 0;
  int64_t lineRequests = 0, truncatedRequests = 0, bytesServed = 0;
};

// Group 18.
struct SessionLanguagePreview {
  int64_t CurrentHostGrammarID = 0;     // 6 is Markdown
  // Raised (a value below 1 becoming 1) whenever a worker request is started for the session;
  // a result is applied only while the session still holds the value its request carried.
  int64_t requestGeneration = 0;
};

// Group 19.
struct SessionSerials {
  int64_t serialA = 0;
  int64_t serialB = 0;
  int64_t textRevision = 0;             // +1 on every edit (the autosave and the views' caches compare it)
  int64_t pendingEditCount = 0;
  int64_t editQueue[4] = {0, 0, 0, 0};  // [3]: re-entry guard of the staged-result publisher
  int64_t queueInts[2] = {0, 0};
  int64_t snapshotSerialA = 0;
  int64_t snapshotSerialB = 0;
  int64_t snapshotInProgress = 0;
  int64_t lastAppliedSnapshotId = 0;
};

struct EditorSession {
  Document_Core::PieceTable text;        // 1: first member, see above
  SessionDocumentState document;         // 2
  std::string path;                      // 3: empty for an untitled document
  SessionEncodingState encoding;         // 4
  SessionFileStamp stamp;                // 5
  SessionRecovery recovery;              // 7
  MappedLineIndex largeIndex;            // 8
  SessionLargeFileMode largeFile;        // 9
  SessionSourceState source;             // 10
  SessionLineBytes lineBytes;            // 17
  SessionLanguagePreview language;       // 18
  SessionSerials serials;                // 19
  EncodingErrorState encodingErrors;     // 21
  // 23: the records features keep per tab (the table mode's, the view's caret, viewport, layout,
  // panes, rectangle selection and pointer state, the log tools' levels and live tail, the line
  // filter's, the find marks' and the find texts', the data profiler's cache), each reached
  // through its feature's accessor.
  SessionFeatureStates features;
};

// A feature's record of the session (see session_feature_state.h); `name` names its kind.
template <typename T>
T& SessionFeature(EditorSession* session, const char* name) {
  return static_cast<T&>(session->features.At(SessionFeatureSlot<T>(name)));
}
template <typename T>
const T& SessionFeature(const EditorSession* session, const char* name) {
  return static_cast<const T&>(session->features.At(SessionFeatureSlot<T>(name)));
}
// The record when the session has one, else null; none is made.
template <typename T>
T* FindSessionFeature(const EditorSession* session, const char* name) {
  return session ? static_cast<T*>(session->features.Find(SessionFeatureSlot<T>(name))) : nullptr;
}
// A feature's one typed accessor, for a session given by pointer, by reference or held by a smart
// pointer (the tests' fixtures):
//   inline constexpr char kMarksName[] = "search.marks";
//   inline constexpr SessionFeatureAccessor<SessionMarks, kMarksName> MarksOf{};
template <typename T, const char* Name>
struct SessionFeatureAccessor {
  T& operator()(EditorSession* session) const { return SessionFeature<T>(session, Name); }
  const T& operator()(const EditorSession* session) const { return SessionFeature<T>(session, Name); }
  T& operator()(EditorSession& session) const { return (*this)(&session); }
  const T& operator()(const EditorSession& session) const { return (*this)(&session); }
  // The record when the session has one, else null; none is made.
  T* Find(const EditorSession* session) const { return FindSessionFeature<T>(session, Name); }
  template <typename Owner>
    requires requires(const Owner& owner) { owner.get(); }
  auto& operator()(const Owner& owner) const {
    return (*this)(owner.get());
  }
};

// Program-wide state (GUI thread).
inline std::vector<EditorSession*> G_SessionList;  // tab order; owns the sessions
inline int64_t G_SessionSerialCounterA = 0;
inline int64_t G_SessionSerialCounterB = 0;
inline int64_t G_SessionChangeCounter = 0;

// What the session module calls in the view, the shell and the feature modules. Start-up fills
// these as those modules land; an empty slot does nothing (and answers the neutral value).
struct SessionHooks {
  std::function<void(TabContext* tab, EditorSession* session)> setActiveSession;  // tab had none
  std::function<void()> drawTabBar;
  std::function<void()> updateWindowTitle;
  std::function<void()> updateCommandStates;
  std::function<void(EditorSession*)> writeCsvSidecar;
  std::function<int64_t()> previewGadgetNumber;            // 0 while the preview gadget does not exist
  std::function<void(EditorSession*)> freeHighlightState;
  std::function<void(EditorSession*)> leaveSideBySideDiff;
  std::function<void(EditorSession*)> resetDocumentToEmpty;  // the editing module's empty document
  std::function<void(EditorSession*)> clampCaret;
  std::function<void(EditorSession*)> ensureCaretVisible;
  // The document line the view's last row shows under its filters and projections (Document
  // End goes there); -1, like an empty slot, for the end of the text.
  std::function<int64_t(EditorSession*)> lastShownLine;
  std::function<void()> refreshActiveEditor;
  std::function<bool()> editorCanvasExists;               // gadget 17
  std::function<bool()> statusLineExists;                 // gadget 25
  std::function<void()> refreshStatusLine;
  std::function<void(LogLevelIndex*)> releaseLevelIndex;  // last reference of a shared index
  // Display-line text of a line (diff rows, grid rows); empty slot: the document line.
  std::function<std::u16string(EditorSession*, int64_t line)> displayLineText;
  // Rows of the side-by-side diff, or -1 when the session shows none.
  std::function<int64_t(EditorSession*)> diffRowCount;
  // Width in pixels of the text area of a pane.
  std::function<int64_t(EditorSession*, int64_t pane)> textAreaWidthPx;
  // Direct UTF-8 bytes of a piece-table line; 1 when given.
  std::function<int(EditorSession*, int64_t line, const unsigned char**, int64_t*)> pieceLineRange;
};
inline SessionHooks G_SessionHooks;

// Lifecycle. A null session is a no-op answering 0.
EditorSession* CreateEditorSession(TabContext* tab);
void ResetEditorSession(EditorSession* session);
void ResetSessionToNewDocument(EditorSession* session);
// Drops the bytes of a split UTF-8 sequence Live Tail carries to its next read (new text came in).
void ResetSessionSubState(EditorSession* session);
int DestroyEditorSession(EditorSession* session);
int FreeEditorSession(EditorSession* session);

// The session when it is still in G_SessionList, else null.
EditorSession* FindOpenSession(const EditorSession* session);
// The open session that carries both serials, or null.
EditorSession* FindSessionBySerials(int64_t serialA, int64_t serialB);
// Raises the request generation for a new worker request and answers the value it carries.
int64_t BeginSessionRequest(EditorSession* session);

// Accessors (see the table of each in editor_session.cpp).
EditorSession* GetSessionOrActive(EditorSession* session);
int IsMappedLargeFile(EditorSession* session);
int IsSessionReadOnly(EditorSession* session);
// 1 when a script may change the session: it exists, is not read-only (flag or mapped large
// file), not in large-file mode, live tail or the JSON grid, has no line filter on, and the
// side-by-side diff view is not shown; else 0.
int CanScriptEditSession(EditorSession* session);
int IsSessionPristine(EditorSession* session);
int64_t GetSessionLineCount(EditorSession* session);
int64_t GetSessionLineCountOrZero(EditorSession* session);
std::u16string GetSessionLine(EditorSession* session, int64_t line);
int64_t GetSessionTextLength(EditorSession* session);
int64_t GetSessionLineLength(EditorSession* session, int64_t line);
int64_t GetSessionLineFromPos(EditorSession* session, int64_t pos);
// The same for a progress figure: a mapped file's offset past its index's reach gives an
// estimate instead of being indexed up to.
int64_t EstimateSessionLineFromPos(EditorSession* session, int64_t pos);
int64_t LineColToSessionPos(EditorSession* session, int64_t line, int64_t column);
int64_t ClampSessionColumn(EditorSession* session, int64_t pos);
void SetSessionModified(int64_t flag, EditorSession* session);
void MarkSessionChanged(EditorSession* session, int64_t flags);
void AddSessionDirtyFlags(EditorSession* session, int64_t flags);
int BeforeSessionChange();
int64_t GetSessionViewLineCount(EditorSession* session);
// 1 when the session (the active one for null) holds at least kLargeDocumentChars, which
// suppresses word wrap.
int IsSessionLargeDocument(EditorSession* session);
int IsSameSession(const EditorSession* session, intptr_t value);
int64_t GetSessionIndex(EditorSession* session);
// The line as UTF-8 without its break, in a buffer the session owns until the next call.
int GetSessionLineBytes(EditorSession* session, int64_t line, const unsigned char** bytes, int64_t* length);
// The session's line buffer holds at least `size` bytes (clamped to 1 .. kLineBytesLimit + 1):
// kept while big enough, else replaced (its content dropped) by one grown in 64 KiB steps from
// the larger of its capacity and 64 KiB. 0 without a session or when memory ran out (the old
// buffer then stays).
int EnsureLineScratchBuffer(EditorSession* session, int64_t size);
// The session's status notice (shown in the status bar).
void SetSessionReadOnlyReason(EditorSession* session, const std::u16string& reason);

// "Next Encoding Error" (560), "Previous Encoding Error" (561) or, for any other command, the
// current one: moves the caret onto the error and shows it in the status notice.
void ListEncodingErrors(EditorSession* session, int64_t command);

// A deterministic dump of the record's identity and main state, for failing tests.
std::string DebugDump(const EditorSession& session);
