// The shipped script library over the benchmark corpus: the twelve scripts with the kind of
// document each is meant for, where the 100 MB corpus files are looked for, and one run of a
// script on a corpus opened as a read-only memory mapping (where the scripts that edit report
// what they would change). Shared by --test-scripting and bench_script_library.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

namespace LibraryCorpus {

struct LibraryScript {
  const char* name;
  bool csv;  // meant for the CSV corpus (else the log corpus)
};

// The twelve, in the suite's order.
inline constexpr LibraryScript kScripts[12] = {
    {"trace_session_grouper.js", false}, {"time_delta_markers.js", false},
    {"dictionary_map_replace.js", false}, {"pii_masking.js", false},
    {"log_error_frequency.js", false},   {"log_find_first_pattern_after_ts.js", false},
    {"log_export_severity.js", false},   {"csv_column_stats.js", true},
    {"csv_find_duplicates.js", true},    {"csv_type_converter.js", true},
    {"csv_schema_validator.js", true},   {"tab_key_summary_compare.js", false}};

inline constexpr const char kLogName[] = "log_100mb.log";
inline constexpr const char kCsvName[] = "csv_100mb.csv";

struct CorpusPaths {
  std::string log, csv;
  bool present = false;  // both files have a positive size
};

// "bench/corpus/<name>" under $QUORVEX_DEVROOT when it is set, else relative to the current
// folder; a file that is not there there is looked for under the current folder's absolute path.
CorpusPaths ResolveCorpusPaths();

enum class RunOutcome { Passed, Failed, MapFailed };

struct CorpusRun {
  RunOutcome outcome = RunOutcome::Failed;
  double mapMs = 0;  // opening the mapping, in milliseconds with their fractions
  double runMs = 0;  // the script run alone (what the suite reports, in whole milliseconds)
  std::string status;  // the status text the script left (its error on a failure)
};

// Resets the session, writes the settings of the corpus kind, maps the corpus as the document
// (read-only, so edits are refused), runs the script file with the time limit and releases the document again.
CorpusRun RunOnCorpus(EditorSession* session, const std::string& scriptPath, const std::string& corpusPath, bool csv,
                      int64_t limitMs);

}  // namespace LibraryCorpus
