// Find in Files; see find_in_files.h.
#include "search/editor/files/find_in_files.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/archive/archive_kinds.h"
#include "core/archive/archive_search.h"
#include "core/buffer/buffer_find.h"
#include "core/buffer/buffer_io.h"
#include "core/text/byte_literal.h"
#include "core/document/background/deferred_jobs.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/document/background/worker_events.h"
#include "core/document/background/worker_results.h"
#include "core/files/search/find_files_task.h"
#include "core/text/number_text.h"
#include "core/text/regex/regex.h"
#include "core/text/regex/regex_budget.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/os/cache_line.h"
#include "platform/os/files/file_probe.h"
#include "platform/os/files/mapped_file.h"
#include "search/editor/results/search_panel.h"
#include "search/editor/results/search_results.h"
#include "search/editor/find/find_options.h"
#include "search/editor/results/search_session.h"
#include "search/editor/results/search_slots.h"
#include "view/find/find_scope.h"
#include "view/wiring/view_calls.h"
#include "search/state/find_texts_state.h"

namespace {

constexpr int64_t kWholeReadLimit = int64_t(256) << 20;  // UTF-16 files are decoded whole up to this
// Files up to this size are read into memory rather than mapped: the threads' mappings of a tree of
// small files would queue up on the process's memory map.
constexpr int64_t kCopiedFileBytes = int64_t(256) << 10;

bool Current(int64_t token) { return IsBackgroundOpKind(token, -1) != 0; }

// The matches of one file: all counted, the first `limit` kept.
struct alignas(kCacheLine) FileHits {
  std::vector<FoundMatch> kept;
  int64_t total = 0;
  bool stop = false;  // the run went stale while this file was searched
  std::u16string matchError;  // the match error that ended this file's search (the run stops)
  bool zip = false;
  Platform_Archive::UnreadableEntries unreadable;  // of an archive or compressed file
};

// The last component of a path or an entry name.
std::u16string LastComponent(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

void Keep(FileHits& hits, int64_t limit, FoundMatch&& m) {
  ++hits.total;
  if (int64_t(hits.kept.size()) < limit) hits.kept.push_back(std::move(m));
}

struct ArchiveContext {
  const FindInFilesTask* task;
  FileHits* hits;
  int64_t limit;
  int64_t token;
  std::u16string path;
  bool zip;
};

// The exclude masks hold inside archives too (the scan picks entries by the include masks).
bool EntryExcluded(const FindInFilesTask& task, const std::u16string& entry) {
  return IsFindFileExcluded(task, LastComponent(entry), entry);
}

bool EntryCounts(const void* task, const std::u16string& entry) {
  return !EntryExcluded(*static_cast<const FindInFilesTask*>(task), entry);
}

int OnCompressedFileMatch(void* user, const std::u16string& entry, int64_t line, int64_t column,
                          const std::u16string& lineText, int64_t length, int64_t) {
  auto* c = static_cast<ArchiveContext*>(user);
  if (!Current(c->token)) {
    c->hits->stop = true;
    return 0;
  }
  if (c->zip && EntryExcluded(*c->task, entry)) return 1;
  FoundMatch m;
  m.path = c->path;
  m.displayName = c->zip ? c->path + u" -> " + entry : c->path;
  m.entryKey = entry;
  m.encoding = 1;
  m.line = line;
  m.column = column;
  m.offset = column;
  m.length = length;
  m.lineText = lineText;
  Keep(*c->hits, c->limit, std::move(m));
  return 1;
}

enum class Scratch { Unread, Loaded, NoMatch };

// A file is mapped (a small one copied), through the descriptor its probe opened; a UTF-16 one
// (by its byte-order mark) is decoded whole instead. With `literal` (a plain search the bytes can
// answer), a file in which the literal never occurs is left before its lines are scanned: most
// files of a tree hold no match.
Scratch LoadScratch(const std::string& path, Platform_Files::FileProbe& probe, const ByteLiteral* literal,
                    Document_Core::PieceTable& scratch, int64_t* encoding) {
  *encoding = 0;
  Platform_Files::MappedFileView view;
  if (!Platform_Files::MapOrCopyProbedFile(probe, view, kCopiedFileBytes)) return Scratch::Unread;
  unsigned char head[2] = {0, 0};
  const bool utf16 = view.size >= 2 && Platform_Files::CopyMappedBytes(head, view.viewAddress, 2) &&
                     ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF));
  if (!utf16) {
    if (literal && view.size > 0) {
      // The whole file, a byte-order mark included: a candidate there only costs the full search.
      int64_t end = 0;
      bool absent = false;
      const bool read = Platform_Files::GuardedMappedRead([&] {
        absent = FindByteLiteral(*literal, view.viewAddress, 0, view.size, 0, view.size, &end) < 0;
      });
      if (read && absent) {
        Platform_Files::UnmapFileView(view);
        return Scratch::NoMatch;
      }
    }
    return Document_Core::InitFromMappedView(scratch, path, view) ? Scratch::Loaded : Scratch::Unread;
  }
  const int64_t size = view.size;
  Platform_Files::UnmapFileView(view);
  if (size > kWholeReadLimit) return Scratch::Unread;
  std::u16string text;
  TextEncodingId used = 0;
  if (!ReadFileTextWithEncoding(nullptr, path, 0, &text, &used, nullptr, nullptr)) return Scratch::Unread;
  *encoding = used;
  Document_Core::InsertText(scratch, 0, text);
  return Scratch::Loaded;
}

