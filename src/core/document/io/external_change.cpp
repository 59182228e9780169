// The external-change watcher; see external_change.h.
#include "core/document/io/external_change.h"
#include "core/work/slot_call.h"

#include <sys/stat.h>

#include "core/work/background_op.h"
#include "core/document/crash_recovery.h"
#include "core/document/io/disk_space.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/session/live_tail_slots.h"
#include "core/text/text_utf.h"

namespace {

// Size and modification time; false when the file is missing.
bool ReadStamp(const std::string& path, int64_t& size, int64_t& date) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    // No real file has size -1, so a missing file differs from a stamp taken of an existing one.
    size = -1;
    date = 0;
    return false;
  }
  size = int64_t(st.st_size);
  date = int64_t(st.st_mtime);
  return true;
}


void AskAboutChange(EditorSession* s, bool exists, int64_t size, int64_t date) {
  using namespace Document_Core;
  SessionFileStamp& st = s->stamp;
  // Recorded before asking, so that after a "No" CheckExternalFileChange recognises the same state
  // and stays quiet.
  st.changePending = 1;
  st.observedSize = size;
  st.observedDate = date;
  const std::u16string title = u"External change detected";
  if (!exists) {
    const int answer = ShowMessage(
        title, u"The current file was removed or is unavailable on disk.\r\nKeep current buffer?",
        kMsgYesNo | kMsgIconWarning);
    if (answer != kAnswerYes) RememberFileStamp(s, s->path);
    return;
  }
  // Either flag counts as unsaved edits, and the question then warns that reloading discards them.
  const bool modified = s->stamp.modified || s->text.modified;
  const std::u16string text =
      modified ? u"The file has changed on disk while you have unsaved edits.\r\nReload from disk and discard "
                 u"current buffer changes?"
               : u"The file has changed on disk.\r\nReload from disk now?";
  if (ShowMessage(title, text, kMsgYesNo | kMsgIconWarning) != kAnswerYes) return;
  // A copy, because the load works on the very session that owns this string, and the path is
  // still needed afterwards.
  const std::string path = s->path;
  // Stamp and recovery files are touched only after a successful load; on failure the recovery
  // files stay and the pending state remains recorded.
  if (LoadDocumentFromPath(s, path)) {
    RememberFileStamp(s, path);
    DeleteRecoveryFiles(s);
  } else {
    ShowMessage(u"Error", u"Could not reload externally changed file:\r\n" + Utf8ToUtf16(path),
                kMsgOk | kMsgIconError);
  }
}

}  // namespace

void StopLiveTailForMissingFile(EditorSession* s) {
  using namespace Document_Core;
  StopSessionLiveTail(s, 1);
  CallSlot(G_DocumentHooks.updateModeMenuChecks, s);
  CallSlot(G_DocumentHooks.updateCommandStates, s);
  CallSlot(G_DocumentHooks.updateMainWindowTitle);
  CallSlot(G_DocumentHooks.refreshStatusBar);
  ShowTimedStatusText(u"Live Tail: stopped (file unavailable).", 2500);
}

void CheckExternalFileChange(EditorSession* session) {
  if (G_RecoveryRestoreActive || IsBackgroundOpRunning()) return;
  // Even a session passed in must still be found among the open ones before it is used.
  EditorSession* s = session ? FindOpenSession(session) : FindOpenSession(GetSessionOrActive(nullptr));
  if (!s) return;
  const int64_t now = G_ElapsedMsClock();
  // With the last check at 5000 ms, a call at 6900 returns and one at 7000 goes on. The time is
  // stored before the path test, so an unnamed tab uses up the interval too.
  if (now - G_LastExternalCheckMs < kExternalCheckIntervalMs) return;
  G_LastExternalCheckMs = now;
  if (s->path.empty()) return;

  int64_t size = -1, date = 0;
  if (IsLiveTailOn(s)) {
    if (!s->stamp.stampKnown) Document_Core::RememberFileStamp(s, s->path);
    if (ReadStamp(s->path, size, date)) {
      if (G_PollLiveTail) G_PollLiveTail(s, s->path, size, date);
    } else {
      StopLiveTailForMissingFile(s);
    }
    return;
  }
  // Without a stamp there is nothing to compare with, so this check only takes the baseline and
  // asks nothing.
  if (!s->stamp.stampKnown) {
    Document_Core::RememberFileStamp(s, s->path);
    return;
  }
  const bool exists = ReadStamp(s->path, size, date);
  if (size == s->stamp.stampSize && date == s->stamp.stampDate) return;
  // Already asked about: after a "No" to size 120, the same size and date return here, while a
  // later change to 130 asks again.
  if (s->stamp.changePending && s->stamp.observedSize == size && s->stamp.observedDate == date) return;
  AskAboutChange(s, exists, size, date);
}

void PollExternalFileChanges() {
  AutoSaveRecoveryTick();
  CheckExternalFileChange(nullptr);
}
