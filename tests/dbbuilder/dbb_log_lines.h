// The lines of the DB Builder log as the tests read them, and a fixture that starts and ends each
// test without one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbbuilder/data/dbb_log.h"

namespace DbbTest {

inline std::vector<std::string> DbbLogLines() {
  std::ifstream in(Dbb::DbbLogPath(), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class WithoutDbbLog : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove(Dbb::DbbLogPath()); }
  void TearDown() override { std::filesystem::remove(Dbb::DbbLogPath()); }
};

}  // namespace DbbTest
