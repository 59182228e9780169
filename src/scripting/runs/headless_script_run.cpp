// The headless script run (see headless_script_run.h).
#include "scripting/runs/headless_script_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <thread>

#include "core/buffer/buffer_io.h"
#include "core/buffer/mapped/lazy_line_index.h"
#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/io/document_open.h"
#include "core/document/io/save_format.h"
#include "core/document/session/editor_session.h"
#include "core/files/document_writer.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "platform/os/files/mapped_file.h"
#include "platform/os/process/thread_priority.h"
#include "scripting/callback_table.h"
#include "scripting/runs/script_files.h"
#include "scripting/runs/script_runs.h"
#include "tabular/grid/csv_table_format.h"

namespace {

bool NamesFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// What the run decides its input's open by, looked at once: one stat, and the first two bytes
// of a regular file.
struct InputLook {
  bool named = false;    // it exists and is not a folder
  bool regular = false;  // a regular file (a FIFO or device never blocks the run)
  int64_t size = 0;
  bool utf16 = false;    // begins with a UTF-16 byte-order mark (the mapped reader reads UTF-8 only)
};

InputLook LookAtInput(const std::string& path) {
  InputLook look;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return look;
  look.named = !S_ISDIR(st.st_mode);
  look.regular = S_ISREG(st.st_mode);
  look.size = st.st_size;
  if (!look.regular) return look;
  unsigned char head[2] = {0, 0};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return look;
  const bool two = ::read(fd, head, 2) == 2;
  ::close(fd);
  look.utf16 = two && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF));
  return look;
}

// Whether the window would read the mapped file as UTF-8: it maps a file from its time-sliced
// threshold up and reads it so whatever its bytes; a smaller one it decodes whole in the encoding
// its detection names (UTF-8 for a UTF-8 mark or well-formed bytes, else ANSI). The check is one
// pass over the view, skipped when the index scan already found nothing but ASCII.
bool WindowReadsMappedAsUtf8(const Document_Core::PieceTable& pt) {
  if (!pt.mapped || pt.map.size >= Document_Core::G_TimeSlicedThresholdBytes) return true;
  if (pt.isAscii && !pt.lazyScan) return true;
  TextEncodingId detected = 1;
  const bool read = Platform_Files::GuardedMappedRead(
      [&] { detected = DetectTextEncodingFromBuffer(pt.map.viewAddress, pt.map.size, nullptr); });
  return !read || detected == 1;  // a file cut under the mapping is left to the mapped reader's errors
}

// The input read and decoded whole, its encoding detected as the window does; 1 when the
// document holds it.
bool ReadInputWhole(EditorSession* s, const std::string& path) {
  std::u16string text;
  int64_t ending = kLineEndingLf;
  TextEncodingId read = 1;
  int mark = 0;
  if (!ReadFileTextWithEncoding(nullptr, path, 0, &text, &read, &ending, &mark)) return false;
  Document_Core::SetText(s->text, std::move(text), path, ending);
  Document_Core::TakeReadFormat(s->encoding, read, mark);
  return true;
}

// The input mapped and indexed whole, to be read in place: a script that asks for the line count
// reads the whole file as a rule (a block of lines at a time), so the pages the index scan maps
// serve every read after it, where reading the file (as the document does by default, so as not
// to keep the pages of a file shown in a window) would copy each byte twice, at the scan and at
// the script's read. The view keeps no descriptor: every read goes through the mapping.
int MapInputToReadInPlace(Document_Core::PieceTable& pt, const std::string& path) {
  Platform_Files::MappedFileView view;
  if (!Platform_Files::MapFileView(path, view)) return 0;
  if (view.fileHandle >= 0) ::close(view.fileHandle);
  view.fileHandle = -1;
  return Document_Core::InitFromMappedView(pt, path, view);
}

