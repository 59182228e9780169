// The Find Files engine; see find_files.h.
#include "filemanager/tools/find_files.h"

#include <algorithm>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>

#include "core/document/worker_events.h"
#include "filemanager/panels/fs_listing.h"
#include "filemanager/panels/fs_masks.h"
#include "filemanager/tools/find_text.h"
#include "platform/os/mapped_file.h"

namespace {

// One per process; never destroyed, so a worker still running at exit finds it intact.
struct FindEngine {
  std::mutex ResultsLock;   // Results and the start of a run
  std::mutex ProgressLock;  // Progress, ProgressPosted
  FindFilesOptions Request;
  FindTextMatcher Matcher;
  FindFilesResults Results;
  FindFilesProgress Progress;
  bool ProgressPosted = false;
  std::atomic<bool> Running{false};
  std::atomic<bool> Cancel{false};
  std::thread Worker;
};

FindEngine& E() {
  static FindEngine* engine = new FindEngine;
  return *engine;
}

bool EndsWithSlash(const std::string& s) { return !s.empty() && s.back() == '/'; }

bool IsRemote(const std::string& path) { return path.rfind("ftp://", 0) == 0 || path.rfind("ftps://", 0) == 0; }

void PostProgress() {
  FindEngine& e = E();
  bool post = false;
  {
    std::lock_guard<std::mutex> lock(e.ProgressLock);
    post = !e.ProgressPosted;
    e.ProgressPosted = true;
  }
  if (post) PostWorkerEvent(Event_FindFilesProgress, 0, WorkerEventWindow);
}

bool IsHit(const FmEntry& entry, const std::string& fullPath) {
  FindEngine& e = E();
  if (!FindFilesPassesFilters(e.Request, entry.Name, entry.Size, entry.Modified, entry.IsDir)) return false;
  if (e.Request.Text.empty()) return true;
  if (entry.IsDir) return false;
  return FileContainsText(e.Matcher, fullPath, entry.Size, &e.Cancel);
}

void AddHit(const std::string& root, const std::string& fullPath, const FmEntry& entry) {
  FindEngine& e = E();
  FindFilesResult r;
  r.FullPath = fullPath;
  r.RelPath = fullPath.compare(0, root.size(), root) == 0 ? fullPath.substr(root.size()) : entry.Name;
  r.Name = entry.Name;
  r.Size = entry.Size;
  r.Modified = entry.Modified;
  r.Attributes = entry.Attributes;
  r.IsDir = entry.IsDir;
  std::lock_guard<std::mutex> results(e.ResultsLock);
  e.Results.Items.push_back(std::move(r));
  ++e.Results.Matches;
  std::lock_guard<std::mutex> progress(e.ProgressLock);
  e.Progress.Matches = e.Results.Matches;
}

// 1 to go on, 0 to stop.
int FindFilesWalk(const std::string& root, const std::string& folder, int64_t depth) {
  FindEngine& e = E();
  if (e.Cancel.load()) return 0;
  if (IsRemote(folder)) return 1;
  std::vector<FmEntry> entries;
  if (!ListDirectory(folder, entries)) return 1;
  const std::string base = EndsWithSlash(folder) ? folder : folder + "/";
  for (const FmEntry& entry : entries) {
    if (e.Cancel.load()) return 0;
    if (entry.IsParent || entry.Name == "..") continue;
    const std::string fullPath = base + entry.Name;
    {
      std::lock_guard<std::mutex> lock(e.ProgressLock);
      ++e.Progress.Scanned;
      e.Progress.CurrentPath = fullPath;
    }
    PostProgress();
    if (IsHit(entry, fullPath)) {
      AddHit(root, fullPath, entry);
      PostProgress();
    }
    const FindFilesOptions& o = e.Request;
    if (entry.IsDir && !entry.IsLink && o.Recursive && (o.MaxDepth <= 0 || depth < o.MaxDepth))
      if (!FindFilesWalk(root, fullPath + "/", depth + 1)) return 0;
  }
  return 1;
}

void FindFilesWorker() {
  FindEngine& e = E();
  {
    std::lock_guard<std::mutex> results(e.ResultsLock);
    std::lock_guard<std::mutex> progress(e.ProgressLock);
    e.Results = FindFilesResults{};
    e.Progress = FindFilesProgress{};
  }
  bool stopped = false;
  for (const std::string& r : e.Request.Roots) {
    const std::string root = EndsWithSlash(r) ? r : r + "/";
    if (!FindFilesWalk(root, root, 1)) {
      stopped = true;
      break;
    }
  }
  {
    std::lock_guard<std::mutex> results(e.ResultsLock);
    {
      std::lock_guard<std::mutex> progress(e.ProgressLock);
      e.Results.Scanned = e.Progress.Scanned;
      e.Results.Matches = e.Progress.Matches;
    }
    e.Results.Status = e.Cancel.load() ? FindFiles_Cancelled : stopped ? FindFiles_Stopped : FindFiles_Complete;
  }
  e.Running.store(false);
  PostWorkerEvent(Event_FindFilesDone, 0, WorkerEventWindow);
}

}  // namespace

