// Files named on the command line; see command_line_files.h.
#include "shell/startup/command_line_files.h"

#include "cli/cli_options.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/command_handlers.h"
#include "core/document/session/editor_session.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/encodings/text_encodings.h"
#include "core/text/command_ids.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/os/files/file_probe.h"
#include "shell/startup/session_registry.h"

namespace {

// 1 when the path names a file that opens; else the error box with the reason and 0.
int IsOpenableFile(const std::string& path) {
  // The probe is filled by the failed attempt and then gives OpenFailureSentence the reason to
  // show.
  Platform_Files::FileProbe probe;
  if (Platform_Files::OpenFileProbe(path, probe)) return 1;
  Document_Core::ShowMessage(u"Error",
                             u"Could not open file:\r\n" + Utf8ToUtf16(path) + u"\r\n" + OpenFailureSentence(path, probe),
                             Document_Core::kMsgOk | Document_Core::kMsgIconError);
  return 0;
}

void StartLiveTail() {
  if (const CommandHandler* tail = FindCommandHandler(Cmd_LiveTail))
    tail->run(nullptr, Cmd_LiveTail);
  else
    Document_Core::ShowStatusText(u"Live Tail: not available in this build.");
}

}  // namespace

void SetOpenEncoding(int encoding) { Document_Core::G_OpenEncoding = TextEncodingId(encoding); }

void OpenCommandLineFile(CliOptions& o) {
  // The encoding is set before the --tail return below, so it also applies to the file
  // OpenTailFile opens afterwards.
  if (!o.Encoding.empty()) {
    const TextEncodingId id = ParseEncodingName(Utf8ToUtf16(o.Encoding));
    // An id of 0 leaves the open encoding as it was.
    if (id != 0) SetOpenEncoding(int(id));
  }
  // With --tail given, the bare file argument is not opened at all.
  if (!o.TailPath.empty()) return;
  if (o.OpenPath.empty()) {
    if (!o.UnopenablePath.empty()) IsOpenableFile(o.UnopenablePath);  // says why
    return;
  }
  if (!IsOpenableFile(o.OpenPath)) return;
  EditorSession* current = SessionManager::ValidateSession(SessionManager::GetCurrentSession());
  Document_Core::OpenFileInNewSession(current, o.OpenPath);
  if (o.ViewReadOnly) Document_Core::MarkOpenedReadOnlyByView();
}

void OpenTailFile(CliOptions& o) {
  if (o.TailPath.empty() || !IsOpenableFile(o.TailPath)) return;
  EditorSession* current = SessionManager::ValidateSession(SessionManager::GetCurrentSession());
  if (!Document_Core::OpenFileInNewSession(current, o.TailPath)) return;
  // The active tab's own kind decides; the global one is read only when no tab is active.
  const int kind = G_ActiveTab ? G_ActiveTab->runningKind.load() : G_RunningBackgroundKind.load();
  if (IsBackgroundOpRunning() && kind == kOpAsyncOpen) {
    // RunEditor copies this into G_PendingTailStart after the call, and RunPendingTailStart picks
    // it up once the open has ended.
    o.TailPending = 1;
    return;
  }
  StartLiveTail();
}

void RunPendingTailStart() {
  if (!G_PendingTailStart || IsBackgroundOpRunning()) return;
  // Cleared before the session is checked, so the pending start is tried once, whatever its
  // outcome.
  G_PendingTailStart = 0;
  EditorSession* s = SessionManager::GetActiveSession(nullptr);
  // A session without a path has no file to follow, so live tail is then dropped silently.
  if (!G_TailPath.empty() && s && !s->path.empty()) StartLiveTail();
}
