// Time-sliced opening; see time_sliced_open.h.
#include "view/open/time_sliced_open.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/buffer/buffer_io.h"
#include "core/buffer/scan_parts.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/io/save_format.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "logs/state/live_tail_state.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/document/recent_files.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "core/work/slot_call.h"
#include "view/editing/caret_editing.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/carets/selections.h"
#include "view/open/session_utilities.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"
#include "view/paint/viewport_cache.h"
#include "view/rows/session_view_layout.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

AsyncOpenState& O() { return G_AsyncOpen; }

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void ShowProgress() {
  AsyncOpenProgress& r = G_AsyncOpenProgress;
  const AsyncOpenState& o = O();
  r.active = o.active;
  r.mode = o.phase == 2 ? 2 : 0;
  r.path = o.path;
  r.session = o.session;
  r.fileHandle = o.phase == 2 ? -1 : o.file;
  r.fileSize = o.total;
  if (o.phase == 2) {
    r.scanBytePos = o.textStart + o.progress.bytes.load(std::memory_order_relaxed);
    r.lines = 1 + o.progress.lineBreaks.load(std::memory_order_relaxed);
  } else {
    r.lines = o.lines;
  }
  FormatProgressStatus();
}

void FreeHead() {
  if (!O().head) return;
  FreeEditorSession(O().head);  // never in the session list
  O().head = nullptr;
}

// What the open road's table-mode test does with the same name: a ".csv" path (blanks trimmed,
// any case).
bool HeadShowsGrid(const std::string& path) {
  std::string name = path;
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  if (name.size() < 4) return false;
  for (size_t i = name.size() - 4; i < name.size(); ++i) name[i] = char(std::tolower((unsigned char)name[i]));
  return name.compare(name.size() - 4, 4, ".csv") == 0;
}

// The lines of the text's first kOpenHeadBytes bytes as a read-only document of its own, with the
// line breaks the scan finds (a lone CR breaks a line) and no caret. Null when nothing could be
// read.
EditorSession* MakeHead(const unsigned char* text, int64_t bytes, int64_t lineEndingKind) {
  const int64_t limit = std::min(bytes, kOpenHeadBytes);
  Document_Core::MappedTextScan scan;
  Document_Core::BeginMappedScan(scan, text, limit);
  Document_Core::StepMappedScan(scan, 0);
  if (scan.readError) return nullptr;
  std::vector<int64_t> starts = scan.lineStarts;
  int64_t units = scan.units;
  if (limit < bytes && starts.size() > 1) units = starts.back();  // whole lines only
  std::u16string shown;
  if (!Document_Core::AppendMappedUnits(shown, text, limit, scan.checkpoints, scan.isAscii != 0, 0, units)) return nullptr;
  while (!starts.empty() && starts.back() > units) starts.pop_back();
  auto* head = new (std::nothrow) EditorSession;
  if (!head) return nullptr;
  ResetEditorSession(head);
  Document_Core::SetText(head->text, std::move(shown), "", lineEndingKind);
  head->text.lineStarts.Assign(std::move(starts));
  Document_Core::SyncLineArray(head->text);
  head->source.readOnly = 1;
  CaretOf(head).blinkPhase = 0;
  CaretOf(head).caretLine = -1;
  // The gutter the whole file will need, guessed from the head's lines, so the rows stay put.
  const int64_t lines = Document_Core::GetLineCount(head->text);
  const int64_t guess = lines > 1 ? int64_t(double(bytes) * double(lines - 1) / double(limit)) : lines;
  ViewLayoutOf(head).gutterWidthPx = std::max(GetLineNumberGutterWidth(head), GutterWidthForLines(guess));
  return head;
}

// The scan, its line starts going straight into the document's line index part by part (no
// flat list beside it, no second pass over it). The parts read the file beside its mapping and
// give back what they mapped of it, so the mapping holds only what is shown, and closing the tab
// does not wait on removing a page-table entry for every page of the file.
void ScanToTables(const unsigned char* text, int64_t bytes, int parts) {
  AsyncOpenState& o = G_AsyncOpen;
  const bool mapping = o.view.mappingHandle == 1;
  const Document_Core::MappedTextSource file{mapping ? o.view.fileHandle : -1, o.textStart, mapping};
  if (Document_Core::ScanMappedTextInParts(text, bytes, parts, o.scan, &o.cancel, &o.progress, &o.lineIndex,
                                           &file) != Document_Core::kPartScanDone ||
      o.scan.readError)
    o.lineIndex = Document_Core::LineStartIndex();
  o.scanFinished.store(1, std::memory_order_release);
}