int64_t FindWindowOverlap(const std::u16string& text, bool useRegex) {
  const int64_t units = int64_t(text.size());
  if (useRegex) return std::clamp<int64_t>(4 * units, 64, 1024);
  return std::max<int64_t>(4, 4 * units);
}

bool FindTextTooLong(const std::u16string& text, bool useRegex) {
  return FindWindowOverlap(text, useRegex) >= kFindWindowBytes;
}

int StartFindFiles(const FindFilesOptions& options) {
  if (options.Roots.empty() || FindTextTooLong(options.Text, options.UseRegex)) return 0;
  FindEngine& e = E();
  std::lock_guard<std::mutex> results(e.ResultsLock);
  if (e.Running.load()) return 0;
  if (e.Worker.joinable()) e.Worker.join();  // the last run has ended: it cleared Running
  e.Request = options;
  PrepareFindText(options.Text, options.CaseSensitive, options.WholeWord, options.UseRegex, e.Matcher);
  e.Cancel.store(false);
  {
    std::lock_guard<std::mutex> progress(e.ProgressLock);
    e.ProgressPosted = false;
  }
  e.Running.store(true);
  try {
    e.Worker = std::thread(FindFilesWorker);
  } catch (const std::system_error&) {
    e.Running.store(false);
    return 0;
  }
  return 1;
}

void CancelFindFiles() { E().Cancel.store(true); }

bool IsFindFilesRunning() { return E().Running.load(); }

void WaitFindFilesEnded() {
  FindEngine& e = E();
  std::thread worker;
  {
    std::lock_guard<std::mutex> results(e.ResultsLock);
    worker = std::move(e.Worker);
  }
  if (worker.joinable()) worker.join();
}

void GetFindFilesProgress(FindFilesProgress& out) {
  FindEngine& e = E();
  std::lock_guard<std::mutex> lock(e.ProgressLock);
  out = e.Progress;
  e.ProgressPosted = false;
}

void GetFindFilesResults(FindFilesResults& out) {
  FindEngine& e = E();
  std::lock_guard<std::mutex> lock(e.ResultsLock);
  out = e.Results;
}

bool FindFilesPassesFilters(const FindFilesOptions& o, const std::string& name, int64_t size, int64_t modified,
                            bool isDir) {
  if (!o.Mask.empty() && o.Mask != "*.*" && o.Mask != "*" && !MatchesMask(name, o.Mask, false)) return false;
  if (!isDir) {
    if (o.MinSize >= 0 && size < o.MinSize) return false;
    if (o.MaxSize >= 0 && size > o.MaxSize) return false;
  }
  if (o.DateFrom > 0 && modified < o.DateFrom) return false;
  if (o.DateTo > 0 && modified > o.DateTo) return false;
  return true;
}

bool FileContainsText(const FindTextMatcher& m, const std::string& path, int64_t size,
                      const std::atomic<bool>* cancel) {
  if (m.Text.empty()) return true;
  if (size < 0) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    size = st.st_size;
  }
  if (size <= 0) return false;
  Platform_Files::MappedFileView view;
  if (!Platform_Files::MapFileView(path, view)) return false;
  const int64_t length = std::min(size, view.size);
  const int64_t overlap = FindWindowOverlap(m.Text, m.UseRegex);
  // Each window is copied out under the bus-fault guard (the file may shrink under the mapping)
  // and the copy is tested: the test allocates, and a fault must not cut it short.
  thread_local std::string copy;
  FindWindow w;
  bool found = false;
  int64_t released = 0;
  for (int64_t offset = 0; offset < length && !found;) {
    if (G_FindWindowHook) G_FindWindowHook(path, offset);
    if (cancel && cancel->load()) break;
    const int64_t n = std::min(kFindWindowBytes, length - offset);
    copy.resize(size_t(n));
    if (!Platform_Files::CopyMappedBytes(copy.data(), view.viewAddress + offset, n)) break;  // cut short
    const auto* bytes = reinterpret_cast<const unsigned char*>(copy.data());
    if (offset == 0) w.Bom = FindBomOf(bytes, n);
    w.AtFileStart = offset == 0;
    w.AtFileEnd = offset + n >= length;
    found = BufferContainsText(m, bytes, n, w);
    released = Platform_Files::ReleaseMappedPages(view, released, offset + n - overlap);
    if (w.AtFileEnd) break;
    offset += n - overlap;
  }
  Platform_Files::UnmapFileView(view);
  return found;
}
