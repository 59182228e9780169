// The save road; see document_save.h.
#include "core/document/io/document_save.h"
#include "core/document/io/save_format.h"
#include "core/work/slot_call.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/path_parts.h"
#include "platform/os/files/regular_file_copy.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/work/background_op.h"
#include "core/document/large/chunk_wal.h"
#include "core/document/session/command_available.h"
#include "core/document/io/disk_space.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/files/document_writer.h"
#include "core/document/session/editor_session.h"
#include "core/document/session/table_mode_slots.h"
#include "core/document/session/live_tail_slots.h"
#include "core/files/file_op_error.h"
#include "core/files/file_safety.h"
#include "core/files/path_identity.h"
#include "core/document/recent_files.h"
#include "core/document/settings_record.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "core/buffer/undo/undo_history.h"
#include "core/buffer/undo/undo_snapshots.h"
#include "platform/os/files/file_replace.h"
#include "core/document/crash_recovery.h"

namespace Document_Core {

namespace {

thread_local std::u16string t_lastSaveError;

void SetError(const std::u16string& text) { t_lastSaveError = text; }
std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }

// A target without any write bit is read-only: saving must not replace it behind the user's back
// (a rename would, and root may write anything).
bool RefuseReadOnlyTarget(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || (st.st_mode & 0222) != 0) return false;
  SetError(u"The file is read-only: " + U(path));
  return true;
}

