// The CSV block of the stability regression suite: delimiter detection, the parser, table mode
// on and off, the row cache and column estimate, a header resize, the selection statistics, the
// copy of a cell selection, Shift+arrow selection, and table mode by file extension. Every
// failure adds its line (each beginning "CSV ") and the block carries on; it leaves the test
// session active, out of table mode, with the ".json" path and the fixture text. GUI thread.
#pragma once

#include <string>
#include <vector>

struct EditorSession;
struct TabContext;

struct StabilityBlockResult {
  bool ok = true;
  std::vector<std::u16string> failures;
  void Fail(const std::u16string& line) {
    ok = false;
    failures.push_back(line);
  }
};

// `scratch` is the suite's scratch folder (paths are made with "/"; no file is created).
void RunCsvTableModeChecks(TabContext* tab, EditorSession* testSession, const std::string& scratch,
                           StabilityBlockResult& result);