void StartScanThread() {
  AsyncOpenState& o = O();
  const unsigned char* text = o.view.viewAddress + o.textStart;
  const int64_t bytes = o.view.size - o.textStart;
  const int parts = LargeFile_Buffer::ScanPartCount(bytes);
  try {
    o.scanThread = std::make_unique<std::thread>([text, bytes, parts] { ScanToTables(text, bytes, parts); });
  } catch (...) {  // no thread to be had: the scan runs at the first step instead
    o.scanThread.reset();
  }
}

// Road 2 reads the first bytes for the mark and the head; a fault there is a file cut short.
bool ReadMark(const Platform_Files::MappedFileView& view, int64_t* textStart) {
  *textStart = 0;
  return Platform_Files::GuardedMappedRead([&] {
    const unsigned char* v = view.viewAddress;
    if (view.size > 2 && v[0] == 0xEF && v[1] == 0xBB && v[2] == 0xBF) *textStart = 3;
  });
}

void EmptyTheTab(EditorSession* s) {
  Document_Core::SaveFilePosition(s, "");
  s->path.clear();
  ResetSessionToEmptyDocument(s);
  SetSessionModified(0, s);
  ClampSessionCaret(s);
  UpdateVerticalScrollBars();
  EnsureCaretVisible(s);
  CallSlot(G_SessionHooks.drawTabBar);
  Document_Core::StartFreshHistory(s->text, 0);
}

void Stamp(int fd) {
  struct stat st {};
  if (fd >= 0 && fstat(fd, &st) == 0) {
    O().stampSize = int64_t(st.st_size);
    O().stampModified = int64_t(st.st_mtime);
  }
}

// Road 1, one slice: decodes what was read in the file's format, turns CR LF and lone CR into LF
// (keeping the first line break's kind) and appends whole chunks to the document. False at the
// end of the file.
bool ReadSlice(EditorSession* s) {
  AsyncOpenState& o = O();
  std::string bytes = std::move(o.undecoded);
  o.undecoded.clear();
  const size_t kept = bytes.size();
  bytes.resize(kept + size_t(kStreamSliceBytes));
  const ssize_t got = ::read(o.file, bytes.data() + kept, size_t(kStreamSliceBytes));
  bytes.resize(kept + size_t(std::max<ssize_t>(got, 0)));
  const bool atEnd = got <= 0;
  size_t whole = bytes.size();
  if (!atEnd)  // keep what the read cut (or what may still compose) for the next slice
    whole = size_t(DecodablePrefixLength(o.readFormat, reinterpret_cast<const unsigned char*>(bytes.data()),
                                         int64_t(bytes.size())));
  o.undecoded.assign(bytes, whole, std::string::npos);
  std::u16string text;
  DecodeBytesWithEncoding(o.readFormat, std::string_view(bytes.data(), whole), text);
  if (o.pendingCr) text.insert(text.begin(), u'\r');
  o.pendingCr = 0;
  if (!atEnd && !text.empty() && text.back() == u'\r') {  // its LF may come with the next slice
    text.pop_back();
    o.pendingCr = 1;
  }
  if (!o.lineEndingDecided) {
    const size_t br = text.find_first_of(u"\r\n");
    if (br != std::u16string::npos && (text[br] == u'\n' || br + 1 < text.size() || atEnd)) {
      o.lineEndingDecided = 1;
      o.lineEndingKind = text[br] == u'\n' ? kLineEndingLf
                         : br + 1 < text.size() && text[br + 1] == u'\n' ? kLineEndingCrLf
                                                                         : kLineEndingCr;
    }
  }
  NormalizeLineBreaks(text);
  o.lines += std::count(text.begin(), text.end(), u'\n');
  o.carry += text;
  Document_Core::PieceTable& pt = s->text;
  if (int64_t(o.carry.size()) >= kStreamInsertUnits || atEnd) {
    Document_Core::InsertText(pt, Document_Core::GetLength(pt), o.carry);
    o.carry.clear();
  }
  return !atEnd;
}