// The reason to give when a write failed with `error`: a full volume when the system or the
// space check says so (an estimate of the bytes can be short of what multi-byte text needs).
std::u16string WriteFailure(const std::string& path, int64_t estimatedBytes, int error,
                            const std::u16string& otherwise) {
  if (!CheckDiskSpace(path, estimatedBytes)) {
    const std::string why = GetLastFileOpError();
    if (why.rfind("Insufficient disk space", 0) == 0) return U(why);
  }
  if (error == ENOSPC || error == EDQUOT)
    return u"Insufficient disk space: " + U(path) + u" could not be saved because its volume is full.";
  return otherwise;
}

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The steps every full save shares: room on the volume, a reserved temp beside the target that
// `writeTemp` fills and flushes, the backup rotation and the replacement, with the clean-up of
// each failure. 1 when the new file is in place.
int SaveThroughTemp(EditorSession* s, const std::string& path, int64_t estimatedBytes,
                    const std::function<int(const std::string& temp)>& writeTemp) {
  if (RefuseReadOnlyTarget(path)) return 0;
  const int64_t targetSize = FileSizeOrMissing(path);
  const int64_t needed = estimatedBytes + (targetSize > 0 ? targetSize : 0) + G_SaveSpaceReserveBytes;
  if (!CheckDiskSpace(path, needed)) {
    const std::string why = GetLastFileOpError();
    // A volume that cannot be asked is no reason to refuse; the writes below still check.
    if (why.rfind("Insufficient disk space", 0) == 0) {
      SetError(U(why));
      return 0;
    }
  }
  RemoveSaveLeftovers(path);
  const std::string temp = MakeSavingTempPath(s, path);
  if (temp.empty()) {
    const int error = errno;
    const std::string folder = FolderOfPath(path);
    if (error == EROFS || (error == EACCES && access(folder.c_str(), W_OK) != 0))
      SetError(u"The folder " + U(folder) + u" is read-only.");
    else
      SetError(WriteFailure(path, 0, error, u"No temporary file could be created beside " + U(path) + u"."));
    return 0;
  }
  // Locked while this save lasts: what a killed save leaves is then told from one running.
  struct TempLock {
    int fd;
    ~TempLock() {
      if (fd >= 0) close(fd);
    }
  } lock{open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  LockTempBeingWritten(lock.fd);
  errno = 0;
  if (!writeTemp(temp)) {
    const int error = errno;
    unlink(temp.c_str());
    SetError(WriteFailure(path, estimatedBytes, error, u"The new version could not be written to " + U(temp) + u"."));
    return 0;
  }
  const bool existed = FileSizeOrMissing(path) >= 0;
  // An undo step that stands on the file keeps the old text when the new one takes its place.
  if (existed && !KeepSnapshotsOffFile(s->text, path)) {
    unlink(temp.c_str());
    SetError(u"The undo history keeps the text before a bulk edit in " + U(path) +
             u", and no copy of it could be made in the temporary folder.");
    return 0;
  }
  errno = 0;
  if (!RotateBackupFiles(s, path)) {
    const int error = errno;
    unlink(temp.c_str());
    SetError(WriteFailure(path, targetSize, error, u"The backup copy " + U(BackupPath(path)) + u" could not be made."));
    return 0;
  }
  if (!existed) chmod(temp.c_str(), 0666 & ~Platform_Files::ProcessUmask());
  if (G_BeforeReplaceForTest) G_BeforeReplaceForTest(path);
  Platform_Files::ReplaceResult replaced;
  if (!ReplaceWithTempFile(s, temp, path, &replaced)) {
    unlink(temp.c_str());
    const std::string bak = BackupPath(path);
    if (existed && FileSizeOrMissing(path) < 0 && FileSizeOrMissing(bak) >= 0)
      Platform_Files::CopyFileReplacing(bak, path);
    SetError(replaced.replaced ? U(replaced.message) : u"The new version could not be put in place of " + U(path) + u".");
    return 0;
  }
  return 1;
}

// Estimated bytes of the document in an encoding (a lower bound: one byte per unit, two for UTF-16).
int64_t EstimatedBytes(EditorSession* s, TextEncodingId enc) {
  const int64_t units = GetLength(s->text);
  return (enc == 2 || enc == 3) ? units * 2 + 2 : units + 3;
}

// What a session takes over from a full save to `path` in `enc`.
void TakeOverSavedPath(EditorSession* s, const std::string& path, TextEncodingId enc,
                       const std::string& previousTablePath) {
  s->path = path;
  s->text.sourcePath = path;
  RedetectSessionLanguage(s, 1);
  s->text.modified = 0;
  s->text.typingRun = 0;
  s->encoding.saveEncoding = enc;
  s->encoding.decodedEncoding = enc;
  s->encoding.hadByteOrderMark = WritesByteOrderMark(s->encoding, enc);
  if (path != previousTablePath) UpdateSessionPreviewMode(s, path);
  SetSessionModified(0, s);
  RememberFileStamp(s, path);
  DeleteRecoveryFiles(s);
  CallSlot(G_DocumentHooks.updateEncodingMenuChecks, s);
  AddRecentFile(path);
}

// Writes the document through the full save in `enc` with `markChoice`; the piece table keeps
// its own path, modified flag and typing run (the writer set them for the temp file).
int WriteDocumentThroughTemp(EditorSession* s, const std::string& path, TextEncodingId enc, int markChoice) {
  PieceTable& pt = s->text;
  const std::string keptPath = pt.sourcePath;
  const int64_t keptModified = pt.modified, keptTypingRun = pt.typingRun;
  return SaveThroughTemp(s, path, EstimatedBytes(s, enc), [&](const std::string& temp) {
    const int written = WriteDocumentToFileWithEncoding(pt, temp, enc, markChoice);
    pt.sourcePath = keptPath;
    pt.modified = keptModified;
    pt.typingRun = keptTypingRun;
    return written;
  });
}

// True when the document has characters the code page of `enc` lacks.
bool WouldLoseCharacters(EditorSession* s, TextEncodingId enc) {
  if (enc <= 3) return false;
  std::string bytes;
  bool lossy = false;
  const std::u16string text = GetText(s->text, 0, GetLength(s->text));
  return EncodeTextForEncoding(text, enc, bytes, &lossy) && lossy;
}

void ShowError(const std::u16string& text) { ShowMessage(u"Error", text, kMsgOk | kMsgIconError); }

void ShowSaveError(const std::string& path) {
  std::u16string text = u"Could not save file:\r\n" + U(path);
  if (!t_lastSaveError.empty()) text += u"\r\n\r\n" + t_lastSaveError;
  ShowError(text);
}

// The chosen filter's extension appended to a name that has none ("*" appends nothing).
std::string ApplySaveRequesterExtension(const std::string& name, const std::string& extensions, int pattern) {
  const size_t slash = name.find_last_of('/');
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  if (file.find('.') != std::string::npos && file.find_last_of('.') > 0) return name;
  std::string ext;
  size_t start = 0;
  for (int i = 0; start <= extensions.size(); ++i) {
    size_t end = extensions.find('|', start);
    if (end == std::string::npos) end = extensions.size();
    if (i == pattern) {
      ext = extensions.substr(start, end - start);
      break;
    }
    start = end + 1;
  }
  return ext.empty() || ext == "*" ? name : name + "." + ext;
}

}  // namespace