// The byte form of a plain search's text, for skipping files that cannot match; null for a
// regular expression or a text the bytes cannot answer for.
const ByteLiteral* PrepareSkipLiteral(const FindInFilesTask& task, ByteLiteral& literal) {
  if ((task.flags & Document_Core::kFindRegex) || !Document_Core::G_FindByteRoad) return nullptr;
  return PrepareByteLiteral(task.text, (task.flags & Document_Core::kFindMatchCase) ? 1 : 0, literal) && literal.usable
             ? &literal
             : nullptr;
}

// What a file is, from its name and one read of its first bytes, asked in the archive readers'
// order: compressed (by its name, then by its head), else an archive (the same), else text.
struct FileKind {
  int64_t compression = Platform_Archive::kCompressionNone;
  bool archive = false;
};

// A text file's probe stays open for the search to read it through.
FileKind KindOf(const std::string& path, Platform_Files::FileProbe& probe) {
  using namespace Platform_Archive;
  FileKind k;
  k.compression = CompressionKindOf(path, {});
  if (k.compression != kCompressionNone) return k;
  const bool head = Platform_Files::OpenFileProbe(path, probe) && Platform_Files::ReadProbeHead(probe);
  if (head) k.compression = CompressionKindOf(path, probe.head);
  if (k.compression != kCompressionNone) return k;
  k.archive = ArchiveKindOf(path, {}, 0) != kArchiveNone ||
              (head && ArchiveKindOf(path, probe.head, probe.size) != kArchiveNone);
  return k;
}

