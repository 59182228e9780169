// The wait loop and fixture writes of the stability groups; see suite_pump.h.
#include "selfcheck/stability/runner/suite_pump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "core/document/session/editor_session.h"
#include "core/document/background/worker_events.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "search/editor/files/find_in_files.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "shell/startup/background_cancel.h"
#include "search/state/find_texts_state.h"

// Lets the groups drive background work from their own thread and prepare their inputs. PumpOnce
// hands the active session to the background step and then dispatches the events that arrived; the
// wait loop and the cancel helper both go through it. The session is looked up from the active tab
// on every round, so a switch during a wait takes effect, and it is null without an active tab.
// The fixture writers report failure through their result and leave the wording to the caller.
EditorSession* SuiteActiveSession() { return G_ActiveTab ? G_ActiveTab->activeSession : nullptr; }

void PumpOnce() {
  RunBackgroundOpStep(SuiteActiveSession());
  DispatchPendingEvents();
}

// A result equal to maxRounds does not prove that the wait ran out, as the operation may have
// ended in the last round. Only IsBackgroundOpRunning tells.
int PumpWhileBackgroundOpRuns(int maxRounds) {
  int rounds = 0;
  while (IsBackgroundOpRunning() && rounds < maxRounds) {
    PumpOnce();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++rounds;
  }
  return rounds;
}

int CancelStillRunning() {
  if (!IsBackgroundOpRunning()) return 0;
  CancelBackgroundOperation();
  PumpOnce();
  // Says that an operation was found running, not that the cancel has completed.
  return 1;
}

int64_t SuiteNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SetSuiteFind(StabilitySuiteRun& run, const std::u16string& search, const std::u16string* replacement) {
  SessionFindTexts& f = FindTextsOf(run.session);
  f.SearchText = search;
  // Null keeps the present replacement text, while a pointer to an empty string clears it.
  if (replacement) f.ReplaceText = *replacement;
  f.matchCase = f.wholeWord = f.regex = 0;
  ++f.findRevision;
}

void SetFindFilesInputs(const std::string& folder, const std::u16string& mask, int recursive) {
  G_FindFilesFolder = Utf8ToUtf16(folder);
  G_FindFilesMask = mask;
  G_FindFilesRecursive = recursive;
}

FixtureWrite WriteFixtureFile(const std::string& path, std::string_view bytes) {
  // A file that is not there is fine; any other failure stops here, because O_EXCL below would
  // refuse the name.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return FixtureWrite::kCreateFailed;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return FixtureWrite::kCreateFailed;
  size_t done = 0;
  while (done < bytes.size()) {
    // One call may take only part of the bytes: of 10 bytes with 4 taken, the next round writes 6
    // from offset 4.
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  // A failed close counts as a short write, since the system may report a write error only then.
  const bool closed = close(fd) == 0;
  return done == bytes.size() && closed ? FixtureWrite::kOk : FixtureWrite::kShortWrite;
}

bool MakeFixtureFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return true;
  // lstat looks at the name itself, so a link that points to a folder is refused.
  struct stat st {};
  return errno == EEXIST && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
