// What a shell command prints on its standard output (the caller adds "2>&1" for its errors),
// read to the end; empty when it cannot be started.
#pragma once

#include <cstdio>
#include <string>

namespace QuorvexTest {

inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

}  // namespace QuorvexTest
