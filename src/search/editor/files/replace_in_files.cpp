// Replace in Files; see replace_in_files.h.
#include "search/editor/files/replace_in_files.h"


#include <chrono>
#include <memory>
#include <unordered_set>

#include "core/buffer/buffer_find.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/progress_status.h"
#include "core/document/background/worker_events.h"
#include "core/document/background/worker_results.h"
#include "core/files/search/replace_files_task.h"
#include "core/files/search/replace_in_file.h"
#include "core/text/number_text.h"
#include "core/text/regex/regex.h"
#include "core/text/regex/regex_budget.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "search/editor/files/find_in_files.h"
#include "search/editor/results/search_panel.h"
#include "search/editor/find/find_options.h"
#include "search/editor/results/search_session.h"
#include "search/editor/results/search_slots.h"
#include "view/wiring/view_calls.h"
#include "search/state/find_texts_state.h"

namespace {

// An identifier character as the whole-word test has it: 0-9, A-Z, a-z, "_", or above code 127.
constexpr char16_t kWordClass[] = u"[0-9A-Za-z_\\x{80}-\\x{10FFFF}]";

// True while this run is still the current Replace in Files operation. The worker polls it between
// steps, so a cancel takes effect at the next check and not in the middle of a file.
bool Current(int64_t token) { return IsBackgroundOpStillCurrent(kOpReplaceInFiles, token) != 0; }

// Reads the steady clock, so a change of the system time during a run cannot distort the elapsed
// milliseconds.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Returns a regex handle the caller must release with RegexFree, or 0 when the pattern does not
// compile. The start function and the worker both compile through here, so what was checked is
// what runs.
int64_t CompileSearch(const std::u16string& search, int64_t flags) {
  return RegexCompile(ReplaceSearchPattern(search, flags), Document_Core::RegexCaseOption(flags), 1);
}

}  // namespace

// Builds the pattern in two steps, first the core and then the optional whole-word guards. With no
// flags, "a.b" becomes "a\.b" and matches only that literal text.
std::u16string ReplaceSearchPattern(const std::u16string& search, int64_t flags) {
  std::u16string core;
  if (flags & Document_Core::kFindRegex) {
    // The group keeps an alternation together: without it, whole word on "cat|dog" would guard
    // only the start of "cat" and the end of "dog".
    core = u"(?:" + search + u")";
  } else {
    for (char16_t c : search) {
      // Letters, digits and "_" stay bare because a backslash would give some of them a meaning,
      // as in "\d". Units from 128 up stay bare too, so a surrogate pair is not split by a
      // backslash.
      const bool plain = c >= 128 || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
                         (c >= u'a' && c <= u'z') || c == u'_';
      if (!plain) core += u'\\';
      core += c;
    }
  }
  if (!(flags & Document_Core::kFindWholeWord)) return core;
  // Lookarounds test the neighbours without consuming them, so the guards never become part of the
  // replaced text. Unlike "\b", they also work for a search such as "+x", which begins with a
  // non-word character.
  return std::u16string(u"(?<!") + kWordClass + u")" + core + u"(?!" + kWordClass + u")";
}

// An expression's replacement passes through untouched, so its group references work. A literal
// one has its special characters doubled: "$5" becomes "$$5" and is written out as "$5".
std::u16string ReplaceSubstitution(const std::u16string& replacement, int64_t flags) {
  if (flags & Document_Core::kFindRegex) return replacement;
  std::u16string out;
  for (char16_t c : replacement) {
    if (c == u'$' || c == u'\\') out += c;  // "$$" and "\\" are the characters themselves
    out += c;
  }
  return out;
}

// Takes ownership of both pointers. The token is a separate argument because the task that also
// holds it is gone before the event is posted.
int PostReplaceInFilesCanceled(int64_t token, ReplaceInFilesTask* task, ReplaceInFilesResult* result) {
  FreeWorkerResult(result);
  delete task;
  PostWorkerToken(Event_ReplaceFilesCanceled, token);
  return 0;
}