const std::u16string& LastSaveError() { return t_lastSaveError; }

std::string MakeSavingTempPath(EditorSession*, const std::string& path) {
  if (path.empty()) return {};
  const size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (folder.empty()) {
    char cwd[4096];
    folder = getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string(".");
    if (folder.back() != '/') folder += '/';
  }
  if (name.empty()) name = "document.txt";
  const std::string base = folder + "." + name + ".saving.tmp";
  // The new text is never readable by more people than the file's: the temp starts with the
  // target's mode (0600 for a new file; a new file gets the usual mode once it is whole).
  struct stat st {};
  const unsigned mode = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? unsigned(st.st_mode & 0777) : 0600;
  for (int64_t n = 0;; ++n) {
    const std::string candidate = n == 0 ? base : base + "." + std::to_string(n);
    // Claiming the name with O_EXCL means a file, folder or link already there is never used.
    const int fd = Platform_Files::FileOpen(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) {
      close(fd);
      return candidate;
    }
    if (errno != EEXIST) return {};
  }
}

int RotateBackupFiles(EditorSession*, const std::string& path) {
  if (path.empty()) return 0;
  if (FileSizeOrMissing(path) < 0) return 1;
  return MakeRotatedBackup(path);
}

int ReplaceWithTempFile(EditorSession*, const std::string& tempPath, const std::string& targetPath,
                        Platform_Files::ReplaceResult* last) {
  return AtomicReplaceFile(tempPath, targetPath, last);
}

int SaveDocumentToPath(EditorSession* session, const std::string& path) {
  SetError({});
  const std::u16string refused = CommandUnavailableReason(u"Save", session, 1);
  if (!CheckCommandAvailable(u"Save", session, 1)) {
    SetError(u"Save" + refused);
    return 0;
  }
  if (path.empty() || !session) return 0;
  EditorSession* s = session;
  // Live Tail's rolling cap dropped the start of the text: writing it back would cut the log.
  if (HoldsOnlyFileEnd(s) && !s->path.empty() && SamePath(path, s->path)) {
    SetError(u"This tab holds only the end of " + U(Platform_Files::NameOfPath(s->path)) + u"; use Save As.");
    return 0;
  }
  if (AppConfig.Editor.TrimTrailingWhitespaceOnSave &&
      CommandUnavailableReason(u"Trim Trailing Whitespace", s, 0).empty())
    CallSlot(G_DocumentHooks.trimTrailingWhitespace, s);

  // Same-length edits of a mapped large file saved to its own file: in place, under the log.
  if (s->largeFile.chunkEditingAllowed && !s->largeFile.chunks.empty() && (s->path.empty() || SamePath(path, s->path))) {
    if (RefuseReadOnlyTarget(path)) return 0;
    if (!WriteWal(path, s->largeFile.chunks)) {
      SetError(u"The change log " + U(WalPathFor(path)) + u" could not be written.");
      return 0;
    }
    if (!ApplySpansInPlace(path, s->largeFile.chunks)) {
      // The log stays: the next open completes or rolls back what was written.
      SetError(u"The changes could not be written into " + U(path) + u".");
      return 0;
    }
    unlink(WalPathFor(path).c_str());
    ChunkWalFree(s->largeFile.chunks);
    s->text.modified = 0;
    s->text.typingRun = 0;
    SetSessionModified(0, s);
    RememberFileStamp(s, path);
    DeleteRecoveryFiles(s);
    CallSlot(G_DocumentHooks.updateEncodingMenuChecks, s);
    AddRecentFile(path);
    return 1;
  }

  BreakTypingRun(s->text);
  TextEncodingId enc = SaveEncodingOf(s->encoding);
  if (WouldLoseCharacters(s, enc)) {
    const std::u16string name = EncodingDisplayName(enc);
    const int answer = ShowMessage(
        u"Characters would be lost",
        u"The text contains characters that " + name + u" cannot hold:\r\n" + U(path) +
            u"\r\n\r\nYes: save as UTF-8 instead, nothing is lost.\r\nNo: save as " + name +
            u" anyway; the missing characters become \"?\".\r\nCancel: do not save.",
        kMsgYesNoCancel | kMsgIconWarning);
    if (answer == kAnswerYes) {
      enc = 1;
    } else if (answer != kAnswerNo) {
      SetError(u"Saving was cancelled: " + name + u" cannot hold every character of the text.");
      return 0;
    }
  }
  const std::string previousTablePath = s->text.sourcePath;
  if (!WriteDocumentThroughTemp(s, path, enc, SaveMarkChoice(s->encoding, enc))) return 0;
  TakeOverSavedPath(s, path, enc, previousTablePath);
  return 1;
}

