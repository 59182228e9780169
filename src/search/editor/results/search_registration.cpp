// Start-up registration of the search tools; see search_registration.h.
#include "search/editor/results/search_registration.h"

#include "core/document/find_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/worker_events.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "search/editor/find/mapped_find_next.h"
#include "search/editor/results/async_find.h"
#include "search/editor/results/find_all.h"
#include "search/editor/files/files_worker_events.h"
#include "search/editor/files/find_in_files.h"
#include "search/editor/filter/line_filter.h"
#include "search/editor/files/replace_in_files.h"
#include "search/editor/results/search_panel.h"
#include "search/editor/results/search_results.h"
#include "search/editor/results/search_session.h"
#include "view/wiring/view_slots.h"

// Prepares the empty result sets, then fills the callback slots through which the background
// steps, the document's find commands and the view reach the search engines. The step slots take
// no arguments, so their lambdas look up the active search session at each call instead of keeping
// one from start-up. Calling this again would empty the result sets, because SearchPanel_Init
// resets them.
void RegisterSearchTools() {
  SearchPanel_Init();
  RegisterSearchPanelHooks();
  G_BackgroundStepSlots.stepBackgroundFind = [] {
    // Two engines share this slot, and the choice is made anew at each step: while a mapped
    // find-next is running it gets the step, otherwise the async find does.
    if (IsMappedFindNextRunning()) MappedFindNextStep(ActiveSearchSession());
    else AsyncFindStep(ActiveSearchSession());
  };
  G_BackgroundStepSlots.stepFindAll = [] { FindAllStep(ActiveSearchSession()); };
  G_BackgroundStepSlots.stepLineFilter = [] { AsyncLineFilterStep(ActiveSearchSession()); };
  G_FindHooks.beginAsyncFind = BeginAsyncFind;
  G_FindHooks.asyncFindStep = AsyncFindStep;
  G_FindHooks.finishAsyncFind = FinishAsyncFind;
  G_FindHooks.findAllInDocument = FindAllMatches;
  G_FindHooks.findAllStep = FindAllStep;
  G_FindHooks.finishFindAll = FinishFindAll;
  G_FindHooks.showFindInFilesDialog = ShowFindInFilesDialog;
  G_FindHooks.onFindInFilesDone = OnFindInFilesDone;
  G_FindHooks.executeReplaceInFilesFromPreview = ExecuteReplaceInFilesFromPreview;
  RegisterFilesWorkerEvents();
  G_ViewSearchSlots.setFilterAsYouType = SetFilterAsYouType;
  // The scroll overview marks the lines of the listed results that lie in the session's file.
  G_ViewSearchSlots.findInFilesLines = [](EditorSession* s) {
    std::vector<int64_t> lines;
    if (!s) return lines;
    const std::u16string path = Utf8ToUtf16(s->path);
    // A result counts when it carries this session, or when it is a file match with the same path.
    // An empty path matches nothing, so untitled tabs do not pick up each other's lines, and
    // archive entries are left out because their lines belong to the entry's text.
    for (const SearchResultEntry& e : G_SearchResults)
      if (e.session == s || (e.kind == kEntryFileMatch && !path.empty() && e.path == path && e.entryKey.empty()))
        lines.push_back(e.line);
    return lines;
  };
  G_ViewSearchSlots.applyLineFilter = ApplyLineFilter;
}