int ReplaceInFilesWorker(ReplaceInFilesTask* task, ReplaceInFilesResult* result) {
  const int64_t start = NowMs();
  if (!task) {
    FreeWorkerResult(result);
    return 0;
  }
  const int64_t token = task->token;
  // The lambda frees the task, so every use must return at once; nothing may read the task or the
  // result afterwards.
  auto stale = [&] { return PostReplaceInFilesCanceled(token, task, result); };
  if (!Current(token) || !result) return stale();
  // A negative count ends the run as canceled, while zero still completes normally so that skipped
  // links are reported.
  const int64_t count = CollectReplaceFiles(task, token);
  if (count < 0) return stale();
  // Links that lead out of the folder are listed, never followed.
  for (const std::string& link : task->linksOutside) {
    ReplacedFile f;
    f.path = Utf8ToUtf16(link);
    f.status = u"UNCHANGED";
    f.message = u"Link to a file outside the folder skipped";
    result->files.push_back(std::move(f));
  }
  const int64_t linksOutside = int64_t(task->linksOutside.size());
  // The normal exit: checks the token a last time, then passes ownership of the result to the
  // event. The links are added here because the totals copied after the loop overwrite
  // unchangedFiles.
  auto done = [&] {
    if (!Current(token)) return stale();
    result->unchangedFiles += linksOutside;
    result->elapsedMs = NowMs() - start;
    delete task;
    PostWorkerResult(Event_ReplaceFilesDone, std::unique_ptr<WorkerResult>(result));
    return 0;
  };
  if (count == 0) return done();
  const int64_t handle = CompileSearch(task->search, task->flags);
  if (!handle) return stale();
  const std::u16string substitution = ReplaceSubstitution(task->replacement, task->flags);
  ReplaceInFilesTotals totals;
  const RegexBudgetScope budget;  // every file of the run is one search
  // The backups this run makes are never rewritten by it, even when the mask lists them.
  std::unordered_set<std::string> ownBackups;
  const int64_t files = int64_t(task->files.size());
  for (int64_t i = 0; i < files; ++i) {
    // The compiled handle is unknown to the canceled exit, so it has to be freed before leaving
    // the loop.
    if (!Current(token)) {
      RegexFree(handle);
      return stale();
    }
    const std::string& path = task->files[size_t(i)];
    if (!path.empty() && !ownBackups.count(path)) {
      ++result->filesProcessed;
      ReplaceFileResult one;
      one.path = path;
      ReplaceInFileAtomic(path, substitution, task->dryRun != 0, handle, one, totals);
      if (one.code == "OK") {
        // After "a.txt" is rewritten, "a.txt.bak" and "a.txt.bak.prev" are passed over if they
        // come later in the list, and get neither a row nor a place in filesProcessed.
        ownBackups.insert(path + ".bak");
        ownBackups.insert(path + ".bak.prev");
      }
      ReplacedFile f;
      f.path = Utf8ToUtf16(path);
      f.replacements = one.replacements;
      f.status = Utf8ToUtf16(one.code);
      f.message = one.message;
      for (const ReplacePreviewLine& p : one.preview) f.samples.push_back({p.lineNumber, p.before, p.after});
      result->files.push_back(std::move(f));
    }
    // Skipped paths count towards progress as well. With 130 files, events go out after 64, 128
    // and 130 files, as 49, 98 and 100 percent.
    if ((i + 1) % 64 == 0 || i + 1 == files) {
      if (!Current(token)) {
        RegexFree(handle);
        return stale();
      }
      PostWorkerPercent(Event_ReplaceFilesProgress, std::clamp<int64_t>((i + 1) * 100 / files, 0, 100));
    }
  }
  RegexFree(handle);
  // The totals were accumulated across the loop by the calls to ReplaceInFileAtomic and are copied
  // once, before the exit that posts them.
  result->changedFiles = totals.filesChanged;
  result->unchangedFiles = totals.filesUnchanged;
  result->errorFiles = totals.filesFailed;
  result->replacements = totals.totalReplacements;
  return done();
}

