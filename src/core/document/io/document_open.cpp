// The open road; see document_open.h.
#include "core/document/io/document_open.h"
#include "core/files/file_safety.h"
#include "core/work/slot_call.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/archive/archive_kinds.h"
#include "core/work/background_op.h"
#include "core/document/large/chunk_wal.h"
#include "core/document/document_hooks.h"
#include "core/document/io/compressed_open.h"
#include "core/document/io/document_save.h"
#include "core/document/io/save_format.h"
#include "core/document/session/editor_session.h"
#include "core/document/session/caret_slots.h"
#include "core/document/session/live_tail_slots.h"
#include "core/document/session/session_preview_slots.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/worker_events.h"
#include "core/buffer/mapped/mapped_line_index.h"
#include "core/files/path_identity.h"
#include "core/document/recent_files.h"
#include "core/document/session/session_line_head.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "platform/os/files/file_probe.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/large/large_file_session.h"
#include "core/document/crash_recovery.h"

namespace Document_Core {

namespace {

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasUtf16Mark(std::string_view head) {
  if (head.size() < 2) return false;
  const auto b0 = static_cast<unsigned char>(head[0]), b1 = static_cast<unsigned char>(head[1]);
  return (b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF);
}

void ShowError(const std::u16string& text) { ShowMessage(u"Error", text, kMsgOk | kMsgIconError); }

void SetActive(EditorSession* session) {
  if (G_ActiveTab) G_ActiveTab->activeSession = session;
}

void ShowOpenRefusal(const std::u16string& sentence) {
  ShowStatusText(sentence);
  ShowError(sentence);
}

// Running out of memory while a file is read or decoded ends only that open: the session is
// changed only once the text and its line index are in hand.
template <class Open>
int OpenOrReportMemory(const std::string& path, Open&& open) {
  try {
    return open();
  } catch (const std::bad_alloc&) {
    ShowOpenRefusal(u"Not enough memory to open \"" + Utf8ToUtf16(path) + u"\".");
    return 0;
  }
}

// Why the last open on this road failed, and whether the user was told already: the opener
// that asked shows one box, never a second after the refusal.
std::u16string g_openFailure;
bool g_openFailureShown = false;

// The probe of the open road: one open, one fstat. 1 for a regular file; a FIFO, socket or
// device is refused at once with its sentence; a missing path or a folder answers 0 quietly
// (the reason kept for the opener's message).
int ProbeForOpening(const std::string& path, Platform_Files::FileProbe& probe) {
  if (Platform_Files::OpenFileProbe(path, probe)) return 1;
  g_openFailure = OpenFailureSentence(path, probe);
  if (probe.exists && !probe.folder && !probe.regular) {
    ShowOpenRefusal(g_openFailure);
    g_openFailureShown = true;
  }
  return 0;
}

// The box of an open that failed, unless its refusal was shown: the path and, when known, why.
void ShowOpenFailure(const std::string& path) {
  if (g_openFailureShown) return;
  std::u16string text = u"Could not open file:\r\n" + Utf8ToUtf16(path);
  if (!g_openFailure.empty()) text += u"\r\n" + g_openFailure;
  ShowError(text);
}

int LoadProbedDocument(EditorSession* session, const std::string& path, Platform_Files::FileProbe& probe,
                       TextEncodingId encoding);

std::u16string ZipNotOpenedSentence(const std::string& path) {
  return u"\"" + Utf8ToUtf16(FileName(path)) +
         u"\" is a zip archive, which the editor does not open. To search inside it, choose the scope "
         u"\"Files in Folder\" in the find bar: Find in Files reads every entry of the archives in the folder. "
         u"The editor opens single compressed files: gzip (.gz), bzip2 (.bz2), xz (.xz) and zstd (.zst).";
}

}  // namespace

int64_t FileSizeOrMissing(const std::string& path) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return int64_t(st.st_size);
}

std::u16string UnrestoredSaveSentence(const std::string& path, const std::string& reason) {
  return u"\"" + Utf8ToUtf16(path) + u"\" could not be restored from its interrupted save: " + Utf8ToUtf16(reason) + u".";
}

void MarkUnrestoredSave(EditorSession* session, const std::u16string& sentence) {
  if (sentence.empty()) return;
  ShowStatusText(sentence);
  ShowError(sentence);
  if (!session) return;
  session->source.readOnly = 1;
  session->largeFile.chunkEditingAllowed = 0;
  SetSessionReadOnlyReason(session, sentence);
}

