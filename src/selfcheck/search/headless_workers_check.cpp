// The headless workers self-check; see headless_workers_check.h.
#include "selfcheck/search/headless_workers_check.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "cli/console/cli_console.h"
#include "core/document/background/worker_events.h"
#include "core/document/background/worker_results.h"
#include "core/files/search/find_files_task.h"
#include "core/files/path_masks.h"
#include "core/files/search/replace_files_task.h"
#include "core/document/background/batch_convert_worker.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/os/folders.h"
#include "search/editor/files/find_in_files.h"
#include "search/editor/files/replace_in_files.h"
#include "selfcheck/common/check_text.h"
#include "tabular/export/csv_export_worker.h"
#include "tabular/export/export_job.h"

namespace {

using CheckText::kRule;
using CheckText::NowMs;

// Starts four background workers in turn, each on its own thread, and checks that a finishing
// event reaches the worker-event window without any window existing. A case builds the task,
// starts the thread, waits in AwaitDelivery and then joins; the verdict rests on the event's
// arrival, not on the files produced. Events come from one shared queue, so it is emptied before
// the first case and after the last. The cases share a scratch folder with one text file, which is
// deleted once they are done.
void Drain() {
  WorkerEvent e;
  while (TakePendingWorkerEvent(e)) FreeWorkerEventData(e.id, e.data);
}

// Waits up to 5 s for one of the awaited events addressed to the worker-event window; what else
// arrives is dropped.
bool AwaitDelivery(std::initializer_list<int> awaited) {
  // The limit covers the whole wait, not each event, so a stream of unrelated events cannot extend
  // it. An empty queue is polled every 10 ms.
  const int64_t deadline = NowMs() + 5000;
  while (NowMs() < deadline) {
    WorkerEvent e;
    if (!TakePendingWorkerEvent(e)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    bool wanted = false;
    // Both the id and the window must match: the right event sent to another window does not
    // count.
    for (int id : awaited) wanted = wanted || (e.id == id && e.window == WorkerEventWindow);
    // Freed before the result is returned, for wanted and unwanted events alike, so callers learn
    // only that an event came and never see its data.
    FreeWorkerEventData(e.id, e.data);
    if (wanted) return true;
  }
  return false;
}

struct Suite {
  std::string folder;
  std::string details = "mode=test-headless-workers\r\n";
  int passed = 0, failed = 0;
  // n counts from 1. Only failures get a line of their own, such as case_2_fail= with the
  // description; passes show up just in the totals.
  void Judge(int n, bool ok, const std::string& description) {
    ++(ok ? passed : failed);
    if (!ok) details += "case_" + std::to_string(n) + "_fail=" + description + "\r\n";
  }
};

bool ReplaceCase(Suite& s) {
  auto* task = new ReplaceInFilesTask;
  task->token = BeginBackgroundOp(kOpReplaceInFiles);
  task->requestId = 101;
  task->search = u"ALPHA_VAL_123";
  task->replacement = u"BETA_VAL_456";
  task->folder = Utf8ToUtf16(s.folder);
  task->mask = u"*.txt";
  task->recursive = 0;
  // Copied before the thread starts, because the task is handed to the worker and must not be read
  // here afterwards.
  const int64_t token = task->token;
  auto* result = new ReplaceInFilesResult;
  result->token = token;
  std::thread worker([task, result] { ReplaceInFilesWorker(task, result); });
  const bool received = AwaitDelivery({Event_ReplaceFilesDone});
  worker.join();  // a worker always ends: the wait for its event is what is judged
  // The operation is ended only after the join, so its token stays open for as long as the worker
  // runs.
  EndBackgroundOp(token);
  return received;
}

bool FindCase(Suite& s) {
  auto* task = new FindInFilesTask;
  task->token = BeginBackgroundOp(kOpFindInFiles);
  task->requestId = 102;
  // This is the text ReplaceCase puts into the shared file, so the search can find it only when
  // that case has run first. The number of hits is not judged.
  task->text = u"BETA_VAL_456";
  task->folder = Utf8ToUtf16(s.folder);
  task->mask = u"*.txt";
  task->recursive = 0;
  task->cap = 100;
  const int64_t token = task->token;
  auto* result = new FindInFilesResult;
  result->token = token;
  std::thread worker([task, result] { FindInFilesWorker(task, result); });
  const bool received = AwaitDelivery({Event_WorkerDone});
  worker.join();
  EndBackgroundOp(token);
  return received;
}

// Converts the suite's text files to UTF-16 LE; the totals come back with the done event.
bool BatchConvertCase(Suite& s) {
  auto task = std::make_unique<BatchConvertOptions>();
  task->token = BeginBackgroundOp(kOpBatchConvert);
  task->folder = Utf8ToUtf16(s.folder);
  task->maskText = u"*.txt";
  task->targetEncoding = 2;
  const int64_t token = task->token;
  // The unique_ptr moves into the thread, which leaves task null here, so the token had to be
  // saved above. The lambda is mutable because the pointer is moved on out of its capture.
  std::thread worker([task = std::move(task)]() mutable { BatchConvertWorker(std::move(task)); });
  const bool received = AwaitDelivery({Event_BatchConvertDone});
  worker.join();
  EndBackgroundOp(token);
  return received;
}

// The export job of a (blank) session on its own thread; the job comes back with its event.
bool CsvExportCase(Suite& s) {
  // The job holds only a raw pointer to this session, so the session must outlive the worker; the
  // join before the return sees to that.
  auto session = std::make_unique<EditorSession>();
  auto* job = new ExportJob;
  job->session = session.get();
  job->targetPath = s.folder + "/headless_export.csv";
  job->sourceText = u"col1,col2\nval1,val2\n";
  job->encoding = 1;
  std::thread worker([job] { CsvExportWorker(job); });
  // The failure event is accepted too, since the case asks whether the worker reports back and not
  // whether the export succeeded.
  const bool received = AwaitDelivery({Event_CsvExportWorker_Complete, Event_CsvExportFailed});
  worker.join();
  return received;
}

}  // namespace

int RunHeadlessWorkersTests(std::string* details) {
  const int64_t start = NowMs();
  Suite s;
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  std::random_device random;
  // Time and a random number make the name differ between runs, so two runs at once do not share
  // files.
  const std::string scratch = (temp.empty() ? Platform_Folders::SystemTempDir() : temp) + "/qv_headless_workers_" +
                              std::to_string(NowMs()) + "_" + std::to_string(random() % 1000000);
  s.folder = scratch + "/headless_worker_suite";
  Platform_Folders::MakeDirectories(s.folder);
  // The temporary stream closes at the end of this statement, so the text is on disk before a
  // worker opens it. Binary mode keeps the CR LF as written.
  std::ofstream(s.folder + "/rep_headless.txt", std::ios::binary) << "ALPHA_VAL_123\r\n";
  // An old event with an awaited id would otherwise be taken for the worker's own and pass a case
  // wrongly.
  Drain();
  struct Case {
    const char* header;
    std::string description;
    std::function<bool(Suite&)> run;
  };
  const std::vector<Case> cases = {
      {"--- [Case 01: ReplaceFiles Headless Worker Event Delivery] ---",
       "ReplaceFiles worker completes and delivers #Event_ReplaceFilesDone via #WorkerEventWindow", ReplaceCase},
      {"--- [Case 02: FindFiles Headless Worker Event Delivery] ---",
       "FindFiles worker completes and delivers #Event_WorkerDone via #WorkerEventWindow", FindCase},
      {"--- [Case 03: BatchConvert Headless Worker Event Delivery] ---",
       "BatchConvert worker completes and delivers #Event_BatchConvertDone via #WorkerEventWindow", BatchConvertCase},
      {"--- [Case 04: CsvExport Headless Worker Event Delivery] ---",
       "CsvExport worker completes and delivers #Event_CsvExportWorker_Complete via #WorkerEventWindow", CsvExportCase},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    const int n = int(k) + 1;
    CliPrintLine(c.header);
    const int64_t caseStart = NowMs();
    // The case runs while the arguments are evaluated, so it has ended, thread included, before
    // Judge counts it.
    s.Judge(n, c.run(s), c.description);
    CliPrintLine("  Case 0" + std::to_string(n) + " completed in " + std::to_string(NowMs() - caseStart) + " ms.");
  }
  DeleteDirectoryTree(scratch);
  CliPrintLine(kRule);
  CliPrintLine(" Headless Workers Results: " + std::to_string(s.passed) + " PASSED, " + std::to_string(s.failed) +
               " FAILED in " + std::to_string(NowMs() - start) + " ms");
  CliPrintLine(kRule);
  // The 4 is fixed here and in total_cases below; a case added to the list needs both changed, or
  // the run can no longer pass.
  const bool all = s.failed == 0 && s.passed == 4;
  s.details += "total_cases=4\r\npassed_cases=" + std::to_string(s.passed) + "\r\nfailed_cases=" +
               std::to_string(s.failed) + "\r\ntest_duration_ms=" + std::to_string(NowMs() - start) + "\r\nstatus=" +
               (all ? "PASS" : "FAIL") + "\r\n";
  if (details) *details = s.details;
  // Removes events that came after a case had stopped waiting, so they and their data do not
  // linger in the queue.
  Drain();
  return all ? 1 : 0;
}