// Returns 1 once the worker is launched and 0 when the run is refused. The checks come before any
// state changes, so a refused run leaves the pending preview alone.
int StartBackgroundReplaceFiles(EditorSession* session, const std::u16string& search,
                                const std::u16string& replacement, const std::u16string& folderIn,
                                const std::u16string& maskIn, int recursive, int dryRun) {
  if (search.empty() || IsBackgroundOpRunning()) return 0;
  const std::u16string folder = folderIn.empty() ? DefaultSearchFolder(session) : folderIn;
  if (!IsExistingFolder(folder)) {
    SearchStatus(u"Replace in files: folder does not exist.");
    return 0;
  }
  const int64_t flags = GetFindFlags(session);
  // Compiled only to report a bad expression here, before an operation begins; the worker compiles
  // its own handle.
  const int64_t probe = CompileSearch(search, flags);
  if (!probe) {
    SearchStatus(u"Replace in files: invalid regex.");
    return 0;
  }
  RegexFree(probe);
  G_ReplacePreview = ReplacePreviewState{};  // this run replaces what the last search left
  EditorSession* s = ActiveSearchSession() ? ActiveSearchSession() : session;
  const SessionRequestStamp stamp = StampSessionRequest(s);
  const int64_t token = BeginBackgroundOp(kOpReplaceInFiles);
  auto* task = new (std::nothrow) ReplaceInFilesTask;
  auto* result = new (std::nothrow) ReplaceInFilesResult;
  if (!task || !result) {
    delete task;
    delete result;
    return LaunchFileWorker(s, token, u"Replace in files", false, nullptr) ? 1 : 0;
  }
  task->token = token;
  task->session = s;
  // The request id is kept at 1 or above, even when the stamp's generation is 0.
  task->requestId = stamp.generation > 0 ? stamp.generation : 1;
  task->search = search;
  task->replacement = replacement;
  task->flags = flags;
  task->folder = folder;
  task->mask = maskIn.empty() ? u"*.*" : maskIn;
  task->recursive = recursive;
  task->dryRun = dryRun;
  result->stamp = stamp;
  result->token = token;
  result->dryRun = dryRun;
  // On success the worker owns the task and the result, and neither may be touched here again. If
  // the launch fails the worker body never ran, so both are deleted here.
  if (!LaunchFileWorker(s, token, u"Replace in files", true, [task, result] { ReplaceInFilesWorker(task, result); })) {
    delete task;
    delete result;
    return 0;
  }
  return 1;
}

// Takes the texts from the session and the mask and recursion from the Find in Files settings, and
// always starts a real run, not a dry one. A zero confirm skips the question.
int ExecuteReplaceInFilesFromPreview(EditorSession* s, int confirm) {
  if (!s || FindTextsOf(s).SearchText.empty()) return 0;
  const std::u16string folder = DefaultSearchFolder(s);
  const std::u16string mask = G_FindFilesMask.empty() ? u"*.*" : G_FindFilesMask;
  if (confirm) {
    const std::u16string text = u"Target folder: " + folder + u"\r\nMask: " + mask + u"\r\nSearch: '" +
                                FindTextsOf(s).SearchText + u"'\r\nReplace: '" + FindTextsOf(s).ReplaceText +
                                u"'\r\n\r\nPerform streaming Replace in Files now?\r\n"
                                u"(Automatic backup .bak files will be created for all modified files)";
    // A missing prompt handler counts as "no", so files are not rewritten without an answer when
    // confirmation was asked for.
    if (!G_SearchPrompts.askYesNo || !G_SearchPrompts.askYesNo(u"Replace in Files", text, true)) return 0;
  }
  return StartBackgroundReplaceFiles(s, FindTextsOf(s).SearchText, FindTextsOf(s).ReplaceText, folder, mask,
                                     G_FindFilesRecursive, 0);
}

void OnReplaceInFilesDone(ReplaceInFilesResult& r) {
  ClearResultsForNewOperation();
  if (G_SearchShellSlots.setResultsPanelVisible) G_SearchShellSlots.setResultsPanelVisible(ActiveSearchSession(), 1);
  const std::u16string title = r.dryRun ? u"Dry-Run Replace in Files" : u"Replace in Files";
  auto N = [](int64_t v) { return FormatIntU16(v); };
  SearchStatus(title + u": " + N(r.replacements) + u" replacements across " + N(r.changedFiles) + u" files (" +
               N(r.unchangedFiles) + u" unchanged, " + N(r.errorFiles) + u" errors) in " + N(r.elapsedMs) + u" ms.");
  for (const ReplacedFile& f : r.files) {
    std::u16string row = u"[" + f.status + u"] " + f.path + u" (" + N(f.replacements) + u" replacements)";
    if (!f.message.empty()) row += u" - " + f.message;
    AddSearchResult(f.path, 0, 0, 0, 0, 0, row, 0, u"", u"");
    for (const ReplaceSampleLine& sample : f.samples)
      AddSearchResult(f.path, 0, 0, 0, sample.lineNumber - 1, 0,
                      u"  Line " + N(sample.lineNumber) + u": " + sample.before + u" -> " + sample.after, 0, u"",
                      u"");
  }
  ScheduleSearchResultsRefresh(0);
  ShellRequestStatusRefresh();
}