void SearchFileForMatches(const std::string& path, const FindInFilesTask& task, const ByteLiteral* literal,
                          int64_t limit, FileHits& hits) {
  if (!Current(task.token)) {
    hits.stop = true;
    return;
  }
  Platform_Files::FileProbe probe;
  const FileKind kind = KindOf(path, probe);
  if (kind.compression != Platform_Archive::kCompressionNone) {
    hits.zip = kind.compression == Platform_Archive::kCompressionZip;
    if (hits.zip) {
      hits.unreadable.counts = EntryCounts;
      hits.unreadable.countsContext = &task;
    }
    ArchiveContext c{&task, &hits, limit, task.token, Utf8ToUtf16(path), hits.zip};
    const int r =
        Platform_Archive::Scan(path, task.text, task.flags, task.mask, OnCompressedFileMatch, &c, &hits.unreadable);
    if (r == Platform_Archive::kScanStopped && !Current(task.token)) hits.stop = true;
    if (r == Platform_Archive::kScanPatternError) hits.matchError = RegexLastError();
    return;
  }
  if (kind.archive) return;
  Document_Core::PieceTable scratch;
  int64_t encoding = 0;
  const Scratch loaded = LoadScratch(path, probe, literal, scratch, &encoding);
  if (loaded == Scratch::Unread) return;
  std::vector<Document_Core::FindMatch> matches;
  if (loaded == Scratch::Loaded &&
      Document_Core::FindMatches(&scratch, task.text, task.flags, 0, Document_Core::GetLength(scratch), matches, 0,
                                 0) == Document_Core::kFindMatchError)
    hits.matchError = RegexLastError();  // the matches before it are kept
  const std::u16string upath = Utf8ToUtf16(path);
  for (const Document_Core::FindMatch& f : matches) {
    if (int64_t(hits.kept.size()) >= limit) {
      hits.total += int64_t(matches.size()) - int64_t(hits.kept.size());
      break;
    }
    FoundMatch m;
    m.path = upath;
    m.displayName = upath;
    m.encoding = encoding;
    m.offset = f.position;
    m.length = f.length;
    m.line = Document_Core::LineFromPos(scratch, f.position);
    m.column = f.position - Document_Core::GetLineStart(scratch, m.line);
    m.lineText = Document_Core::GetLineText(scratch, m.line);
    Keep(hits, limit, std::move(m));
  }
  Document_Core::Free(scratch);
  if (G_FindFilesWorkerHold) G_FindFilesWorkerHold(path);
  if (!Current(task.token)) hits.stop = true;
}

int ThreadCount(size_t files) {
  int n = G_FindFilesThreads > 0 ? G_FindFilesThreads
                                 : int(std::min<unsigned>(8, std::max<unsigned>(1, std::thread::hardware_concurrency())));
  return std::max(1, std::min<int>(n, int(files)));
}

int64_t Percent(int64_t done, int64_t count) { return count < 1 ? 100 : std::clamp<int64_t>(done * 100 / count, 0, 100); }

// What the running search will leave as the pending preview once it completes.
ReplacePreviewState g_previewOfRun;

void ResetProgressRecord(FindInFilesProgress& p) {
  p.active = 0;
  p.cancel.store(0);
  p.token = 0;
  p.stamp = SessionRequestStamp{};
  p.searchText.clear();
  p.total = p.done = p.finished = p.keptCount = p.foundCount = p.moreFoundThanKept = 0;
  p.stopReason.clear();
  p.unreadable = UnreadableInArchives{};
}

}  // namespace

std::u16string DefaultSearchFolder(EditorSession* s) {
  if (!G_FindFilesFolder.empty()) return G_FindFilesFolder;
  if (s && !s->path.empty()) {
    const size_t slash = s->path.find_last_of('/');
    if (slash != std::string::npos) return Utf8ToUtf16(s->path.substr(0, slash + 1));
  }
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? Utf8ToUtf16(buffer) : std::u16string(u".");
}

void CancelFindInFiles() {
  if (G_FindInFilesProgress.active) G_FindInFilesProgress.cancel.store(1);
}

void ResetFindInFilesState() {
  ResetProgressRecord(G_FindInFilesProgress);
  g_previewOfRun = ReplacePreviewState{};
}

