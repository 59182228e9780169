// The result log: default location and the whole-file write.
#include "cli/console/cli_log.h"

#include "platform/os/files/file_replace.h"
#include "platform/os/folders.h"

std::string CliLogDefaultPath(std::string_view modeName) {
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  if (temp.empty()) return {};
  const std::string folder = temp + "/QuorvexBench";
  Platform_Folders::MakeDirectories(folder);  // a failure shows when the log is written
  return folder + "/" + std::string(modeName.empty() ? std::string_view("cli") : modeName) + "_last.log";
}

int WriteCliLog(const std::string& path, std::string_view text) {
  if (path.empty()) return 0;
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    // Only the log's own folders; a failure shows in the replacement below.
    Platform_Folders::MakeDirectories(path.substr(0, slash), 0755);
  }
  // Read by whoever waits for the run, at once: whole or not at all, but not worth a disk flush
  // (on a busy disk the two flushes were most of a short check's end).
  return Platform_Files::ReplaceFileContents(path, text, 0644, Platform_Files::ReplaceDurability::ProgramCrash).ok ? 1 : 0;
}

std::string CliReportValue(std::string_view value) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(value.size());
  for (const char ch : value) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7f && c != '\\') {
      out.push_back(ch);
      continue;
    }
    out += "\\x";
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out;
}
