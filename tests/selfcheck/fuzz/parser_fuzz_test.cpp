// The fuzz-parsers engine: target selection, the report, the shared deadline, the defaults of
// the dispatcher, and supervision (crashes, oracle violations, hangs and memory found, saved and
// replayed).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "cli/console/cli_console.h"
#include "cli/cli_options.h"
#include "fuzz_fixture.h"
#include "platform/os/process/process_memory.h"
#include "selfcheck/fuzz/fuzz_random.h"
#include "selfcheck/fuzz/parser_fuzz.h"
#include "selfcheck/frame/startup_modes.h"
#include "tests/support/file_bytes.h"

namespace {

using ParserFuzz = FuzzTest;

// A target whose inputs are 1 to 8 random letters and that never fails.
FuzzTargetHooks Quiet() {
  FuzzTargetHooks h;
  h.generate = [] {
    std::string s;
    // FuzzR(n) can return n itself, so FuzzR(7) + 1 gives 1 to 8 and 'a' + FuzzR(25) reaches from
    // 'a' to 'z'. The length is drawn once, before the letters.
    for (int64_t n = FuzzR(7) + 1; n > 0; --n) s.push_back(char('a' + FuzzR(25)));
    return s;
  };
  // An empty string means that the input was handled well; any other text counts as a violation.
  h.run = [](std::string_view) { return std::string(); };
  return h;
}

// Aborts on any input that begins with "BOOM"; its recipe never makes one.
FuzzTargetHooks AbortsOnBoom() {
  FuzzTargetHooks h = Quiet();
  h.run = [](std::string_view input) {
    // abort() ends the process, so the test can go on only because the engine runs inputs in a
    // child. An input shorter than four bytes gives a shorter piece and does not match.
    if (input.substr(0, 4) == "BOOM") abort();
    return std::string();
  };
  return h;
}

std::string Fuzz(const std::string& target, int64_t iterations, int64_t seed = 4242, int64_t seconds = 0,
                int64_t* passed = nullptr, const FuzzSupervision& supervision = {}, std::string* printed = nullptr) {
  std::string report;
  CliOutputCapture capture;
  const int64_t result = RunParserFuzzSupervised(seed, iterations, target, seconds, supervision, &report);
  if (passed) *passed = result;
  if (printed) *printed = capture.lines;
  return report;
}

// Runs the replay in a child of its own (the input may crash it); the child's wait status.
int ReplayInChild(const std::string& target, const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    CliOutputCapture capture;
    std::string report;
    // _exit leaves at once, without running the exit handlers or flushing the stdio buffers copied
    // from the parent. A passing replay, 1, becomes exit code 0.
    _exit(RunFuzzReplay(target, path, &report) == 1 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST_F(ParserFuzz, TheReportListsTheSelectedTargetAndEndsWithTheStatus) {
  Plant("quiet", Quiet(), {"seed"});
  int64_t passed = 0;
  // The sign of the seed is dropped: -7 is reported as 7. A seed of 0, tried at the end of this
  // test, is replaced by 4242.
  const std::string report = Fuzz("quiet", 300, -7, 0, &passed);
  EXPECT_EQ(passed, 1);
  EXPECT_EQ(report.rfind("mode=fuzz-parsers\r\ntarget=quiet\r\nseed=7\r\ntotal_iterations=300\r\n", 0), 0u) << report;
  EXPECT_NE(report.find("\r\nquiet_iterations=300 quiet_status=PASS quiet_duration_ms="), std::string::npos);
  const size_t crashes = report.find("total_crashes=0\r\ntotal_hangs=0\r\ncoverage_edges=");
  const size_t corpus = report.find("\r\ncorpus_seeds=1\r\ncorpus_size=");
  ASSERT_NE(crashes, std::string::npos) << report;
  ASSERT_NE(corpus, std::string::npos) << report;
  EXPECT_LT(crashes, corpus);
  // 13 is the length of "status=PASS\r\n", so the status has to be the very last line.
  EXPECT_EQ(report.substr(report.size() - 13), "status=PASS\r\n");
  EXPECT_EQ(Value(Fuzz("quiet", 10, 0), "seed"), "4242");
}

TEST_F(ParserFuzz, ATargetTextThatNamesNothingFailsWithTheValidNames) {
  for (const char* text : {"CSV", "csv,json", "Syntax", "none"}) {
    SCOPED_TRACE(text);
    // Starts at the value that would be wrong, so the check below fails if the result is not
    // written.
    int64_t passed = 1;
    const std::string report = Fuzz(text, 10, 1, 0, &passed);
    EXPECT_EQ(passed, 0);
    EXPECT_EQ(Value(report, "status"), "FAIL");
    EXPECT_EQ(Value(report, "error"), "unknown_target");
    EXPECT_EQ(Value(report, "valid_targets"), "all,csv,json,timestamp,time,sql,syntax,grammar");
  }
}

TEST_F(ParserFuzz, ASelectedTargetThatIsNotBuiltFailsTheRun) {
  for (FuzzTargetEntry& e : FuzzTargetTable()) e.hooks = {};
  for (const char* text : {"time", "timestamp"}) {
    int64_t passed = 1;
    const std::string report = Fuzz(text, 10, 1, 0, &passed);
    EXPECT_EQ(passed, 0) << text;
    // "time" is a second name for the timestamp target, so both texts are reported under
    // timestamp.
    EXPECT_NE(report.find("\r\ntimestamp_status=FAIL timestamp_error=not_built\r\n"), std::string::npos) << report;
    EXPECT_EQ(Value(report, "status"), "FAIL");
  }
}

// One deadline for the whole run: the first target spends it, the ones after it take no input.
TEST_F(ParserFuzz, TheDeadlineIsSharedByTheTargets) {
  for (FuzzTargetEntry& e : FuzzTargetTable()) e.hooks = Quiet();
  // At 2 ms or more per input, the shared second is gone after about 500 inputs at most, out of
  // the billion asked for. Running out of time still counts as a pass.
  FuzzTargetTable()[0].hooks.run = [](std::string_view) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return std::string();
  };
  int64_t passed = 0;
  const std::string report = Fuzz("all", 1000000000, 3, 1, &passed);
  EXPECT_EQ(passed, 1) << report;
  EXPECT_NE(report.find("csv_iterations="), std::string::npos);
  EXPECT_EQ(report.find("csv_iterations=0 "), std::string::npos) << report;
  for (const char* t : {"json", "timestamp", "sql", "syntax"})
    EXPECT_NE(report.find(std::string("\r\n") + t + "_iterations=0 " + t + "_status=PASS"), std::string::npos) << t;
}

// A target runs the same inputs alone as inside "all": its stream is seeded by its own name.
TEST_F(ParserFuzz, ASingleTargetRerunRepeatsItsInputs) {
  for (FuzzTargetEntry& e : FuzzTargetTable()) e.hooks = Quiet();
  const std::string log = dir_ + "/inputs";
  // Row 4 is the one that "grammar" selects. The inputs go to a file because the target runs in a
  // child, whose memory the test cannot read. The file is opened anew per input, so nothing is
  // left in a buffer.
  FuzzTargetTable()[4].hooks.run = [log](std::string_view input) {
    std::ofstream(log, std::ios::app) << input << "\n";
    return std::string();
  };
  Fuzz("all", 50, 11);
  const std::string inAll = QuorvexTest::ReadBytes(log);
  // The hook appends, so the second run needs an empty start to be comparable.
  std::filesystem::remove(log);
  Fuzz("grammar", 50, 11);
  EXPECT_EQ(QuorvexTest::ReadBytes(log), inAll);
  EXPECT_FALSE(inAll.empty());
}

TEST_F(ParserFuzz, APlantedCrashIsFoundFromItsSeedsSavedAndReplays) {
  // 'L' is 0x4C and 'M' 0x4D; 'R' is 0x52 and 'B' 0x42. The recipe makes small letters only, so
  // the crash has to come from changing a seed.
  Plant("planted", AbortsOnBoom(), {"BOOL", "ROOM"});  // one bit from "BOOM" each
  int64_t passed = 1;
  const std::string report = Fuzz("planted", 20000, 77, 0, &passed);
  EXPECT_EQ(passed, 0);
  EXPECT_EQ(Value(report, "total_crashes"), "1");
  EXPECT_EQ(Value(report, "status"), "FAIL");
  EXPECT_NE(report.find(" planted_status=FAIL "), std::string::npos) << report;
  EXPECT_NE(report.find(" planted_error=crash\r\n"), std::string::npos) << report;
  const std::string file = Value(report, "crash_file");
  ASSERT_EQ(QuorvexTest::ReadBytes(file).substr(0, 4), "BOOM") << report;
  EXPECT_EQ(Value(report, "crash_input_hex").substr(0, 8), "424f4f4d");
  EXPECT_EQ(Value(report, "reproduce"), "quorvex --fuzz-parsers --target planted --fuzz-replay " + file);
  EXPECT_NE(file.find("/QuorvexBench/fuzz-crashes/planted-"), std::string::npos);

  // The file makes the target fail again, and the same seed finds the same input.
  for (const char* target : {"planted", "all"}) {  // "all": the target is read off the file name
    const int status = ReplayInChild(target, file);
    // Both ways of failing are accepted: the child is killed by the signal of abort(), or the
    // replay notices the crash and ends with a code other than 0.
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) << target;
  }
  // Equal paths mean that the file name, too, depends on nothing that changes between runs, such
  // as the time.
  EXPECT_EQ(Value(Fuzz("planted", 20000, 77), "crash_file"), file);
}

TEST_F(ParserFuzz, AnOracleViolationFailsTheRunAndItsReplay) {
  FuzzTargetHooks hooks = Quiet();
  hooks.run = [](std::string_view input) {
    return input.find('q') != std::string_view::npos ? std::string("The input holds a q.") : std::string();
  };
  Plant("oracle", hooks);
  int64_t passed = 1;
  const std::string report = Fuzz("oracle", 5000, 8, 0, &passed);
  EXPECT_EQ(passed, 0);
  EXPECT_NE(report.find(" oracle_error=violation\r\noracle_detail=The input holds a q.\r\n"), std::string::npos)
      << report;
  const std::string file = Value(report, "crash_file");
  ASSERT_NE(QuorvexTest::ReadBytes(file).find('q'), std::string::npos);
  std::string replay;
  {
    CliOutputCapture capture;
    // This replay can run in the test's own process because the hook returns its complaint instead
    // of crashing.
    EXPECT_EQ(RunFuzzReplay("oracle", file, &replay), 0);
  }
  EXPECT_EQ(Value(replay, "error"), "violation");
  EXPECT_EQ(Value(replay, "status"), "FAIL");

  // A file of the right target without a q passes; a missing or oversized one is refused.
  std::ofstream(dir_ + "/clean", std::ios::binary) << "abc";
  std::ofstream(dir_ + "/big", std::ios::binary) << std::string(kFuzzMaxInputBytes + 1, 'a');
  CliOutputCapture capture;
  EXPECT_EQ(RunFuzzReplay("oracle", dir_ + "/clean", &replay), 1);
  EXPECT_EQ(Value(replay, "status"), "PASS");
  EXPECT_EQ(RunFuzzReplay("oracle", dir_ + "/big", &replay), 0);
  EXPECT_EQ(Value(replay, "error"), "replay_unreadable");
  EXPECT_EQ(RunFuzzReplay("oracle", dir_ + "/missing", &replay), 0);
  // With "all" the target is read off the file name, and "clean" does not begin with one.
  EXPECT_EQ(RunFuzzReplay("all", dir_ + "/clean", &replay), 0);
  EXPECT_EQ(Value(replay, "error"), "replay_needs_target");
}

// Inputs over the threshold are counted, and do not fail the run.
TEST_F(ParserFuzz, SlowInputsCountAsHangsWithoutFailing) {
  FuzzTargetHooks hooks = Quiet();
  hooks.run = [](std::string_view) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    return std::string();
  };
  // The last argument sets the hang threshold to 1 ms. sleep_for waits at least the 3 ms it is
  // given, so all 20 inputs are over it and the count can be compared exactly.
  Plant("slow", hooks, {}, 1);
  int64_t passed = 0;
  const std::string report = Fuzz("slow", 20, 1, 0, &passed);
  EXPECT_EQ(passed, 1);
  EXPECT_EQ(Value(report, "total_hangs"), "20");
  EXPECT_EQ(Value(report, "total_crashes"), "0");
}