int FindInFilesWorker(FindInFilesTask* task, FindInFilesResult* result) {
  if (!task) {
    FreeWorkerResult(result);
    return 0;
  }
  const int64_t token = task->token;
  auto stale = [&] { return PostFindInFilesCanceled(token, task, result); };
  if (task->cap <= 0) task->cap = kFindFilesCap;
  if (!Current(token) || !result) return stale();
  const int64_t count = CollectFindFiles(*task, token);
  if (count < 0) return stale();
  const size_t files = size_t(std::max<int64_t>(0, count));
  // Batches searched in parallel, merged in collection order: the kept matches are the first
  // ones whatever the thread count.
  const int threads = ThreadCount(files);
  int64_t kept = 0, total = 0;
  // One budget of matching steps for the whole run, every file and thread charged to it: once it
  // is spent every match fails, and the run stops with that error.
  RegexBudget budget;
  ByteLiteral skipLiteral;
  const ByteLiteral* literal = PrepareSkipLiteral(*task, skipLiteral);
  for (size_t from = 0, to = 0; from < files && result->stopReason.empty(); from = to) {
    if (!Current(token)) return stale();
    // Until the cap is reached every file of a batch builds its kept matches, so batches stay
    // small; past it a file's hits are only counts, and bigger batches spare the threads most
    // of their waits at the batch's end (where one thread the machine holds back stalls all).
    to = std::min(files, from + size_t(threads) * (kept < task->cap ? 8 : 32));
    std::vector<FileHits> hits;
    const int64_t limit = std::max<int64_t>(0, task->cap - kept);
    std::atomic<size_t> next{from};
    auto work = [&] {
      const RegexBudgetScope join(&budget);
      for (size_t i = next.fetch_add(1); i < to; i = next.fetch_add(1))
        if (!task->files[i].empty()) SearchFileForMatches(task->files[i], *task, literal, limit, hits[i - from]);
    };
    auto searchBatch = [&](int batchThreads) {
      hits.assign(to - from, FileHits{});
      next.store(from);
      std::vector<std::thread> helpers;
      for (int k = 1; k < batchThreads && size_t(k) < to - from; ++k) {
        try {
          helpers.emplace_back(work);
        } catch (...) {
          break;
        }
      }
      work();
      for (std::thread& t : helpers) t.join();
    };
    const int64_t budgetAtStart = budget.Left();
    searchBatch(threads);
    if (threads > 1 && budget.Spent() && Current(token)) {
      // The threads spent the budget in no fixed order: which file stopped where depends on them.
      // One thread from the batch's start gives the answer.
      budget.Restore(budgetAtStart);
      searchBatch(1);
    }
    for (size_t i = 0; i < hits.size(); ++i) {
      FileHits& h = hits[i];
      if (h.stop) return stale();
      total += h.total;
      result->unreadable.Add(Utf8ToUtf16(task->files[from + i]), h.zip, h.unreadable);
      for (FoundMatch& m : h.kept) {
        if (kept >= task->cap) break;
        result->matches.push_back(std::move(m));
        ++kept;
      }
      if (!h.matchError.empty()) {
        result->stopReason = std::move(h.matchError);  // the files after it count as unsearched
        break;
      }
    }
    // Every 64th file and the last one.
    if ((to / 64 != from / 64) || to == files || !result->stopReason.empty()) {
      if (!Current(token)) return stale();
      PostWorkerPercent(Event_FindInFilesProgress, Percent(int64_t(to), int64_t(files)));
    }
  }
  if (!Current(token)) return stale();
  if (files == 0) PostWorkerPercent(Event_FindInFilesProgress, 100);
  result->keptCount = kept;
  result->foundCount = total;
  result->capped = total > kept ? 1 : 0;
  delete task;
  PostWorkerResult(Event_WorkerDone, std::unique_ptr<WorkerResult>(result));
  return 0;
}

