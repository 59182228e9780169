// The core editing suite (run-core-tests): one long run over the document core and the editing
// procedures of the editor, in a fixed order of sections, collecting one CR LF failure line per
// check that does not hold. It never stops early; only a case may end itself.
//
// A run works in a private folder of its own (fixtures, the crash-recovery records, the settings
// file the preferences case writes) that is removed at the end, so the user's files, the
// working folder and the shared temp folder are left as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include "core/buffer/piece_table.h"

struct EditorSession;

// The procedures a test can replace with a faulty one to see the suite catch it; the defaults
// are the program's own.
struct CoreSuiteProcs {
  std::function<int(Document_Core::PieceTable& document)> undo;
  std::function<int(Document_Core::PieceTable& document, const std::string& path)> saveToFile;
  std::function<int(Document_Core::PieceTable* document, std::u16string_view find, std::u16string_view replacement,
                    int matchCase, int wholeWord, int64_t* count)>
      replaceAll;
  std::function<int(EditorSession* session, int64_t lineNumber)> gotoLine;
  std::function<int(EditorSession* session)> removeDuplicateLines;
};
CoreSuiteProcs DefaultCoreSuiteProcs();

// The state of one run.
struct CoreSuiteRun {
  int64_t allPassed = 1;
  std::string failures;      // CR LF lines in the order the checks ran
  std::string folder;        // the run's private folder (no trailing "/")
  CoreSuiteProcs procs = DefaultCoreSuiteProcs();
  EditorSession* active = nullptr;  // the active session (the window sections' test session)
  Document_Core::PieceTable test, reload;
  std::shared_ptr<EditorSession> lines;  // G: go-to-line, then the line operations (kept between them)

  // Clears the flag and appends text + CR LF.
  void Fail(std::string_view text);
  // Fail(text) unless held; answers held.
  bool Check(bool held, std::string_view text);
  std::string Path(std::string_view name) const { return folder + "/" + std::string(name); }
  std::u16string TestText() const;
};

struct CoreSuiteSection {
  const char* name;
  void (*run)(CoreSuiteRun& run);
  bool needsWindow;  // works on the active session or opens windows
};
// Every section in run order.
const std::vector<CoreSuiteSection>& CoreSuiteSections();

// Runs the sections in order (those that need the window only when withWindow), releases the
// run's documents and sessions; answers the all-passed flag.
int64_t RunCoreSuite(CoreSuiteRun& run, bool withWindow);

// The mode run: a private folder, the recovery folder and the settings path pointed into it,
// the active session as the test session; G_CoreSelfTestReport receives the failure text.
// 1 when every check held.
int64_t RunCoreSelfTests();
