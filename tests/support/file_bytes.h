// Whole files in and out as bytes, and what a run left in a folder: its regular files, the
// entries with a name prefix, the files that hold a text.
#pragma once

#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace QuorvexTest {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline int RegularFileCount(const std::string& dir) {
  int n = 0;
  std::error_code error;
  for (const auto& e : std::filesystem::directory_iterator(dir, error)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

// A file of the test's temp folder holding the bytes; answers its path.
inline std::string TempFixture(const std::string& name, const std::string& bytes) {
  const std::string path = TempDir() + "/" + name;
  WriteBytes(path, bytes);
  return path;
}

inline int EntriesStartingWith(const std::string& dir, const std::string& prefix) {
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) n += std::string(e->d_name).rfind(prefix, 0) == 0;
    closedir(d);
  }
  return n;
}

// Every regular file below the folder whose bytes hold the text (a secret written in clear).
inline std::vector<std::string> FilesContaining(const std::string& folder, const std::string& text) {
  std::vector<std::string> hits;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && ReadBytes(it->path()).find(text) != std::string::npos) hits.push_back(it->path());
  return hits;
}

}  // namespace QuorvexTest