void EndOpenWithSentence(EditorSession* s, const std::u16string& sentence) {
  CancelAsyncOpen(s, 1);
  Document_Core::ShowStatusText(sentence);
}

}  // namespace

EditorSession* TimeSlicedOpenHead(EditorSession* s) {
  const AsyncOpenState& o = O();
  return o.active && s && o.session == s ? o.head : nullptr;
}

std::string PathBeingOpened(const EditorSession* s) {
  const AsyncOpenState& o = O();
  return o.active && s && o.session == s ? o.path : std::string();
}

void ResetAsyncOpenState() {
  AsyncOpenState& o = O();
  o.cancel.store(1);
  if (o.scanThread) {
    if (o.scanThread->joinable()) o.scanThread->join();  // before the bytes it reads go away
    o.scanThread.reset();
  }
  Platform_Files::UnmapFileView(o.view);
  if (o.file >= 0) ::close(o.file);
  o.file = -1;
  FreeHead();
  o.active = 0;
  o.token = 0;
  o.phase = 1;
  o.path.clear();
  o.session = nullptr;
  o.readFormat = 0;
  o.markBytes = 0;
  o.total = 1;
  o.lines = 0;
  o.carry.clear();
  o.undecoded.clear();
  o.pendingCr = 0;
  o.stampSize = -1;
  o.stampModified = 0;
  o.textStart = 0;
  o.lineEndingKind = 1;
  o.lineEndingDecided = 0;
  Document_Core::BeginMappedScan(o.scan, nullptr, 0);
  o.lineIndex = Document_Core::LineStartIndex();
  o.progress.bytes = 0;
  o.progress.lineBreaks = 0;
  o.scanFinished = 0;
  o.cancel.store(0);
  G_AsyncOpenProgress = AsyncOpenProgress{};
}

int BeginTimeSlicedOpen(EditorSession* s, const std::string& path) {
  if (!s || IsBackgroundOpRunning() || O().active) return 0;
  ResetAsyncOpenState();
  AsyncOpenState& o = O();
  const int64_t size = Document_Core::FileSizeOrMissing(path);
  EmptyTheTab(s);
  Platform_Files::MappedFileView view;
  int64_t textStart = 0;
  if (size >= G_TimeSlicedMappedMinimumBytes && Platform_Files::MapFileView(path, view) && ReadMark(view, &textStart)) {
    o.view = view;
    o.textStart = textStart;
    o.phase = 2;
    o.total = std::max<int64_t>(1, view.size);
    o.lines = 1;
    Stamp(view.fileHandle);
  } else {
    Platform_Files::UnmapFileView(view);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;  // the tab stays empty
    unsigned char mark[4] = {0, 0, 0, 0};
    const ssize_t got = ::pread(fd, mark, sizeof mark, 0);
    int64_t markBytes = 0;
    TextEncodingId format = DetectTextEncodingFromBuffer(mark, std::max<ssize_t>(got, 0), &markBytes);
    if (markBytes == 0) format = 1;  // no mark: read as UTF-8, like the mapped road
    if (markBytes > 0) ::lseek(fd, off_t(markBytes), SEEK_SET);
    o.file = fd;
    o.readFormat = format;
    o.markBytes = markBytes;
    o.phase = 1;
    o.total = std::max<int64_t>(1, size);
    Stamp(fd);
  }
  o.token = BeginBackgroundOp(kOpAsyncOpen);
  s->language.requestGeneration = o.token;
  o.active = 1;
  o.path = path;
  o.session = s;
  if (o.phase == 2) {
    o.head = MakeHead(o.view.viewAddress + o.textStart, o.view.size - o.textStart, 1);
    // A table shows its head as a grid already; the finished document enters table mode itself.
    if (o.head && HeadShowsGrid(path)) TableModeOf(o.head).CsvTableMode = 1;
    StartScanThread();
  }
  ShowProgress();
  // The tab and the window are named after the file now, not when the scan is done.
  CallSlot(G_SessionHooks.drawTabBar);
  CallSlot(G_SessionHooks.updateWindowTitle);
  UpdateCommandStates();
  RefreshActiveEditor();
  return 1;
}

