// The pre-window dispatcher: which mode runs, what it is given, what is printed and logged.
#include "selfcheck/frame/startup_modes.h"

#include "cli/cli_public.h"
#include "dbbuilder/data/dbb_mode_state.h"
#include "platform/ui/input/ui_events.h"
#include "tests/selfcheck/mode_fixture.h"
#include "tests/support/test_env.h"

namespace {

using StartupModes = ModeDispatch;

// Every mode of the table answers 1 and leaves its key in *ran.
void StubEveryMode(std::string* ran) {
  for (ModeEntry& e : StartupModeTable()) {
    // The key is copied into the lambda by value because the lambda outlives this loop step. The
    // pointer ran is kept as it is, so the caller's string must live for as long as the stubbed
    // rows may be run.
    const std::string key = e.key;
    e.run = [key, ran](const ModeRunArgs&, std::string*) {
      *ran = key;
      return int64_t(1);
    };
  }
}

TEST_F(StartupModes, EverySwitchSelectsItsOwnRow) {
  std::string ran;
  StubEveryMode(&ran);
  int order = 0;
  for (const ModeEntry& e : StartupModeTable()) {
    SCOPED_TRACE(e.key);
    // The counter is raised before the comparison: the first row must have order 1, the second 2,
    // with no gap and no repeat.
    EXPECT_EQ(e.order, ++order);
    CliOptions o = Options({std::string("--") + e.key, "--cli-log=" + QuorvexTest::TempDir() + "/m.log"});
    // Cleared per row, so a switch that runs nothing cannot pass on the key left by the row
    // before.
    ran.clear();
    CliOutputCapture capture;
    EXPECT_EQ(RunStartupModes(o), 1);
    if (std::string(e.key) == "test-dbb-lazy-init") {
      // It reads DB Builder's entry counter itself, which no test can reset.
      const int64_t count = Dbb::GetDbbOpenCount();
      EXPECT_EQ(ran, "");
      EXPECT_NE(capture.lines.find("dbb_init_call_count=" + std::to_string(count)), std::string::npos);
      // The counter belongs to the whole process, so earlier tests may have raised it. The
      // expected exit code is worked out from the count: no entries give 0, one or more give 1.
      EXPECT_EQ(G_ExitCode, count == 0 ? 0 : 1);
      continue;
    }
    EXPECT_EQ(ran, e.key);
    EXPECT_EQ(G_ExitCode, 0);
  }
  // Fails when the table is empty, where the loop would have checked nothing. It has to be changed
  // together with the table when a row is added or removed.
  EXPECT_EQ(order, 55);
}

TEST_F(StartupModes, PrecedenceOfSwitchesAndCommands) {
  std::string ran;
  StubEveryMode(&ran);
  // Result 1 means the start was dealt with, 0 that it goes on. The place on the command line does
  // not decide: of "--test-word-wrap --test-piece-table" the second runs, of "--stability-tests
  // --test-ai-sql-generate" the first. An unknown switch stops test-word-wrap with exit code 2,
  // yet test-public-cli still runs beside one. --json alone is an error, but not next to a mode.
  const struct {
    std::vector<std::string> args;
    const char* ran;  // "" = no mode
    int result;
    int exitCode;
  } cases[] = {
      {{}, "", 0, 0},
      {{"--test-word-wrap", "--test-piece-table"}, "test-piece-table", 1, 0},
      {{"--bench-cold-start", "--bench-suite"}, "bench-suite", 1, 0},
      {{"--bench-open-time", "--bench-suite"}, "bench-suite", 1, 0},
      {{"--bench-csv-join-full", "--bench-suite"}, "bench-suite", 1, 0},
      {{"--bench-cold-start", "--test-public-cli"}, "test-public-cli", 1, 0},
      {{"--stability-tests", "--test-ai-sql-generate"}, "stability-tests", 1, 0},
      {{"--test-word-wrap", "--bogus"}, "", 1, 2},
      {{"--test-word-wrap", "--bogus", "--test-public-cli"}, "test-public-cli", 1, 0},
      {{"--test-word-wrap", "--version"}, "", 1, 0},
      {{"--fuzz-parsers-smoke"}, "fuzz-parsers", 1, 0},
      {{"--json"}, "", 1, 2},
      {{"--json", "--test-word-wrap"}, "test-word-wrap", 1, 0},
      {{"--json", "--json"}, "", 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0] + " " + c.args.back());
    CliOptions o = Options(c.args);
    ran.clear();
    // Set back because an earlier case may have left 2 behind.
    G_ExitCode = 0;
    CliOutputCapture capture;
    EXPECT_EQ(RunStartupModes(o), c.result);
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(G_ExitCode, c.exitCode);
    if (c.result == 0) {
      EXPECT_EQ(capture.lines, "");
    }
    if (c.args.size() == 1 && c.args[0] == "--json") {
      EXPECT_NE(capture.lines.find("\"status\": \"error\""), std::string::npos) << capture.lines;
      EXPECT_NE(capture.lines.find("\"exit_code\": 2"), std::string::npos) << capture.lines;
      EXPECT_NE(capture.lines.find("--json needs a command"), std::string::npos) << capture.lines;
    }
  }
}