int SaveCurrentDocument(EditorSession* session) {
  EditorSession* s = GetSessionOrActive(session);
  if (!s) return 0;
  if (s->path.empty()) return SaveSessionAs(s);
  const std::string path = s->path;
  if (SaveDocumentToPath(s, path)) return 1;
  ShowSaveError(path);
  return 0;
}

int SaveSessionAs(EditorSession* session) {
  EditorSession* s = GetSessionOrActive(session);
  if (!s) return 0;
  const bool csv = CallSlot(G_TableModeSlots.tableModeOn, s) != 0;
  const std::string defaultName = !s->path.empty() ? s->path : csv ? "document.csv" : "document.txt";
  int pattern = 0;
  const std::u16string chosen =
      G_DocumentHooks.saveFileRequester
          ? G_DocumentHooks.saveFileRequester(u"Save As", U(defaultName),
                                              csv ? u"CSV (*.csv)|*.csv|Text (*.txt)|*.txt|All files (*.*)|*.*"
                                                  : u"Text (*.txt)|*.txt|All files (*.*)|*.*",
                                              &pattern)
          : std::u16string();
  if (chosen.empty()) return 0;
  const std::string target = ApplySaveRequesterExtension(Utf16ToUtf8(chosen), csv ? "csv|txt|*" : "txt|*", pattern);
  const bool grid = G_DocumentHooks.isCsvGridView && G_DocumentHooks.isCsvGridView(s);
  int ok = 0;
  if (csv && grid && CallSlot(G_TableModeSlots.hasHiddenColumns, s)) {
    SetError({});
    ok = SaveCsvWithoutHiddenColumns(s, target, 1);
    if (ok) {
      s->path = target;
      s->text.sourcePath = target;
      SetSessionModified(0, s);
      RememberFileStamp(s, target);
      DeleteRecoveryFiles(s);
      AddRecentFile(target);
    }
  } else {
    ok = SaveDocumentToPath(s, target);
  }
  if (!ok) ShowSaveError(target);
  // The tab's text is now the whole of the file it was written to.
  if (ok && SamePath(target, s->path) && G_LiveTailSlots.heldWholeFile) G_LiveTailSlots.heldWholeFile(s);
  return ok;
}

