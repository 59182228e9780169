// The outside tool a user would pick for the same work, timed in the same run so that every
// benchmark report carries both sides: `grep -c`, `rg -c`, `wc -l`, `diff`, `gzip -dc`, ...
//
// A tool runs with an argument list (never a shell), its output read through a pipe (never
// /dev/null: GNU grep stops at its first match when it sees its output go there), best of 3 runs
// after ours, so the file is as warm for it as it was for us. The report lines, before the
// mode's status line:
//
//   ref_<scenario>_<tool>_ms=<best, two decimals>     -1 when the tool is not installed or fails
//   <scenario>_vs_<tool>=<our ms / theirs, two decimals>   -1 when either side is missing
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ReferenceTool {
  std::string key;                // the <tool> of the report keys ("grep", "rg", "grep_m1", ...)
  std::string program;            // looked up on PATH
  std::vector<std::string> args;
  std::string outputFile;         // its standard output goes into this file when given
  ReferenceTool() = default;
  ReferenceTool(std::string k, std::string p, std::vector<std::string> a, std::string o = {})
      : key(std::move(k)), program(std::move(p)), args(std::move(a)), outputFile(std::move(o)) {}
};

// Best wall time in ms of `runs` runs (at least 1); -1 when the program is not on PATH, cannot
// start, is killed or exits with a code above 1 (grep's "no match" and diff's "differ" are 1).
double TimeReferenceTool(const ReferenceTool& tool, int runs = 3);

// Times each tool and appends its two lines for the scenario to `report`.
void AppendReferenceLines(std::string& report, const std::string& scenario, double ourMs,
                          const std::vector<ReferenceTool>& tools);

// The analytical engine as the reference: `sql` on a fresh in-memory database, best of 3 wall
// times in ms (-1 when it fails), and its two lines ref_<scenario>_engine_ms= and
// <scenario>_vs_engine= appended to `report`.
double TimeEngine(const std::u16string& sql);
// Where such a query writes ("COPY (...) TO '<this>'"): a file of this process in the private
// temp folder, removed by AppendEngineLines. Never a shared path such as /dev/null: the engine
// locks the file it writes, so two runs writing one path at once fail.
std::u16string EngineSinkPath();
void AppendEngineLines(std::string& report, const std::string& scenario, double ourMs, const std::u16string& sql);

// The tool that decompresses a file of this compression kind (gzip, zstd, xz, bzip2) to its
// standard output, or into outputFile when given; an empty program for any other kind.
ReferenceTool DecompressorFor(int64_t compressionKind, const std::string& path, const std::string& outputFile = "");

// A number with two decimals, locale-independent ("12.34", "-1" for a negative value).
std::string TwoDecimals(double value);