TEST_F(StartupModes, UnbuiltModesFailHonestly) {
  for (const ModeEntry& e : StartupModeTable()) {
    SCOPED_TRACE(e.key);
    if (std::string(e.key) == "test-dbb-lazy-init") continue;  // reads DB Builder's counter: always built
    // The rows share one log path and the whole file is compared, so a log that was appended to
    // instead of replaced would fail at the second row that writes one.
    const std::string log = QuorvexTest::TempDir() + "/nb.log";
    CliOptions o = Options({std::string("--") + e.key, "--cli-log=" + log});
    G_ExitCode = 0;
    CliOutputCapture capture;
    EXPECT_EQ(RunStartupModes(o), 1);
    EXPECT_EQ(G_ExitCode, 1);
    // These modes have no text, which leaves the exit code as the sign of failure. The log may
    // still hold an earlier row's text, so it is not looked at.
    if (e.pattern == ModePattern::ExitOnly) {
      EXPECT_EQ(capture.lines, "");
      continue;
    }
    const std::string text = std::string("mode=") + e.modeName + "\r\nstatus=FAIL\r\nerror=not_built\r\n";
    EXPECT_EQ(QuorvexTest::ReadBytes(log), text);
    // rfind with position 0 tests for a prefix, because more output, such as the cli_log line, may
    // follow the text.
    EXPECT_EQ(capture.lines.rfind(CliConsoleText(text), 0), 0u) << capture.lines;
  }
}

TEST_F(StartupModes, DefaultTextLogAndConsole) {
  // The run leaves its detail string alone, so the dispatcher has to make the text itself from the
  // mode name and the returned 1.
  SelfCheck_RegisterMode("test-word-wrap", [](const ModeRunArgs&, std::string*) { return int64_t(1); });
  CliOptions o = Options({"--test-word-wrap"});
  CliOutputCapture capture;
  ASSERT_EQ(RunStartupModes(o), 1);
  const std::string log = CliLogDefaultPath("test-word-wrap");
  EXPECT_EQ(QuorvexTest::ReadBytes(log), "mode=test-word-wrap\r\nstatus=PASS\r\n");
  EXPECT_EQ(capture.lines, "mode=test-word-wrap\nstatus=PASS\n\ncli_log=" + log + "\n");
  EXPECT_EQ(G_ExitCode, 0);
  EXPECT_EQ(o.ModePassed, 1);
  EXPECT_EQ(o.ModeLogPath, log);
}

TEST_F(StartupModes, TheRunsTextIsUsedUnchanged) {
  // The inner line "test=a status=FAIL" would not be in a text the dispatcher made itself, so
  // finding it in the log shows that the run's own text was taken.
  SelfCheck_RegisterMode("test-encodings", [](const ModeRunArgs&, std::string* detail) {
    *detail = "mode=test-encodings\r\ntest=a status=FAIL\r\nstatus=FAIL\r\n";
    return int64_t(0);
  });
  const std::string log = QuorvexTest::TempDir() + "/enc.log";
  CliOptions o = Options({"--test-encodings", "--cli-log", log});
  CliOutputCapture capture;
  RunStartupModes(o);
  EXPECT_EQ(QuorvexTest::ReadBytes(log), "mode=test-encodings\r\ntest=a status=FAIL\r\nstatus=FAIL\r\n");
  EXPECT_EQ(G_ExitCode, 1);
}