std::u16string SettleInterruptedSave(const std::string& path) {
  RemoveSaveLeftovers(path);
  if (access(WalPathFor(path).c_str(), F_OK) != 0) return {};  // the common case: no log at all
  if (!HasOwnWal(path)) {
    CheckAndRecoverWal(path);  // drops debris; a foreign log stays untouched
    return {};
  }
  // "No" is both the recommended and the headless answer: recovery then keeps a save whose
  // new bytes are all in place and rolls any other back, so the file is wholly old or new.
  const int answer = ShowMessage(
      u"Interrupted Save",
      u"An in-place save of this file was interrupted:\r\n" + Utf8ToUtf16(path) +
          u"\r\n\r\nKeep the file exactly as it is now?\r\n\r\n"
          u"No (recommended): complete or roll back the interrupted save, so that the file holds either the "
          u"saved version or the one before it.\r\n"
          u"Yes: keep the bytes as they are and discard the record of the interrupted save.",
      kMsgYesNo | kMsgIconWarning);
  if (answer == kAnswerYes) {
    unlink(WalPathFor(path).c_str());
    return {};
  }
  std::string reason;
  CheckAndRecoverWal(path, &reason);
  return reason.empty() ? std::u16string() : UnrestoredSaveSentence(path, reason);
}

namespace {

// Steps 5 to 11 of the open road, once an interrupted save is settled; every decision reads the
// probe record, never the file again.
int OpenSettledPath(EditorSession* session, const std::string& path, Platform_Files::FileProbe& probe,
                    TextEncodingId encoding) {
  Platform_Files::ReadProbeHead(probe);
  const std::string_view head = probe.head;
  const int64_t size = probe.size;
  bool largeViewAllowed = true;

  const int64_t archive = Platform_Archive::ArchiveKindOf(path, head, size);
  if (archive != Platform_Archive::kArchiveNone) {
    ShowStatusText(u"Unsupported format: " + Utf8ToUtf16(FileName(path)));
    if (CallSlot(G_DocumentHooks.mainWindowExists))
      ShowMessage(u"Unsupported Archive",
                  u"Quorvex does not support opening " + Platform_Archive::ArchiveKindName(archive) +
                      u" archives.\r\nPlease extract this file using an external tool (such as 7-Zip, WinRAR, or "
                      u"tar) before opening.\r\n\r\nFile: " +
                      Utf8ToUtf16(path),
                  kMsgOk | kMsgIconWarning);
    return 0;
  }
  const std::string ext = LowerExtension(path);
  if (ext == "parquet") return CallSlot(G_DocumentHooks.openParquetAsGrid, session, path);
  if (ext == "jsonl" || ext == "ndjson") return CallSlot(G_DocumentHooks.openNdjsonGrid, session, path);
  const int64_t compression = Platform_Archive::CompressionKindOf(path, head);
  if (compression == Platform_Archive::kCompressionZip) {
    // A zip holds many files and a tab shows one: the opener's box says where archives are read.
    g_openFailure = ZipNotOpenedSentence(path);
    ShowStatusText(g_openFailure);
    return 0;
  }
  if (compression != Platform_Archive::kCompressionNone)
    return OpenCompressedFile(session, path);

  if (session) {
    session->source.readOnly = 0;
    session->source.readOnlyReason.clear();
    session->encoding.requestedEncoding = encoding;
  }
  if (encoding == 0 && size >= 2 && HasUtf16Mark(head)) largeViewAllowed = false;
  const bool utf8OrAuto = encoding == 0 || encoding == 1;
  if (largeViewAllowed && utf8OrAuto && size >= G_LargeViewThresholdBytes &&
      OpenLargeFileInSession(session, path, encoding)) {
    CallSlot(G_DocumentHooks.updateEncodingMenuChecks, session);
    return 1;
  }
  const bool sliced = largeViewAllowed && utf8OrAuto && size >= G_TimeSlicedThresholdBytes;
  if (sliced && IsBackgroundOpRunning()) {  // one open at a time, and never a whole load instead
    ShowStatusText(u"\"" + Utf8ToUtf16(FileName(path)) + u"\" was not opened: another operation is still running.");
    return 0;
  }
  if (sliced && CallSlot(G_DocumentHooks.openFileTimeSliced, session, path)) {
    if (session) {
      session->encoding.decodedEncoding = 1;
      session->encoding.hadByteOrderMark = 0;
      session->encoding.saveEncoding = 1;
      session->encoding.writeUtf8Bom = 0;
    }
    CallSlot(G_DocumentHooks.updateEncodingMenuChecks, session);
    return 1;
  }
  return LoadProbedDocument(session, path, probe, encoding);
}

}  // namespace

