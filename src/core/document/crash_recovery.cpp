// Crash-recovery records; see crash_recovery.h for the folder and the record layout.
#include "core/document/crash_recovery.h"
#include "core/work/slot_call.h"

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table_copy.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/session/caret_slots.h"
#include "core/document/large/large_file_buffer.h"
#include "core/text/number_text.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/encodings/text_encodings.h"
#include "core/text/text_utf.h"
#include "core/buffer/undo/undo_history.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/folders.h"
#include "platform/os/files/lock_files.h"
#include "platform/os/files/mapped_file.h"

namespace {

constexpr int64_t kMaxMetaBytes = 1 << 20;  // a meta file is a few lines; anything bigger is not ours

std::string g_folder;
bool g_folderKnown = false;
int64_t g_idCounter = 0;

// A plain file (not a link) of this user.
bool IsOwnPlainFile(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

std::string ComputeFolder() {
  const std::string state = Platform_Folders::EnsureStateDir();
  if (state.empty()) return {};
  std::string folder = state;
  if (folder.back() != '/') folder += '/';
  folder += "QuorvexEditorRecovery";
  mkdir(folder.c_str(), 0700);
  struct stat st {};
  // A folder that is a link, or someone else's, would let another user plant or read records.
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return {};
  if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return {};
  return folder + "/";
}

std::vector<std::string> ListFiles(const std::string& folder, const char* suffix) {
  std::vector<std::string> out;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return out;
  const size_t n = std::strlen(suffix);
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (n && (name.size() < n || name.compare(name.size() - n, n, suffix) != 0)) continue;
    const std::string path = folder + name;
    if (IsOwnPlainFile(path)) out.push_back(path);
  }
  closedir(dir);
  std::sort(out.begin(), out.end());
  return out;
}

bool ReadSmallFile(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_size <= kMaxMetaBytes;
  if (ok) {
    bytes.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t r = read(fd, bytes.data() + got, bytes.size() - got);
      if (r <= 0) break;
      got += size_t(r);
    }
    bytes.resize(got);
  }
  close(fd);
  return ok;
}

// The meta file's text: a byte-order mark decides the encoding, else UTF-8.
std::u16string DecodeMeta(const std::string& b) {
  auto utf16 = [&](bool little) {
    std::u16string t;
    for (size_t i = 2; i + 1 < b.size(); i += 2) {
      const unsigned lo = (unsigned char)b[i + (little ? 0 : 1)], hi = (unsigned char)b[i + (little ? 1 : 0)];
      t.push_back(char16_t(lo | (hi << 8)));
    }
    return t;
  };
  if (b.size() >= 2 && (unsigned char)b[0] == 0xFF && (unsigned char)b[1] == 0xFE) return utf16(true);
  if (b.size() >= 2 && (unsigned char)b[0] == 0xFE && (unsigned char)b[1] == 0xFF) return utf16(false);
  if (b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0) return Utf8ToUtf16(b.substr(3));
  return Utf8ToUtf16(b);
}

std::vector<std::u16string> SplitLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t lf = text.find(u'\n', start);
    if (lf == std::u16string::npos) lf = text.size();
    std::u16string line = text.substr(start, lf - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    lines.push_back(std::move(line));
    start = lf + 1;
  }
  return lines;
}

int64_t LineNumber(const std::vector<std::u16string>& lines, size_t i) {
  if (i >= lines.size()) return 0;
  return ParseInt(lines[i]).value_or(0);
}

// The lock file of the record that `metaOrText` belongs to (same id).
std::string LockPathOf(const std::string& metaOrText) {
  const size_t dot = metaOrText.find_last_of('.');
  return (dot == std::string::npos ? metaOrText : metaOrText.substr(0, dot)) + ".lock";
}

// Opens (creating) the record's lock file and takes its write lock; -1 when it cannot.
int TakeRecordLock(const std::string& lockPath) { return Platform_Files::TakeLockFile(lockPath); }

// Whether another running program holds the record (its lock file is locked; no lock file: a
// record of a program that never locked, or gone).
bool RecordHeldElsewhere(const std::string& metaOrText) { return Platform_Files::LockFileHeld(LockPathOf(metaOrText)); }

// The records nobody else holds (the ".meta" paths).
std::vector<std::string> UnheldRecords(const std::string& folder) {
  std::vector<std::string> metas = ListFiles(folder, ".meta");
  std::erase_if(metas, [](const std::string& meta) { return RecordHeldElsewhere(meta); });
  return metas;
}

