// The main() of every test program. Before any test runs it gives the process a private set of
// user folders (HOME and the XDG folders, a runtime folder and TMPDIR) inside the build tree, so
// no test can read or write the user's own settings, data or temp files, and parallel test
// processes never share one. The folder is removed afterwards unless QUORVEX_KEEP_TEST_DIRS is
// set. GUI tests run on Qt's offscreen platform unless the caller chose another.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "tests/support/test_env.h"

namespace {

std::string g_runDir;

void SetUpPrivateFolders() {
  const char* root = std::getenv("QUORVEX_TEST_ROOT");
  std::string base = root && *root ? root : QUORVEX_TEST_ROOT_DEFAULT;
  std::filesystem::create_directories(base);
  std::string pattern = base + "/run.XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(3);
  }
  g_runDir = pattern;
  const struct {
    const char* var;
    const char* sub;
  } folders[] = {{"HOME", "home"},           {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
                 {"XDG_STATE_HOME", "state"}, {"XDG_CACHE_HOME", "cache"},   {"XDG_RUNTIME_DIR", "runtime"},
                 {"TMPDIR", "tmp"}};
  for (const auto& f : folders) {
    const std::string dir = g_runDir + "/" + f.sub;
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    setenv(f.var, dir.c_str(), 1);
  }
  setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
}

}  // namespace

namespace QuorvexTest {
const std::string& RunDir() { return g_runDir; }
std::string TempDir() { return g_runDir + "/tmp"; }
std::string TestDir() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
  for (char& c : name)
    if (c == '/') c = '_';  // parameterised names
  const std::string dir = TempDir() + "/" + name;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  return dir;
}
std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace QuorvexTest

int main(int argc, char** argv) {
  SetUpPrivateFolders();
  ::testing::InitGoogleMock(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  if (!std::getenv("QUORVEX_KEEP_TEST_DIRS")) {
    std::error_code ec;
    std::filesystem::remove_all(g_runDir, ec);
  }
  return rc;
}
