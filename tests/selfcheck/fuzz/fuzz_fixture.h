// Shared set-up of the fuzzer tests: the target table, the seed and grammar folders and the
// random stream are put back after each test; planted targets are added through Plant().
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "selfcheck/fuzz/fuzz_corpus.h"
#include "selfcheck/fuzz/fuzz_target.h"
#include "tests/support/test_env.h"
#include "view/highlight/grammar_files.h"

class FuzzTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = FuzzTargetTable();
    savedSeedRoot_ = G_FuzzSeedRoot;
    savedGrammarFolder_ = G_GrammarFolder;
    dir_ = QuorvexTest::TestDir();
    G_FuzzSeedRoot = dir_ + "/seeds";
    G_GrammarFolder = QUORVEX_SOURCE_DIR "/data/grammars";
  }
  void TearDown() override {
    FuzzTargetTable() = saved_;
    G_FuzzSeedRoot = savedSeedRoot_;
    G_GrammarFolder = savedGrammarFolder_;
    ResetGrammarsForTests();
  }

  // Adds a row of the test's own, with its seed files (under the test's seed root).
  void Plant(const std::string& name, FuzzTargetHooks hooks, const std::vector<std::string>& seeds = {},
             int64_t hangThresholdMs = 100) {
    FuzzTargetTable().push_back({name, {}, "Planted", "Planted", hangThresholdMs, name, std::move(hooks)});
    const std::string folder = G_FuzzSeedRoot + "/" + name;
    std::filesystem::create_directories(folder);
    for (size_t k = 0; k < seeds.size(); ++k) {
      std::ofstream(folder + "/seed-" + std::to_string(k), std::ios::binary) << seeds[k];
    }
  }

  // The value of "key=" in a report (the first line that begins with it), or "<missing>".
  static std::string Value(const std::string& report, const std::string& key) {
    size_t at = report.rfind(key + "=", 0) == 0 ? 0 : report.find("\n" + key + "=");
    if (at == std::string::npos) return "<missing>";
    if (at != 0) ++at;
    const size_t begin = at + key.size() + 1;
    return report.substr(begin, report.find('\r', begin) - begin);
  }

  std::string dir_;

 private:
  std::vector<FuzzTargetEntry> saved_;
  std::string savedSeedRoot_, savedGrammarFolder_;
};
