// Whole files in and out as bytes, and the count of regular files in a folder (what a run left).
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace QuorvexTest