// The input as the window opens a big file: mapped read-only, never decoded as a whole (the
// document reads the bytes where they lie, and what the script leaves alone is written back as it
// was). With `wholeIndex` its lines are indexed here, on the open's thread, while the script
// engine starts (a .csv file as the window maps it, since its table's exports read the file
// through its descriptor; any other to be read in place); without, the script starts at once and
// its lines are indexed as it asks for them (core/buffer/mapped/lazy_line_index.h), so a script
// that stops at its first match reads only the start of the file, and whether the window would
// read it in another encoding is asked beside the script (LegacyInputCheck). A file that cannot be
// mapped (an empty one), that is UTF-16 (by its mark), or that the window would decode in another
// encoding (a small legacy file) is read and decoded whole instead, and written back in its
// encoding. 1 when the document holds the file.
bool OpenInput(EditorSession* s, const std::string& path, const InputLook& look, bool wholeIndex) {
  if (!look.regular) return false;
  const auto mapWhole = [&] {
    return (IsCsvPath(path) ? Document_Core::InitFromMappedFile(s->text, path)
                            : MapInputToReadInPlace(s->text, path)) == 1;
  };
  if (!look.utf16 && (wholeIndex ? mapWhole() && WindowReadsMappedAsUtf8(s->text)
                                 : Document_Core::InitFromMappedFileLazily(s->text, path) == 1)) {
    Document_Core::TakeReadFormat(s->encoding, 1, Document_Core::MappedOriginalHasUtf8Mark(s->text));
    return true;
  }
  return ReadInputWhole(s, path);
}

// Whether the window would read a lazily indexed input as UTF-8 (WindowReadsMappedAsUtf8), asked
// on a thread of its own while the script runs and waited for only when the document first hands
// the script a byte that is not ASCII or needs its whole (an edit, the length, the save: see
// LazyIndexGate). ASCII reads the same in every code page, so a script that reads ASCII lines
// and stops never waits, and its end stops the check. When the window would read the file in
// its code page, the document is read whole in it before the script sees anything else of it.
class LegacyInputCheck {
 public:
  ~LegacyInputCheck() { Stop(); }
  void Start(EditorSession* s, const std::string& path) {
    Document_Core::PieceTable& pt = s->text;
    if (!pt.mapped || pt.map.size >= Document_Core::G_TimeSlicedThresholdBytes ||
        Document_Core::MappedOriginalHasUtf8Mark(pt))
      return;
    if (!pt.lazyScan) {  // indexed already: asked here
      if (!WindowReadsMappedAsUtf8(pt)) ReadAgain(s, path);
      return;
    }
    session_ = s;
    const unsigned char* view = pt.map.viewAddress;
    const int64_t size = pt.map.size;
    thread_ = std::jthread([this, view, size] {
      int answer = 1;
      const bool read = Platform_Files::GuardedMappedRead(
          [&] { answer = IsValidUtf8BufferUnlessStopped(view, size, stop_); });
      utf8_ = !read || answer != 0;  // a file cut under the mapping is left to the mapped reader's errors
    });
    Document_Core::SetLazyIndexGate(pt, [this, s, path](Document_Core::PieceTable&) {
      if (thread_.joinable()) thread_.join();
      return !utf8_ && ReadAgain(s, path);
    });
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (session_) Document_Core::SetLazyIndexGate(session_->text, nullptr);
    session_ = nullptr;
  }

 private:
  // Nobody can undo a run from the command line: the document read again keeps no history either.
  static bool ReadAgain(EditorSession* s, const std::string& path) {
    if (!ReadInputWhole(s, path)) return false;
    Document_Core::StartFreshHistory(s->text, 0);
    return true;
  }
  EditorSession* session_ = nullptr;
  std::atomic<bool> stop_{false};
  bool utf8_ = true;  // written by the thread, read after it is joined
  std::jthread thread_;
};

// The document written to `path` as the window saves it: in the encoding and with the mark or
// none that the input was read with (or that the script chose). UTF-8 is written straight from
// the pieces, the mapped bytes as they lie; any other encoding through the encoder. Either way
// a temp beside `path` is renamed over it once whole.
bool WriteOutput(EditorSession* s, const std::string& path) {
  Document_Core::CompleteLineIndex(s->text);  // which may find the input is read in another encoding
  const TextEncodingId encoding = Document_Core::SaveEncodingOf(s->encoding);
  const int mark = Document_Core::SaveMarkChoice(s->encoding, encoding);
  if (encoding == 1) return Document_Core::WriteDocumentToFile(s->text, path, nullptr, mark == 1) != 0;
  return ReplaceFileWithDocumentEncoded(s->text, path, encoding, mark) != 0;
}

// A session of its own, freed with its document.
struct PrivateSession {
  EditorSession* s = new EditorSession;
  PrivateSession() { ResetEditorSession(s); }
  ~PrivateSession() { FreeEditorSession(s); }
};

