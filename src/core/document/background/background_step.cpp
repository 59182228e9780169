// The timer-2 step of the running background operation; see background_op.h.
#include "core/work/background_op.h"
#include "core/work/slot_call.h"
#include "core/document/background/progress_records.h"
#include "core/document/session/editor_session.h"
#include "core/document/io/external_change.h"

namespace {

bool EndsWithIgnoreCase(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  for (size_t k = 0; k < tail.size(); ++k) {
    char c = text[text.size() - tail.size() + k];
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
    if (c != tail[k]) return false;
  }
  return true;
}

bool g_markdownWarmed = false;

}  // namespace

int IsMarkdownFile(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // "notes.md " still names a Markdown file; the blanks are not part of the extension.
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  return (EndsWithIgnoreCase(name, ".md") || EndsWithIgnoreCase(name, ".markdown")) ? 1 : 0;
}

int RunBackgroundOpStep(EditorSession* session) {
  const BackgroundStepSlots& slots = G_BackgroundStepSlots;
  CallSlot(slots.flushEditQueue);
  CallSlot(slots.updateStallStatistics);
  IsBackgroundOpRunning();  // refreshes the mirror
  const int running = G_RunningBackgroundKind.load();
  // A time-sliced open that another operation superseded is stepped still: its step sees that it
  // was and ends it (and only it), letting go of its mapping, its worker and its tab.
  if (running != kOpAsyncOpen && G_AsyncOpenProgress.active) CallSlot(slots.stepAsyncOpen);
  switch (running) {
    case kOpAsyncOpen:
      CallSlot(slots.stepAsyncOpen);
      break;
    case kOpFind:
      CallSlot(slots.stepBackgroundFind);
      break;
    case kOpFindAll:
      CallSlot(slots.stepFindAll);
      break;
    case kOpLineFilter:
      CallSlot(slots.stepLineFilter);
      break;
    case kOpLevelFilter:
      CallSlot(slots.stepLevelFilter);
      break;
    case kOpCsvBulk:
      CallSlot(slots.stepCsvBulk);
      break;
    case kOpCsvCopy:
      CallSlot(slots.stepCsvCopy);
      break;
    default:
      break;  // worker-thread kinds need no step
  }
  if (session) {
    CallSlot(slots.advanceHighlighting, session);
    CallSlot(slots.writePreview, session);
  }
  if (!g_markdownWarmed) {
    g_markdownWarmed = true;
    CallSlot(slots.warmMarkdownRenderer);
  }
  PollExternalFileChanges();
  return 0;
}
