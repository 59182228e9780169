// The Replace in Files benchmark; see replace_in_files_bench.h.
#include "selfcheck/search/replace_in_files_bench.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "cli/console/cli_console.h"
#include "core/document/background/worker_events.h"
#include "core/document/background/worker_results.h"
#include "core/files/path_masks.h"
#include "core/files/search/replace_files_task.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/os/folders.h"
#include "platform/os/process/process_memory.h"
#include "search/editor/files/replace_in_files.h"
#include "selfcheck/common/check_text.h"

namespace {

using CheckText::kRule;
using CheckText::N;
using CheckText::NowMs;

// Times and measures one real worker run over generated files. RunBenchReplaceInFiles writes the
// files, hands a task and a result to ReplaceInFilesWorker on its own thread, and polls the
// worker-event queue until the done event shows up. Only after joining the thread does it end the
// operation, read the memory again and spot-check files on disk. FileName serves both the
// generator and the spot checks, so the two agree on every path.
std::string FileName(const std::string& dir, int64_t i) {
  const std::string n = N(i);
  // Pads to six digits: 42 becomes bench_000042.txt. The size test matters because the subtraction
  // is unsigned: a seven-digit number would otherwise wrap to a huge count of zeros.
  return dir + "/bench_" + std::string(n.size() < 6 ? 6 - n.size() : 0, '0') + n + ".txt";
}

}  // namespace

int RunBenchReplaceInFiles(int64_t count, std::string* details) {
  // Zero or a negative count means the default of 5000 files.
  if (count <= 0) count = 5000;
  const int64_t start = NowMs();
  std::string report = "mode=bench-replace-in-files\r\nfile_count=" + N(count) + "\r\n";
  CliPrintLine(kRule);
  CliPrintLine(" Quorvex P1-11: Streaming Replace in Files Benchmark (" + N(count) + " files)");
  CliPrintLine(kRule);
  // Events left from earlier work are dropped first, since an old done event would end the wait
  // below too soon. Whoever takes an event also frees its data.
  WorkerEvent e;
  while (TakePendingWorkerEvent(e)) FreeWorkerEventData(e.id, e.data);

  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  std::random_device random;
  const std::string scratch = (temp.empty() ? Platform_Folders::SystemTempDir() : temp) + "/qv_bench_replace_" +
                              N(NowMs()) + "_" + N(random() % 1000000);
  const std::string dir = scratch + "/bench_replace_" + N(count);
  Platform_Folders::MakeDirectories(dir);

  CliPrintLine("  Generating " + N(count) + " test files...");
  const int64_t g0 = NowMs();
  for (int64_t i = 1; i <= count; ++i) {
    // Binary mode keeps the line ends exactly as written. Odd numbers get the search text, so 5000
    // files give 2500 to rewrite.
    std::ofstream out(FileName(dir, i), std::ios::binary | std::ios::trunc);
    out << "SERVICE_NAME=QUORVEX\r\n" << (i % 2 ? "SERVER_STATUS=OFFLINE\r\n" : "SERVER_STATUS=RUNNING\r\n")
        << "PORT=8080\r\n";
  }
  const int64_t generate = NowMs() - g0;
  CliPrintLine("  Generated " + N(count) + " files in " + N(generate) + " ms.");

  // Read after the generation, so the memory used for writing fixtures stays out of the delta.
  const int64_t before = Platform_Process::GetProcessMemoryUsage();
  auto* task = new ReplaceInFilesTask;
  task->token = BeginBackgroundOp(kOpReplaceInFiles);
  task->requestId = 1;
  task->search = u"SERVER_STATUS=OFFLINE";
  task->replacement = u"SERVER_STATUS=ONLINE";
  task->folder = Utf8ToUtf16(dir);
  task->mask = u"*.txt";
  task->recursive = 1;
  // Copied out while the task is still this thread's own: once the worker starts, nothing here
  // touches the task or the result again.
  const int64_t token = task->token;
  auto* result = new ReplaceInFilesResult;
  result->token = token;
  const int64_t r0 = NowMs();
  std::thread worker([task, result] { ReplaceInFilesWorker(task, result); });
  // The result is taken in the end: a thread that has posted its done event ends right after.
  bool done = false;
  // Takes whatever is queued without waiting. The flag latches, so events after the done event are
  // still freed and cannot reset it.
  auto take = [&] {
    while (TakePendingWorkerEvent(e)) {
      done = done || e.id == Event_ReplaceFilesDone;
      FreeWorkerEventData(e.id, e.data);
    }
  };
  while (!done) {
    take();
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (NowMs() - r0 > 600000) break;  // a worker that never reports
  }
  worker.join();
  // Picks up what the worker posted between the last poll and its end; after the join it can post
  // nothing more.
  take();
  const int64_t replace = NowMs() - r0;
  EndBackgroundOp(token);
  const int64_t after = Platform_Process::GetProcessMemoryUsage();
  // An unreadable measurement gives a delta of 0, which would pass the limit; the separate
  // readable test below makes the run fail in that case.
  const double delta = before > 0 && after > 0 ? double(after - before) / 1048576.0 : 0.0;
  // Spot checks: the first, a middle and the last odd file hold the replacement.
  bool replaced = true;
  // Setting the lowest bit makes a number odd: 5000 files give 1, 2501 and 4999, and 5001 files
  // give 1, 2501 and 5001.
  for (int64_t i : {int64_t(1), (count / 2) | 1, (count - 1) | 1}) {
    if (i > count) continue;
    std::ifstream in(FileName(dir, i), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    replaced = replaced && s.str().find("SERVER_STATUS=ONLINE") != std::string::npos;
  }
  const int64_t total = NowMs() - start;
  char deltaText[32];
  std::snprintf(deltaText, sizeof deltaText, "%.2f", delta);
  CliPrintLine("  " + N(count) + " files replaced in " + N(replace) + " ms.");
  CliPrintLine("  RSS Before: " + N(before / 1048576) + " MB, After: " + N(after / 1048576) + " MB (Delta: " +
               deltaText + " MB)");
  report += "generate_ms=" + N(generate) + "\r\nreplace_ms=" + N(replace) + "\r\ntotal_duration_ms=" + N(total) +
            "\r\nrss_start_bytes=" + N(before) + "\r\nrss_end_bytes=" + N(after) + "\r\nrss_delta_mb=" + deltaText +
            "\r\n";
  const bool readable = before > 0 && after > 0;
  const bool pass = done && replaced && readable && delta <= 15.0;
  // Reasons are not exclusive, so the fail_reason key can occur more than once in a report.
  if (!done) report += "fail_reason=no done event\r\n";
  if (!replaced) report += "fail_reason=replacement missing in an odd file\r\n";
  if (!readable) report += "fail_reason=working set unreadable\r\n";
  report += pass ? "status=PASS\r\n" : "status=FAIL\r\n";
  CliPrintLine(pass ? " Benchmark Status: PASS (Constant memory validated)"
                    : (delta > 15.0 ? " Benchmark Status: FAIL (Memory delta exceeded 15MB)" : " Benchmark Status: FAIL"));
  DeleteDirectoryTree(scratch);
  if (details) *details = report;
  return pass ? 1 : 0;
}
