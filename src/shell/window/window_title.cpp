// The main window's title; see window_title.h.
#include "shell/window/window_title.h"

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/window/control_numbers.h"
#include "shell/startup/session_registry.h"
#include "view/open/time_sliced_open.h"
#include "view/rows/row_mappings.h"
#include "logs/state/live_tail_state.h"
#include "view/state/pane_state.h"

using Document_Core::G_DocumentHooks;

// Builds the title by appending in a fixed order: the name, the modified star, the mode marks,
// then the tab position. The marks are independent of each other, so several can stand side by
// side. Nothing is kept between calls.
std::u16string MainWindowTitleText(EditorSession* s) {
  std::u16string title = u"Quorvex";
  // A file being opened in the background names the window from the start.
  const std::string path = !s ? std::string() : s->path.empty() ? PathBeingOpened(s) : s->path;
  if (!path.empty()) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path such as "/data/a.csv" gives "a.csv". One that ends in a slash leaves no name after
    // it, so the whole path is shown rather than an empty name.
    if (name.empty()) name = path;
    title += u" - " + Utf8ToUtf16(name);
  }
  if (s && s->stamp.modified) title += u" *";
  if (s && s->document.largeDocument) title += u" [LFM]";
  if (IsSessionReadOnly(s)) title += u" [RO]";
  if (IsLineFilterActive(s)) title += u" [FILTER]";
  if (s && TableModeOf(s).CsvTableMode) title += u" [CSV]";
  if (s && LiveTailOf(s).LiveTailEnabledState) title += u" [TAIL]";
  if (s && PaneStateOf(s).splitMode == 1) title += u" [SPLIT-V]";
  if (s && PaneStateOf(s).splitMode == 2) title += u" [SPLIT-H]";
  // This mark comes from an optional hook and not from the session, so it can appear for a null
  // session too; with no hook installed it is left out.
  if (G_DocumentHooks.isSideBySideDiffActive && G_DocumentHooks.isSideBySideDiffActive()) title += u" [DIFF-SPLIT]";
  const int64_t count = GetSessionCount();
  if (count > 0) {
    // The index counts from 0, so the second of three tabs reads [2/3].
    const int64_t position = GetSessionIndex(s) + 1;
    title += u"  [" + Utf8ToUtf16(std::to_string(position)) + u"/" + Utf8ToUtf16(std::to_string(count)) + u"]";
  }
  return title;
}

void UpdateMainWindowTitle(EditorSession* s) {
  // Without a window the text is not even built, so callers may ask for an update during start-up
  // or in a run with no windows.
  if (!Ui::HasGuiContext() || !Ui::IsWindow(kMainWindow)) return;
  Ui::SetWindowTitle(kMainWindow, MainWindowTitleText(s));
}