void UnlinkRecord(const std::string& meta) {
  unlink(meta.c_str());
  unlink((meta.substr(0, meta.size() - 5) + ".txt").c_str());
  unlink(LockPathOf(meta).c_str());
}

// A folder that stands in for the computed one (SetRecoveryFolderOverride).
std::string g_folderOverride;

bool EndsWithMetaIgnoringCase(const std::string& path) {
  if (path.size() < 5) return false;
  std::string tail = path.substr(path.size() - 5);
  for (char& c : tail)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return tail == ".meta";
}

}  // namespace

int64_t RecoveryDateSeconds() {
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  return int64_t(now) + int64_t(local.tm_gmtoff);
}

void SetRecoveryFolderOverride(const std::string& folder) {
  g_folderOverride = folder;
  if (!g_folderOverride.empty() && g_folderOverride.back() != '/') g_folderOverride += '/';
}

std::string GetRecoveryFolder() {
  if (!g_folderOverride.empty()) return g_folderOverride;
  if (!g_folderKnown) {
    g_folder = ComputeFolder();
    g_folderKnown = true;
  }
  return g_folder;
}

void ForgetRecoveryFolder() {
  g_folder.clear();
  g_folderKnown = false;
}

// What one record's writes share with its session: a write that ends after the record was
// deleted (the document saved, reverted or closed meanwhile) must not bring it back.
struct RecoveryRecordState {
  std::mutex mutex;
  uint64_t generation = 0;  // raised by every deletion
  bool failed = false;      // the last write did not get in: the next autosave writes again
};

namespace {

// One record as the GUI thread took it: a copy of the text store and the meta lines.
struct RecordWrite {
  std::shared_ptr<const Document_Core::PieceTable> text;
  std::string textPath, metaPath, meta;
  std::shared_ptr<RecoveryRecordState> state;
  uint64_t generation = 0;
};

// The session's record as it is now; false when there is none to write.
bool PrepareRecordWrite(EditorSession* s, RecordWrite& out) {
  if (!s || !(s->stamp.modified || s->text.modified)) return false;
  // A mapped large file keeps its edits in the chunk log; its empty text store must never be
  // restored over the file's path.
  if (IsMappedLargeFile(s)) return false;
  const std::string folder = GetRecoveryFolder();
  if (folder.empty()) return false;
  out.text = Document_Core::CopyTextStoreForReading(s->text);
  if (!out.text) return false;
  SessionRecovery& r = s->recovery;
  if (r.recoveryId.empty())
    r.recoveryId = FormatIntU16(G_RecoveryDateClock()) + u"_" + FormatIntU16(++g_idCounter);
  const std::string id = Utf16ToUtf8(r.recoveryId);
  r.textPath = folder + id + ".txt";
  r.metaPath = folder + id + ".meta";
  if (r.lockFd < 0) r.lockFd = TakeRecordLock(folder + id + ".lock");
  if (!r.writes) r.writes = std::make_shared<RecoveryRecordState>();
  out.textPath = r.textPath;
  out.metaPath = r.metaPath;
  const SessionEncodingState& enc = s->encoding;
  const CaretPlacement at = CaretPlacementOf(s);
  for (const std::string& line :
       {std::string(kRecoveryMagic), s->path, FormatInt(at.caretLine), FormatInt(at.caretColumn),
        FormatInt(at.topLine), FormatInt(at.firstColumn), FormatInt(G_RecoveryDateClock()),
        FormatInt(s->text.lineEndingKind), FormatInt(enc.saveEncoding), FormatInt(enc.writeUtf8Bom ? 1 : 0),
        FormatInt(enc.writeUtf16Bom ? 1 : 0)}) {
    out.meta.append(line);
    out.meta.append("\r\n");
  }
  out.state = r.writes;
  std::lock_guard<std::mutex> lock(out.state->mutex);
  out.generation = out.state->generation;
  return true;
}

int FailRecordWrite(const RecordWrite& w) {
  std::lock_guard<std::mutex> lock(w.state->mutex);
  if (w.state->generation == w.generation) w.state->failed = true;
  return 0;
}

// Writes the text beside its place (any thread), then puts the text and the meta in place unless
// the record was deleted meanwhile. The document's table, path and flags are not touched.
int CommitRecordWrite(const RecordWrite& w) {
  Platform_Files::PendingReplacement rep;
  if (!Platform_Files::BeginReplacement(w.textPath, rep, 0600, ".saving.tmp").ok) return FailRecordWrite(w);
  if (!Document_Core::WriteDocumentToReplacement(*w.text, rep)) return FailRecordWrite(w);
  std::lock_guard<std::mutex> lock(w.state->mutex);
  if (w.state->generation != w.generation) {
    Platform_Files::AbortReplacement(rep);
    return 0;
  }
  const bool ok = Platform_Files::CommitReplacement(rep).ok &&
                  Platform_Files::ReplaceFileContents(w.metaPath, w.meta, 0600).ok;
  w.state->failed = !ok;
  return ok ? 1 : 0;
}

// The autosave's writes run on one worker at a time: the text of a large modified document
// takes a second or more to write, which the window must not wait for.
std::mutex g_writesMutex;
std::condition_variable g_writesDone;
bool g_writing = false;

bool RecordWritesRunning() {
  std::lock_guard<std::mutex> lock(g_writesMutex);
  return g_writing;
}

// Told under the lock: a waiter that sees the writes done may end the program at once, and the
// condition it waited on must not be left mid-notify on this worker.
void EndRecordWrites() {
  std::lock_guard<std::mutex> lock(g_writesMutex);
  g_writing = false;
  g_writesDone.notify_all();
}

void StartRecordWrites(std::vector<RecordWrite> writes) {
  {
    std::lock_guard<std::mutex> lock(g_writesMutex);
    g_writing = true;
  }
  auto batch = std::make_shared<std::vector<RecordWrite>>(std::move(writes));
  const bool started = StartRegisteredWorker([batch](WorkerHandle& handle) {
    for (const RecordWrite& w : *batch) {
      if (handle.cancel.load()) break;  // the program ends: its records go with it
      CommitRecordWrite(w);
    }
    batch->clear();  // the copies and their mappings go before the writes count as done
    EndRecordWrites();
  });
  if (!started) {
    for (const RecordWrite& w : *batch) CommitRecordWrite(w);
    EndRecordWrites();
  }
}

bool LastRecordWriteFailed(const EditorSession* s) {
  if (!s->recovery.writes) return false;
  std::lock_guard<std::mutex> lock(s->recovery.writes->mutex);
  return s->recovery.writes->failed;
}

}  // namespace

