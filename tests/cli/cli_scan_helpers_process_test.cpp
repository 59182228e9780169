// The program as a process on a log big enough for its line index to be scanned in parts on
// helper threads, with no window open while it scans (`quorvex --script`, and the open benchmark
// `quorvex --bench-open`, whose probe window is closed before the open): no thread of the process
// runs in the batch class, which a window's scan helpers take so as never to preempt the
// window's thread. Here no window waits, and the process waits for the index: a batch helper
// woken on a busy core starts late, and the process with it. The threads are read from /proc
// while the process is still running.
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

struct Road {
  const char* name;
  const char* arguments;  // after the program
  const char* env;        // what the process runs with
  const char* ready;      // a shell test that holds once the index was scanned in parts
};

// The scan helpers are as many threads beside the main one and the script's watchdog: three
// threads at least, the helpers living as long as the process. The open benchmark opens the log
// again and again, so it is still scanning when it is read.
const Road kRoads[] = {
    {"script", "--script run.js --in in.log", "env -u DISPLAY -u WAYLAND_DISPLAY", "grep -q indexed printed.txt"},
    {"open benchmark", "--bench-open --file in.log --repeats 100000", "env QT_QPA_PLATFORM=offscreen",
     "[ $(ls /proc/$pid/task | wc -l) -ge 3 ]"},
};

TEST(ScanHelpers, NoThreadOfAProcessWithoutAWindowRunsInTheBatchClass) {
  const std::string dir = CliTest::TestFolder();
  int lines = 0;
  CliTest::WriteFile(dir + "/in.log", NumberedLog(&lines));
  CliTest::WriteFile(dir + "/run.js", kScript);
  for (const Road& road : kRoads) {
    // The process started here, its threads' policies read once it is ready, then ended.
    const std::string shell = "cd '" + dir + "' || exit 1; (exec " + road.env + " '" + std::string(QUORVEX_BIN_DIR) +
                              "/quorvex' " + road.arguments + " > printed.txt 2>&1) & pid=$!; i=0; " +
                              "while [ $i -lt 1200 ] && ! " + road.ready + "; do sleep 0.05; i=$((i + 1)); done; " +
                              "sleep 0.2; for t in /proc/$pid/task/*; do sed -n 's/^policy *: *//p' $t/sched; done; " +
                              "kill $pid; wait $pid 2>/dev/null; grep '^\\[' printed.txt";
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
    if (std::string(road.name) == "script") {  // the empty line after the last break
      EXPECT_EQ(printed, "[Status]: indexed " + std::to_string(lines + 1) + "\n");
    }
    EXPECT_GE(threads, 3) << road.name;  // the main thread and the scan's helpers at least
    EXPECT_EQ(batch, 0) << road.name;
  }
}

// The parts are as many as the processors the process may run on (at most 8): started on one
// processor, the open benchmark scans on its own thread, with no helper beside it; on two, with
// helpers beside it.
TEST(ScanHelpers, AProcessStartedOnFewProcessorsScansOnAsManyThreads) {
  const std::string dir = CliTest::TestFolder();
  int lines = 0;
  CliTest::WriteFile(dir + "/in.log", NumberedLog(&lines));
  struct Case {
    int processors;
    int leastThreads, mostThreads;
  };
  for (const Case& c : {Case{1, 1, 1}, Case{2, 2, 99}}) {
    // The first processors of those the test itself may use.
    const std::string list = QuorvexTest::CommandOutput(
        "python3 -c 'import os; print(\",\".join(map(str, sorted(os.sched_getaffinity(0))[:" +
        std::to_string(c.processors) + "])))'");
    const std::string shell = "cd '" + dir + "' || exit 1; (exec env QT_QPA_PLATFORM=offscreen taskset -c '" +
                              list.substr(0, list.find('\n')) + "' '" + std::string(QUORVEX_BIN_DIR) +
                              "/quorvex' --bench-open --file in.log --repeats 100000 > printed.txt 2>&1) & pid=$!; " +
                              "sleep 1.5; ls /proc/$pid/task | wc -l; kill $pid; wait $pid 2>/dev/null";
    const int threads = std::stoi(QuorvexTest::CommandOutput(shell));
    EXPECT_GE(threads, c.leastThreads) << c.processors << " processors: " << list;
    EXPECT_LE(threads, c.mostThreads) << c.processors << " processors: " << list;
  }
}

}  // namespace
