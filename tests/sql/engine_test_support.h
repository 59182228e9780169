// Shared by the suites that run statements on the analytical engine: the build's copy of the
// library, and small file helpers for the fixtures the tests make in their temp folders.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/document/session/editor_session.h"
#include "core/text/sql_literal.h"
#include "core/work/background_op.h"
#include "sql/engine/duckdb_api.h"
#include "core/text/text_utf.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace EngineTest {

using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

inline const std::string kBuiltLibrary = std::string(QUORVEX_BIN_DIR) + "/libduckdb.so";

// Points the library search at the build's copy; fails the test when it is missing.
inline void UseBuiltLibrary() {
  ASSERT_TRUE(std::filesystem::exists(kBuiltLibrary))
      << kBuiltLibrary << " is missing: run scripts/install-deps.sh with QUORVEX_BIN_DIR set";
  setenv("QUORVEX_DUCKDB_LIB", kBuiltLibrary.c_str(), 1);
}

// A fresh folder for the running test inside the process's private temp folder.
inline std::string TestFolder() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::string dir = QuorvexTest::TempDir() + "/" + info->test_suite_name() + "." + info->name();
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::u16string Lit(const std::string& path) { return DuckDbPathLiteral(Utf8ToUtf16(path)); }

// Tests of sessions over the engine: the build's copy of the library (loaded afresh), a folder
// of the test's own, and no session, active tab or session hook left behind.
class SessionFixture : public testing::Test {
 protected:
  void SetUp() override {
    ClearSessions();
    UnloadDuckDbLibrary();
    G_DuckDbLibrarySetting = nullptr;
    UseBuiltLibrary();
    dir_ = TestFolder();
  }
  void TearDown() override {
    ClearSessions();
    G_DuckDbLibrarySetting = nullptr;
    setenv("QUORVEX_DUCKDB_LIB", kBuiltLibrary.c_str(), 1);
  }
  static void ClearSessions() {
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
    G_ActiveTab = nullptr;
    G_SessionHooks = SessionHooks{};
  }
  std::string dir_;
};

}  // namespace EngineTest