int SaveCsvWithoutHiddenColumns(EditorSession* session, const std::string& path, int reload) {
  if (!session || path.empty()) return 0;
  EditorSession* s = session;
  if (!CallSlot(G_TableModeSlots.hasHiddenColumns, s)) return SaveDocumentToPath(s, path);
  if (!G_DocumentHooks.csvLineWithoutHiddenColumns) {
    SetError(u"The table's lines cannot be written without their hidden columns.");
    return 0;
  }
  const TextEncodingId enc = NormalizeEncodingId(s->encoding.saveEncoding, 0);
  const std::u16string newline(LineBreakOfKind(GetLineEndingKind(s->text)));
  const std::string previousTablePath = s->text.sourcePath;
  const int ok = SaveThroughTemp(s, path, EstimatedBytes(s, enc), [&](const std::string& temp) {
    const int fd = open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return 0;
    bool good = WriteByteOrderMark(fd, enc, SaveMarkChoice(s->encoding, enc)) != 0;
    std::u16string pending;
    // Table mode chooses the delimiter on entry; one not chosen yet reads as ",".
    std::u16string delimiter = CallSlot(G_TableModeSlots.delimiter, s);
    if (delimiter.empty()) delimiter = u",";
    const int64_t lines = std::max<int64_t>(1, GetSessionLineCount(s));
    for (int64_t i = 0; good && i < lines; ++i) {
      pending += G_DocumentHooks.csvLineWithoutHiddenColumns(GetSessionLine(s, i), delimiter, s);
      if (i + 1 < lines) pending += newline;
      if (int64_t(pending.size()) >= G_CsvSaveChunkChars) {
        good = WriteTextChunkEncoded(fd, pending, enc) != 0;
        pending.clear();
      }
    }
    good = good && WriteTextChunkEncoded(fd, pending, enc) && FlushFile(fd);
    if (close(fd) != 0) good = false;
    return good ? 1 : 0;
  });
  if (!ok) return 0;
  CallSlot(G_TableModeSlots.forgetHiddenColumns, s);
  CallSlot(G_DocumentHooks.clearCsvSortAndHiddenColumns, s);
  if (reload) {
    if (OpenPathUsingCurrentPreferences(s, path)) return 1;
    return LoadDocumentFromPathWithEncoding(s, path, NormalizeEncodingId(s->encoding.requestedEncoding, 1));
  }
  TakeOverSavedPath(s, path, enc, previousTablePath);
  return 1;
}

int PromptSaveChanges(EditorSession* session) {
  EditorSession* s = GetSessionOrActive(session);
  if (!s || !s->stamp.modified) return 1;
  const int answer = ShowMessage(u"Unsaved changes", u"Save changes before continuing?",
                                 kMsgYesNoCancel | kMsgIconWarning);
  if (answer == kAnswerYes) return SaveCurrentDocument(s);
  return answer == kAnswerNo ? 1 : 0;
}

int PromptSaveAllSessions(TabContext* tab) {
  if (!tab || IsBackgroundOpRunning()) return 0;
  EditorSession* start = tab->activeSession;
  auto activate = [&](EditorSession* s) {
    if (tab->activeSession == s) return;
    tab->activeSession = s;
    CallSlot(G_DocumentHooks.refreshAfterTabSwitch, s);
  };
  const std::vector<EditorSession*> sessions = G_SessionList;
  for (EditorSession* s : sessions) {
    if (!FindOpenSession(s)) continue;
    activate(s);
    if (!PromptSaveChanges(s)) {
      activate(start);
      return 0;
    }
  }
  activate(start);
  return 1;
}

int SaveSessionWithOutcome(EditorSession* session, TextEncodingId encoding, int64_t lineEndingKind, int writeToDisk,
                           int allowLossy, std::string* outCode) {
  auto result = [&](const char* code, int r) {
    if (outCode) *outCode = code;
    return r;
  };
  if (outCode) outCode->clear();
  if (!session) return result("FAILED_NO_SESSION", 0);
  EditorSession* s = session;
  const TextEncodingId enc = NormalizeEncodingId(encoding == 0 ? 1 : encoding, 0);
  if (!allowLossy && WouldLoseCharacters(s, enc)) return result("FAILED_LOSSY", 0);
  s->encoding.saveEncoding = enc;
  s->encoding.decodedEncoding = enc;
  if (lineEndingKind > 0) s->text.lineEndingKind = lineEndingKind;
  SetSessionModified(1, s);
  if (writeToDisk && !s->path.empty()) {
    SetError({});
    // The mark follows the target's own flag, as the window's save in that encoding writes it.
    if (!WriteDocumentThroughTemp(s, s->path, enc, SaveMarkChoice(s->encoding, enc))) return result("FAILED_SAVE", 0);
    s->encoding.hadByteOrderMark = WritesByteOrderMark(s->encoding, enc);
    SetSessionModified(0, s);
    RememberFileStamp(s, s->path);
  }
  CallSlot(G_DocumentHooks.refreshStatusBar);
  CallSlot(G_SessionHooks.refreshActiveEditor);
  return result("OK", 1);
}

}  // namespace Document_Core
