// The parser fuzzer's targets: one row per parser, in the order a run takes them.
//
// The rows are fixed (name, aliases, labels, hang threshold, seed folder); what a target's owner
// fills is the row's hooks, once at start-up, from FuzzRegisterBuiltTargets() (fuzz_registry.cpp):
//
//     FuzzTargetHooks hooks;
//     hooks.setUp = [] { ... };                       // optional: once per run, before the loop
//     hooks.generate = [] { return ...; };            // one input by the target's recipe
//     hooks.run = [](std::string_view input) { ... }; // the parser calls; "" when the oracle holds
//     hooks.dictionary = {"token", ...};              // optional: tokens the mutator inserts
//     FuzzRegisterTarget("csv", std::move(hooks));
//
// Inputs are bytes, at most kFuzzMaxInputBytes; each target decides how its bytes read (the
// syntax target: pattern, NUL, subject). `generate` draws only through FuzzR and the helpers of
// fuzz_random.h, so a seed gives the same inputs again. `run` must give the same verdict for the
// same bytes on every call (crash files are replayed through it alone, in a fresh process after
// `setUp`); it answers a sentence naming the broken promise when an oracle does not hold. A row
// whose hooks are empty is "not built": selecting it fails the run with "<t>_error=not_built".
// A target that needs a set-up's state in `run` keeps it in its own file-local variables.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int64_t kFuzzMaxInputBytes = 4096;

struct FuzzTargetHooks {
  std::function<void()> setUp;
  std::function<std::string()> generate;
  std::function<std::string(std::string_view input)> run;
  std::vector<std::string> dictionary;

  bool Built() const { return generate && run; }
};

struct FuzzTargetEntry {
  std::string name;                  // primary name: report prefix, stream seed, crash file prefix
  std::vector<std::string> aliases;  // further names "--target" accepts ("time", "grammar")
  std::string label;                 // "[Fuzz: <label> Parser] Starting...", "  <label> Fuzz: "
  std::string progressTag;           // "  [Fuzz <tag>] iter=..."
  int64_t hangThresholdMs = 100;     // an input slower than this (strictly) counts as a hang
  std::string seedFolder;            // under data/fuzz/
  FuzzTargetHooks hooks;             // empty until registered
};

// One target's figures, filled by the loop (fuzz_loop.h) and read by the engine. Plain numbers
// only, so that the supervised child can hand them over on its shared page as they are.
struct FuzzTargetFigures {
  int64_t iterations = 0;
  int64_t crashes = 0;       // 1 when the target's run ended in a crash, violation or watchdog kill
  int64_t hangs = 0;         // inputs slower than the threshold
  int64_t duration = 0;      // ms, the loop's wall-clock time (set-up included)
  int64_t startMemory = 0;   // bytes of working set before the loop (-1 unreadable)
  int64_t peakMemory = 0;
  int64_t endMemory = 0;
  int64_t memoryGrowth = 0;  // end - start, at least 0
  int64_t corpusSeeds = 0;   // seed files read
  int64_t corpusSize = 0;    // entries at the end (seeds and inputs that reached new code)
};

struct FuzzTargetResult : FuzzTargetFigures {
  std::string name;
  std::string status = "PASS";
};

// The rows: csv, json, timestamp, sql, syntax, in this order. Tests may append a row of their
// own and must remove it again.
std::vector<FuzzTargetEntry>& FuzzTargetTable();

// Fills the hooks of the row with that primary name; false for an unknown name. Empty hooks
// make the row unbuilt again.
bool FuzzRegisterTarget(std::string_view name, FuzzTargetHooks hooks);
// Registers every target of this build. Called once by start-up.
void FuzzRegisterBuiltTargets();

// The row a "--target" text names by its name or an alias (exact, case-sensitive), or null.
const FuzzTargetEntry* FuzzFindTarget(std::string_view text);
// The rows a "--target" text selects: all of them for "all" or "", else the one it names (none
// for a list or an unknown text).
std::vector<const FuzzTargetEntry*> FuzzSelectTargets(std::string_view text);
// "all,csv,json,time,timestamp,..." : every text "--target" accepts.
std::string FuzzValidTargetNames();
