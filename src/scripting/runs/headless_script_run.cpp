// The headless script run (see headless_script_run.h).
#include "scripting/runs/headless_script_run.h"

#include <sys/stat.h>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "platform/os/files/file_replace.h"
#include "scripting/callback_table.h"
#include "scripting/runs/script_files.h"
#include "scripting/runs/script_runs.h"
#include "tabular/grid/csv_table_format.h"

namespace {

bool NamesFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The line ending of the first line break (LF when there is none).
int64_t LineEndingOf(const std::u16string& text) {
  const size_t lf = text.find(u'\n');
  return lf != std::u16string::npos && lf > 0 && text[lf - 1] == u'\r' ? kLineEndingCrLf : kLineEndingLf;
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
  if (!inputPath.empty() && inputPath != "-" && NamesFile(inputPath)) {
    std::string bytes;
    if (ReadScriptFile(inputPath, &bytes) == ScriptFileRead::kRead) {
      std::u16string text = Utf8ToUtf16(bytes);
      const int64_t ending = LineEndingOf(text);
      Document_Core::SetText(session.s->text, std::move(text), inputPath, ending);
      session.s->path = inputPath;
      // The script finds a .csv file as a tab shows it: a table, so that its exports take every
      // column under the file's header.
      if (IsCsvPath(inputPath)) ShowSessionAsCsvTable(session.s);
    }
  }

  if (!BeginScriptRun(session.s, script, kScriptTimeLimitMs, result, error)) return kHeadlessScriptFailed;
  if (outputPath.empty() || outputPath == "-") return kHeadlessScriptDone;
  const std::string bytes = Utf16ToUtf8(Document_Core::GetText(session.s->text, 0, GetSessionTextLength(session.s)));
  if (!Platform_Files::ReplaceFileContents(outputPath, bytes).ok) {
    if (error) *error = "Failed to write output file: " + outputPath;
    return kHeadlessOutputFailed;
  }
  return kHeadlessScriptDone;
}
