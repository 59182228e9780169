// The fuzz-parsers mode: feeds generated and mutated input to the program's parsers (the targets
// of fuzz_target.h), each in a supervised child of its own, and reports inputs, time, memory,
// hangs and crashes.
//
// Report (key=value lines ending CR LF):
//   mode=fuzz-parsers, target=<as typed>, seed=<seed>, total_iterations=, total_duration_ms=,
//   per selected target "<t>_iterations=N <t>_status=PASS|FAIL <t>_duration_ms=D" (a failed one
//   adds " <t>_error=<code>" and the lines "<t>_detail=", "crash_file=", "crash_input_hex=",
//   "reproduce="; an unbuilt one is "<t>_status=FAIL <t>_error=not_built"), total_crashes=,
//   total_hangs=, coverage_edges= (bytes of the coverage map any target's child reached),
//   corpus_seeds=, corpus_size=, and last status=PASS|FAIL. A target text that names nothing
//   gives "status=FAIL", "error=unknown_target", "target=" and "valid_targets=".
// Inputs slower than a target's hang threshold are counted in total_hangs and do not fail the
// run: sanitizer builds and loaded machines are slower.
#pragma once

#include <cstdint>
#include <string>

#include "selfcheck/fuzz/fuzz_supervisor.h"
#include "selfcheck/frame/mode_table.h"

// Seed 0 becomes 4242, a negative seed is negated. With no duration, iterations below 1 run 10000
// inputs per target. durationSeconds above 0 sets one deadline shared by all targets. 1 when
// the run passed. The report goes to *details when it is not null.
int64_t RunParserFuzz(int64_t seed, int64_t iterations, const std::string& target, int64_t durationSeconds,
                      std::string* details);
// The same with a supervision of the caller's (tests shorten nothing but may tighten limits).
int64_t RunParserFuzzSupervised(int64_t seed, int64_t iterations, const std::string& target,
                                int64_t durationSeconds, const FuzzSupervision& supervision, std::string* details);

// Runs one saved input in this process through the target's set-up and run (the oracle), for
// "--fuzz-replay FILE". The target is the one the text names; with "all" or "" it is read off the
// file name ("<target>-....bin"). 1 when the oracle holds. An input that runs for the watchdog
// span ends the process with exit code 1 and a line saying so.
int64_t RunFuzzReplay(const std::string& target, const std::string& path, std::string* details);

// The mode table's run for "fuzz-parsers" (and its smoke form).
int64_t RunParserFuzzMode(const ModeRunArgs& args, std::string* detail);
