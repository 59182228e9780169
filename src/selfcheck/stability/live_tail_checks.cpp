// The Live Tail group; see live_tail_checks.h.
#include "selfcheck/stability/live_tail_checks.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_session.h"
#include "core/work/background_op.h"
#include "logs/tail/live_tail.h"
#include "selfcheck/stability/runner/suite_pump.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "view/carets/live_tail_follow.h"
#include "logs/state/live_tail_state.h"

namespace {

// Drives Live Tail at three levels: the byte decoder alone, the switch while a background open is
// still running, and a mapped file that grows. The last two write scratch files and open them in
// the suite's active session, which is fetched afresh after an open. Live Tail is switched through
// the same toggle calls throughout, and since a toggle reverses whatever state it finds, each
// check has to turn off what it turned on before the next begins.
constexpr int64_t kAsyncFileSize = 33558528;  // 32 MiB + 4 KiB
constexpr int64_t kAsyncThreshold = 33554432;

// Replaces the file, or with append set adds to its end as another writer would. One write call
// has to take all the bytes; a short write or an error returns false, after the descriptor is
// closed.
bool WriteFile(const std::string& path, const std::string& bytes, bool append) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
  if (fd < 0) return false;
  const bool ok = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  close(fd);
  return ok;
}

void CheckUtf8Carry(StabilitySuiteRun& run) {
  run.Log("Point 15c: Live Tail UTF-8 carry test");
  EditorSession* s = run.session;
  ResetSessionSubState(s);
  // 'A' followed by the first two bytes of the three-byte euro sign (E2 82 AC). Only "A" may come
  // out, and the other two bytes must be kept back.
  const unsigned char first[] = {0x41, 0xE2, 0x82};
  if (DecodeLiveTailBytes(s, first, 3) != u"A") run.Fail("Live Tail UTF-8 carry decode mismatch for first chunk.");
  // Element 4 is read as the number of bytes kept back: 2 here, and 0 once the character is
  // complete.
  if (LiveTailOf(s).carried[4] != 2) run.Fail("Live Tail UTF-8 carry length mismatch after first chunk.");
  // AC completes the euro sign and 5A is 'Z', so the two chunks together give both characters with
  // nothing lost or replaced.
  const unsigned char second[] = {0xAC, 0x5A};
  if (DecodeLiveTailBytes(s, second, 2) != u"\u20ACZ") run.Fail("Live Tail UTF-8 carry decode mismatch for second chunk.");
  if (LiveTailOf(s).carried[4] != 0) run.Fail("Live Tail UTF-8 carry length should be zero after completion.");
}

void CheckAsyncOpen(StabilitySuiteRun& run) {
  ResetSessionSubState(run.session);
  const std::string path = run.Path("live_tail_async_large.log");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    run.Fail("Live Tail async-open test file create failed.");
  } else {
    // Gives the file its length without writing 32 MiB of data; the added range reads as zero
    // bytes. The size is 4096 bytes above the threshold.
    const bool sized = ftruncate(fd, off_t(kAsyncFileSize)) == 0;
    close(fd);
    struct stat st {};
    if (!sized || stat(path.c_str(), &st) != 0 || st.st_size < kAsyncThreshold)
      run.Fail("Live Tail async-open test file size is below async threshold.");
  }
  if (!Document_Core::OpenPathUsingCurrentPreferences(SuiteActiveSession(), path)) {
    run.Fail("Live Tail async-open test: open request failed.");
    return;
  }
  // The kind of the running operation is kept per tab; the global one is read only when no tab is
  // active.
  const int kind = G_ActiveTab ? G_ActiveTab->runningKind.load() : G_RunningBackgroundKind.load();
  // The open must still be in flight here, or the refusal tested next would prove nothing.
  if (!IsBackgroundOpRunning() || kind != kOpAsyncOpen) {
    run.Fail("Live Tail async-open test: expected async open mode.");
    return;
  }
  if (ToggleLiveTail(nullptr) != 0) {
    run.Fail("Live Tail async-open test: activation should wait for open completion.");
    // If the toggle took effect too early, it is undone so that the activation after the open
    // starts from off.
    if (LiveTailOf(SuiteActiveSession()).LiveTailEnabledState) ToggleLiveTail(nullptr);
  }
  run.Log("Point 15d: Live Tail async open loop start");
  // The number of rounds is bounded, so an open that never ends cannot hang the suite. The test
  // that follows tells completion from running out of rounds.
  const int rounds = PumpWhileBackgroundOpRuns(kSuiteGuardRounds);
  run.Log("Point 15e: Live Tail async open loop done tailAsyncGuard=" + std::to_string(rounds));
  if (!IsBackgroundOpRunning()) {
    if (ToggleLiveTail(nullptr) != 1 || !LiveTailOf(SuiteActiveSession()).LiveTailEnabledState)
      run.Fail("Live Tail async-open test: activation failed after async completion.");
    if (LiveTailOf(SuiteActiveSession()).LiveTailEnabledState) ToggleLiveTail(nullptr);
  } else {
    // Stops the open before the next check needs the session.
    CancelStillRunning();
    run.Fail("Live Tail async-open test: open completion timed out.");
  }
}

void CheckMappedReadOnly(StabilitySuiteRun& run) {
  const std::string path = run.Path("live_tail_read_only.log");
  if (!WriteFile(path, "line0_initial\r\nline1_initial\r\n", false)) {
    run.Fail("Live Tail mapped mode test file create failed.");
    return;
  }
  if (!OpenLargeFileInSession(SuiteActiveSession(), path, 1)) {
    run.Fail("Live Tail mapped mode test: open read-only mode failed.");
    return;
  }
  // Fetched after the open, so the pointer is the session that now shows the file.
  EditorSession* s = SuiteActiveSession();
  if (!IsSessionReadOnly(s)) run.Fail("Live Tail mapped mode test: expected read-only mapped mode.");
  if (!ToggleLiveTail(nullptr)) {
    run.Fail("Live Tail mapped mode test: ToggleLiveTailMode failed in mapped mode.");
    return;
  }
  if (!LiveTailOf(s).LiveTailEnabledState) run.Fail("Live Tail mapped mode test: LiveTailEnabledState should be True.");
  // Follow is expected to be on once Live Tail starts, so one toggle must bring it to 0 and the
  // second puts it back before lines are appended.
  if (!ToggleLiveTailFollow(nullptr)) {
    run.Fail("Live Tail mapped mode test: ToggleLiveTailFollowMode failed.");
  } else {
    if (LiveTailOf(s).LiveTailFollowState != 0)
      run.Fail("Live Tail mapped mode test: LiveTailFollowState should be False after toggle.");
    ToggleLiveTailFollow(nullptr);
  }
  if (WriteFile(path, "line2_appended_live\r\nline3_appended_live\r\n", true)) {
    struct stat st {};
    stat(path.c_str(), &st);
    // Polls directly with the file's new size and time, so the check does not depend on a timer
    // firing.
    PollLiveTail(s, path, int64_t(st.st_size), int64_t(st.st_mtime));
    const int64_t lines = GetSessionViewLineCount(s);
    // Two initial and two appended lines make four. An empty line after the final line break may
    // count as a fifth, hence "at least".
    if (lines < 4)
      run.Fail("Live Tail mapped mode test: expected at least 4 lines after append, got " + std::to_string(lines));
  }
  ToggleLiveTail(nullptr);
}

}  // namespace

void RunLiveTailChecks(StabilitySuiteRun& run) {
  CheckUtf8Carry(run);
  CheckAsyncOpen(run);
  CheckMappedReadOnly(run);
}
