// Crash files; see fuzz_crash_files.h.
#include "selfcheck/fuzz/fuzz_crash_files.h"

#include <cstdio>
#include <fstream>

#include "platform/os/files/file_replace.h"
#include "platform/os/folders.h"
#include "selfcheck/fuzz/fuzz_random.h"
#include "selfcheck/fuzz/fuzz_target.h"

// Saves a failing input under a name made from its bytes, and reads an input file back for a
// replay. Saving goes from the folder to the name to the write, and an empty string from the
// folder step ends it early. Reading reports failure through its return value and a sentence
// instead.
std::string FuzzCrashFolder() {
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  if (temp.empty()) return {};
  const std::string folder = temp + "/QuorvexBench/fuzz-crashes";
  return Platform_Folders::MakeDirectories(folder) ? folder : std::string();
}

std::string FuzzCrashFileName(std::string_view target, std::string_view input) {
  // Eight digits and the NUL; the zero padding keeps a small hash at full width.
  char hash[9];
  std::snprintf(hash, sizeof hash, "%08x", unsigned(Fnv1a32(input)));
  return std::string(target) + "-" + hash + ".bin";
}

std::string SaveFuzzCrashFile(std::string_view target, std::string_view input) {
  const std::string folder = FuzzCrashFolder();
  if (folder.empty()) return {};
  const std::string path = folder + "/" + FuzzCrashFileName(target, input);
  return Platform_Files::ReplaceFileContents(path, input, 0600).ok ? path : std::string();
}

std::string FuzzHex(std::string_view bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // The cast keeps the index in 0 .. 15 where char is signed: byte 0xE9 gives 14 and 9, so "e9".
    out.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
    out.push_back(kHex[static_cast<unsigned char>(c) & 15]);
  }
  return out;
}

bool ReadFuzzInputFile(const std::string& path, std::string* bytes, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "The input file " + path + " cannot be read.";
    return false;
  }
  // The extra byte tells a full-size file from a longer one: 4096 bytes pass, 4097 are refused and
  // not clipped.
  std::string data(size_t(kFuzzMaxInputBytes) + 1, '\0');
  in.read(data.data(), std::streamsize(data.size()));
  data.resize(size_t(in.gcount()));
  if (in.bad()) {
    *error = "The input file " + path + " cannot be read.";
    return false;
  }
  if (int64_t(data.size()) > kFuzzMaxInputBytes) {
    *error = "The input file " + path + " is longer than " + std::to_string(kFuzzMaxInputBytes) +
             " bytes, which no fuzz input is.";
    return false;
  }
  *bytes = std::move(data);
  return true;
}
