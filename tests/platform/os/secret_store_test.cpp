// Stored secrets: sealed with the per-user key file when no keyring answers, and kept in a real
// desktop keyring (a private session bus with gnome-keyring, started by the test) when one does.
// The secret never appears in clear in any file under the user's folders.
#include "platform/os/secret_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/folders.h"
#include "tests/support/file_bytes.h"
#include "tests/support/keyring_session.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using QuorvexTest::FilesContaining;
using QuorvexTest::ReadBytes;
using namespace Platform_Secrets;

// A fresh data folder and no session bus, restored afterwards.
class SecretKeyFile : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = QuorvexTest::TempDir() + "/secrets-" + std::to_string(counter_++);
    fs::create_directories(root_);
    SaveEnv("XDG_DATA_HOME");
    SaveEnv("DBUS_SESSION_BUS_ADDRESS");
    SaveEnv("XDG_RUNTIME_DIR");
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);  // no "bus" socket here
    ResetSecretStoreState();
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    ResetSecretStoreState();
  }
  void SaveEnv(const char* name) {
    const char* v = std::getenv(name);
    saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  std::string KeyPath() const { return root_ + "/data/quorvex/secret-box.key"; }

  std::string root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  static inline int counter_ = 0;
};

TEST_F(SecretKeyFile, SealsAndOpensWithAPrivateKeyFile) {
  EXPECT_EQ(PreferredSecretStore(), kStoreKeyFile);
  const std::string stored = ProtectSecret("sk-test-41");
  ASSERT_EQ(stored.rfind("qvsec1:box:", 0), 0u) << stored;
  EXPECT_EQ(StoreOfProtectedText(stored), kStoreKeyFile);
  EXPECT_EQ(UnprotectSecret(stored), "sk-test-41");
  // A new nonce every time: the same secret never gives the same text.
  EXPECT_NE(ProtectSecret("sk-test-41"), stored);

  struct stat st {};
  ASSERT_EQ(lstat(KeyPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  EXPECT_TRUE(FilesContaining(root_, "sk-test-41").empty());
  EXPECT_EQ(fs::directory_iterator(root_ + "/data/quorvex") != fs::directory_iterator(), true);
  for (const auto& entry : fs::directory_iterator(root_ + "/data/quorvex"))
    EXPECT_EQ(entry.path().filename(), "secret-box.key") << "a temp file was left behind";
}

TEST_F(SecretKeyFile, AnotherKeyFileOpensNothing) {
  const std::string stored = ProtectSecret("sk-test-41");
  ASSERT_FALSE(stored.empty());
  setenv("XDG_DATA_HOME", (root_ + "/other").c_str(), 1);
  EXPECT_EQ(UnprotectSecret(stored), "") << "no key file yet";
  EXPECT_FALSE(fs::exists(root_ + "/other/quorvex/secret-box.key")) << "opening must not make a key";
  ASSERT_FALSE(ProtectSecret("something else").empty());  // makes this folder's own key
  EXPECT_EQ(UnprotectSecret(stored), "");
}

TEST_F(SecretKeyFile, RefusesAKeyFileThatIsALinkOrNotPrivate) {
  const std::string stored = ProtectSecret("sk-test-41");
  ASSERT_FALSE(stored.empty());
  const std::string key = ReadBytes(KeyPath());

  // Readable by others: refused, never repaired or replaced.
  chmod(KeyPath().c_str(), 0644);
  EXPECT_EQ(UnprotectSecret(stored), "");
  EXPECT_EQ(ProtectSecret("x"), "");
  EXPECT_EQ(ReadBytes(KeyPath()), key);
  chmod(KeyPath().c_str(), 0600);
  EXPECT_EQ(UnprotectSecret(stored), "sk-test-41");

  // A link to a key file, even to the right one.
  const std::string real = root_ + "/elsewhere.key";
  fs::rename(KeyPath(), real);
  ASSERT_EQ(symlink(real.c_str(), KeyPath().c_str()), 0);
  EXPECT_EQ(UnprotectSecret(stored), "");
  EXPECT_EQ(ProtectSecret("x"), "");
  unlink(KeyPath().c_str());

  // A file of the wrong size.
  std::ofstream(KeyPath(), std::ios::binary) << "short";
  chmod(KeyPath().c_str(), 0600);
  EXPECT_EQ(UnprotectSecret(stored), "");
}

TEST_F(SecretKeyFile, MalformedTextsOpenToNothing) {
  ASSERT_FALSE(ProtectSecret("k").empty());
  for (const char* text : {"", "sk-plain", "qvsec1:", "qvsec1:box:", "qvsec1:box:!!!!", "qvsec1:box:AAAA",
                           "qvsec1:zip:AAAA", "qvsec1:ss:"})
    EXPECT_EQ(UnprotectSecret(text), "") << text;
  const std::string stored = ProtectSecret("sk-test-41");
  std::string tampered = stored;
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_EQ(UnprotectSecret(tampered), "");
  EXPECT_EQ(ProtectSecret(""), "");
  EXPECT_TRUE(IsProtectedText(stored));
  EXPECT_FALSE(IsProtectedText("sk-test-41"));
}

TEST(SecretMemory, WipeZeroFills) {
  char block[8] = {'s', 'e', 'c', 'r', 'e', 't', '!', '!'};
  WipeMemory(block, sizeof block);
  for (char c : block) EXPECT_EQ(c, 0);
  WipeMemory(nullptr, 8);
  std::string s = "sk-test-41-longer-than-inline";
  const char* data = s.data();
  WipeString(s);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.data(), data);
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(data[i], 0);
}

// Runs inside the private session bus that the test below starts; skipped anywhere else.
TEST(SecretKeyringChild, RoundTripsThroughTheKeyring) {
  if (!QuorvexTest::InKeyringChild()) GTEST_SKIP() << "runs inside the keyring test's session";
  ASSERT_EQ(PreferredSecretStore(), kStoreKeyring);
  const std::string stored = ProtectSecret("sk-test-41");
  ASSERT_EQ(stored.rfind("qvsec1:ss:", 0), 0u) << stored;
  EXPECT_EQ(UnprotectSecret(stored), "sk-test-41");
  const std::string home = std::getenv("QUORVEX_KEYRING_HOME");
  EXPECT_TRUE(FilesContaining(home, "sk-test-41").empty());
  ForgetProtectedSecret(stored);
  EXPECT_EQ(UnprotectSecret(stored), "");
}

TEST(SecretKeyring, RealSecretServiceInAPrivateSession) {
  if (const std::string why = QuorvexTest::KeyringUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
  std::string output;
  const int status =
      QuorvexTest::RunInPrivateKeyring(QuorvexTest::TempDir() + "/keyring-home", "SecretKeyringChild.*", output);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}

}  // namespace
