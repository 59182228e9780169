// The shared target loop; see fuzz_loop.h.
#include "selfcheck/fuzz/fuzz_loop.h"

#include <cstring>

#include "cli/console/cli_console.h"
#include "cli/cli_process.h"
#include "core/buffer/scan_parts.h"
#include "core/text/regex/regex.h"
#include "platform/os/process/process_memory.h"
#include "selfcheck/fuzz/fuzz_corpus.h"
#include "selfcheck/fuzz/fuzz_mutator.h"
#include "selfcheck/fuzz/fuzz_random.h"

namespace {

void Publish(FuzzSharedPage* page, const FuzzTargetResult& r) {
  if (page) page->figures = r;  // the figures part only
}

}  // namespace

FuzzLoopOutcome FuzzRunTargetLoop(const FuzzTargetEntry& target, uint64_t runSeed, int64_t iterations,
                                  int64_t deadlineMs, FuzzTargetResult& r, FuzzSharedPage* page) {
  FuzzLoopOutcome outcome;
  FuzzSeedTargetStream(runSeed, target.name);
  r = FuzzTargetResult{};
  r.name = target.name;
  const int64_t loopStart = ProgramMilliseconds();
  if (target.hooks.setUp) target.hooks.setUp();
  FuzzCorpus corpus = LoadFuzzSeeds(FuzzSeedRoot() + "/" + target.seedFolder);
  r.corpusSeeds = corpus.seeds;
  r.corpusSize = int64_t(corpus.entries.size());
  // The growth is the loop's: what the target's set-up and its seeds hold for the whole run (the
  // grammars' compiled rules, the corpus) is there before the first input.
  r.startMemory = r.peakMemory = Platform_Process::GetProcessMemoryUsage();
  Publish(page, r);

  for (int64_t i = 1;; ++i) {
    if (iterations > 0 && i > iterations) break;
    if (deadlineMs > 0 && ProgramMilliseconds() >= deadlineMs) break;
    std::string input = corpus.entries.empty() || FuzzR(1) == 0
                            ? target.hooks.generate()
                            : FuzzMutate(corpus.entries, target.hooks.dictionary);
    if (int64_t(input.size()) > kFuzzMaxInputBytes) input.resize(size_t(kFuzzMaxInputBytes));
    if (page) {
      page->inputSize = uint32_t(input.size());
      std::memcpy(page->input, input.data(), input.size());
      page->inputsStarted.fetch_add(1, std::memory_order_release);
    }
    const int64_t edgesBefore = Platform_Coverage::EdgeCount();
    const int64_t t = ProgramMilliseconds();
    std::string verdict = target.hooks.run(input);
    const int64_t dt = ProgramMilliseconds() - t;
    if (!verdict.empty()) {
      outcome.violated = true;
      outcome.violation = std::move(verdict);
      outcome.input = std::move(input);
      break;
    }
    if (dt > target.hangThresholdMs) ++r.hangs;
    if (Platform_Coverage::EdgeCount() > edgesBefore && FuzzCorpusAdd(corpus, input))
      r.corpusSize = int64_t(corpus.entries.size());
    ++r.iterations;
    if (i % 1000 == 0) {
      const int64_t rss = Platform_Process::GetProcessMemoryUsage();
      if (rss > r.peakMemory) r.peakMemory = rss;
      CliPrintLine("  [Fuzz " + target.progressTag + "] iter=" + std::to_string(i) +
                   " (RSS: " + std::to_string(rss / 1048576) + " MB)");
    }
    Publish(page, r);
  }
  r.duration = ProgramMilliseconds() - loopStart;
  // What the target still holds, not what the allocators keep for later: the JIT's code cache of
  // freed patterns and the heaps' free pages, here and on the scan helpers.
  RegexReleaseUnusedMemory();
  Platform_Process::ReturnFreedMemory(LargeFile_Buffer::ReturnHelpersFreedMemory);
  r.endMemory = Platform_Process::GetProcessMemoryUsage();
  r.memoryGrowth = std::max<int64_t>(0, r.endMemory - r.startMemory);
  Publish(page, r);
  return outcome;
}
