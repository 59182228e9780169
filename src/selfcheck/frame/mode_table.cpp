// The mode tables: every self-check, benchmark and fuzz mode of the program, in testing order.
#include "selfcheck/frame/mode_table.h"

// Holds the two lists of command-line modes, one searched before the main window exists and one
// after it, and lets a suite plug its function into a row by key. Both lists are function-local
// statics handed out by reference, so what is registered through one call is seen by later calls.
// Rows start with an empty run, so registration has to come before dispatch. The pre-window
// dispatcher walks this list from the top and stops at the first row it may run, so moving a row
// changes which mode wins when several switches are set.
std::vector<ModeEntry>& StartupModeTable() {
  // The values are positional and follow the field order of ModeEntry, so a field inserted in the
  // middle of the struct shifts every row. Orders 2, 4 and 5 set the skip value, which lets the
  // walk reach bench-suite at order 6 when its switch is set as well. With its smoke switch,
  // bench-core takes bench-core-smoke as both printed name and log name, while fuzz-parsers keeps
  // its printed name and only its log becomes fuzz-parsers-smoke. Row 3 is answered inside the
  // dispatcher and needs no registered run.
  static std::vector<ModeEntry> table = {
      {1, "test-public-cli", "test-public-cli", &CliOptions::TestPublicCli, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {2, "bench-cold-start", "bench-cold-start", &CliOptions::BenchColdStart, ModePattern::LenientLog, true, nullptr, nullptr, nullptr, {}},
      {3, "test-dbb-lazy-init", "test-dbb-lazy-init", &CliOptions::TestDbbLazyInit, ModePattern::LenientLog, false, nullptr, nullptr, nullptr, {}},
      {4, "bench-open-time", "bench-open-time", &CliOptions::BenchOpenTime, ModePattern::LenientLog, true, nullptr, nullptr, nullptr, {}},
      {5, "bench-csv-join-stress", "bench-csv-join-stress", &CliOptions::BenchCsvJoinStress, ModePattern::LenientLog, true, nullptr, nullptr, nullptr, {}},
      {6, "bench-suite", "bench-suite", &CliOptions::BenchSuite, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {7, "test-sqlbar-routing", "test-sqlbar-routing", &CliOptions::TestSqlbarRouting, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {8, "fuzz-piece-table", "fuzz-piece-table", &CliOptions::FuzzPieceTable, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {9, "bench-open", "bench-open", &CliOptions::BenchOpen, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {10, "bench-find", "bench-find", &CliOptions::BenchFind, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {11, "bench-scroll", "bench-scroll", &CliOptions::BenchScroll, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {12, "bench-memory", "bench-memory", &CliOptions::BenchMemory, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {13, "test-piece-table", "test-piece-table", &CliOptions::TestPieceTable, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {14, "test-csv-sort", "test-csv-sort", &CliOptions::TestCsvSort, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {15, "test-clipboard-range", "test-clipboard-range", &CliOptions::TestClipboardRange, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {16, "test-rect-clipboard", "test-rect-clipboard", &CliOptions::TestRectClipboard, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {17, "test-csv-clipboard", "test-csv-clipboard", &CliOptions::TestCsvClipboard, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {18, "bench-clipboard-memory", "bench-clipboard-memory", &CliOptions::BenchClipboardMemory, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {19, "test-word-wrap", "test-word-wrap", &CliOptions::TestWordWrap, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {20, "test-word-motion", "test-word-motion", &CliOptions::TestWordMotion, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {21, "test-multiclick-selection", "test-multiclick-selection", &CliOptions::TestMulticlickSelection, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {22, "test-tab-hittest", "test-tab-hittest", &CliOptions::TestTabHittest, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {23, "test-csv-column-filter", "test-csv-column-filter", &CliOptions::TestCsvColumnFilter, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {24, "test-csv-join", "test-csv-join", &CliOptions::TestCsvJoin, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {25, "test-export-formats", "test-export-formats", &CliOptions::TestExportFormats, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {26, "test-sql-groupby", "test-sql-groupby", &CliOptions::TestSqlGroupby, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {27, "test-sql-join", "test-sql-join", &CliOptions::TestSqlJoin, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {28, "test-sql-ux", "test-sql-ux", &CliOptions::TestSqlUx, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {29, "bench-sql-groupby", "bench-sql-groupby", &CliOptions::BenchSqlGroupby, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {30, "bench-sql-join", "bench-sql-join", &CliOptions::BenchSqlJoin, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {31, "test-scripting", "test-scripting", &CliOptions::TestScripting, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {32, "test-regex-corpus", "test-regex-corpus", &CliOptions::TestRegexCorpus, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {33, "test-replace-in-files", "test-replace-in-files", &CliOptions::TestReplaceInFiles, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {34, "test-archive-search", "test-archive-search", &CliOptions::TestArchiveSearch, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {35, "test-search-panel", "test-search-panel", &CliOptions::TestSearchPanel, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {36, "test-encodings", "test-encodings", &CliOptions::TestEncodings, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {37, "test-encoding-errors", "test-encoding-errors", &CliOptions::TestEncodingErrors, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {38, "test-headless-workers", "test-headless-workers", &CliOptions::TestHeadlessWorkers, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {39, "test-batch-convert", "test-batch-convert", &CliOptions::TestBatchConvert, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {40, "test-chunk-editing", "test-chunk-editing", &CliOptions::TestChunkEditing, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {41, "test-chunk-fault-injection", "test-chunk-fault-injection", &CliOptions::TestChunkFaultInjection, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {42, "test-stream-replace", "test-stream-replace", &CliOptions::TestStreamReplace, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {43, "test-live-tail", "test-live-tail", &CliOptions::TestLiveTail, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {44, "test-highlight-rules", "test-highlight-rules", &CliOptions::TestHighlightRules, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {45, "test-log-correlate", "test-log-correlate", &CliOptions::TestLogCorrelate, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {46, "test-plugin-loader", "test-plugin-loader", &CliOptions::TestPluginLoader, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {47, "fuzz-parsers", "fuzz-parsers", &CliOptions::FuzzParsers, ModePattern::StrictLog, false, &CliOptions::FuzzParsersSmoke, nullptr, "fuzz-parsers-smoke", {}},
      {48, "bench-replace-in-files", "bench-replace-in-files", &CliOptions::BenchReplaceInFiles, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {49, "bench-csv-sort", "bench-csv-sort", &CliOptions::BenchCsvSort, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {50, "bench-csv-bulk", "bench-csv-bulk", &CliOptions::BenchCsvBulk, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {51, "bench-core", "bench-core", &CliOptions::BenchCore, ModePattern::StrictLog, false, &CliOptions::BenchCoreSmoke, "bench-core-smoke", nullptr, {}},
      {52, "bench-p1", "bench-p1", &CliOptions::BenchP1, ModePattern::StrictLog, false, &CliOptions::BenchP1Smoke, "bench-p1-smoke", nullptr, {}},
      {53, "stability-tests", "stability-tests", &CliOptions::StabilityTests, ModePattern::Stability, false, nullptr, nullptr, nullptr, {}},
      {54, "test-ai-sql-generate", "", &CliOptions::TestAiSqlGenerate, ModePattern::ExitOnly, false, nullptr, nullptr, nullptr, {}},
      {55, "test-ai-config-prefs", "", &CliOptions::TestAiConfigPrefs, ModePattern::ExitOnly, false, nullptr, nullptr, nullptr, {}},
  };
  // The caller gets the table itself, not a copy, because registration writes into its rows. The
  // dispatcher holds a reference to a row while the mode runs, so rows must not be added or
  // removed then.
  return table;
}

// The list for modes that need the main window, built on the first call like the other one. Its
// order numbers start again at 1 and mean nothing across the two lists. RunPostWindowModes picks
// the handler by key and sends every key it does not name to the cell-edit handler, so a new row
// here needs its own branch there.
std::vector<ModeEntry>& PostWindowModeTable() {
  // Once a run is registered, the handlers pass their own fixed pattern to FinishModeRun; the
  // pattern in these rows is used only for the not-built answer. Changing it here alone would
  // leave a built mode's logging as it was.
  static std::vector<ModeEntry> table = {
      {1, "dump-menu-commands", "dump-menu-commands", &CliOptions::DumpMenuCommands, ModePattern::LenientLog, false, nullptr, nullptr, nullptr, {}},
      {2, "run-core-tests", "run-core-tests", &CliOptions::RunCoreTests, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
      {3, "test-csv-cell-edit", "test-csv-cell-edit", &CliOptions::TestCsvCellEdit, ModePattern::StrictLog, false, nullptr, nullptr, nullptr, {}},
  };
  return table;
}

// Looks through both tables for the key and puts the run into the first row that has it.
// Registering the same key again replaces the earlier run, so the last registration counts. The
// result is the only sign of a mistyped key, so a caller that ignores it finds out only when the
// mode answers as not built.
bool SelfCheck_RegisterMode(std::string_view key, ModeRun run) {
  // The pointers let one loop cover both tables without copying them, and calling the two
  // functions here builds the tables if nothing has used them yet. No key occurs in both, so the
  // search order does not affect the result.
  for (std::vector<ModeEntry>* table : {&StartupModeTable(), &PostWindowModeTable()}) {
    for (ModeEntry& entry : *table) {
      // The string_view comparison goes by content and full length, with case significant. For
      // example, "test-csv-sort" matches order 14, while "--test-csv-sort" and "test-csv" match
      // nothing.
      if (key == entry.key) {
        // An empty function is stored like any other, and the dispatchers' test of the run then
        // treats the row as unbuilt.
        entry.run = std::move(run);
        // Leaving at once matters because the run has just been moved from and must not be given
        // to a second row.
        return true;
      }
    }
  }
  // With an unknown key both tables are unchanged, and the run is dropped when the parameter goes
  // out of scope.
  return false;
}