int OpenPathUsingCurrentPreferences(EditorSession* session, const std::string& given) {
  // A tab keeps the absolute path: its saves, recovery record and recent entry stay right after
  // the program is started from another folder.
  const std::string path = LexicalAbsolutePath(given);
  return OpenOrReportMemory(path, [&] {
    const TextEncodingId encoding = NormalizeEncodingId(G_OpenEncoding, 1);
    if (CallSlot(G_DocumentHooks.isSideBySideDiffActive)) ResetDiffViewState();
    Platform_Files::FileProbe probe;
    if (!ProbeForOpening(path, probe)) return 0;
    // Settled before the first byte is read: the rollback writes through its own descriptor and
    // never changes the size, so the probe's record stays true.
    const std::u16string unrestored = SettleInterruptedSave(path);
    const int opened = OpenSettledPath(session, path, probe, encoding);
    if (opened) MarkUnrestoredSave(session, unrestored);
    return opened;
  });
}

int OpenTempFileAsUntitled(EditorSession* session, const std::string& given) {
  if (!session) return 0;
  const std::string path = LexicalAbsolutePath(given);
  session->source.opensUntitled = 1;
  const int opened = OpenPathUsingCurrentPreferences(session, path);
  // A time-sliced open consumes the flag when it finishes (a cancel clears it); every other road
  // has consumed it already, or failed.
  const AsyncOpenProgress& pending = G_AsyncOpenProgress;
  const bool finishing = opened && pending.active && pending.path == path;
  if (!finishing) session->source.opensUntitled = 0;
  if (!opened) return 0;
  // Owned from here on: the open released what the tab held before (and with it any earlier
  // temp file), and the tab's release deletes this one once nothing reads it.
  SessionSourceState& src = session->source;
  if (!src.tempDecompressedPath.empty() && src.tempDecompressedPath != path) unlink(src.tempDecompressedPath.c_str());
  src.tempDecompressedPath = path;
  return 1;
}

int LoadDocumentFromPathWithEncoding(EditorSession* session, const std::string& given, TextEncodingId encoding) {
  if (!session) return 0;
  const std::string path = LexicalAbsolutePath(given);
  return OpenOrReportMemory(path, [&] {
    Platform_Files::FileProbe probe;
    if (!ProbeForOpening(path, probe)) return 0;
    Platform_Files::ReadProbeHead(probe);
    if (Platform_Archive::CompressionKindOf(path, probe.head) != Platform_Archive::kCompressionNone)
      return OpenCompressedFile(session, path);
    return LoadProbedDocument(session, path, probe, encoding);
  });
}

namespace {

int LoadProbedDocument(EditorSession* session, const std::string& path, Platform_Files::FileProbe& probe,
                       TextEncodingId encoding) {
  if (!session) return 0;
  encoding = NormalizeEncodingId(encoding, 1);
  // Read first: until the new text is in hand the session keeps its document, its mapping and
  // its live tail, so a failed reload never leaves the path over an empty buffer.
  std::u16string text;
  TextEncodingId detected = 1;
  int64_t lineEndingKind = kLineEndingLf;
  int mark = 0;
  EncodingErrorState errors;  // the session's list changes only after a successful decode
  {
    std::string bytes;
    if (!ReadProbedFile(probe, path, bytes)) return 0;
    if (!DecodeFileText(&errors, path, std::move(bytes), encoding, &text, &detected, &lineEndingKind, &mark)) return 0;
  }

  SaveFilePosition(session, "");
  if (CallSlot(G_DocumentHooks.isSideBySideDiffActive)) ResetDiffViewState();
  BreakTypingRun(session->text);
  // The text is moved in, never copied (one decoded copy at any time), and SetText builds the
  // line index before it touches the table: running out of memory here leaves the old document.
  SetText(session->text, std::move(text), path, lineEndingKind);
  session->encodingErrors = std::move(errors);
  ReleaseSessionLargeFile(session);
  session->largeFile.largeFileMode = 0;
  session->largeFile.chunkEditingAllowed = 0;
  ChunkWalFree(session->largeFile.chunks);
  StopSessionLiveTail(session, 0);

  BreakTypingRun(session->text);

  SessionEncodingState& enc = session->encoding;
  enc.requestedEncoding = encoding;
  TakeReadFormat(enc, detected, mark);

  ShowLoadedDocument(session, path, probe.size, probe.modified);  // the stamp as the read saw it
  return 1;
}

}  // namespace

