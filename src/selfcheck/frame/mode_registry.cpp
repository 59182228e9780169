// The mode runs of this build, registered once at start-up (see mode_table.h).
#include "selfcheck/clipboard/clipboard_memory_bench.h"
#include "selfcheck/clipboard/clipboard_range_check.h"
#include "selfcheck/clipboard/rect_clipboard_check.h"
#include "selfcheck/frame/mode_table.h"
#include "cli/data/cli_export_entry.h"
#include "selfcheck/fuzz/fuzz_target.h"
#include "selfcheck/fuzz/parser_fuzz.h"
#include "selfcheck/shell/ai_checks.h"
#include "selfcheck/archives/archive_search_check.h"
#include "selfcheck/files/batch_convert_check.h"
#include "selfcheck/files/export_formats_check.h"
#include "selfcheck/bench/bench_core.h"
#include "selfcheck/bench/bench_find.h"
#include "selfcheck/bench/bench_memory.h"
#include "selfcheck/bench/bench_open_time.h"
#include "selfcheck/bench/bench_p1.h"
#include "selfcheck/bench/bench_suite.h"
#include "selfcheck/bench/bench_cold_start.h"
#include "selfcheck/files/chunk_checks.h"
#include "selfcheck/text/encoding_errors_check.h"
#include "selfcheck/text/encodings_check.h"
#include "selfcheck/search/headless_workers_check.h"
#include "selfcheck/logs/highlight_rules_check.h"
#include "selfcheck/scripting/plugin_loader_check.h"
#include "selfcheck/logs/live_tail_check.h"
#include "selfcheck/logs/log_correlate_check.h"
#include "selfcheck/sql/sql_bench_modes.h"
#include "selfcheck/sql/sql_groupby_check.h"
#include "selfcheck/sql/sql_join_check.h"
#include "selfcheck/sqlbar/ui/sql_bar_routing_check.h"
#include "selfcheck/sqlbar/ui/sql_query_ux_check.h"
#include "selfcheck/cli/public_cli_check.h"
#include "selfcheck/shell/menu_dump_source.h"
#include "selfcheck/view/multiclick_check.h"
#include "selfcheck/bench/open_scroll_bench.h"
#include "selfcheck/core/piece_table_fuzz.h"
#include "selfcheck/core/piece_table_suite.h"
#include "selfcheck/text/regex_corpus.h"
#include "selfcheck/search/replace_in_files_bench.h"
#include "selfcheck/search/replace_in_files_check.h"
#include "selfcheck/search/search_panel_check.h"
#include "selfcheck/core/snapshot_stress.h"
#include "selfcheck/core/suite/core_suite.h"
#include "selfcheck/search/stream_replace_check.h"
#include "selfcheck/scripting/scripting_check.h"
#include "selfcheck/stability/runner/stability_suite.h"
#include "selfcheck/view/word_motion_check.h"
#include "selfcheck/view/word_wrap_check.h"
#include "selfcheck/tabular/csv_cell_edit_check.h"
#include "selfcheck/tabular/csv_clipboard_check.h"
#include "selfcheck/tabular/csv_column_filter_check.h"
#include "selfcheck/tabular/csv_bulk_bench.h"
#include "selfcheck/tabular/csv_sort_bench.h"
#include "selfcheck/tabular/csv_sort_check.h"
#include "selfcheck/tabular/csv_join_check.h"
#include "selfcheck/bench/csv/csv_join_stress_bench.h"