TEST_F(ParserFuzz, AnInputThatNeverReturnsIsStoppedAfterTheWatchdogSpanAndSaved) {
  FuzzTargetHooks hooks = Quiet();
  hooks.generate = [] { return std::string("SLOW"); };
  hooks.run = [](std::string_view) {
    // Longer than the upper bound of 25 seconds below, so a run that waited for the input to
    // finish would fail the test. The lower bound of 10 shows that it was not stopped early.
    std::this_thread::sleep_for(std::chrono::seconds(30));
    return std::string();
  };
  Plant("sleeper", hooks);
  const auto start = std::chrono::steady_clock::now();
  int64_t passed = 1;
  const std::string report = Fuzz("sleeper", 10, 1, 0, &passed);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(seconds, 10);
  EXPECT_LT(seconds, 25);
  EXPECT_EQ(passed, 0);
  EXPECT_NE(report.find(" sleeper_error=watchdog_hang\r\n"), std::string::npos) << report;
  EXPECT_EQ(QuorvexTest::ReadBytes(Value(report, "crash_file")), "SLOW");
  EXPECT_EQ(Value(report, "total_crashes"), "1");

  // Its replay is stopped after the same span and fails.
  const int status = ReplayInChild("sleeper", Value(report, "crash_file"));
  // Exit code 1 and no signal: the replaying process ends by itself and reports the failure.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

TEST_F(ParserFuzz, ATargetThatEatsMemoryIsStopped) {
  FuzzTargetHooks hooks = Quiet();
  hooks.run = [](std::string_view) {
    // Static, so the blocks pile up from one input to the next instead of being freed when the
    // hook returns.
    static std::vector<std::string> hoard;
    hoard.emplace_back(size_t(16) << 20, 'm');  // touched, so resident
    return std::string();
  };
  Plant("hoarder", hooks);
  FuzzSupervision tight;
  // The limit is a total, not a growth, so it starts from what this process uses now. At 16 MiB
  // per input, about 16 inputs use up the extra 256 MiB, long before the million asked for.
  tight.memoryLimitBytes = Platform_Process::GetProcessMemoryUsage() + (int64_t(256) << 20);
  int64_t passed = 1;
  const std::string report = Fuzz("hoarder", 1000000, 1, 0, &passed, tight);
  EXPECT_EQ(passed, 0);
  EXPECT_NE(report.find(" hoarder_error=memory_limit\r\n"), std::string::npos) << report;
}

// The memory growth a target's line reports is its loop's: what its set-up holds for the whole
// run is there before the first input.
TEST_F(ParserFuzz, TheMemoryGrowthLeavesOutTheSetUp) {
  constexpr size_t kHeld = size_t(64) << 20;
  FuzzTargetHooks hooks = Quiet();
  hooks.setUp = [] {
    static std::string held;
    // The string is static, so its 64 MiB stay in use after the hook has returned, through all
    // 2000 inputs.
    held.assign(kHeld, 's');  // touched, so resident
  };
  Plant("holder", hooks);
  std::string printed;
  int64_t passed = 0;
  Fuzz("holder", 2000, 4242, 0, &passed, {}, &printed);
  EXPECT_EQ(passed, 1);
  const size_t at = printed.find("Planted Fuzz: 2000 ops in ");
  ASSERT_NE(at, std::string::npos) << printed;
  const size_t delta = printed.find("(DeltaRSS: ", at);
  ASSERT_NE(delta, std::string::npos) << printed;
  // 11 is the length of "(DeltaRSS: ", which puts the start at the number. stoll stops at the
  // first character that is not part of it and also takes a negative growth.
  const long long growth = std::stoll(printed.substr(delta + 11));
  // Counting the set-up would give about the whole of kHeld. Half of it leaves room for the small
  // growth of the loop itself.
  EXPECT_LT(growth, static_cast<long long>(kHeld / 2)) << printed;
}

// What the dispatcher hands the engine, and what the engine makes of it.
TEST_F(ParserFuzz, TheModeDefaults) {
  Plant("quiet", Quiet());
  // Without --iterations the count is 5000. An explicit 0 gives 5000 in the smoke run but 10000 in
  // the full one. Half an hour becomes 0.5 * 3600 = 1800 seconds, and --duration-seconds wins over
  // the hours when both are given.
  const struct {
    std::vector<std::string> args;
    int64_t seed, iterations, seconds;
  } cases[] = {
      {{"--fuzz-parsers-smoke", "--iterations", "0"}, 4242, 5000, 0},
      {{"--fuzz-parsers", "--iterations", "0"}, 0, 10000, 0},
      {{"--fuzz-parsers", "--seed", "-7"}, -7, 5000, 0},
      {{"--fuzz-parsers", "--duration-hours", "0.5"}, 0, 5000, 1800},
      {{"--fuzz-parsers", "--duration-hours=0.5", "--duration-seconds", "3"}, 0, 5000, 3},
  };
  for (const auto& c : cases) {
    CliOptions o;
    ParseCommandLineArgs(&o, c.args);
    const ModeEntry* entry = nullptr;
    for (const ModeEntry& e : StartupModeTable())
      if (std::string_view(e.key) == "fuzz-parsers") entry = &e;
    ASSERT_NE(entry, nullptr);
    const ModeRunArgs a = BuildModeRunArgs(*entry, o);
    EXPECT_EQ(a.parserSeed, c.seed) << c.args[0];
    EXPECT_EQ(a.parserIterations, c.iterations) << c.args[0];
    EXPECT_EQ(a.durationSeconds, c.seconds) << c.args[0];
  }
  // The dispatcher hands on -7 unchanged, and it is the engine that makes 7 of it. The engine also
  // has its own fallback of 10000 for a count of 0.
  EXPECT_EQ(Value(Fuzz("quiet", 5, -7), "seed"), "7");
  EXPECT_EQ(Value(Fuzz("quiet", 0, 0), "total_iterations"), "10000");

  CliOptions o;
  ParseCommandLineArgs(&o, {"--fuzz-parsers", "--fuzz-replay", "/x/syntax-1.bin"});
  EXPECT_EQ(o.FuzzReplayPath, "/x/syntax-1.bin");
}

}  // namespace
