// The forked child and its watchdog; see fuzz_supervisor.h.
#include "selfcheck/fuzz/fuzz_supervisor.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "cli/cli_process.h"
#include "core/document/crash_recovery.h"
#include "platform/os/process/process_memory.h"
#include "selfcheck/fuzz/fuzz_crash_files.h"
#include "selfcheck/fuzz/fuzz_loop.h"

namespace {

// Runs a target's loop in a forked child and turns the way that child ended into a result. The
// child reports only through the shared page and its exit code, while the parent polls for its
// end, for progress and for memory use. Once the child is gone, the parent copies the figures,
// picks the verdict, saves the running input on a failure and then unmaps the page. Whatever has
// to outlive the page must be copied out before that.
constexpr int kViolationExit = 3;

[[noreturn]] void RunChild(const FuzzTargetEntry& target, uint64_t runSeed, int64_t iterations, int64_t deadlineMs,
                           FuzzSharedPage* page) {
#ifndef QUORVEX_SANITIZED
  // A sanitizer build keeps the sanitizer's own handlers, whose report is the useful one.
  InstallCrashHandler();
#endif
  FuzzTargetResult result;
  const FuzzLoopOutcome outcome = FuzzRunTargetLoop(target, runSeed, iterations, deadlineMs, result, page);
  if (outcome.violated) {
    // Keeps one byte for the NUL, so a sentence is cut at 1023 bytes.
    const size_t n = std::min(outcome.violation.size(), sizeof page->violation - 1);
    std::memcpy(page->violation, outcome.violation.data(), n);
    page->violation[n] = '\0';
    // _exit skips atexit handlers and stdio flushing, which would otherwise run on state copied
    // from the parent.
    _exit(kViolationExit);
  }
  std::memcpy(page->coverage, Platform_Coverage::Map(), sizeof page->coverage);
  // Stored last, with release order, so that a parent that reads 1 also sees the coverage bytes
  // copied before it.
  page->done.store(1, std::memory_order_release);
  _exit(0);
}

std::string HowItEnded(int status) {
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    return "The target's process was ended by signal " + std::to_string(sig) + " (" + strsignal(sig) + ").";
  }
  if (WIFEXITED(status)) {
    return "The target's process ended with exit code " + std::to_string(WEXITSTATUS(status)) +
           " before finishing its inputs (a crash handler or a sanitizer report; see the error output).";
  }
  return "The target's process ended in an unknown way.";
}

// Has to run after the page's figures are copied into the result, since that copy would overwrite
// the crash count.
void Fail(FuzzTargetRun& run, std::string error, std::string detail) {
  run.error = std::move(error);
  run.detail = std::move(detail);
  run.result.crashes = 1;
  run.result.status = "FAIL";
}

}  // namespace

FuzzTargetRun FuzzSuperviseTarget(const FuzzTargetEntry& target, uint64_t runSeed, int64_t iterations,
                                  int64_t deadlineMs, const FuzzSupervision& supervision) {
  FuzzTargetRun run;
  run.result.name = target.name;
  // MAP_SHARED lets the parent see the child's writes; a private mapping would be split by
  // copy-on-write at the fork.
  void* mapped = ::mmap(nullptr, sizeof(FuzzSharedPage), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    Fail(run, "fork_failed", "The page shared with the target's process could not be mapped.");
    return run;
  }
  auto* page = new (mapped) FuzzSharedPage();  // the mapping is zeroed; this starts the atomics' lives
  const int64_t start = ProgramMilliseconds();
  const pid_t pid = ::fork();
  if (pid < 0) {
    Fail(run, "fork_failed", std::string("The target's process could not be started: ") + std::strerror(errno) + ".");
    ::munmap(mapped, sizeof(FuzzSharedPage));
    return run;
  }
  // RunChild never returns, so the code below belongs to the parent alone.
  if (pid == 0) RunChild(target, runSeed, iterations, deadlineMs, page);

  uint64_t lastStarted = 0;
  int64_t lastChange = start;
  int status = 0;
  bool ended = false;
  std::string killedFor;
  while (!ended) {
    const pid_t w = ::waitpid(pid, &status, WNOHANG);
    // An interrupted wait goes on to the checks below. Any other error ends the polling with
    // status still 0, which leaves the done mark to decide.
    if (w == pid || (w < 0 && errno != EINTR)) {
      ended = true;
      break;
    }
    const int64_t now = ProgramMilliseconds();
    const uint64_t started = page->inputsStarted.load(std::memory_order_acquire);
    // Any change of the counter restarts the span. The span begins before the fork, so the
    // target's set-up has to fit into it as well.
    if (started != lastStarted) {
      lastStarted = started;
      lastChange = now;
    } else if (now - lastChange >= supervision.watchdogMs) {
      killedFor = "watchdog_hang";
    }
    const int64_t resident = Platform_Process::GetProcessMemoryUsageOf(pid);
    if (killedFor.empty() && resident > supervision.memoryLimitBytes) killedFor = "memory_limit";
    if (!killedFor.empty()) {
      ::kill(pid, SIGKILL);
      // Waits for the killed child, so that no zombie stays behind and nothing writes to the page
      // while it is read.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      ended = true;
      break;
    }
    ::usleep(useconds_t(supervision.pollMs * 1000));
  }

  // Assigns only the plain-number base; the strings of the derived result stay the parent's own.
  static_cast<FuzzTargetFigures&>(run.result) = page->figures;
  run.result.name = target.name;
  // Exit code 0 alone is not enough, because a parser that calls exit(0) midway would look the
  // same.
  const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                        page->done.load(std::memory_order_acquire) == 1;
  // The kill reasons are tested first, since a SIGKILL status would otherwise be reported as a
  // plain crash.
  if (killedFor == "watchdog_hang") {
    Fail(run, killedFor, "One input ran for " + std::to_string(supervision.watchdogMs / 1000) +
                             " s without returning; the target's process was stopped.");
  } else if (killedFor == "memory_limit") {
    Fail(run, killedFor, "The target's process grew past " + std::to_string(supervision.memoryLimitBytes >> 20) +
                             " MiB of working set; it was stopped.");
  } else if (!finished && WIFEXITED(status) && WEXITSTATUS(status) == kViolationExit && page->violation[0]) {
    Fail(run, "violation", page->violation);
  } else if (!finished) {
    Fail(run, "crash", HowItEnded(status));
  } else {
    run.coverage.assign(page->coverage, page->coverage + sizeof page->coverage);
  }
  if (!run.error.empty()) {
    // A child stopped inside its loop has not published a duration yet, so the parent's clock is
    // used.
    run.result.duration = ProgramMilliseconds() - start;
    // Nothing had started when the child died in its set-up: there is no input to save.
    if (page->inputsStarted.load() > 0) {
      run.input.assign(reinterpret_cast<const char*>(page->input), page->inputSize);
      run.crashFile = SaveFuzzCrashFile(target.name, run.input);
    }
  }
  // Placement new has no matching delete, so the destructor is called by hand before the unmap.
  page->~FuzzSharedPage();
  ::munmap(mapped, sizeof(FuzzSharedPage));
  return run;
}