int StartBackgroundFindFiles(EditorSession* session, const std::u16string& text) {
  if (text.empty() || IsBackgroundOpRunning() || !session) return 0;
  const std::u16string folder = DefaultSearchFolder(session);
  if (!IsExistingFolder(folder)) {
    SearchStatus(u"Find in files: folder does not exist.");
    return 0;
  }
  const std::u16string mask = G_FindFilesMask.empty() ? u"*.*" : G_FindFilesMask;
  G_FindFilesFolder = folder;
  G_FindFilesMask = mask;
  G_ReplacePreview = ReplacePreviewState{};
  g_previewOfRun = ReplacePreviewState{};
  g_previewOfRun.searchText = text;
  g_previewOfRun.flags = GetFindFlags(session);
  g_previewOfRun.folder = folder;
  g_previewOfRun.mask = mask;
  g_previewOfRun.recursive = G_FindFilesRecursive;
  EditorSession* s = ActiveSearchSession() ? ActiveSearchSession() : session;
  const SessionRequestStamp stamp = StampSessionRequest(s);
  const int64_t token = BeginBackgroundOp(kOpFindInFiles);
  auto* task = new (std::nothrow) FindInFilesTask;
  auto* result = new (std::nothrow) FindInFilesResult;
  if (!task || !result) {
    delete task;
    delete result;
    return LaunchFileWorker(s, token, u"Find in files", false, nullptr) ? 1 : 0;
  }
  task->token = token;
  task->session = s;
  task->requestId = stamp.generation;
  task->text = text;
  task->flags = GetFindFlags(session);
  task->folder = folder;
  task->mask = mask;
  task->recursive = G_FindFilesRecursive;
  task->cap = kFindFilesCap;
  result->stamp = stamp;
  result->token = token;
  FindInFilesProgress& p = G_FindInFilesProgress;
  p.active = 1;
  p.cancel.store(0);
  p.token = token;
  p.stamp = stamp;
  p.searchText = text;
  p.total = 100;
  p.done = 0;
  p.finished = 0;
  p.keptCount = p.foundCount = p.moreFoundThanKept = 0;
  if (!LaunchFileWorker(s, token, u"Find in files", true, [task, result] { FindInFilesWorker(task, result); })) {
    delete task;
    delete result;
    p.active = 0;
    return 0;
  }
  return 1;
}

int ShowFindInFilesDialog(EditorSession* s) {
  if (!s || IsSessionReadOnly(s) || IsBackgroundOpRunning() || GetEffectiveFindScope(s) != kFindInFolder ||
      FindTextsOf(s).SearchText.empty())
    return 0;
  if (FindTextsOf(s).regex) {
    const int64_t h = RegexCompile(FindTextsOf(s).SearchText, Document_Core::RegexCaseOption(GetFindFlags(s)), 1);
    if (!h) {
      SearchStatus(u"Find in files: invalid regex.");
      return 0;
    }
    RegexFree(h);
  }
  const SearchPromptSlots& ask = G_SearchPrompts;
  const std::u16string folder = ask.pickFolder ? ask.pickFolder(u"Find in Files: folder", DefaultSearchFolder(s))
                                               : std::u16string();
  if (folder.empty()) return 0;
  if (!IsExistingFolder(folder)) {
    if (ask.errorBox) ask.errorBox(u"Find in Files", u"Folder does not exist:\r\n" + folder);
    return 0;
  }
  std::u16string mask;
  if (!ask.inputText || !ask.inputText(u"Find in Files", u"File mask (semicolon-separated):", G_FindFilesMask, &mask))
    return 0;
  if (mask.empty()) mask = u"*.*";
  G_FindFilesRecursive = ask.askYesNo && ask.askYesNo(u"Find in Files", u"Search subfolders recursively?", false) ? 1 : 0;
  G_FindFilesFolder = folder;
  G_FindFilesMask = mask;
  return StartBackgroundFindFiles(s, FindTextsOf(s).SearchText);
}

void ReplayFindInFilesResults(FindInFilesResult& r) {
  // A run the user cancelled after its worker had finished shows nothing, as a cancelled one.
  if (G_FindInFilesProgress.cancel.load()) return;
  for (const FoundMatch& m : r.matches)
    AddSearchResult(m.path, m.encoding, m.offset, m.length, m.line, m.column, m.lineText, 0, m.displayName,
                    m.entryKey);
  RefreshSearchResultsList();
}

