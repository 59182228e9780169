// The shipped script library over the benchmark corpus (see library_corpus.h).
#include "selfcheck/scripting/library_corpus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "scripting/runs/script_files.h"
#include "scripting/runs/script_runs.h"
#include "logs/state/live_tail_state.h"
#include "search/state/line_filter_state.h"

namespace LibraryCorpus {
namespace {

// Finds the benchmark corpus files and runs one script file against one of them, timing the
// mapping and the script separately. A run reads the script first, then resets the caller's
// session, applies the settings for the corpus kind, maps the file as the document, marks it
// read-only and starts the script. Once the session has been touched, both ways out of the run
// reset it again.
double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Zero stands for a missing path, an empty file and anything that is not a regular file, so a test
// for a positive size also rejects folders.
int64_t SizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
}

// An empty QUORVEX_DEVROOT counts as unset. The fallback path is returned without a size test, so
// ResolveCorpusPaths measures both files again before it sets present.
std::string Resolve(const char* name) {
  const std::string relative = std::string("bench/corpus/") + name;
  const char* root = std::getenv("QUORVEX_DEVROOT");
  const std::string first = root && *root ? std::string(root) + "/" + relative : relative;
  if (SizeOf(first) > 0) return first;
  char cwd[4096];
  return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + relative : first;
}

void WriteSettings(EditorSession* s, bool csv) {
  TableModeOf(s).CsvTableMode = csv ? 1 : 0;
  TableModeOf(s).CsvGridView = csv ? 1 : 0;
  if (csv) TableModeOf(s).CsvDelimiter.assign(1, u',');
  LineFilterOf(s).visibleCount = 0;
  LineFilterOf(s).filterAsYouType = 0;
  s->source.readOnly = 0;
  s->largeFile.largeFileMode = 0;
  LiveTailOf(s).LiveTailEnabledState = 0;
  TableModeOf(s).JsonGridMode = 0;
}

}  // namespace

CorpusPaths ResolveCorpusPaths() {
  CorpusPaths p;
  p.log = Resolve(kLogName);
  p.csv = Resolve(kCsvName);
  p.present = SizeOf(p.log) > 0 && SizeOf(p.csv) > 0;
  return p;
}

CorpusRun RunOnCorpus(EditorSession* session, const std::string& scriptPath, const std::string& corpusPath, bool csv,
                      int64_t limitMs) {
  CorpusRun run;
  std::string script;
  // An empty script file counts as not found. This return comes before the session is touched, and
  // outcome keeps its default of Failed.
  if (ReadScriptFile(scriptPath, &script) != ScriptFileRead::kRead || script.empty()) {
    run.status = "Script not found: " + scriptPath;
    return run;
  }
  ResetEditorSession(session);
  WriteSettings(session, csv);
  const double mapStart = NowMs();
  if (Document_Core::InitFromMappedFile(session->text, corpusPath) != 1) {
    run.outcome = RunOutcome::MapFailed;
    run.status = Document_Core::G_TextStoreLastError;
    ResetEditorSession(session);
    return run;
  }
  session->path = corpusPath;
  // The corpus is opened read-only: a run may not change it (the editing scripts then report
  // what they would change), and a 100 MB document never piles up a run's worth of edits.
  session->source.readOnly = 1;
  const double start = NowMs();
  // One reading of the clock ends the mapping time and starts the script time, so the two figures
  // do not overlap.
  run.mapMs = start - mapStart;
  std::string result, error;
  const int ok = BeginScriptRun(session, script, limitMs, &result, &error);
  run.runMs = NowMs() - start;
  run.outcome = ok == 1 ? RunOutcome::Passed : RunOutcome::Failed;
  run.status = ok == 1 ? result : error;
  ResetEditorSession(session);
  PrepareNextScriptRun();  // as the window does once a run's outcome is shown
  return run;
}

}  // namespace LibraryCorpus
