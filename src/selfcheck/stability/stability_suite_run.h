// The run record of the stability suite: what every check group reads and writes. The runner
// (runner/stability_suite.h) owns it for one run and hands it to each group in its order.
//
// A failing check sets `ok` to 0 and appends its sentence with CR LF to `failureText`; a check
// after which the run cannot go on calls EndRun, and the runner skips every later group but still
// restores the editor and prints the status lines. The group flags are read by the status lines:
// the scroll bar overview flag starts at 1 (0 on a failure), the four others at -1 (the group did
// not run; 1 it ran, 0 it failed).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;
struct TabContext;

// The fixture paths below the scratch folder, derived once the folder exists (each group creates
// its own files and folders).
struct StabilityFixtures {
  std::string encUtf8Bom, encUtf16Le, encAnsi;
  std::string roundUtf8, roundUtf8Bom, roundUtf16, roundUtf16Be, roundAnsi;
  std::string savedRecent;
  std::string macro;
  std::string findFiles, findA, findB, findSub, findC;
  std::string masks, maskRootTxt, maskRootLog, maskRootCsv, maskNodeModules, maskBlocked, maskSub, maskNestedCsv,
      maskNestedLog;
  std::string cap, capBig;
  std::string diffA, diffB, diffAlignA, diffAlignB, diffInsertedA, diffInsertedB;
};

struct StabilitySuiteRun {
  int ok = 1;
  std::string failureText;
  EditorSession* session = nullptr;  // the test session
  TabContext* tab = nullptr;         // the active tab record the sessions belong to
  std::string scratchFolder;         // "" until made
  StabilityFixtures fixtures;
  std::function<void(const std::string&)> checkpoint;  // null: not logged
  bool ended = false;                // a check ended the run early

  int64_t scrollbarOverviewFlag = 1;
  int64_t splitScrollLayoutFlag = -1;
  int64_t vscrollBehaviorFlag = -1;
  int64_t dpiLayoutFlag = -1;
  int64_t mainWindowHandlerFlag = -1;
  EditorSession* extraSession = nullptr;  // the scroll bar overview checks' second tab

  void Fail(const std::string& text) {
    ok = 0;
    failureText += text + "\r\n";
  }
  void EndRun(const std::string& text) {
    Fail(text);
    ended = true;
  }
  void Log(const std::string& line) const {
    if (checkpoint) checkpoint(line);
  }
  std::string Path(const std::string& name) const { return scratchFolder + "/" + name; }
  // Fills `fixtures` from the scratch folder.
  void DeriveFixturePaths();
};