TEST_F(StartupModes, ALogThatCannotBeWrittenFailsStrictModesOnly) {
  const std::string file = QuorvexTest::TempDir() + "/plain";
  // A plain file stands where the log path needs a folder, so "plain/sub" cannot be created
  // whatever rights the user has. The temporary stream closes at the end of the statement, which
  // puts the file on disk before the runs.
  std::ofstream(file) << "x";
  const std::string bad = file + "/sub/run.log";
  const auto pass = [](const ModeRunArgs&, std::string*) { return int64_t(1); };
  SelfCheck_RegisterMode("test-word-motion", pass);
  // Both modes get the same passing run, so a different exit code can come only from how the
  // failed log is treated.
  SelfCheck_RegisterMode("bench-open-time", pass);
  {
    CliOptions o = Options({"--test-word-motion", "--cli-log=" + bad});
    CliOutputCapture capture;
    RunStartupModes(o);
    // The run passed and its text still says status=PASS. The failed write adds a line of its own
    // and turns the exit code to 1 and ModePassed to 0.
    EXPECT_EQ(G_ExitCode, 1);
    EXPECT_EQ(o.ModePassed, 0);
    EXPECT_EQ(capture.lines,
              "mode=test-word-motion\nstatus=PASS\ncli_log_write_failed=1\n\ncli_log=" + bad + "\n");
  }
  {
    CliOptions o = Options({"--bench-open-time", "--cli-log=" + bad});
    CliOutputCapture capture;
    RunStartupModes(o);
    EXPECT_EQ(G_ExitCode, 0);
    EXPECT_EQ(capture.lines, "mode=bench-open-time\nstatus=PASS\n\n");
  }
}

TEST_F(StartupModes, ExitOnlyModesPrintAndLogNothing) {
  // Starts as true so that the test fails if the lambda is not called at all.
  bool hadDetail = true;
  SelfCheck_RegisterMode("test-ai-config-prefs", [&](const ModeRunArgs&, std::string* detail) {
    // An exit-only run is given a null detail pointer, so a run registered for such a mode must
    // not write through it.
    hadDetail = detail != nullptr;
    return int64_t(0);
  });
  CliOptions o = Options({"--test-ai-config-prefs"});
  CliOutputCapture capture;
  RunStartupModes(o);
  EXPECT_FALSE(hadDetail);
  EXPECT_EQ(G_ExitCode, 1);
  EXPECT_EQ(capture.lines, "");
  EXPECT_FALSE(Exists(CliLogDefaultPath("test-ai-config-prefs")));
  EXPECT_FALSE(Exists(CliLogDefaultPath("")));
}

