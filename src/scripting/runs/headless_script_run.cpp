// The headless script run (see headless_script_run.h).
#include "scripting/runs/headless_script_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <thread>

#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/session/editor_session.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "scripting/callback_table.h"
#include "scripting/runs/script_files.h"
#include "scripting/runs/script_runs.h"
#include "tabular/grid/csv_table_format.h"

namespace {

bool NamesFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The file begins with a UTF-16 byte-order mark (the mapped reader reads UTF-8 only).
bool HasUtf16Mark(const std::string& path) {
  unsigned char head[2] = {0, 0};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool two = ::read(fd, head, 2) == 2;
  ::close(fd);
  return two && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF));
}

// The input as the window opens a big file: mapped read-only, never decoded as a whole (the
// document reads the bytes where they lie, and what the script leaves alone is written back as
// it was). With `wholeIndex` its lines are indexed here, on the open's thread, while the script
// engine starts; without, the script starts at once and its lines are indexed as it asks for
// them (core/buffer/mapped/lazy_line_index.h), so a script that stops at its first match reads
// only the start of the file. A file that cannot be mapped (an empty one) or that is UTF-16 (by
// its mark) is read and decoded whole instead, its encoding detected as the window does. 1 when
// the document holds the file.
bool OpenInput(EditorSession* s, const std::string& path, bool wholeIndex) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;  // a FIFO or device never blocks the run
  if (!HasUtf16Mark(path) && (wholeIndex ? Document_Core::InitFromMappedFile(s->text, path)
                                         : Document_Core::InitFromMappedFileLazily(s->text, path)) == 1)
    return true;
  std::u16string text;
  int64_t ending = kLineEndingLf;
  if (!ReadFileTextWithEncoding(nullptr, path, 0, &text, nullptr, &ending, nullptr)) return false;
  Document_Core::SetText(s->text, std::move(text), path, ending);
  return true;
}

// A session of its own, freed with its document.
struct PrivateSession {
  EditorSession* s = new EditorSession;
  PrivateSession() { ResetEditorSession(s); }
  ~PrivateSession() { FreeEditorSession(s); }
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

  PrivateSession session;
  // A script that asks for the line count needs the whole index, and a .csv file is shown as a
  // table, which needs it too: for those the whole file is scanned on a thread of its own while
  // the script engine starts here (it belongs to this thread; the two take about as long on a
  // file of some 20 MB), and so is a UTF-16 file decoded. Any other script has its lines indexed
  // as it reads them, and its open (a mapping and the first line) is done here first: it costs
  // less than starting a thread for it.
  const bool wholeIndex = IsCsvPath(inputPath) || script.find("getLineCount") != std::string::npos;
  bool opened = false;
  std::exception_ptr openFailed;
  const auto openInput = [&] {
    try {
      opened = OpenInput(session.s, inputPath, wholeIndex);
    } catch (...) {
      openFailed = std::current_exception();
    }
  };
  std::jthread open;  // joined before the session goes, whatever happens here
  if (!inputPath.empty() && inputPath != "-" && NamesFile(inputPath)) {
    if (wholeIndex || HasUtf16Mark(inputPath)) open = std::jthread(openInput);
    else openInput();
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
  }

  if (!BeginScriptRun(session.s, script, kScriptTimeLimitMs, result, error)) return kHeadlessScriptFailed;
  if (outputPath.empty() || outputPath == "-") return kHeadlessScriptDone;
  // Written straight from the pieces: the mapped bytes as they are, the script's edits as UTF-8,
  // after the input's UTF-8 mark when it had one (as the window saves it).
  const Document_Core::PieceTable& text = session.s->text;
  if (!Document_Core::WriteDocumentToFile(text, outputPath, nullptr, Document_Core::MappedOriginalHasUtf8Mark(text))) {
    if (error) *error = "Failed to write output file: " + outputPath;
    return kHeadlessOutputFailed;
  }
  return kHeadlessScriptDone;
}
