// `quorvex --script` as a process on a log big enough for its line index to be scanned in parts
// on helper threads: no thread of the process runs in the batch class, which a window's scan
// helpers take so as never to preempt the window's thread. Here no window waits, and the script
// waits for the index: a batch helper woken on a busy core starts late, and the script with it.
// The threads are read from /proc while the script, its count answered, is still running.
#include <gtest/gtest.h>

#include <sched.h>

#include <sstream>
#include <string>

#include "tests/cli/cli_test_support.h"
#include "tests/support/command_output.h"

namespace {

// Some 12 MiB of numbered lines: three parts of the smallest size a part may have.
std::string NumberedLog(int* lines) {
  std::string text;
  int n = 0;
  while (text.size() < (size_t(12) << 20)) {
    text += "2026-08-15 00:00:00 [INFO] line " + std::to_string(n++) + " service=node7 padding padding padding\n";
  }
  *lines = n;
  return text;
}

// Asks for the count (the whole index), says so, then keeps running until it is ended.
constexpr char kScript[] = R"(
const count = document.getLineCount();
app.setStatus('indexed ' + count);
const end = Date.now() + 60000;
while (Date.now() < end) {}
count
)";

TEST(ScriptScanHelpers, NoThreadOfTheScriptProcessRunsInTheBatchClass) {
  const std::string dir = CliTest::TestFolder();
  int lines = 0;
  CliTest::WriteFile(dir + "/in.log", NumberedLog(&lines));
  CliTest::WriteFile(dir + "/run.js", kScript);
  // The process started here, its threads' policies read once the count is printed, then ended.
  const std::string shell =
      "cd '" + dir + "' || exit 1; (exec env -u DISPLAY -u WAYLAND_DISPLAY '" + std::string(QUORVEX_BIN_DIR) +
      "/quorvex' --script run.js --in in.log > printed.txt 2>&1) & pid=$!; i=0; "
      "while [ $i -lt 1200 ] && ! grep -q indexed printed.txt; do sleep 0.05; i=$((i + 1)); done; "
      "for t in /proc/$pid/task/*; do sed -n 's/^policy *: *//p' $t/sched; done; kill $pid; wait $pid 2>/dev/null; "
      "cat printed.txt";
  std::istringstream out(QuorvexTest::CommandOutput(shell));
  int threads = 0, batch = 0;
  std::string printed;
  for (std::string line; std::getline(out, line);) {
    if (line.empty() || line[0] == '[') {
      printed += line + "\n";
      continue;
    }
    ++threads;
    if (std::stoi(line) == SCHED_BATCH) ++batch;
  }
  EXPECT_EQ(printed, "[Status]: indexed " + std::to_string(lines + 1) + "\n");  // the empty line after the last break
  EXPECT_GE(threads, 3);  // the script's, the watchdog's and the scan's helpers at least
  EXPECT_EQ(batch, 0);
}

}  // namespace
