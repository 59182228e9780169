// The core editing suite's frame; see core_suite.h.
#include "selfcheck/core/suite/core_suite.h"

#include <sys/stat.h>

#include "core/buffer/buffer_find.h"
#include "core/buffer/buffer_io.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/crash_recovery.h"
#include "core/document/session/editor_session.h"
#include "search/editor/lines/line_operations.h"
#include "selfcheck/core/suite/core_suite_sections.h"
#include "selfcheck/core/suite/run_folder.h"
#include "selfcheck/frame/mode_table.h"
#include "shell/startup/session_registry.h"
#include "view/state/view_metrics.h"

// Wraps the program's own procedures so that a test can swap a single one and keep the rest. The
// replaceAll slot takes a pointer but passes on a reference, so its document must not be null.
CoreSuiteProcs DefaultCoreSuiteProcs() {
  CoreSuiteProcs p;
  p.undo = [](Document_Core::PieceTable& d) { return Document_Core::Undo(d); };
  p.saveToFile = [](Document_Core::PieceTable& d, const std::string& path) { return Document_Core::SaveToFile(d, path); };
  p.replaceAll = [](Document_Core::PieceTable* d, std::u16string_view find, std::u16string_view replacement,
                    int matchCase, int wholeWord, int64_t* count) {
    return Document_Core::ReplaceAll(d, find, replacement, matchCase, wholeWord, count);
  };
  p.gotoLine = [](EditorSession* s, int64_t line) { return GotoLine(s, line); };
  p.removeDuplicateLines = [](EditorSession* s) { return RemoveDuplicateLines(s); };
  return p;
}

void CoreSuiteRun::Fail(std::string_view text) {
  allPassed = 0;
  failures.append(text);
  failures += "\r\n";
}

// Answers the condition so that a case can end itself when later checks depend on this one, while
// the suite goes on.
bool CoreSuiteRun::Check(bool held, std::string_view text) {
  if (!held) Fail(text);
  return held;
}

std::u16string CoreSuiteRun::TestText() const { return Document_Core::GetText(test, 0, Document_Core::GetLength(test)); }

// The order is part of the contract: the line operations use the session left by go to line, and
// closing comes last because RunCoreSuite frees the documents before it.
const std::vector<CoreSuiteSection>& CoreSuiteSections() {
  static const std::vector<CoreSuiteSection> sections = {
      {"editing", RunEditingCases, false},
      {"mapped files", RunMappedFileCases, false},
      {"find", RunFindCases, false},
      {"save cycle", RunSaveCycleCases, false},
      {"json grids", RunJsonGridSection, true},
      {"view", RunViewCases, true},
      {"go to line", RunGotoLineCases, false},
      {"line operations", RunLineCases, false},
      {"preferences", RunPreferenceCases, false},
      {"tabs", RunTabCases, false},
      {"closing", RunClosingSubChecks, true},
  };
  return sections;
}

// Without a window, json grids, view and closing are skipped, which leaves 8 of the 11 sections.
int64_t RunCoreSuite(CoreSuiteRun& run, bool withWindow) {
  // Put back after the last section, so a section that changes word wrap does not alter the user's
  // setting.
  const int64_t wrapBefore = G_WordWrapMode;
  for (const CoreSuiteSection& section : CoreSuiteSections()) {
    if (section.needsWindow && !withWindow) continue;
    if (section.run == RunClosingSubChecks) {
      // The documents are released before the closing sub-checks, as the run order has it.
      Document_Core::Free(run.test);
      Document_Core::Free(run.reload);
      if (run.lines) Document_Core::Free(run.lines->text);
    }
    section.run(run);
  }
  G_WordWrapMode = wrapBefore;
  // Needed even though the closing step frees the same documents, because that step is skipped
  // without a window. After it, these calls meet documents that are already freed.
  Document_Core::Free(run.test);
  Document_Core::Free(run.reload);
  if (run.lines) {
    Document_Core::Free(run.lines->text);
    // The record is reset before the run gives up its share of it. Clearing lines lets the same
    // CoreSuiteRun hold no stale session afterwards.
    ResetEditorSession(run.lines.get());
    run.lines.reset();
  }
  return run.allPassed;
}

int64_t RunCoreSelfTests() {
  CoreSuiteRun run;
  run.folder = MakeRunFolder();
  // Without a private folder no section runs, so nothing is written elsewhere; the reason becomes
  // the report and the answer is 0.
  if (run.folder.empty()) {
    run.Fail("Core tests: could not create a private folder for the run's files.");
    G_CoreSelfTestReport = run.failures;
    return 0;
  }
  // Made before the sections run, with access for the owner only.
  for (const char* sub : {"/build", "/scratch", "/recovery"}) ::mkdir((run.folder + sub).c_str(), 0700);
  // Records of this run never land where the next start offers them to the user.
  SetRecoveryFolderOverride(run.folder + "/recovery");
  run.active = SessionManager::GetActiveSession(nullptr);
  const int64_t passed = RunCoreSuite(run, true);
  // Lifted before the folder is removed, so recovery records are not directed at a folder that is
  // gone.
  SetRecoveryFolderOverride("");
  RemoveRunFolder(run.folder);
  // Assigned after a passing run too, which replaces the failure text of an earlier run with an
  // empty one.
  G_CoreSelfTestReport = run.failures;
  return passed;
}