int WriteRecoveryFiles(EditorSession* s) {
  RecordWrite w;
  if (!PrepareRecordWrite(s, w) || !CommitRecordWrite(w)) return 0;
  s->recovery.revisionAtLastWrite = s->serials.textRevision;
  return 1;
}

int HandOverRecoveryFiles(EditorSession* s) {
  if (!s || !(s->stamp.modified || s->text.modified)) return 0;
  FinishRecoveryWrites();
  if (!WriteRecoveryFiles(s)) return 0;
  SessionRecovery& r = s->recovery;
  if (r.lockFd >= 0) close(r.lockFd);
  r.lockFd = -1;
  r.recoveryId.clear();
  r.textPath.clear();
  r.metaPath.clear();
  return 1;
}

void DeleteRecoveryFiles(EditorSession* s) {
  if (!s) return;
  SessionRecovery& r = s->recovery;
  // A write in flight finds the generation raised and leaves its files out.
  std::unique_lock<std::mutex> lock;
  if (r.writes) {
    lock = std::unique_lock<std::mutex>(r.writes->mutex);
    ++r.writes->generation;
    r.writes->failed = false;
  }
  if (!r.recoveryId.empty()) {
    const std::string folder = GetRecoveryFolder();
    const std::string id = Utf16ToUtf8(r.recoveryId);
    if (r.textPath.empty() && !folder.empty()) r.textPath = folder + id + ".txt";
    if (r.metaPath.empty() && !folder.empty()) r.metaPath = folder + id + ".meta";
  }
  if (!r.textPath.empty()) unlink(r.textPath.c_str());
  if (!r.metaPath.empty()) unlink(r.metaPath.c_str());
  if (!r.metaPath.empty()) unlink(LockPathOf(r.metaPath).c_str());
  if (r.lockFd >= 0) close(r.lockFd);
  r.lockFd = -1;
  r.recoveryId.clear();
  r.textPath.clear();
  r.metaPath.clear();
  r.revisionAtLastWrite = -1;
}

void ClearRecoveryFolder() {
  const std::string folder = GetRecoveryFolder();
  if (folder.empty()) return;
  // What a running program holds stays; so does a record file whose owner still runs.
  for (const std::string& path : ListFiles(folder, ""))
    if (!RecordHeldElsewhere(path)) unlink(path.c_str());
}