int OnFindInFilesDone(EditorSession* session) {
  FindInFilesProgress& p = G_FindInFilesProgress;
  if (!p.active) return 0;
  const bool current = IsBackgroundOpKind(kOpFindInFiles, p.token) != 0;
  EditorSession* open = ResolveStampedSessionAnyRequest(p.stamp);
  const bool valid = current || (open && p.stamp.generation > 0 && open->language.requestGeneration == p.stamp.generation);
  const bool canceled = p.cancel.load() || (current && IsBackgroundOpStale(p.token));
  const int64_t n = int64_t(G_SearchResults.size());
  const int64_t stored = p.keptCount > 0 ? p.keptCount : n;
  const int64_t total = std::max(p.foundCount, stored);
  const bool truncated = p.moreFoundThanKept && total > stored;
  const std::u16string stopReason = std::move(p.stopReason);
  const std::u16string unreadable = UnreadableEntriesSentence(p.unreadable);
  const int64_t token = p.token;
  ResetProgressRecord(p);
  EndBackgroundOp(token);
  if (!valid) return 0;
  if (!canceled) {
    // A completed search (also one stopped by a match error) leaves its counts as the preview.
    G_ReplacePreview = std::move(g_previewOfRun);
    G_ReplacePreview.pending = 1;
    G_ReplacePreview.stored = stored;
    G_ReplacePreview.total = total;
    G_ReplacePreview.truncated = total > stored ? 1 : 0;
  }
  g_previewOfRun = ReplacePreviewState{};
  ClearTempStatusText();
  UpdateCommandStates();
  (void)session;
  const int64_t rows = SearchPanel_GetRowCount(-1);
  if (rows > n || (n > 0 && rows == 0)) RefreshSearchResultsList();
  EditorSession* active = ActiveSearchSession();
  // What could not be searched follows the outcome, in the same line.
  auto withUnreadable = [&](const std::u16string& outcome) {
    if (unreadable.empty()) return outcome;
    return outcome.empty() ? u"Find in files: " + unreadable : outcome + u" " + unreadable;
  };
  if (G_SearchShellSlots.setResultsPanelVisible) G_SearchShellSlots.setResultsPanelVisible(active, n > 0 ? 1 : 0);
  if (canceled) {
    if (n == 0) SearchStatus(u"Find in files: background worker canceled.");
  } else if (!stopReason.empty()) {
    // What was found before the error stays listed.
    SearchStatus(withUnreadable(u"Find in files: search stopped: " + stopReason));
  } else if (n == 0) {
    SearchStatus(withUnreadable(u"Find in files: no matches."));
  } else if (truncated || !unreadable.empty()) {
    SearchStatus(withUnreadable(truncated ? u"Find in files: showing first " + FormatIntU16(stored) + u" of " +
                                                FormatIntU16(total) + u" matches."
                                          : std::u16string()));
  }
  return 0;
}

std::u16string UnreadableEntriesSentence(const UnreadableInArchives& u) {
  const int64_t n = u.entries.count;
  if (u.archives < 1 || n < 1) return {};
  const std::u16string archive = LastComponent(u.firstArchive);
  const std::u16string& why = u.entries.reason;
  if (u.archives == 1 && !u.firstIsZip) return archive + u" could not be read to its end (" + why + u").";
  const std::u16string count = CountedNoun(n, u"entry", u"entries");
  const std::u16string& entry = u.entries.first;  // "" when the names were lost with a damaged list
  if (u.archives == 1)
    return count + u" of " + archive + u" could not be read (" +
           (entry.empty() ? why : (n > 1 ? u"the first: " : u"") + entry + u": " + why) + u").";
  const std::u16string first = u.firstIsZip && !entry.empty() ? archive + u" -> " + entry : archive;
  return count + u" in " + FormatIntU16(u.archives) + u" archives could not be read (the first: " + first + u": " +
         why + u").";
}