int LoadDocumentFromPath(EditorSession* session, const std::string& path) {
  if (!session) return 0;
  return LoadDocumentFromPathWithEncoding(session, path, NormalizeEncodingId(session->encoding.requestedEncoding, 1));
}

int ReopenFileWithEncoding(EditorSession* session, TextEncodingId encoding) {
  if (!session || session->path.empty()) return 0;
  if (!PromptSaveChanges(session)) return 0;
  const TextEncodingId normalised = NormalizeEncodingId(encoding, 1);
  const std::string path = session->path;
  if (!LoadDocumentFromPathWithEncoding(session, path, normalised)) {
    ShowError(u"Could not reopen file with encoding:\r\n" + EncodingDisplayName(normalised) + u"\r\n" +
              Utf8ToUtf16(path));
    return 0;
  }
  return 1;
}

int OpenFileInNewSession(EditorSession* session, const std::string& given) {
  if (given.empty()) return 0;
  const std::string path = LexicalAbsolutePath(given);
  g_openFailure.clear();
  g_openFailureShown = false;
  EditorSession* current = session ? FindOpenSession(session) : GetSessionOrActive(nullptr);
  if (!current && !G_SessionList.empty()) current = G_SessionList.front();
  if (current && IsSessionPristine(current) && G_SessionList.size() == 1) {
    if (OpenPathUsingCurrentPreferences(current, path)) return 1;
    ShowOpenFailure(path);
    return 0;
  }
  EditorSession* previous = GetSessionOrActive(nullptr);
  EditorSession* fresh = G_DocumentHooks.newSession ? G_DocumentHooks.newSession()
                                                    : CreateEditorSession(G_ActiveTab);
  if (!fresh) {
    ShowError(u"Could not create a new editor session.");
    return 0;
  }
  SetActive(fresh);
  if (OpenPathUsingCurrentPreferences(fresh, path)) return 1;
  DestroyEditorSession(fresh);
  if (previous && FindOpenSession(previous)) SetActive(previous);
  ShowOpenFailure(path);
  return 0;
}

void ShowLoadedDocument(EditorSession* session, const std::string& path, int64_t stampSize, int64_t stampModified) {
  if (!session) return;
  const bool untitled = session->source.opensUntitled != 0;
  session->source.opensUntitled = 0;
  session->path = untitled ? std::string() : path;
  session->source.archiveEntryName.clear();
  if (!untitled) AddRecentOpenedFile(path);  // it was just read: it exists
  UpdateSessionPreviewMode(session, path);
  RedetectSessionLanguage(session, 0);

  PlaceCaret(session, {0, 0, 0, -1}, kCaretPlaceShown);
  CallSlot(G_DocumentHooks.clearSelectionAtCaret, session);
  CallSlot(G_DocumentHooks.onSessionTextChanged, session, int64_t(0));
  // The gutter the new text's line count needs, not the one the tab's earlier text left, before
  // the caret is kept in view and the remembered position restored against the text's width.
  CallSlot(G_WorkerEventHooks.recomputeGutterWidth, session);
  session->features.Notify(session, SessionFeatureEvent::kDocumentLoaded);
  CallSlot(G_SessionHooks.clampCaret, session);
  CallSlot(G_SessionHooks.ensureCaretVisible, session);
  SetSessionModified(0, session);
  if (untitled) {
    CallSlot(G_DocumentHooks.autoToggleCsvTableModeByName, session, path);  // the file's name says what it holds
  } else {
    CallSlot(G_DocumentHooks.autoToggleCsvTableMode, session);
  }
  if (!untitled && RestoreFilePosition(session, path)) {
    CallSlot(G_DocumentHooks.clearSelectionAtCaret, session);
    CallSlot(G_SessionHooks.clampCaret, session);
    CallSlot(G_SessionHooks.ensureCaretVisible, session);
  }
  RememberFileStampOf(session, untitled ? -1 : stampSize, stampModified);
  CallSlot(G_DocumentHooks.scheduleLogIndexingJobs, session);
  DeleteRecoveryFiles(session);
  CallSlot(G_DocumentHooks.updateEncodingMenuChecks, session);
  CallSlot(G_DocumentHooks.updateModeMenuChecks, session);
  CallSlot(G_DocumentHooks.updateCommandStates, session);
  CallSlot(G_SessionHooks.refreshActiveEditor);
}

