// The run record the stability suite's check groups of this folder work on: the pass flag, the
// failure text (each failure one sentence ending with CR LF), the suite's session and scratch
// folder, and its checkpoint log. The suite's runner owns the record and passes it to each group
// in its order.
#pragma once

#include <functional>
#include <string>

struct EditorSession;

struct StabilityGroupRun {
  int ok = 1;
  std::string failureText;
  EditorSession* session = nullptr;
  std::string scratchFolder;
  std::function<void(const std::string&)> checkpoint;  // null: not logged

  void Fail(const std::string& text) {
    ok = 0;
    failureText += text + "\r\n";
  }
  void Log(const std::string& line) const {
    if (checkpoint) checkpoint(line);
  }
  std::string Path(const std::string& name) const { return scratchFolder + "/" + name; }
};
