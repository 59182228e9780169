// Session utility operations; see session_utilities.h.
#include "view/open/session_utilities.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/buffer/undo_history.h"
#include "core/document/document_hooks.h"
#include "core/document/editor_session.h"
#include "core/text/text_encodings.h"
#include "core/work/background_op.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"
#include "view/carets/word_motion.h"

namespace {

constexpr int64_t kIndexBudgetLeast = 0x800000;
constexpr int64_t kIndexBudgetMost = 0x10000000;

// The session's index mutex when it has one (a session without one has no guard to take).
std::unique_lock<std::mutex> IndexLock(EditorSession* s) {
  return s->logLevels.indexMutex ? std::unique_lock<std::mutex>(*s->logLevels.indexMutex)
                                 : std::unique_lock<std::mutex>();
}

}  // namespace

int ClearAllBookmarks(EditorSession* s) {
  if (!s) return 0;
  s->find.bookmarks.clear();
  AddSessionDirtyFlags(s, kDirtyContent | kDirtyRepaint);
  RefreshActiveEditor();
  return 1;
}

std::u16string GetSessionEncodingName(EditorSession* s) {
  const int64_t id = s ? s->encoding.decodedEncoding : 0;
  return EncodingDisplayName(NormalizeEncodingId(TextEncodingId(id), 1));
}

int CancelAsyncOpen(EditorSession* s, int resetSession) {
  TabContext* tab = G_ActiveTab;
  const bool running = tab && tab->runningKind.load() == kOpAsyncOpen;
  const int64_t token = running ? tab->tokenCounter.load() : 0;
  if (G_ViewPendingSlots.resetAsyncOpenState) G_ViewPendingSlots.resetAsyncOpenState();
  if (running && s) {
    Document_Core::StartFreshHistory(s->text, 1);
    s->language.requestGeneration = 0;
  }
  EndBackgroundOp(running ? token : 0);
  if (running) Document_Core::ShowStatusText(u"");
  if (running && s) {
    if (resetSession) ResetSessionToNewDocument(s);
    else SetSessionModified(0, s);
    UpdateCommandStates();
  }
  return 0;
}

void SetIndexMemoryBudget(EditorSession* s, int64_t byteSize) {
  if (!s) return;
  const int64_t budget =
      std::clamp<int64_t>(std::llround(double(std::max<int64_t>(byteSize, 0)) * 0.08), kIndexBudgetLeast, kIndexBudgetMost);
  auto lock = IndexLock(s);
  s->logLevels.indexMemoryBudget = budget;
}

int ReserveIndexMemory(EditorSession* s, int64_t bytes) {
  if (!s) return 0;
  auto lock = IndexLock(s);
  SessionLogLevels& l = s->logLevels;
  if (bytes < 0 || l.reservedIndexMemory + bytes > l.indexMemoryBudget) return 0;
  l.reservedIndexMemory += bytes;
  return 1;
}

void ReleaseIndexMemory(EditorSession* s, int64_t bytes) {
  if (!s || bytes <= 0) return;
  auto lock = IndexLock(s);
  SessionLogLevels& l = s->logLevels;
  l.reservedIndexMemory = std::max<int64_t>(0, l.reservedIndexMemory - bytes);
}

int IsAsciiDigitCode(int64_t code) { return code >= '0' && code <= '9' ? 1 : 0; }
int IsSqlIdentCharCode(int64_t code) { return code >= 128 || (code >= 0 && IsIdentChar(char16_t(code))) ? 1 : 0; }
