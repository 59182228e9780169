// The assistant's two self-check modes: --test-ai-config-prefs (its settings group: defaults,
// migration, a JSON round trip, a legacy file, a dead endpoint) and --test-ai-sql-generate (one
// whole plain-language-to-SQL request against the configured endpoint, optionally run on the
// file). Both print their report to standard output and never show or log the API key.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct CliOptions;

// 1 when all five tests pass; AppConfig is as before afterwards.
int64_t RunAiConfigPrefsTests(std::string* details);
// 1 when the endpoint answered with usable SQL (and, with --ai-exec, the run succeeded).
int64_t RunAiSqlGenerateTests(const CliOptions& options, std::string* details);