// Notices the input being cut short under the run. The document reads a mapped input where it
// lies, and a read past a new end of the file either faults (the guard turns that into a failed
// read) or comes back short: the script is handed U+FFFD where the bytes went, and its result
// must not pass for the file's. Watched through a descriptor of its own, since the mapping may
// keep none.
class InputCutWatch {
 public:
  explicit InputCutWatch(const std::string& path)
      : path_(path), faults_(Platform_Files::GuardedReadFaultCount()) {
    if (path.empty() || path == "-") return;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0) size_ = st.st_size;
  }
  ~InputCutWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  InputCutWatch(const InputCutWatch&) = delete;
  InputCutWatch& operator=(const InputCutWatch&) = delete;

  // Whether the mapped document `pt` lost bytes of its file; the error says so.
  bool CutShort(const Document_Core::PieceTable& pt, std::string* error) const {
    struct stat now {};
    const bool shorter = fd_ >= 0 && ::fstat(fd_, &now) == 0 && now.st_size < size_;
    if (!pt.mapped || (!shorter && Platform_Files::GuardedReadFaultCount() == faults_)) return false;
    if (error)
      *error = "The input file " + path_ +
               " was cut short while the script read it: the text the script read, and its result, are incomplete.";
    return true;
  }

 private:
  std::string path_;
  int64_t faults_ = 0;
  int fd_ = -1;
  int64_t size_ = 0;
};

}  // namespace

int RunScriptFromCommandLine(const std::string& scriptPath, const std::string& inputPath,
                             const std::string& outputPath, std::string* result, std::string* error) {
  RegisterJsHostCallbacks();
  std::string script;
  if (!NamesFile(scriptPath)) {
    if (error) *error = "Script file not found: " + scriptPath;
    return kHeadlessScriptFailed;
  }
  if (ReadScriptFile(scriptPath, &script) != ScriptFileRead::kRead) {
    if (error) *error = "Failed to open script file: " + scriptPath;
    return kHeadlessScriptFailed;
  }

  const InputCutWatch cutWatch(inputPath);
  PrivateSession session;
  LegacyInputCheck legacy;  // stopped before the session goes
  // A script that asks for the line count needs the whole index, and a .csv file is shown as a
  // table, which needs it too: for those the whole file is scanned on a thread of its own while
  // the script engine starts here (it belongs to this thread; the two take about as long on a
  // file of some 20 MB), and so is a UTF-16 file decoded; that thread starts off this one's
  // processor, where it would wait for the engine's start. Any other script has its lines indexed
  // as it reads them, and its open (a mapping) is done here first: it costs less than starting a
  // thread for it.
  const bool wholeIndex = IsCsvPath(inputPath) || script.find("getLineCount") != std::string::npos;
  const InputLook look = inputPath.empty() || inputPath == "-" ? InputLook{} : LookAtInput(inputPath);
  bool opened = false;
  std::exception_ptr openFailed;
  Platform_Threads::StartOffThisProcessor away;
  const auto openInput = [&] {
    away.Started();
    try {
      opened = OpenInput(session.s, inputPath, look, wholeIndex);
    } catch (...) {
      openFailed = std::current_exception();
    }
  };
  std::jthread open;  // joined before the session goes, whatever happens here
  if (look.named) {
    if (wholeIndex || look.utf16) {
      open = std::jthread(openInput);
      away.Leave(open.native_handle());
    } else {
      openInput();
    }
  }
  PrepareNextScriptRun();
  if (open.joinable()) open.join();
  if (openFailed) std::rethrow_exception(openFailed);
  if (opened) {
    session.s->path = inputPath;
    // The script finds a .csv file as a tab shows it: a table, so that its exports take every
    // column under the file's header.
    if (IsCsvPath(inputPath)) ShowSessionAsCsvTable(session.s);
    // Nobody can undo a run from the command line: its edits keep no history (no copy of each
    // replaced text, no record per edit).
    Document_Core::StartFreshHistory(session.s->text, 0);
    if (!wholeIndex) legacy.Start(session.s, inputPath);
  }

  if (!BeginScriptRun(session.s, script, kScriptTimeLimitMs, result, error)) return kHeadlessScriptFailed;
  if (cutWatch.CutShort(session.s->text, error)) return kHeadlessInputCut;
  if (outputPath.empty() || outputPath == "-") return kHeadlessScriptDone;
  if (!WriteOutput(session.s, outputPath)) {
    if (error) *error = "Failed to write output file: " + outputPath;
    return kHeadlessOutputFailed;
  }
  if (cutWatch.CutShort(session.s->text, error)) {
    if (error) *error += " The output file " + outputPath + " was written from it.";
    return kHeadlessInputCut;
  }
  return kHeadlessScriptDone;
}