void RunAsyncOpenStep(EditorSession*) {
  AsyncOpenState& o = O();
  if (!o.active) return;
  EditorSession* s = FindOpenSession(o.session);
  if (!s) {
    CancelAsyncOpen(nullptr, 1);
    return;
  }
  if (o.cancel.load() || IsBackgroundOpStale(o.token)) {
    CancelAsyncOpen(s, 1);
    return;
  }
  if (o.phase == 2) {
    if (!o.scanThread && !o.scanFinished.load()) {  // no worker could start: scan here, once
      ScanToTables(o.view.viewAddress + o.textStart, o.view.size - o.textStart, 1);
    }
    if (!o.scanFinished.load(std::memory_order_acquire)) {
      ShowProgress();
      return;
    }
    if (o.scanThread && o.scanThread->joinable()) o.scanThread->join();  // it has ended
    o.scanThread.reset();
    if (o.scan.readError) {
      EndOpenWithSentence(s, u"The file \"" + Utf8ToUtf16(o.path) +
                                 u"\" was cut short by another program while it was opened.");
      return;
    }
    FinishAsyncOpen(s);
    return;
  }
  const int64_t started = NowMs();
  while (NowMs() - started < kOpenSliceMs) {
    if (!ReadSlice(s)) {
      FinishAsyncOpen(s);
      return;
    }
  }
  ShowProgress();
}

int FinishAsyncOpen(EditorSession* s) {
  AsyncOpenState& o = O();
  if (!s) {
    CancelAsyncOpen(nullptr, 1);
    return 0;
  }
  if (!IsBackgroundOpKind(kOpAsyncOpen, o.token)) {
    CancelAsyncOpen(s, 0);
    return 0;
  }
  Document_Core::PieceTable& pt = s->text;
  const bool mapped = o.phase == 2;
  if (mapped) {
    Document_Core::MappedTextScan& scan = o.scan;
    if (!Document_Core::AdoptScannedMapping(pt, o.path, o.view, o.textStart, scan.units, scan.lineEndingKind,
                                            scan.isAscii, std::move(o.lineIndex), std::move(scan.checkpoints))) {
      EndOpenWithSentence(s, u"The file \"" + Utf8ToUtf16(o.path) + u"\" could not be opened.");
      return 0;
    }
  } else {
    pt.lineEndingKind = o.lineEndingKind;
    ::close(o.file);
    o.file = -1;
  }
  Document_Core::StartFreshHistory(pt, 1);
  Document_Core::BreakTypingRun(pt);
  s->largeFile.largeFileMode = 0;
  s->largeFile.chunkEditingAllowed = 0;

  SessionEncodingState& enc = s->encoding;
  enc.requestedEncoding = NormalizeEncodingId(enc.requestedEncoding, 1);
  const TextEncodingId read = mapped ? 1 : NormalizeEncodingId(o.readFormat, 0);
  const int64_t mark = mapped ? (o.textStart == 3 ? 1 : 0) : (o.markBytes > 0 ? 1 : 0);
  Document_Core::TakeReadFormat(enc, read, int(mark));
  ClearLiveTailState(s, 0);
  PaneStateOf(s).TopLineValue = 0;
  CollapseRectSelectionToCaret(s);
  InvalidateViewportCache(s);
  ViewLayoutOf(s).gutterWidthPx = GetLineNumberGutterWidth(s);

  const std::string path = o.path;
  const int64_t stampSize = o.stampSize, stampModified = o.stampModified;
  const int64_t token = o.token;
  // The head goes before the real rows paint, and the record before anything the bookkeeping
  // below starts can see it.
  ResetAsyncOpenState();
  s->language.requestGeneration = 0;
  Document_Core::ShowLoadedDocument(s, path, stampSize, stampModified);
  EndBackgroundOp(token);
  Document_Core::ShowStatusText(u"");
  SetSessionModified(0, s);
  CallSlot(Document_Core::G_DocumentHooks.updateEncodingMenuChecks, s);
  UpdateCommandStates();
  RefreshActiveEditor();
  return 0;
}

void RegisterTimeSlicedOpen() {
  Document_Core::G_DocumentHooks.openFileTimeSliced = [](EditorSession* s, const std::string& path) {
    return BeginTimeSlicedOpen(s, path);
  };
  G_BackgroundStepSlots.stepAsyncOpen = [] { RunAsyncOpenStep(GetSessionOrActive(nullptr)); };
}
