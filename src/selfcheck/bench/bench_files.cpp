// Benchmark folder, stamps and JSON report; see bench_files.h.
#include "selfcheck/bench/bench_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "cli/console/cli_log.h"
#include "platform/os/files/disk_space.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/folders.h"

namespace {

// Carries a benchmark's reports from the choice of paths to the final text. BeginBenchRun finds
// the folder and fixes both report paths, BenchReportFile writes the CSV line by line, and the
// JSON text is built whole before ReplaceFileContents gets it. BenchRunOutcome collects failures
// during the run, and its ReportText must come after jsonWritten is set, since the status depends
// on it. The time texts come from LocalTime, which gives an empty string when the formatted time
// does not fit its 32-byte buffer.
std::string LocalTime(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char out[32];
  return std::strftime(out, sizeof out, format, &parts) ? out : "";
}

}  // namespace

std::string BenchmarkFolder() {
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  if (temp.empty()) return {};
  const std::string folder = temp + "/QuorvexBench";
  Platform_Folders::MakeDirectories(folder, 0700);
  struct stat st {};
  // The check, not the result of the call above, decides: a folder that already existed is
  // accepted, and a plain file of that name gives an empty path.
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? folder : std::string();
}

std::string BenchFileStamp() { return LocalTime("%Y%m%d_%H%M%S"); }
std::string BenchIsoTime() { return LocalTime("%Y-%m-%dT%H:%M:%S"); }

std::string JsonReportPathFor(const std::string& csvPath) {
  const size_t n = csvPath.size();
  if (n >= 4) {
    std::string tail = csvPath.substr(n - 4);
    // Lowers ASCII letters only, independent of the locale: "Run.CSV" becomes "Run.json", while
    // "out.txt" becomes "out.txt.json".
    for (char& c : tail) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (tail == ".csv") return csvPath.substr(0, n - 4) + ".json";
  }
  return csvPath + ".json";
}

std::string JsonQuoted(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char ch : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fall into the
    // control-character branch without this cast.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string JsonObjectLines(const std::vector<JsonMember>& members, int indent) {
  const std::string pad(size_t(std::max(0, indent)), ' ');
  std::string text = "{\r\n";
  for (size_t i = 0; i < members.size(); ++i)
    text += pad + JsonQuoted(members[i].key) + ": " + members[i].value + (i + 1 < members.size() ? ",\r\n" : "\r\n");
  // The min keeps substr within the text when the indent is below 2, where a start past the end
  // would throw. An indent of 4 leaves 2 spaces, an indent of 1 none.
  return text + pad.substr(std::min<size_t>(2, pad.size())) + "}";
}

int WriteJsonReportFile(const std::string& path, const std::string& text) {
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    std::string folder = path.substr(0, slash);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    ::mkdir(folder.c_str(), 0755);  // one level: a missing parent stays missing and the write fails
  }
  return Platform_Files::ReplaceFileContents(path, text).ok ? 1 : 0;
}

// The samples go in as they are, so the caller must pass finished JSON values with commas between
// them. Unlike WriteJsonReportFile, this creates no folder.
int WriteBenchJsonReport(const std::string& path, bool smoke, bool gatePassed, const std::string& samples) {
  std::string text = "{\r\n";
  text += "  \"generated_at\": \"" + BenchIsoTime() + "\",\r\n";
  text += smoke ? "  \"smoke_mode\": 1,\r\n" : "  \"smoke_mode\": 0,\r\n";
  text += gatePassed ? "  \"smoke_gate_passed\": 1,\r\n" : "  \"smoke_gate_passed\": 0,\r\n";
  text += "  \"samples\": [" + samples + "]\r\n";
  text += "}\r\n";
  return Platform_Files::ReplaceFileContents(path, text).ok ? 1 : 0;
}

bool BenchReportFile::Create(const std::string& path) {
  // Lets one object be used for a second report without leaking the first descriptor.
  Close();
  // Close-on-exec keeps the descriptor out of the outside programs that are run while the report
  // is open.
  fd_ = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd_ >= 0;
}

void BenchReportFile::Line(const std::string& text) {
  if (fd_ < 0) return;
  const std::string line = text + "\r\n";
  Platform_Files::WriteAllBytes(fd_, line.data(), line.size());
}

void BenchReportFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a repeated Close harmless, as when the destructor follows an explicit one.
  fd_ = -1;
}

bool BenchFreeBytes(const std::string& path, int64_t& freeBytes) { return Platform_Disk::FreeBytesAvailable(path, freeBytes); }

bool EnoughFreeSpaceFor(const std::string& folder, int64_t bytes) {
  int64_t available = 0;
  if (!G_BenchFreeBytes(folder, available)) return true;
  // For 100 MiB of data, 164 MiB must be free; exactly that much is enough.
  return available >= bytes + kBenchFreeSpaceMargin;
}

std::string BenchEarlyFailure(const std::string& mode, const std::string& error, const std::vector<std::string>& more) {
  std::string text = "mode=" + mode + "\r\nstatus=FAIL\r\nerror=" + error;
  for (const std::string& line : more) text += "\r\n" + line;
  return text;
}

void BenchRunOutcome::CheckMeasured(const std::string& scenario, int64_t value) {
  if (value >= 0) return;
  measurementFailed = true;
  details += "Measurement failed: " + scenario + ".\r\n";
}

std::string BenchRunOutcome::ReportText() const {
  std::string text = "mode=" + mode + "\r\n";
  text += "csv_path=" + CliReportValue(csvPath) + "\r\n";
  text += "json_path=" + CliReportValue(jsonPath) + "\r\n";
  text += jsonWritten ? "json_write=1\r\n" : "json_write=0\r\n";
  if (smoke) text += gateFailed ? "smoke_gate_passed=0\r\n" : "smoke_gate_passed=1\r\n";
  text += references;
  text += Passed() ? "status=PASS\r\n" : "status=FAIL\r\n";
  if (!details.empty()) text += "details:\r\n" + details;
  return text;
}

bool BeginBenchRun(const std::string& mode, bool smoke, const std::string& outputPath, const std::string& prefix,
                   BenchRunOutcome& run, std::string& folder, std::string* failure) {
  folder = BenchmarkFolder();
  // The folder is required even when an output path is given, because the datasets are placed in
  // it. On this failure the run is left untouched.
  if (folder.empty()) {
    if (failure) *failure = BenchEarlyFailure(mode, "benchmark_root_not_available");
    return false;
  }
  run.mode = mode;
  run.smoke = smoke;
  run.csvPath = outputPath.empty() ? folder + "/" + prefix + "_" + BenchFileStamp() + ".csv" : outputPath;
  run.jsonPath = JsonReportPathFor(run.csvPath);
  return true;
}

GeneratedDatasets::~GeneratedDatasets() {
  if (keep_) return;
  // A registered file that was never written is no problem: unlink fails and the loop goes on.
  for (const std::string& path : paths_) ::unlink(path.c_str());
}
