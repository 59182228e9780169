// The assistant's two self-check modes: --test-ai-config-prefs (its settings group: defaults,
// migration, a JSON round trip, a legacy file, a dead endpoint) and --test-ai-sql-generate (one
// whole plain-language-to-SQL request against the configured endpoint, optionally run on the
// file). Both print their report to standard output and never show or log the API key.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct CliOptions;

// Runs the SQL on the CSV file with the analytical engine: 1 with the result file's path, 0 with
// an error text. Empty until the SQL tools are in the build.
inline std::function<int(const std::u16string& csvPath, const std::u16string& sql, std::u16string* resultPath,
                         std::u16string* error)>
    G_RunSqlOnCsvFileSlot;

// 1 when all five tests pass; AppConfig is as before afterwards.
int64_t RunAiConfigPrefsTests(std::string* details);
// 1 when the endpoint answered with usable SQL (and, with --ai-exec, the run succeeded).
int64_t RunAiSqlGenerateTests(const CliOptions& options, std::string* details);
