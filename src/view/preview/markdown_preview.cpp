// The Markdown preview's records and write cycle; see markdown_preview.h.
#include "view/preview/markdown_preview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "core/files/path_masks.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/folders.h"
#include "view/preview/markdown_render.h"

namespace {

// Keeps one record per session in a module-wide list and moves each record's write cycle forward
// as Preview_Write is called. Preview_Request and Preview_ScheduleUpdate only note tokens, flags
// and deadlines; rendering, renaming and navigating happen inside Preview_Write. Each phase
// function either sets the phase for the next call or ends the cycle through FinishCycle, on
// success and failure alike. The resolver and navigate callbacks must be set before a cycle can
// start. Records sit by value in the vector, so a pointer or reference to one lasts only until a
// record is added or removed, and this binds the callbacks too.
struct PreviewModule {
  std::vector<PreviewState> records;  // creation order
  PreviewResolver resolver;
  PreviewNavigate navigate;
  PreviewReset reset;
};
// Allocated on first use and never deleted, so records and callbacks stay usable while static
// objects are destroyed at exit.
PreviewModule& M() {
  static auto* m = new PreviewModule;
  return *m;
}

int64_t Now() { return G_ElapsedMsClock ? G_ElapsedMsClock() : SystemElapsedMs(); }

std::string Dec(int64_t n) { return std::to_string(n); }

// lstat looks at the name itself, so a symbolic link counts as existing even when its target is
// gone. Any lstat error counts as missing.
bool Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  // One write may take fewer bytes than offered: if 4 of 10 are taken, the next call offers the 6
  // from offset 4. Empty input succeeds without a write.
  while (done < bytes.size()) {
    const ssize_t n = Platform_Files::FileWrite(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

void FinishCycle(PreviewState& st) {
  // Takes the in-flight token, not the request token: if a cycle began at 5 and a request raised
  // the count to 6, 5 is completed and the next idle step sees work. A failed cycle counts as
  // served too, so it is not tried again until a new request comes.
  st.completedToken = st.inFlightToken;
  st.phase = 0;
}

void ComputePaths(PreviewState& st) {
  const std::string folder = Preview_CacheFolder();
  if (folder.empty()) {
    // Empty paths make WritePhase end the cycle instead of writing to the paths of an earlier one.
    st.tempPath.clear();
    st.targetPath.clear();
    Preview_Trace("paths: output directory unavailable for session=" + Dec(st.key));
    return;
  }
  st.tempPath = folder + "quorvex_preview_" + Dec(st.key) + "_tmp.html";
  st.targetPath = folder + "quorvex_preview_" + Dec(st.key) + ".html";
  Preview_Trace("paths: tmp=" + st.tempPath + " target=" + st.targetPath);
}

// Phase 1: render and write the temp page; 1 when phase 2 follows.
void WritePhase(EditorSession* session, PreviewState& st) {
  const std::string token = Dec(st.inFlightToken);
  // Computed anew in each cycle, which also makes the cache folder again if it was removed in
  // between.
  ComputePaths(st);
  if (st.tempPath.empty() || st.targetPath.empty()) {
    Preview_Trace("write: empty path token=" + token + " tmp=[" + st.tempPath + "] target=[" + st.targetPath + "]");
    FinishCycle(st);
    return;
  }
  if (!M().resolver) {
    Preview_Trace("write: resolver missing token=" + token);
    FinishCycle(st);
    return;
  }
  std::string source, style;
  if (!M().resolver(session, &source, &style)) {
    Preview_Trace("write: resolver returned false token=" + token);
    FinishCycle(st);
    return;
  }
  const std::string page = Preview_RenderHtml(source.data(), int64_t(source.size()), style);
  if (!WriteUtf8TextFile(st.tempPath, page)) {
    Preview_Trace("write: failed tmp=" + st.tempPath + " token=" + token);
    FinishCycle(st);
    return;
  }
  Preview_Trace("write: ok bytes=" + Dec(int64_t(page.size())) + " tmp=" + st.tempPath + " token=" + token);
  st.phase = 2;
}

void RenamePhase(PreviewState& st) {
  const std::string token = Dec(st.inFlightToken);
  if (MoveFileReplace(st.tempPath, st.targetPath)) {
    st.renameRetries = 0;
    // Set only once a page file is in place, because RunScrollSync takes a non-empty base URI to
    // mean that there is a page to scroll.
    st.baseUri = FilePathToUrl(Utf8ToUtf16(st.targetPath));
    Preview_Trace("rename: ok target=" + st.targetPath + " base=" + Utf16ToUtf8(st.baseUri) + " token=" + token);
    st.phase = 3;
    return;
  }
  ++st.renameRetries;
  Preview_Trace("rename: retry=" + Dec(st.renameRetries) + " tmp=" + st.tempPath + " target=" + st.targetPath +
                " token=" + token);
  // The first and second failures return with the phase still 2, so the next Preview_Write tries
  // again; the third goes on to the fallback below.
  if (st.renameRetries < 3) return;
  st.renameRetries = 0;
  if (Exists(st.tempPath)) {
    st.baseUri = FilePathToUrl(Utf8ToUtf16(st.tempPath));
    Preview_Trace("rename: fallback tmp navigate base=" + Utf16ToUtf8(st.baseUri) + " token=" + token);
    st.phase = 3;
  } else {
    Preview_Trace("rename: fallback failed tmp missing token=" + token);
    FinishCycle(st);
  }
}

void NavigatePhase(EditorSession* session, PreviewState& st) {
  const std::string token = Dec(st.inFlightToken);
  // The base URI has no fragment, so a finished cycle loads the page without a line anchor; only a
  // scroll sync adds one.
  st.lastUri = st.baseUri;
  if (!st.lastUri.empty() && M().navigate) {
    Preview_Trace("navigate: uri=" + Utf16ToUtf8(st.lastUri) + " token=" + token);
    M().navigate(session, st.lastUri);
  } else {
    Preview_Trace("navigate: skipped empty_uri_or_no_callback token=" + token);
  }
  FinishCycle(st);
}

void RunScrollSync(EditorSession* session, PreviewState& st) {
  if (st.baseUri.empty()) return;  // stays pending until a page exists
  st.lastUri = st.baseUri + u"#line-" + Utf8ToUtf16(Dec(st.syncLine + 1));
  // Cleared before the callback runs, so a sync scheduled from inside it stays pending.
  st.syncPending = 0;
  if (M().navigate) M().navigate(session, st.lastUri);
}

}  // namespace

void Preview_SetResolver(PreviewResolver resolver) { M().resolver = std::move(resolver); }
void Preview_SetNavigateCallback(PreviewNavigate navigate) { M().navigate = std::move(navigate); }
void Preview_SetResetCallback(PreviewReset reset) { M().reset = std::move(reset); }

// The key is the session's address. A later session could be given the same address, so
// Preview_Terminate has to drop the record when a session ends.
int64_t Preview_SessionKey(const EditorSession* session) { return int64_t(reinterpret_cast<intptr_t>(session)); }

PreviewState* Preview_GetState(int64_t key, int create) {
  if (key == 0) return nullptr;
  for (PreviewState& st : M().records)
    if (st.key == key) return &st;
  if (!create) return nullptr;
  PreviewState fresh;
  fresh.key = key;
  M().records.push_back(std::move(fresh));
  return &M().records.back();
}

void Preview_Request(EditorSession* session, int immediate) {
  if (!session) return;
  PreviewState* st = Preview_GetState(Preview_SessionKey(session), 1);
  ++st->requestToken;
  st->debouncePending = 1;
  // Each request replaces the deadline: requests at 1000 and 1200 ms leave 1500, and one cycle
  // serves both. A debounced request also postpones an immediate one that has not started yet.
  st->debounceDeadline = immediate ? 0 : Now() + kPreviewDebounceMs;
  Preview_Trace("request token=" + Dec(st->requestToken) + " session=" + Dec(st->key) +
                " immediate=" + (immediate ? "1" : "0"));
}

void Preview_ScheduleUpdate(EditorSession* session, int64_t line) {
  if (!session) return;
  PreviewState* st = Preview_GetState(Preview_SessionKey(session), 1);
  st->syncLine = std::max<int64_t>(line, 0);
  st->syncPending = 1;
  st->syncDeadline = Now() + kPreviewDebounceMs;
}

void Preview_Write(EditorSession* session) {
  PreviewState* st = Preview_GetState(Preview_SessionKey(session), 0);
  // A null session ends here too, since its key is 0 and has no record.
  if (!st) return;
  const int64_t now = Now();
  if (st->debouncePending && now >= st->debounceDeadline) st->debouncePending = 0;
  // Does not depend on the phase, so a due sync and a phase step can run in the same call.
  if (st->syncPending && now >= st->syncDeadline) RunScrollSync(session, *st);
  switch (st->phase) {
    case 0:
      // Nothing is cleared on this return, so a request made before the callbacks are set stays
      // unserved and starts a cycle later.
      if (!M().resolver || !M().navigate || st->debouncePending || st->requestToken == st->completedToken) return;
      st->inFlightToken = st->requestToken;
      st->phase = 1;
      st->renameRetries = 0;
      WritePhase(session, *st);
      return;
    case 1: WritePhase(session, *st); return;
    case 2: RenamePhase(*st); return;
    case 3: NavigatePhase(session, *st); return;
    default: FinishCycle(*st); return;
  }
}

void Preview_Terminate(EditorSession* session) {
  if (!session) return;
  const int64_t key = Preview_SessionKey(session);
  auto& records = M().records;
  const auto it = std::find_if(records.begin(), records.end(), [key](const PreviewState& st) { return st.key == key; });
  if (it == records.end()) {
    // The session's own preview fields may be set although no record was ever made, so they are
    // cleared here as well.
    if (M().reset) M().reset(session);
    return;
  }
  // Copied first, because the erase destroys the record that holds the path.
  const std::string temp = it->tempPath;
  records.erase(it);
  if (M().reset) M().reset(session);
  // At most four tries, 1 ms apart. An empty path never enters the loop, as Exists answers false
  // for it.
  for (int attempt = 0; attempt < 4 && Exists(temp); ++attempt) {
    if (::unlink(temp.c_str()) == 0) break;
    ::usleep(1000);
  }
  Preview_Trace("terminate: session=" + Dec(key) + " tmp=[" + temp + "]");
}

std::string Preview_CacheFolder() {
  const std::string base = Platform_Folders::EnsurePrivateTempDir();
  if (base.empty()) return {};
  const std::string folder = base + "/quorvex_preview_cache";
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) ::mkdir(folder.c_str(), 0700);
  // The second lstat decides, not mkdir's result: a folder that someone else made in the meantime
  // is accepted, while a file or symbolic link of that name gives "".
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return folder + "/";
}

std::string Preview_TracePath() {
  const std::string base = Platform_Folders::EnsurePrivateTempDir();
  return base.empty() ? std::string() : base + "/quorvex_preview_trace.log";
}

void Preview_Trace(const std::string& message) {
  const std::string path = Preview_TracePath();
  if (path.empty()) return;
  struct stat st {};
  // Checked before the append, so the file may pass the cap by one line; the next call then moves
  // it aside.
  if (::stat(path.c_str(), &st) == 0 && st.st_size >= kPreviewTraceCapBytes)
    Platform_Files::FileRename(path.c_str(), (path + ".1").c_str());
  const std::time_t t = std::time(nullptr);
  std::tm local {};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  const int fd = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  WriteAll(fd, std::string(stamp) + " | " + message + "\n");
  ::close(fd);
}

int WriteUtf8TextFile(const std::string& path, const std::string& text) {
  if (path.empty()) return 0;
  ::unlink(path.c_str());
  const int fd = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return 0;
  // A page in the private cache needs no flush: a lost one is written again by the next cycle.
  const bool ok = WriteAll(fd, text);
  ::close(fd);
  // A partly written page is removed, so a failed write leaves nothing at the path that could be
  // taken for a page.
  if (!ok) ::unlink(path.c_str());
  return ok ? 1 : 0;
}

bool MoveFileReplace(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  return Platform_Files::FileRename(from.c_str(), to.c_str()) == 0;
}

void Preview_ResetModule() { M() = PreviewModule{}; }
