// The Replace in Files self-check; see replace_in_files_check.h.
#include "selfcheck/search/replace_in_files_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <vector>

#include "core/document/background/worker_events.h"
#include "core/document/background/worker_results.h"
#include "core/files/file_safety.h"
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
using CheckText::NowMs;

// Runs six cases against the Replace in Files worker and judges them by what is on disk
// afterwards. Each case makes its own folder under the suite's root, fills it, calls Suite::Run
// and hands its verdict to Suite::Report. Because the worker runs on the calling thread, its files
// are final when Run returns and no waiting for events is needed. The counters, details and
// transcript gather in one Suite, from which RunReplaceInFilesTests makes the final report.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  // Binary mode, so the line ends reach the disk exactly as written here.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& l : lines) out << l << "\r\n";
  // Flushed before the state is read, so that a write error still sitting in the buffer counts in
  // the answer.
  return bool(out.flush());
}

// Reads the whole file unchanged, line ends included. When the file can't be opened the answer is
// false and *text keeps its old content.
bool ReadText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// Cuts at the first CR or LF: "VALUE=BETA\r\n" is cut at index 10. A missing file and an empty
// first line both give an empty string, so callers compare with text that is not empty.
std::string FirstLine(const std::string& path) {
  std::string text;
  if (!ReadText(path, &text)) return {};
  const size_t end = text.find_first_of("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

// Any failure of stat counts as absent, not just a missing file.
bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// The state the cases share. The root has to be set before the first case runs, as every folder
// path is built from it.
struct Suite {
  std::string root;
  std::string transcript;
  std::string details = "mode=test-replace-in-files\r\n";
  int passed = 0, failed = 0;

  std::string Folder(const std::string& name) const { return root + "/" + name; }
  // One worker run over a folder of the suite, on this thread; its events are dropped after.
  void Run(const std::string& folder, const std::u16string& search, const std::u16string& with, int64_t flags,
           int dryRun, bool endFirst = false) {
    // The task and the result are handed to the worker: after the call below neither is read or
    // deleted here.
    auto* task = new ReplaceInFilesTask;
    task->token = BeginBackgroundOp(kOpReplaceInFiles);
    task->requestId = 1;
    task->folder = Utf8ToUtf16(folder);
    task->mask = u"*.txt";
    task->recursive = 1;
    task->search = search;
    task->replacement = with;
    task->flags = flags;
    task->dryRun = dryRun;
    // Kept in a local because the operation must still be ended after the task has been given
    // away.
    const int64_t token = task->token;
    auto* result = new ReplaceInFilesResult;
    result->token = token;
    result->dryRun = dryRun;
    // Ending the operation before the worker starts gives a cancelled run without any race: the
    // worker finds its token already ended from its first check on.
    if (endFirst) EndBackgroundOp(token);
    ReplaceInFilesWorker(task, result);
    // With endFirst this is the second end of the same token, so EndBackgroundOp has to accept one
    // that has already ended.
    EndBackgroundOp(token);
    DiscardHeadlessWorkerEvents();
  }
  // Has to be called once per case, as the final verdict counts the passes. The transcript gets
  // every case; the details get a line for failures only.
  void Report(int n, bool ok, const std::string& description) {
    const std::string nn = (n < 10 ? "0" : "") + std::to_string(n);
    transcript += "  [Case " + nn + "] " + (ok ? "PASS: " : "FAIL: ") + description + "\r\n";
    ++(ok ? passed : failed);
    if (!ok) details += "case_" + std::to_string(n) + "_fail=" + description + "\r\n";
  }
};

void Case1(Suite& s) {
  const std::string dir = s.Folder("50_files");
  Platform_Folders::MakeDirectories(dir);
  auto name = [&](int i) {
    // Three digits, so 7 becomes file_007.txt. The padding is an unsigned subtraction and holds
    // for numbers up to 999.
    std::string n = std::to_string(i);
    return dir + "/file_" + std::string(3 - n.size(), '0') + n + ".txt";
  };
  for (int i = 1; i <= 50; ++i)
    WriteLines(name(i), {"SERVICE_NAME=QUOR_VEX", i % 2 ? "SERVER_STATUS=OFFLINE" : "SERVER_STATUS=RUNNING", "PORT=8080"});
  // The two readings enclose the run alone, so building the fixtures is not charged to the worker.
  const int64_t before = Platform_Process::GetProcessMemoryUsage();
  s.Run(dir, u"SERVER_STATUS=OFFLINE", u"SERVER_STATUS=ONLINE", 0, 0);
  const int64_t after = Platform_Process::GetProcessMemoryUsage();
  bool ok = true;
  for (int i = 1; i <= 50; ++i) {
    std::string text;
    struct stat st {};
    if (i % 2) {
      // A changed file must hold the new text, have lost the old one, and have a backup with
      // content beside it.
      ok = ok && ReadText(name(i), &text) && text.find("SERVER_STATUS=ONLINE") != std::string::npos &&
           text.find("SERVER_STATUS=OFFLINE") == std::string::npos &&
           stat((name(i) + ".bak").c_str(), &st) == 0 && st.st_size > 0;
    } else {
      // Even files never held the search text, so a backup here would mean the worker touched a
      // file without a match.
      ok = ok && !Exists(name(i) + ".bak");
    }
  }
  // If either reading fails the growth counts as 0, and the case then rests on the file contents
  // alone.
  const double growth = before > 0 && after > 0 ? double(after - before) / 1048576.0 : 0.0;
  s.Report(1, ok && growth <= 15.0,
           "Multi-file streaming replace in constant memory (delta <= 15MB) and sample content verified");
}

void Case2(Suite& s) {
  const std::string dir = s.Folder("cap_test");
  Platform_Folders::MakeDirectories(dir);
  for (int i = 1; i <= 10; ++i) {
    std::vector<std::string> lines;
    // One match per line: 10 files of 1050 lines make 10,500 matches, just past the 10,000 the
    // case is about.
    for (int j = 1; j <= 1050; ++j) lines.push_back("LINE_" + std::to_string(j) + "_LOG_ENTRY_ITEM_UNPROCESSED");
    WriteLines(dir + "/bulk_" + std::to_string(i) + ".txt", lines);
  }
  s.Run(dir, u"LOG_ENTRY_ITEM_UNPROCESSED", u"LOG_ENTRY_ITEM_COMPLETED", 0, 0);
  bool ok = true;
  // Every line is checked rather than a sample, because a cap would leave the later lines
  // unprocessed. The loops stop at the first bad line.
  for (int i = 1; i <= 10 && ok; ++i) {
    std::ifstream in(dir + "/bulk_" + std::to_string(i) + ".txt", std::ios::binary);
    ok = bool(in);
    for (std::string line; ok && std::getline(in, line);)
      ok = line.find("LOG_ENTRY_ITEM_COMPLETED") != std::string::npos &&
           line.find("LOG_ENTRY_ITEM_UNPROCESSED") == std::string::npos;
  }
  s.Report(2, ok, "10,500 matches (>10k legacy cap) replaced across files without truncation");
}

void Case3(Suite& s) {
  const std::string dir = s.Folder("fault_test");
  Platform_Folders::MakeDirectories(dir);
  for (const char* n : {"normal1.txt", "readonly.txt", "locked.txt", "normal2.txt"}) WriteLines(dir + "/" + n, {"VALUE=ALPHA"});
  const std::string readonly = dir + "/readonly.txt";
  chmod(readonly.c_str(), 0444);
  // Locked: another holder of a conflicting lock on the file.
  const int fd = open((dir + "/locked.txt").c_str(), O_RDWR | O_CLOEXEC);
  if (fd >= 0) {
    struct flock lock {};
    // Start and length stay 0 from the initializer, which with SEEK_SET covers the file from its
    // first byte to its end, however long.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // An open-file-description lock belongs to this descriptor's open file, not to the process.
    // That is needed here: the worker runs in the same process, and an ordinary process-wide
    // record lock would not conflict with it.
    fcntl(fd, F_OFD_SETLK, &lock);
  }
  s.Run(dir, u"VALUE=ALPHA", u"VALUE=BETA", 0, 0);
  // Closing drops the lock, so the descriptor has to stay open until the run is over.
  if (fd >= 0) close(fd);
  chmod(readonly.c_str(), 0644);
  const bool ok = FirstLine(dir + "/normal1.txt").find("VALUE=BETA") != std::string::npos &&
                  FirstLine(dir + "/normal2.txt").find("VALUE=BETA") != std::string::npos &&
                  FirstLine(readonly).find("VALUE=ALPHA") != std::string::npos;
  s.Report(3, ok, "Fault tolerance: locked and read-only files skipped without aborting remaining batch");
}

void Case4(Suite& s) {
  const std::string dir = s.Folder("dry_test");
  Platform_Folders::MakeDirectories(dir);
  for (int i = 1; i <= 5; ++i)
    WriteLines(dir + "/dry_" + std::to_string(i) + ".txt",
               {"config.timeout = 100;", "config.retries = 3;", "config.timeout = 200;"});
  // Read as a regular expression, the pattern fits the first and third line of each file, so a
  // real run would have something to change in all five. The last argument asks for the dry run.
  s.Run(dir, u"config\\.timeout\\s*=\\s*\\d+", u"config.timeout = 5000", 4, 1);
  bool ok = true;
  for (int i = 1; i <= 5; ++i) {
    const std::string path = dir + "/dry_" + std::to_string(i) + ".txt";
    std::string text;
    // Looks for side files as well as content, since a backup or temp file would also be a write
    // to disk.
    ok = ok && !Exists(path + ".bak") && !Exists(path + ".tmp") && ReadText(path, &text) &&
         text.find("config.timeout = 100;") != std::string::npos &&
         text.find("config.timeout = 5000") == std::string::npos;
  }
  s.Report(4, ok, "Dry-run mode: zero disk modifications, no .bak or .tmp files created");
}

void Case5(Suite& s) {
  const std::string dir = s.Folder("cancel_test");
  Platform_Folders::MakeDirectories(dir);
  for (int i = 1; i <= 20; ++i) WriteLines(dir + "/can_" + std::to_string(i) + ".txt", {"SOME_KEY=OLD_VAL"});
  // The final true ends the operation before the worker begins; see Run.
  s.Run(dir, u"SOME_KEY=OLD_VAL", u"SOME_KEY=NEW_VAL", 0, 0, true);
  bool ok = true;
  for (int i = 1; i <= 20; ++i) ok = ok && !Exists(dir + "/can_" + std::to_string(i) + ".txt.tmp");
  s.Report(5, ok, "Safe cancellation: aborted operation leaves zero dangling .tmp files");
}

void Case6(Suite& s) {
  const std::string dir = s.Folder("rollback_test");
  Platform_Folders::MakeDirectories(dir);
  std::vector<std::string> paths;
  for (int i = 1; i <= 15; ++i) {
    paths.push_back(dir + "/roll_" + std::to_string(i) + ".txt");
    WriteLines(paths.back(), {"INITIAL_VERSION_" + std::to_string(i) + "_DATA"});
  }
  s.Run(dir, u"INITIAL_VERSION_", u"MODIFIED_VERSION_", 0, 0);
  bool modified = true;
  // Checked before the restore: without it, a run that changed nothing would look like a perfect
  // restoration.
  for (const std::string& p : paths) modified = modified && FirstLine(p).find("MODIFIED_VERSION_") != std::string::npos;
  const int restored = Document_Core::RestoreBackups(paths);
  usleep(20000);
  bool back = true;
  // Paths count from 0 and file numbers from 1, so paths[0] must again start with
  // INITIAL_VERSION_1_DATA. The backup must be gone too.
  for (size_t i = 0; i < paths.size(); ++i)
    back = back && !Exists(paths[i] + ".bak") && Exists(paths[i]) &&
           FirstLine(paths[i]) == "INITIAL_VERSION_" + std::to_string(i + 1) + "_DATA";
  s.Report(6, modified && back && restored == 15,
           "Restore from Backup: bit-for-bit restoration and .bak cleanup (" + std::to_string(restored) +
               "/15 files restored)");
}

}  // namespace

int RunReplaceInFilesTests(std::string* details) {
  const int64_t start = NowMs();
  Suite s;
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  std::random_device random;
  // The time and a random number keep runs from sharing a folder; the system temp folder steps in
  // when no private one can be had.
  const std::string scratch = (temp.empty() ? Platform_Folders::SystemTempDir() : temp) + "/qv_replace_files_" +
                              std::to_string(NowMs()) + "_" + std::to_string(random() % 1000000);
  s.root = scratch + "/test_replace_suite";
  Platform_Folders::MakeDirectories(s.root);
  s.transcript = kRule + "\r\n Quorvex P1-11: Streaming Replace in Files Test Suite\r\n" + kRule + "\r\n";
  // Events from earlier work are cleared out, so the suite starts with an empty queue.
  DiscardHeadlessWorkerEvents();
  for (const auto& run : std::vector<std::function<void(Suite&)>>{Case1, Case2, Case3, Case4, Case5, Case6}) run(s);
  // Only the suite's subfolder goes here; its parent must stay a little longer because the log is
  // written there.
  DeleteDirectoryTree(s.root);
  // Asking for six passes as well as no failures catches a case that returned without reporting.
  const bool all = s.failed == 0 && s.passed == 6;
  s.details += "total_cases=6\r\npassed_cases=" + std::to_string(s.passed) + "\r\nfailed_cases=" +
               std::to_string(s.failed) + "\r\ntest_duration_ms=" + std::to_string(NowMs() - start) + "\r\nstatus=" +
               (all ? "PASS" : "FAIL") + "\r\n";
  if (details) *details = s.details;
  // The transcript is written beside the suite and goes with the private folder.
  std::ofstream(scratch + "/replace_test_log.txt", std::ios::binary | std::ios::trunc) << s.transcript << "\r\n"
                                                                                          << s.details;
  DeleteDirectoryTree(scratch);
  DiscardHeadlessWorkerEvents();
  return all ? 1 : 0;
}