// Fills the mode table, pairing each mode name with a callable that takes the run arguments and a
// report string and returns a pass flag, where 0 means failure. No suite runs here; the callables
// are only stored. Functions that already have this shape are passed as they are, and the rest are
// wrapped in a lambda that picks out the arguments they need. None of the lambdas captures
// anything, so whatever a run depends on must come through its arguments or global state. Besides
// the table, the function registers the fuzz targets and sets one export runner job.
void SelfCheck_RegisterBuiltModes() {
  // One line per mode as its suite lands.
  SelfCheck_RegisterMode("test-export-formats",
                         [](const ModeRunArgs&, std::string* detail) { return RunExportFormatsTests(detail); });
  // The run arguments are left unnamed in wrappers like this one because the suite takes only the
  // report string; options given on the command line do not reach it through this call.
  SelfCheck_RegisterMode("test-ai-config-prefs",
                         [](const ModeRunArgs&, std::string* detail) { return RunAiConfigPrefsTests(detail); });
  // This suite needs the parsed options and takes them by reference, so a null pointer must be
  // caught first. Without options the mode returns 0, a failure, and leaves the report string
  // untouched.
  SelfCheck_RegisterMode("test-ai-sql-generate", [](const ModeRunArgs& args, std::string* detail) {
    return args.options ? RunAiSqlGenerateTests(*args.options, detail) : int64_t(0);
  });
  SelfCheck_RegisterMode("test-word-wrap",
                         [](const ModeRunArgs&, std::string* detail) { return RunWordWrapTests(detail); });
  SelfCheck_RegisterMode("test-word-motion",
                         [](const ModeRunArgs&, std::string* detail) { return RunWordMotionTests(detail); });
  SelfCheck_RegisterMode("test-multiclick-selection",
                         [](const ModeRunArgs&, std::string* detail) { return RunMultiClickSelectionTests(detail); });
  SelfCheck_RegisterMode("test-batch-convert",
                         [](const ModeRunArgs&, std::string* detail) { return RunBatchConvertTests(detail); });
  SelfCheck_RegisterMode("test-encodings",
                         [](const ModeRunArgs&, std::string* detail) { return RunEncodingsTests(detail); });
  SelfCheck_RegisterMode("test-encoding-errors",
                         [](const ModeRunArgs&, std::string* detail) { return RunEncodingErrorsTests(detail); });
  SelfCheck_RegisterMode("test-chunk-editing",
                         [](const ModeRunArgs&, std::string* detail) { return RunChunkEditingTests(detail); });
  // The mode name is a plain key and need not follow the function's name, as here. Renaming the
  // function is free, while changing the string changes what the user has to type.
  SelfCheck_RegisterMode("test-chunk-fault-injection",
                         [](const ModeRunArgs&, std::string* detail) { return RunChunkFaultTests(detail); });
  // Passed without a wrapper because its signature already fits, so it receives the whole argument
  // record and picks what it needs itself.
  SelfCheck_RegisterMode("test-regex-corpus", RunRegexCorpusMode);
  SelfCheck_RegisterMode("test-public-cli",
                         [](const ModeRunArgs&, std::string* detail) { return RunPublicCliTests(detail); });
  SelfCheck_RegisterMode("test-sql-groupby",
                         [](const ModeRunArgs&, std::string* detail) { return RunSqlGroupByTests(detail); });
  SelfCheck_RegisterMode("test-sqlbar-routing",
                         [](const ModeRunArgs&, std::string* detail) { return RunSqlBarRoutingTests(detail); });
  SelfCheck_RegisterMode("test-sql-ux",
                         [](const ModeRunArgs&, std::string* detail) { return RunSqlQueryUxTests(detail); });
  SelfCheck_RegisterMode("test-sql-join",
                         [](const ModeRunArgs&, std::string* detail) { return RunSqlJoinTests(detail); });
  // The input file and output path are fields that several benches share; each wrapper passes on
  // just the ones its bench uses.
  SelfCheck_RegisterMode("bench-sql-groupby", [](const ModeRunArgs& a, std::string* detail) {
    return RunBenchSqlGroupBy(a.benchFile, a.benchOutPath, detail);
  });
  // The join reads two inputs, so secondFile goes between the first input and the output path.
  // Keep this order in step with the bench's declaration, because arguments of the same type could
  // be swapped without a compile error.
  SelfCheck_RegisterMode("bench-sql-join", [](const ModeRunArgs& a, std::string* detail) {
    return RunBenchSqlJoin(a.benchFile, a.secondFile, a.benchOutPath, detail);
  });
  SelfCheck_RegisterMode("test-highlight-rules",
                         [](const ModeRunArgs&, std::string* detail) { return RunHighlightRulesTests(detail); });
  SelfCheck_RegisterMode("test-live-tail",
                         [](const ModeRunArgs&, std::string* detail) { return RunLiveTailTests(detail); });
  SelfCheck_RegisterMode("test-log-correlate",
                         [](const ModeRunArgs&, std::string* detail) { return RunLogCorrelateTests(detail); });
  SelfCheck_RegisterMode("test-archive-search",
                         [](const ModeRunArgs&, std::string* detail) { return RunArchiveSearchTestsCli(detail); });
  SelfCheck_RegisterMode("test-stream-replace",
                         [](const ModeRunArgs&, std::string* detail) { return RunStreamReplaceTests(detail); });
  SelfCheck_RegisterMode("test-replace-in-files",
                         [](const ModeRunArgs&, std::string* detail) { return RunReplaceInFilesTests(detail); });
  SelfCheck_RegisterMode("test-headless-workers",
                         [](const ModeRunArgs&, std::string* detail) { return RunHeadlessWorkersTests(detail); });
  SelfCheck_RegisterMode("test-plugin-loader",
                         [](const ModeRunArgs&, std::string* detail) { return RunPluginLoaderTests(detail); });
  SelfCheck_RegisterMode("test-scripting",
                         [](const ModeRunArgs&, std::string* detail) { return RunScriptingTests(detail); });
  SelfCheck_RegisterMode("test-search-panel",
                         [](const ModeRunArgs&, std::string* detail) { return RunSearchPanelTests(detail); });
  // The file count is handed on exactly as it came; no default or limit is applied here, so a
  // missing or extreme value is for the bench to deal with.
  SelfCheck_RegisterMode("bench-replace-in-files", [](const ModeRunArgs& args, std::string* detail) {
    return RunBenchReplaceInFiles(args.fileCount, detail);
  });
  // Needs no wrapper, and so sees the whole argument record, unlike the wrapped test modes around
  // it.
  SelfCheck_RegisterMode("fuzz-piece-table", RunPieceTableFuzzMode);
  SelfCheck_RegisterMode("test-csv-sort",
                         [](const ModeRunArgs&, std::string* detail) { return RunCsvSortTests(detail); });
  SelfCheck_RegisterMode("test-csv-join",
                         [](const ModeRunArgs&, std::string* detail) { return RunCsvJoinTests(detail); });
  // The cast fixes the lambda's return type as int64_t whatever integer type the bench returns,
  // which keeps it in line with the other callables in the table.
  SelfCheck_RegisterMode("bench-csv-join-stress", [](const ModeRunArgs& args, std::string* detail) {
    return int64_t(RunBenchCsvJoinStress(args.benchFile, args.secondFile, args.benchOutPath, detail));
  });
  SelfCheck_RegisterMode("test-csv-column-filter",
                         [](const ModeRunArgs&, std::string* detail) { return RunCsvColumnFilterTests(detail); });
  SelfCheck_RegisterMode("test-csv-cell-edit",
                         [](const ModeRunArgs&, std::string* detail) { return RunCsvCellEditTests(detail); });
  SelfCheck_RegisterMode("test-csv-clipboard",
                         [](const ModeRunArgs&, std::string* detail) { return RunCsvClipboardTests(detail); });
  // Takes its input from the shared benchFile field and its amount of work from ops, and writes no
  // separate output file through this call.
  SelfCheck_RegisterMode("bench-csv-bulk", [](const ModeRunArgs& args, std::string* detail) {
    return RunBenchCsvBulk(args.benchFile, args.ops, detail);
  });
  // Reads its own csvPath, csvColumn and csvRepeatCount fields. A file given in benchFile, which
  // the other CSV benches use, has no effect on this one.
  SelfCheck_RegisterMode("bench-csv-sort", [](const ModeRunArgs& args, std::string* detail) {
    return RunBenchCsvSort(args.csvPath, args.csvColumn, args.csvRepeatCount, detail);
  });
  // Comes before the parser fuzz mode is registered, so that mode can't be found in the table
  // while its targets are still missing.
  FuzzRegisterBuiltTargets();
  SelfCheck_RegisterMode("fuzz-parsers", RunParserFuzzMode);
  SelfCheck_RegisterMode("test-piece-table", RunPieceTableTestsMode);
  // Although it is a bench, it takes nothing from the run arguments, so file, count and output
  // options do not change its workload through this call.
  SelfCheck_RegisterMode("bench-clipboard-memory",
                         [](const ModeRunArgs&, std::string* detail) { return RunBenchClipboardMemory(detail); });
  SelfCheck_RegisterMode("test-rect-clipboard",
                         [](const ModeRunArgs&, std::string* detail) { return RunRectClipboardTests(detail); });
  SelfCheck_RegisterMode("test-clipboard-range",
                         [](const ModeRunArgs&, std::string* detail) { return RunClipboardRangeTests(detail); });
  // Here the string carries the mode's real output, the menu listing, and replaces what the caller
  // had in it. The result is 1 in every case, since there is nothing to pass or fail. With a null
  // pointer the listing is not even built.
  SelfCheck_RegisterMode("dump-menu-commands", [](const ModeRunArgs&, std::string* text) {
    if (text) *text = RunDumpMenuCommands();
    // The explicit type matters: a bare 1 would make the lambda return int instead of the int64_t
    // used throughout the table.
    return int64_t(1);
  });
  // The argument order differs from the other benches: the output path comes first, the report
  // string second and the time value last.
  SelfCheck_RegisterMode("bench-cold-start", [](const ModeRunArgs& args, std::string* text) {
    return int64_t(RunBenchColdStart(args.benchOutPath, text, args.coldStartMs));
  });
  SelfCheck_RegisterMode("bench-open", RunBenchOpenMode);
  // The first argument is fixed at 0, so nothing from the command line reaches the suite through
  // this call; only its report comes back, along with the result.
  SelfCheck_RegisterMode("stability-tests", [](const ModeRunArgs&, std::string* detail) {
    return int64_t(RunStabilityRegressionSuite(0, detail));
  });
  SelfCheck_RegisterMode("bench-scroll", RunBenchScrollMode);
  SelfCheck_RegisterMode("bench-find", RunBenchFindMode);
  SelfCheck_RegisterMode("bench-core", RunBenchCoreMode);
  SelfCheck_RegisterMode("bench-p1", RunBenchP1Mode);
  SelfCheck_RegisterMode("bench-open-time", RunBenchOpenTimeMode);
  SelfCheck_RegisterMode("bench-memory", RunBenchMemoryMode);
  SelfCheck_RegisterMode("bench-suite", RunBenchSuiteMode);
  // The report string is dropped because RunCoreSelfTests takes no arguments. The caller gets the
  // pass flag alone and finds its string unchanged, so any text for the log has to come from
  // elsewhere.
  SelfCheck_RegisterMode("run-core-tests", [](const ModeRunArgs&, std::string*) { return RunCoreSelfTests(); });
  // This one is a slot on the export runner and not an entry in the mode table, so it can't be
  // looked up by a mode name here. The slot's signature passes the options, which the stress test
  // ignores. It has to be set before the runner calls it, which is why it is done along with the
  // start-up registration.
  G_ExportRunnerJobs.SnapshotStress = [](CliOptions&) { return RunSnapshotStressTest(); };
}