TEST_F(StartupModes, ValuesHandedToTheRuns) {
  ModeRunArgs seen;
  const auto keep = [&](const ModeRunArgs& a, std::string*) {
    seen = a;
    return int64_t(1);
  };
  // The smoke switches are not in this list: "--fuzz-parsers-smoke" reaches the run of
  // fuzz-parsers and "--bench-core-smoke" that of bench-core, and the run tells them apart by its
  // smoke flag.
  for (const char* key : {"fuzz-piece-table", "fuzz-parsers", "bench-replace-in-files", "bench-core", "bench-csv-bulk"})
    SelfCheck_RegisterMode(key, keep);
  const std::string opened = QuorvexTest::TempDir() + "/opened.csv";
  std::ofstream(opened) << "a\n";

  const struct {
    std::vector<std::string> args;
    std::function<void(const ModeRunArgs&, const std::string& console, const CliOptions& o)> check;
  } cases[] = {
      {{"--fuzz-piece-table", "--iterations", "0", "--seed", "9"},
       [](const ModeRunArgs& a, const std::string& console, const CliOptions&) {
         EXPECT_EQ(a.pieceIterations, 1);
         EXPECT_EQ(a.pieceSeed, 9);
         EXPECT_EQ(console.rfind("mode=fuzz-piece-table\nseed=9\niterations=1\nstatus=PASS\n", 0), 0u);
       }},
      {{"--fuzz-parsers-smoke", "--target="},
       [](const ModeRunArgs& a, const std::string& console, const CliOptions& o) {
         EXPECT_TRUE(a.smoke);
         EXPECT_EQ(a.parserSeed, 4242);
         EXPECT_EQ(a.parserIterations, 5000);
         EXPECT_EQ(a.target, "all");
         EXPECT_EQ(console.rfind("mode=fuzz-parsers\n", 0), 0u);
         // The log is named after the switch that was typed, fuzz-parsers-smoke, while the text
         // names the mode, fuzz-parsers. For bench-core-smoke both carry the smoke name.
         EXPECT_EQ(o.ModeLogPath, CliLogDefaultPath("fuzz-parsers-smoke"));
       }},
      {{"--fuzz-parsers", "--iterations", "-1"},
       [](const ModeRunArgs& a, const std::string&, const CliOptions& o) {
         EXPECT_FALSE(a.smoke);
         // A negative count falls back to 10000, not to 1 as a zero count does for the piece
         // table. The seed 0 is handed on as it is.
         EXPECT_EQ(a.parserIterations, 10000);
         EXPECT_EQ(a.parserSeed, 0);
         EXPECT_EQ(o.ModeLogPath, CliLogDefaultPath("fuzz-parsers"));
       }},
      {{"--bench-replace-in-files", "--files", "-3"},
       [](const ModeRunArgs& a, const std::string&, const CliOptions&) { EXPECT_EQ(a.fileCount, 5000); }},
      {{"--bench-core-smoke", "--out", "o.json"},
       [](const ModeRunArgs& a, const std::string& console, const CliOptions& o) {
         EXPECT_TRUE(a.smoke);
         EXPECT_EQ(a.benchOutPath, "o.json");
         EXPECT_EQ(console.rfind("mode=bench-core-smoke\n", 0), 0u);
         EXPECT_EQ(o.ModeLogPath, CliLogDefaultPath("bench-core-smoke"));
       }},
      {{"--bench-csv-bulk", opened},
       [&](const ModeRunArgs& a, const std::string&, const CliOptions&) { EXPECT_EQ(a.benchFile, opened); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    CliOptions o = Options(c.args);
    CliOutputCapture capture;
    ASSERT_EQ(RunStartupModes(o), 1);
    c.check(seen, capture.lines, o);
  }
}

// The time the real probe window (offscreen) took to show, read on the window runtime's clock.
int64_t g_probeClock = 0;
// Reads a global, so that a block can move the time without installing the clock again.
int64_t ProbeClock() { return g_probeClock; }

TEST_F(StartupModes, ProbeWindowTimes) {
  // Passes only with a time of at least 1 ms, so the window must have been timed before the run is
  // called.
  SelfCheck_RegisterMode("bench-cold-start", [](const ModeRunArgs& a, std::string*) { return int64_t(a.coldStartMs >= 1.0); });
  SelfCheck_RegisterMode("bench-open", [](const ModeRunArgs&, std::string*) { return int64_t(1); });
  Ui::SetEventClockForTests(ProbeClock);
  // With StartTick at 1000, the clock reads 2532 and the window took 2532 - 1000 = 1532 ms.
  g_probeClock = 1000 + 1532;
  {
    CliOptions o = Options({"--bench-cold-start"});
    o.StartTick = 1000;
    CliOutputCapture capture;
    RunStartupModes(o);
    EXPECT_EQ(capture.lines, "mode=bench-cold-start\nstatus=PASS\ncold_start_ms=1532.00\n\n");
  }
  {
    CliOptions o = Options({"--bench-open"});
    o.StartTick = 1000;
    CliOutputCapture capture;
    RunStartupModes(o);
    EXPECT_EQ(QuorvexTest::ReadBytes(o.ModeLogPath), "mode=bench-open\r\nstatus=PASS\r\nbench_time_to_first_window_ms=1532\r\n");
  }
  // A run's text without its last line break still gets the time on a line of its own.
  SelfCheck_RegisterMode("bench-open", [](const ModeRunArgs&, std::string* detail) {
    *detail = "mode=bench-open\r\nstatus=FAIL\r\nerror=open_failed";
    return int64_t(0);
  });
  {
    CliOptions o = Options({"--bench-open"});
    o.StartTick = 1000;
    CliOutputCapture capture;
    RunStartupModes(o);
    // Without the added line break the log would end in
    // "error=open_failedbench_time_to_first_window_ms=1532", and the error value would swallow the
    // time.
    EXPECT_EQ(QuorvexTest::ReadBytes(o.ModeLogPath),
              "mode=bench-open\r\nstatus=FAIL\r\nerror=open_failed\r\nbench_time_to_first_window_ms=1532\r\n");
  }
  SelfCheck_RegisterMode("bench-open", [](const ModeRunArgs&, std::string*) { return int64_t(1); });
  // No time measured (a clock behind the start): the log has no time line.
  g_probeClock = 400;
  {
    CliOptions o = Options({"--bench-open"});
    o.StartTick = 1000;
    CliOutputCapture capture;
    RunStartupModes(o);
    // The plain difference would be 400 - 1000 = -600; the field holds -1 instead.
    EXPECT_EQ(o.FirstWindowMs, -1);
    EXPECT_EQ(QuorvexTest::ReadBytes(o.ModeLogPath), "mode=bench-open\r\nstatus=PASS\r\n");
  }
}

TEST_F(StartupModes, StabilitySuiteAndDbbProbeBuildTheirOwnTexts) {
  SelfCheck_RegisterMode("stability-tests", [](const ModeRunArgs&, std::string*) { return int64_t(0); });
  {
    CliOptions o = Options({"--stability-tests"});
    CliOutputCapture capture;
    RunStartupModes(o);
    EXPECT_EQ(G_ExitCode, 1);
    EXPECT_EQ(QuorvexTest::ReadBytes(o.ModeLogPath),
              "mode=stability-tests\r\nstatus=FAIL\r\ndetails:\r\nStability suite failed without report details.\r\n");
    EXPECT_EQ(capture.lines.rfind("DEBUG: Starting stability tests...\nDEBUG: Stability tests finished.\n", 0), 0u);
  }
  {
    // Details left empty: the suite's last result text stands in for them.
    SelfCheck_RegisterMode("stability-tests", [](const ModeRunArgs&, std::string*) {
      G_StabilitySuiteLastError = "Stability suite skipped: async operation is active.";
      return int64_t(0);
    });
    CliOptions o = Options({"--stability-tests"});
    CliOutputCapture capture;
    RunStartupModes(o);
    // The text is a global that outlives this test. Left set, it would turn up in a later run that
    // gives no details.
    G_StabilitySuiteLastError.clear();
    EXPECT_EQ(QuorvexTest::ReadBytes(o.ModeLogPath),
              "mode=stability-tests\r\nstatus=FAIL\r\ndetails:\r\nStability suite skipped: async operation is active.\r\n");
  }
  // The first pass takes the counter as the process has it, the second makes sure it is above 0.
  // The FAIL text is thus checked whatever ran before, the PASS text only if nothing had entered
  // DB Builder yet.
  for (const bool enter : {false, true}) {
    if (enter) {  // DB Builder started once: the start-up was not lazy
      Dbb::EnterDbbMode();
      Dbb::LeaveDbbMode();
    }
    const int64_t count = Dbb::GetDbbOpenCount();
    if (enter) {
      EXPECT_GT(count, 0);
    }
    CliOptions o = Options({"--test-dbb-lazy-init"});
    CliOutputCapture capture;
    RunStartupModes(o);
    EXPECT_EQ(G_ExitCode, count == 0 ? 0 : 1);
    EXPECT_EQ(capture.lines, std::string("mode=test-dbb-lazy-init\nstatus=") + (count == 0 ? "PASS" : "FAIL") +
                                 "\ndbb_init_call_count=" + std::to_string(count) + "\n\n");
  }
}

TEST_F(StartupModes, BenchSuiteAnnouncesItself) {
  SelfCheck_RegisterMode("bench-suite", [](const ModeRunArgs&, std::string*) { return int64_t(1); });
  CliOptions o = Options({"--bench-suite"});
  CliOutputCapture capture;
  RunStartupModes(o);
  EXPECT_EQ(capture.lines.rfind("[CLI] Benchmark suite mode activated.\nmode=bench-suite\nstatus=PASS\n", 0), 0u);
}

TEST_F(StartupModes, TailWithoutAFileShowsTheUsageAndGoesOn) {
  CliOptions o = Options({"--tail"});
  CliOutputCapture capture;
  // 0 lets the start go on although something was printed. Comparing the console in full shows
  // that no mode text or log path follows the usage line.
  EXPECT_EQ(RunStartupModes(o), 0);
  EXPECT_EQ(capture.lines, "Usage: quorvex --tail <file>\n");
}

}  // namespace
