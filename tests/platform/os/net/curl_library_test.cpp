// The run-time libcurl loader: where it looks (never the current folder), what it skips and
// refuses, and that the process decides once.
#include "platform/os/net/curl_library.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"

namespace {

// Gives each test a folder of its own, numbered by a counter the tests share. The loader's
// decision lasts for the whole process, so a test sets its candidate list with Curl_ResetForTest,
// and TearDown resets with an empty list, which brings back the usual candidates and an undecided
// state for the next test.
class CurlLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QuorvexTest::TempDir() + "/curl" + std::to_string(++counter_);
    mkdir(dir_.c_str(), 0755);
  }
  void TearDown() override { Curl_ResetForTest({}); }
  static inline int counter_ = 0;
  std::string dir_;
};

TEST_F(CurlLoader, LooksBesideTheProgramThenInTheSystemNeverInTheCurrentFolder) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Taken before the change of folder; the comparison below shows that the list does not depend on
  // where the process stands.
  const std::vector<std::string> here = Curl_LibraryCandidates();
  // A library in the current folder is never a candidate, wherever the program is started.
  QuorvexTest::WriteBytes(dir_ + "/libcurl.so.4", "not a library");
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  const std::vector<std::string> c = Curl_LibraryCandidates();
  // Both names lead to the file just written, which is not empty, so only their being relative can
  // rule them out. Between the two chdir calls there are no fatal checks, so a failure here still
  // restores the folder.
  EXPECT_EQ(Curl_FindLibrary({"libcurl.so.4", "./libcurl.so.4"}), "");
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(c, here);
  // Guards the indexing of the first two entries below, whose order is part of the contract: the
  // library by its plain name first, then the one in third_party/curl.
  ASSERT_GE(c.size(), 4u);
  for (const std::string& path : c) {
    EXPECT_EQ(path[0], '/') << path;
    // The search is tied to position 0, so it yields 0 only for a path that begins with the test's
    // folder.
    EXPECT_NE(path.rfind(dir_, 0), 0u) << path;
  }
  EXPECT_EQ(c[0].substr(c[0].rfind('/')), "/libcurl.so.4");
  EXPECT_NE(c[1].find("/third_party/curl/libcurl.so.4"), std::string::npos);
}

TEST_F(CurlLoader, SkipsEmptyFilesAndRefusesNonLibrariesAndIncompleteOnes) {
  const std::string empty = dir_ + "/libcurl.so.4", text = dir_ + "/third_party/libcurl.so.4";
  QuorvexTest::WriteBytes(empty, "");
  mkdir((dir_ + "/third_party").c_str(), 0755);
  mkdir((dir_ + "/folder.so.4").c_str(), 0755);
  QuorvexTest::WriteBytes(text, "this is no shared object");
  // The search passes over the empty file, the folder and the missing path, but does not look at
  // contents: the text file is chosen here and refused only when it is loaded.
  EXPECT_EQ(Curl_FindLibrary({empty, dir_ + "/folder.so.4", dir_ + "/missing", text}), text);

  CurlLoadResult r = Curl_LoadFrom({empty, text}, false);
  EXPECT_EQ(r.state, CurlLoadState::LoadFailed);
  EXPECT_EQ(r.path, text);
  r = Curl_LoadFrom({empty, QUORVEX_INCOMPLETE_CURL}, false);
  EXPECT_EQ(r.state, CurlLoadState::IncompleteExports);
  // A library that lacks some functions hands out none of them, so no caller can work with half a
  // table.
  EXPECT_EQ(r.api.curl_easy_init, nullptr);
  EXPECT_EQ(Curl_LoadFrom({empty}, false).state, CurlLoadState::NotFound);

  Curl_ResetForTest({empty, text});
  // Asking for the error is enough to make the loader decide; no call to Curl_IsLoaded comes
  // first.
  EXPECT_EQ(Curl_LoadError(), "Failed to load " + text);
  Curl_ResetForTest({QUORVEX_INCOMPLETE_CURL});
  EXPECT_EQ(Curl_IsLoaded(), 0);
  std::string incomplete = "Incomplete symbol exports in ";
  incomplete.append(QUORVEX_INCOMPLETE_CURL);
  EXPECT_EQ(Curl_LoadError(), incomplete);
  Curl_ResetForTest({empty});
  EXPECT_EQ(Curl_LoadError(), "FTP support unavailable (libcurl.so.4 not found)");
  EXPECT_EQ(Curl_LoadError("The assistant"), "The assistant unavailable (libcurl.so.4 not found)");
}

TEST_F(CurlLoader, TheProcessDecidesOnceAndAFailedLoadIsNotTriedAgain) {
  const std::string lib = dir_ + "/libcurl.so.4";
  Curl_ResetForTest({lib});
  EXPECT_EQ(Curl_State(), CurlLoadState::NotTried);
  // The counter is not assumed to start at zero, so only the difference is checked: the three
  // queries below may add one search in all.
  const int64_t before = Curl_SearchCountForTest();
  EXPECT_EQ(Curl_IsLoaded(), 0);
  // A library put in place afterwards is found only by the next process.
  ASSERT_EQ(symlink(Curl_FindLibrary(Curl_LibraryCandidates()).c_str(), lib.c_str()), 0);
  EXPECT_EQ(Curl_IsLoaded(), 0);
  EXPECT_EQ(Curl_Api(), nullptr);
  EXPECT_EQ(Curl_SearchCountForTest(), before + 1);
}

TEST_F(CurlLoader, LoadsTheSystemLibrary) {
  const std::string system = Curl_FindLibrary(Curl_LibraryCandidates());
  if (system.empty()) GTEST_SKIP() << "libcurl.so.4 is not installed";
  Curl_ResetForTest({});
  ASSERT_EQ(Curl_IsLoaded(), 1);
  EXPECT_EQ(Curl_LoadError(), "");
  const CurlApi* api = Curl_Api();
  ASSERT_NE(api, nullptr);
  EXPECT_NE(std::string(api->curl_version()).find("libcurl/"), std::string::npos);
  CURL* h = api->curl_easy_init();
  ASSERT_NE(h, nullptr);
  api->curl_easy_cleanup(h);
}

}  // namespace