void AutoSaveRecoveryTick() {
  if (G_RecoveryRestoreActive || IsBackgroundOpRunning()) return;
  const int64_t now = G_ElapsedMsClock();
  if (now - G_LastRecoveryAutosaveMs < kRecoveryIntervalMs) return;
  if (RecordWritesRunning()) return;  // the last round still writes: the next tick tries again
  G_LastRecoveryAutosaveMs = now;
  std::vector<RecordWrite> writes;
  for (EditorSession* s : G_SessionList) {
    if (s->stamp.modified || s->text.modified) {
      if (LastRecordWriteFailed(s)) s->recovery.revisionAtLastWrite = -1;
      if (s->serials.textRevision == s->recovery.revisionAtLastWrite) continue;
      RecordWrite w;
      if (!PrepareRecordWrite(s, w)) continue;
      writes.push_back(std::move(w));
      s->recovery.revisionAtLastWrite = s->serials.textRevision;
    } else {
      DeleteRecoveryFiles(s);
    }
  }
  if (!writes.empty()) StartRecordWrites(std::move(writes));
}

void FinishRecoveryWrites() {
  std::unique_lock<std::mutex> lock(g_writesMutex);
  g_writesDone.wait(lock, [] { return !g_writing; });
}

int ReadRecoveryMeta(const std::string& metaPath, std::string* textPath, std::string* documentPath,
                     int64_t* caretLine, int64_t* caretColumn, int64_t* topLine, int64_t* firstColumn,
                     RecoveredSaveFormat* format) {
  const std::string text =
      (EndsWithMetaIgnoringCase(metaPath) ? metaPath.substr(0, metaPath.size() - 5) : metaPath) + ".txt";
  if (!IsOwnPlainFile(text)) return 0;
  std::string bytes;
  if (!ReadSmallFile(metaPath, bytes)) return 0;
  const std::vector<std::u16string> lines = SplitLines(DecodeMeta(bytes));
  if (lines.empty() || lines[0] != Utf8ToUtf16(kRecoveryMagic)) return 0;
  if (textPath) *textPath = text;
  if (documentPath) *documentPath = lines.size() > 1 ? Utf16ToUtf8(lines[1]) : std::string();
  if (caretLine) *caretLine = LineNumber(lines, 2);
  if (caretColumn) *caretColumn = LineNumber(lines, 3);
  if (topLine) *topLine = LineNumber(lines, 4);
  if (firstColumn) *firstColumn = LineNumber(lines, 5);
  if (format) {
    const int64_t kind = LineNumber(lines, 7);
    const int64_t encoding = LineNumber(lines, 8);
    *format = {};
    if (kind == kLineEndingLf || kind == kLineEndingCrLf || kind == kLineEndingCr) format->lineEndingKind = kind;
    if (encoding != 0 && IsValidEncodingId(encoding)) format->saveEncoding = encoding;
    format->writeUtf8Bom = LineNumber(lines, 9) == 1 ? 1 : 0;
    format->writeUtf16Bom = LineNumber(lines, 10) == 1 ? 1 : 0;
  }
  return 1;
}

int RestoreRecoveryRecord(EditorSession* s, const std::string& textPath, const std::string& documentPath,
                          int64_t caretLine, int64_t caretColumn, int64_t topLine, int64_t firstColumn,
                          const RecoveredSaveFormat& format) {
  using namespace Document_Core;
  if (!s) return 0;
  ReleaseSessionLargeFile(s);
  if (!LoadUtf8File(s->text, textPath)) return 0;  // the kind of its line ends unless the record says it
  if (format.lineEndingKind) s->text.lineEndingKind = format.lineEndingKind;
  // Saved as it was before the crash, not as the UTF-8 copy the text came from.
  SessionEncodingState& enc = s->encoding;
  enc.requestedEncoding = 0;
  enc.saveEncoding = enc.decodedEncoding = format.saveEncoding ? format.saveEncoding : 1;
  enc.writeUtf8Bom = format.writeUtf8Bom;
  enc.writeUtf16Bom = format.saveEncoding ? format.writeUtf16Bom : 1;
  enc.hadByteOrderMark = enc.saveEncoding == 1 ? enc.writeUtf8Bom
                         : (enc.saveEncoding == 2 || enc.saveEncoding == 3) ? enc.writeUtf16Bom
                                                                            : 0;
  // The text file goes once restored; the document belongs to its own path.
  s->text.sourcePath = documentPath;
  s->path = documentPath;
  s->text.modified = 1;
  SetSessionModified(1, s);
  BreakTypingRun(s->text);
  const int64_t lines = std::max<int64_t>(1, GetSessionLineCount(s));
  const int64_t line = std::clamp<int64_t>(caretLine, 0, lines - 1);
  const int64_t column = std::clamp<int64_t>(caretColumn, 0, std::max<int64_t>(0, GetSessionLineLength(s, line)));
  PlaceCaret(s, {line, column, std::max<int64_t>(0, topLine), std::max<int64_t>(0, firstColumn)},
             kCaretPlaceShown | kCaretPlaceCollapsesSelection);
  s->features.Notify(s, SessionFeatureEvent::kDocumentRecovered);
  s->recovery.revisionAtLastWrite = -1;
  RedetectSessionLanguage(s, 0);
  if (G_DocumentHooks.onSessionTextReplaced)
    G_DocumentHooks.onSessionTextReplaced(s);
  else
    CallSlot(G_DocumentHooks.onSessionTextChanged, s, int64_t(0));
  RememberFileStamp(s, documentPath);
  CallSlot(G_DocumentHooks.updateEncodingMenuChecks, s);
  return 1;
}

