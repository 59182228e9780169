// What the log tool tests of sessions share: appending text to a session and putting back the
// globals the log index and the level tools touch.
#pragma once

#include <string>

#include "core/buffer/piece_table.h"
#include "core/document/background/deferred_jobs.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "logs/index/log_index_publish.h"
#include "logs/index/log_level_index.h"

namespace LogTest {

// Appends ASCII text (one character a byte) at the end of the session's document.
inline void AppendText(EditorSession* s, const std::string& ascii) {
  std::u16string t;
  for (unsigned char c : ascii) t += char16_t(c);
  Document_Core::InsertText(s->text, Document_Core::GetLength(s->text), t);
}

// Retires the queued jobs, closes every session and empties the slots the tests filled.
inline void ResetLogSessionGlobals() {
  ClearDeferredJobs();
  while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
  G_ActiveTab = nullptr;
  G_DeferredJobHandlers = DeferredJobHandlers{};
  G_LogIndexViewSlots = LogIndexViewSlots{};
  Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
  G_SessionHooks = SessionHooks{};
}

}  // namespace LogTest
