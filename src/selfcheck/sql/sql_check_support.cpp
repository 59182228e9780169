// Shared parts of the SQL self-checks; see sql_check_support.h.
#include "selfcheck/sql/sql_check_support.h"

#include <filesystem>
#include <fstream>

#include "cli/console/cli_console.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "sql/run/sql_run.h"
#include "sql/run/sql_temp_files.h"
#include "platform/os/folders.h"
#include "selfcheck/common/check_text.h"

namespace SqlCheck {

using CheckText::kRule;
using CheckText::N;
using CheckText::NowMs;

// One clock reading both names the folder and starts the timing: prefix "qv_sql_gb_test_" at 5000
// gives "qv_sql_gb_test_5000/". A failure to create the folder goes into ec and does not throw.
void Run::Begin(const std::string& prefix, const std::string& title) {
  startMs = NowMs();
  scratch = Platform_Folders::EnsurePrivateTempDir() + "/" + prefix + N(startMs) + "/";
  std::error_code ec;
  std::filesystem::create_directories(scratch, ec);
  CliPrintLine(kRule);
  CliPrintLine(title);
  CliPrintLine(kRule);
}

// Call it after the last case, since the fixture files go with the folder. The removal counts in
// the duration. The status rests on failed alone; totalCases is printed as given.
std::string Run::End(const std::string& mode, const std::string& summary, int totalCases) {
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  const int64_t ms = NowMs() - startMs;
  CliPrintLine(kRule);
  CliPrintLine(summary + N(passed) + " PASSED, " + N(failed) + " FAILED in " + N(ms) + " ms");
  CliPrintLine(kRule);
  return "mode=" + mode + "\r\ntotal_cases=" + N(totalCases) + "\r\npassed_cases=" + N(passed) +
         "\r\nfailed_cases=" + N(failed) + "\r\ntest_duration_ms=" + N(ms) + "\r\nstatus=" +
         (failed == 0 ? "PASS" : "FAIL") + "\r\n";
}

// Call it once per case, or the tally no longer matches the total passed to End.
void Run::Verdict(bool ok, const std::string& pass, const std::string& fail) {
  CliPrintLine(ok ? pass : fail);
  ++(ok ? passed : failed);
}

void Run::WriteLines(const std::string& name, const std::vector<std::string>& lines) const {
  std::ofstream out(scratch + name, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << "\r\n";
}

void PrepareSession(EditorSession* s, const std::vector<std::string>& lines) {
  ResetEditorSession(s);
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvFreezeHeader = 1;
  // Without lines the session stays empty, ready for a caller to name a file in it.
  if (lines.empty()) return;
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  Document_Core::SetText(s->text, Utf8ToUtf16(text), "", 1);
}

bool QueryLines(EditorSession* s, const std::string& sql, size_t n, std::vector<std::string>& lines,
                std::string* error) {
  // Sized before the run, so lines[i] is valid for i < n even after a failure.
  lines.assign(n, "");
  std::u16string message, path;
  if (!RunSqlOnSession(s, Utf8ToUtf16(sql), &message, nullptr, false, nullptr, 1024, &path, nullptr, nullptr)) {
    if (error) *error = Utf16ToUtf8(message);
    return false;
  }
  const std::string file = Utf16ToUtf8(path);
  std::error_code ec;
  // On an error file_size answers the largest value, which is > 0, so ec must be tested too.
  const bool readable = std::filesystem::file_size(file, ec) > 0 && !ec;
  std::ifstream in(file, std::ios::binary);
  for (size_t i = 0; readable && in && i < n; ++i) {
    if (!std::getline(in, lines[i])) lines[i].clear();
    // getline cuts at LF; dropping the CR makes both line endings read alike.
    if (!lines[i].empty() && lines[i].back() == '\r') lines[i].pop_back();
  }
  // Tests is_open and not the stream state, because a result shorter than n lines sets the fail
  // bit and is still a success.
  const bool ok = readable && static_cast<bool>(in.is_open());
  in.close();
  RemoveSqlResultFile(file);
  if (!ok && error) error->clear();
  return ok;
}

// A line index past the end answers false.
bool Contains(const std::vector<std::string>& lines, size_t i, const char* text) {
  return i < lines.size() && lines[i].find(text) != std::string::npos;
}

}  // namespace SqlCheck