void RememberFileStamp(EditorSession* session, const std::string& path) {
  if (!session) return;
  const std::string& p = path.empty() ? session->path : path;
  struct stat info {};
  if (!p.empty() && stat(p.c_str(), &info) == 0) {
    RememberFileStampOf(session, int64_t(info.st_size), int64_t(info.st_mtime));
    return;
  }
  RememberFileStampOf(session, -1, 0);
}

void RememberFileStampOf(EditorSession* session, int64_t size, int64_t modified) {
  if (!session) return;
  SessionFileStamp& st = session->stamp;
  st.changePending = 0;
  st.observedSize = -1;
  st.observedDate = 0;
  st.stampKnown = size >= 0 ? 1 : 0;
  st.stampSize = size;
  st.stampDate = size >= 0 ? modified : 0;
}

void RedetectSessionLanguage(EditorSession* session, int force) {
  if (!session) return;
  const std::u16string firstLine = GetSessionLineHead(session, 0, kSniffedLineUnits);
  const std::string ext = LowerExtension(session->path);
  const int64_t oldLanguage = session->language.CurrentHostGrammarID;
  int64_t language = G_DocumentHooks.languageFromShebang ? G_DocumentHooks.languageFromShebang(firstLine, ext) : 0;
  // An untitled tab keeps the language it was opened with (a generated script, a JSON preview)
  // while its text names none; a new document starts as plain text.
  if (language == 0 && session->path.empty()) language = oldLanguage;
  session->language.CurrentHostGrammarID = language;
  CallSlot(G_DocumentHooks.setDocumentLanguage, session, language);
  const bool changed = language != oldLanguage;
  if (force || changed) CallSlot(G_DocumentHooks.invalidateHighlightFrom, session, int64_t(0));
  if (G_SessionPreviewSlots.languageSet) G_SessionPreviewSlots.languageSet(session, changed, force);
}

void UpdateSessionPreviewMode(EditorSession* session, const std::string& path) {
  if (session && G_SessionPreviewSlots.fileOpened) G_SessionPreviewSlots.fileOpened(session, path);
}

void ResetDiffViewState() { CallSlot(G_DocumentHooks.resetDiffViewState); }

EditorSession* FindSessionByPath(const std::string& path) {
  const std::string key = NormalizedAbsolutePath(path);
  if (key.empty()) return nullptr;
  for (EditorSession* s : G_SessionList)
    if (s && !s->path.empty() && NormalizedAbsolutePath(s->path) == key) return s;
  return nullptr;
}

int CloseSessionAtIndex(TabContext* tab, int64_t index) {
  if (!tab || IsBackgroundOpRunning()) return 0;
  if (index < 0 || index >= int64_t(G_SessionList.size())) return 0;
  EditorSession* s = G_SessionList[size_t(index)];
  if (!s) return 0;
  if (tab->activeSession == s) return CallSlot(G_DocumentHooks.closeActiveTab, tab);
  EditorSession* previous = tab->activeSession;
  tab->activeSession = s;
  const int goOn = PromptSaveChanges(s);
  tab->activeSession = previous;
  if (!goOn) return 0;
  DestroyEditorSession(s);
  CallSlot(G_DocumentHooks.refreshAfterTabSwitch, previous);
  return 1;
}

void MarkOpenedReadOnlyByView() {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return;
  s->source.readOnly = 1;
  SetSessionReadOnlyReason(s, u"Opened read-only (--view)");
  CallSlot(G_DocumentHooks.updateMainWindowTitle);
  CallSlot(G_DocumentHooks.refreshStatusBar);
}

}  // namespace Document_Core
