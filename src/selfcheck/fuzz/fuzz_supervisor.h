// Supervision of one fuzz target: its loop runs in a forked child, so that a parser that
// crashes, trips a sanitizer, never returns or eats memory ends that child and not the run.
//
//   parent                                 child
//   map an anonymous MAP_SHARED page
//   fork ------------------------------->  crash handler on (release builds), run the target loop
//   every 10 ms: child ended? input          with the current input on the page
//   counter moved in the last watchdog      loop ended: figures and coverage on the page, done
//   span? child's resident set under          mark, _exit(0); oracle broken: the sentence on the
//   the limit?                                page, _exit(3)
//   read the page; unmap
//
// The outcome is read off how the child ended: exit 0 with the done mark is a pass; exit 3 with
// a sentence is an oracle violation; any other end (a signal, a sanitizer's report and exit, the
// crash handler's exit 1, exit without the done mark) is a crash; a child that ran one input for
// the watchdog span, or grew past the memory limit, is killed (SIGKILL). In each of those cases
// the input on the page is saved as a crash file. The next target starts in a new child.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "selfcheck/fuzz/fuzz_target.h"

struct FuzzSupervision {
  int64_t watchdogMs = 10000;                 // one input may run this long before the child is killed
  int64_t memoryLimitBytes = int64_t(4) << 30;  // the child's resident set may not pass this
  int64_t pollMs = 10;
};

struct FuzzTargetRun {
  FuzzTargetResult result;  // figures as far as the child got; crashes 1 and "FAIL" on any error
  std::string error;        // "", "crash", "violation", "watchdog_hang", "memory_limit", "fork_failed"
  std::string detail;       // a sentence saying what happened
  std::string input;        // the input that was running when the child failed
  std::string crashFile;    // where that input was saved ("" when it could not be)
  std::vector<uint8_t> coverage;  // the child's coverage map (empty when it did not finish)
};

FuzzTargetRun FuzzSuperviseTarget(const FuzzTargetEntry& target, uint64_t runSeed, int64_t iterations,
                                  int64_t deadlineMs, const FuzzSupervision& supervision);
