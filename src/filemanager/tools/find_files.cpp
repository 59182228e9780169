// The Find Files engine; see find_files.h.
#include "filemanager/tools/find_files.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "core/document/background/worker_events.h"
#include "filemanager/panels/fs_listing.h"
#include "filemanager/panels/fs_masks.h"
#include "filemanager/tools/find_text.h"
#include "platform/os/files/mapped_file.h"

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

// Whether the entry is a hit; the mask is tested on the name alone, and only names it passes are
// asked of the file system (a name-only search over a big tree then costs one read of each
// folder, as find's does).
bool IsHit(const std::string& name, const std::string& fullPath, FmEntry& entry) {
  FindEngine& e = E();
  if (!FindFilesMaskPasses(e.Request, name)) return false;
  if (!FmEntryAt(AT_FDCWD, fullPath, entry)) return false;  // gone meanwhile
  entry.Name = name;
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

// The names of a folder with their kinds, read once; false when it cannot be listed.
bool ListFolder(const std::string& folder, std::vector<FmDirName>& names) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const int error = ListFolderNamesAt(fd, names);
  close(fd);
  return error == 0;
}

// 1 to go on, 0 to stop. Folders are entered in listing order as they are met; linked folders
// are not entered (the kind comes from lstat: a link is a link).
int FindFilesWalk(const std::string& root, const std::string& folder, int64_t depth) {
  FindEngine& e = E();
  if (e.Cancel.load()) return 0;
  if (IsRemote(folder)) return 1;
  std::vector<FmDirName> names;
  if (!ListFolder(folder, names)) return 1;
  const std::string base = EndsWithSlash(folder) ? folder : folder + "/";
  const FindFilesOptions& o = e.Request;
  FmEntry entry;
  for (const FmDirName& n : names) {
    if (e.Cancel.load()) return 0;
    const std::string fullPath = base + n.name;
    {
      std::lock_guard<std::mutex> lock(e.ProgressLock);
      ++e.Progress.Scanned;
      e.Progress.CurrentPath = fullPath;
    }
    PostProgress();
    if (IsHit(n.name, fullPath, entry)) {
      AddHit(root, fullPath, entry);
      PostProgress();
    }
    if (n.type == DT_DIR && o.Recursive && (o.MaxDepth <= 0 || depth < o.MaxDepth))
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
    // By path, a folder's entries together ("/" before every other character), not in the
    // order the walk met them.
    std::sort(e.Results.Items.begin(), e.Results.Items.end(), [](const FindFilesResult& a, const FindFilesResult& b) {
      return std::lexicographical_compare(a.FullPath.begin(), a.FullPath.end(), b.FullPath.begin(), b.FullPath.end(),
                                          [](char x, char y) {
                                            const unsigned char ux = x == '/' ? 0 : static_cast<unsigned char>(x);
                                            const unsigned char uy = y == '/' ? 0 : static_cast<unsigned char>(y);
                                            return ux < uy;
                                          });
    });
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

bool FindFilesMaskPasses(const FindFilesOptions& o, const std::string& name) {
  return o.Mask.empty() || o.Mask == "*.*" || o.Mask == "*" || MatchesMask(name, o.Mask, false);
}

bool FindFilesPassesFilters(const FindFilesOptions& o, const std::string& name, int64_t size, int64_t modified,
                            bool isDir) {
  if (!FindFilesMaskPasses(o, name)) return false;
  if (!isDir) {
    if (o.MinSize >= 0 && size < o.MinSize) return false;
    if (o.MaxSize >= 0 && size > o.MaxSize) return false;
  }
  if (o.DateFrom > 0 && modified < o.DateFrom) return false;
  if (o.DateTo > 0 && modified > o.DateTo) return false;
  return true;
}

namespace {

// Files up to this size are read whole with one read: for the small files a tree is mostly
// made of, a mapping (map, fault, unmap) costs more than the copy.
constexpr int64_t kFindReadWhole = int64_t(1) << 20;

// The bytes (up to `size`, what the listing said) in a buffer of the thread's, tested as one
// window.
bool ReadFileContainsText(const FindTextMatcher& m, const std::string& path, int64_t size,
                          const std::atomic<bool>* cancel) {
  if (G_FindWindowHook) G_FindWindowHook(path, 0);
  if (cancel && cancel->load()) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  thread_local std::string bytes;
  bytes.resize(size_t(size));
  int64_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, bytes.data() + got, size_t(size - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
  }
  close(fd);
  if (got <= 0) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  FindWindow w;
  w.Bom = FindBomOf(data, got);
  const int raw = RawBufferDecision(m, data, got, w);
  return raw < 0 ? DecodedBufferContainsText(m, data, got, w) : raw == 1;
}

}  // namespace

bool FileContainsText(const FindTextMatcher& m, const std::string& path, int64_t size,
                      const std::atomic<bool>* cancel) {
  if (m.Text.empty()) return true;
  if (size < 0) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    size = st.st_size;
  }
  if (size <= 0) return false;
  if (size <= kFindReadWhole) return ReadFileContainsText(m, path, size, cancel);
  Platform_Files::MappedFileView view;
  if (!Platform_Files::MapFileView(path, view)) return false;
  const int64_t length = std::min(size, view.size);
  const int64_t overlap = FindWindowOverlap(m.Text, m.UseRegex);
  // The raw searches run over the mapping under the bus-fault guard (the file may shrink under
  // it; they allocate nothing, so a fault cuts nothing in half). A window they leave undecided is
  // copied out under the guard and decoded from the copy.
  thread_local std::string copy;
  FindWindow w;
  bool found = false;
  int64_t released = 0;
  for (int64_t offset = 0; offset < length && !found;) {
    if (G_FindWindowHook) G_FindWindowHook(path, offset);
    if (cancel && cancel->load()) break;
    const int64_t n = std::min(kFindWindowBytes, length - offset);
    const unsigned char* window = view.viewAddress + offset;
    w.AtFileStart = offset == 0;
    w.AtFileEnd = offset + n >= length;
    int raw = -1;
    const bool read = Platform_Files::GuardedMappedRead([&] {
      if (w.AtFileStart) w.Bom = FindBomOf(window, n);
      raw = RawBufferDecision(m, window, n, w);
    });
    if (!read) break;  // cut short: no match
    if (raw < 0) {
      copy.resize(size_t(n));
      if (!Platform_Files::CopyMappedBytes(copy.data(), window, n)) break;
      raw = DecodedBufferContainsText(m, reinterpret_cast<const unsigned char*>(copy.data()), n, w) ? 1 : 0;
    }
    found = raw == 1;
    if (found || w.AtFileEnd) break;  // the whole mapping goes just below
    released = Platform_Files::ReleaseMappedPages(view, released, offset + n - overlap);
    offset += n - overlap;
  }
  Platform_Files::UnmapFileView(view);
  return found;
}