int PromptCrashRecovery() {
  using namespace Document_Core;
  const std::string folder = GetRecoveryFolder();
  if (folder.empty()) return 0;
  const std::vector<std::string> metas = UnheldRecords(folder);
  if (metas.empty()) return 0;
  if (!G_DocumentHooks.mainWindowExists || !G_DocumentHooks.mainWindowExists()) {
    ClearRecoveryFolder();
    return 0;
  }
  const int answer = ShowMessage(
      u"Recovery", u"Found autosaved crash recovery data. Restore documents?\r\n(No = discard stale recovery data)",
      kMsgYesNo | kMsgIconWarning);
  if (answer != kAnswerYes) {
    ClearRecoveryFolder();
    return 0;
  }
  G_RecoveryRestoreActive = 1;
  int restored = 0;
  for (const std::string& meta : metas) {
    std::string text, document;
    int64_t line = 0, column = 0, top = 0, left = 0;
    RecoveredSaveFormat format;
    if (!ReadRecoveryMeta(meta, &text, &document, &line, &column, &top, &left, &format)) continue;
    EditorSession* target = nullptr;
    bool fresh = false;
    if (restored == 0) target = FindOpenSession(GetSessionOrActive(nullptr));
    if (!target) {
      target = G_DocumentHooks.newSession ? G_DocumentHooks.newSession() : CreateEditorSession(G_ActiveTab);
      fresh = true;
    }
    if (!target) continue;
    if (RestoreRecoveryRecord(target, text, document, line, column, top, left, format)) {
      ++restored;
      UnlinkRecord(meta);
    } else if (fresh) {
      DestroyEditorSession(target);
    }
  }
  G_RecoveryRestoreActive = 0;
  if (restored == 0) return 0;
  EditorSession* first = G_SessionList.front();
  if (G_ActiveTab) G_ActiveTab->activeSession = first;
  CallSlot(G_DocumentHooks.refreshAfterTabSwitch, first);
  SetSessionModified(first->text.modified, first);
  CallSlot(G_DocumentHooks.refreshStatusBar);
  CallSlot(G_SessionHooks.refreshActiveEditor);
  return 1;
}

namespace {

void WriteAll(const char* text) {
  size_t n = std::strlen(text);
  while (n > 0) {
    const ssize_t w = write(STDERR_FILENO, text, n);
    if (w <= 0) return;
    text += w;
    n -= size_t(w);
  }
}

// Only async-signal-safe calls: the text is built from fixed pieces.
extern "C" void OnFatalSignal(int signal) {
  WriteAll("CRASH DETECTED: ");
  WriteAll(strsignal(signal));
  WriteAll(" on line 0 in file quorvex\n");
  _exit(1);
}

}  // namespace

void InstallCrashHandler() {
  struct sigaction sa {};
  sa.sa_handler = OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  for (int signal : {SIGSEGV, SIGFPE, SIGILL, SIGABRT}) sigaction(signal, &sa, nullptr);
  // A truncated mapped file raises SIGBUS inside a guarded read, which the guard turns into a
  // failed read: the report only gets what the guard passes on, in whichever order the two start.
  Platform_Files::InstallBusHandlerBehindGuard(sa);
}

