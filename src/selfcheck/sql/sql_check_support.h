// What the SQL self-checks share: a scratch folder, fixture files, running a query on the
// analytical road and reading the first lines of its result, the case tally and the report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EditorSession;

namespace SqlCheck {

struct Run {
  std::string scratch;  // the scratch folder, ending in "/"
  int passed = 0, failed = 0;
  int64_t startMs = 0;

  // Records the start, makes "<temp>/<prefix><ms>/" and prints the banner.
  void Begin(const std::string& prefix, const std::string& title);
  // Removes the scratch folder, prints the summary, answers the report text.
  std::string End(const std::string& mode, const std::string& summary, int totalCases);
  void Verdict(bool ok, const std::string& pass, const std::string& fail);
  // Writes the lines as UTF-8, each ended by CR LF (an existing file is truncated).
  void WriteLines(const std::string& name, const std::vector<std::string>& lines) const;
};

// A reset session: table mode on, frozen header on, with the text (lines joined by LF) loaded
// when given.
void PrepareSession(EditorSession* session, const std::vector<std::string>& lines = {});

// Runs the query on the session (no tab, 1024 MB); on success reads the result's first n lines
// (fewer when it has fewer; missing lines read as "") and removes the result with its folder.
// false with the engine's message in *error when the run failed or the result is unreadable.
bool QueryLines(EditorSession* session, const std::string& sql, size_t n, std::vector<std::string>& lines,
                std::string* error);

bool Contains(const std::vector<std::string>& lines, size_t i, const char* text);

}  // namespace SqlCheck
