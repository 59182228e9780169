// Stored FTP profiles: the "ftp_profiles" member beside the file's other members, how each member
// reads back, names, replacing in place, passwords only ever in their protected form (key file
// and a real keyring), and the answers to a certificate warning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

#include "filemanager/ftp/cert/ftp_cert_check.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ftp/profiles/ftp_profiles.h"
#include "platform/os/folders.h"
#include "platform/os/secret_store.h"
#include "tests/support/file_bytes.h"
#include "tests/support/keyring_session.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

// A fresh settings file and key file, and no session bus (passwords go to the key file).
class FtpProfilesTest : public ::testing::Test {
 protected:
  // The environment is saved before it is changed, and the store and settings state are reset
  // after that, so neither goes on with what an earlier test left in memory. The files go last,
  // once FtpSettingsPath() has named them.
  void SetUp() override {
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
      const char* v = std::getenv(name);
      // An unset variable is kept as nullopt, apart from one set to an empty string, so that
      // TearDown unsets it again instead of leaving it empty.
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    // In the keyring child the session bus is the one the password has to reach, so its
    // environment stays. Elsewhere the bus address is removed and the runtime folder is the test's
    // own.
    if (!QuorvexTest::InKeyringChild()) {
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
      setenv("XDG_RUNTIME_DIR", QuorvexTest::TestDir().c_str(), 1);
    }
    Platform_Secrets::ResetSecretStoreState();
    ResetSettingsDocumentState();
    path_ = FtpSettingsPath();
    fs::remove(path_);
    for (const std::string& aside : QuorvexTest::FolderEntries(fs::path(path_).parent_path()))
      if (aside.rfind("settings.json.bad", 0) == 0) fs::remove(fs::path(path_).parent_path() / aside);
    fs::remove(Platform_Folders::DataDir() + "/secret-box.key");
  }
  void TearDown() override {
    fs::remove(path_);
    // remove_all, because APasswordThatCannotBeProtectedIsNotStored puts a folder at the key
    // file's path.
    fs::remove_all(Platform_Folders::DataDir() + "/secret-box.key");
    for (auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    Platform_Secrets::ResetSecretStoreState();
  }
  static FtpProfile Named(const std::string& name, const std::string& host = "h.example") {
    FtpProfile p;
    InitFtpProfile(p);
    p.name = name;
    p.host = host;
    return p;
  }
  // Parses the file itself and not through the loader, so a test sees what was really written; a
  // file that does not parse throws and fails the test.
  OrderedJson Stored() const { return OrderedJson::parse(ReadBytes(path_)); }

  std::string path_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

TEST_F(FtpProfilesTest, OtherMembersStayAndAnEmptyListIsAnEmptyArray) {
  fs::create_directories(fs::path(path_).parent_path());
  // The 7 stands where the list of profiles belongs: the save replaces that one member and has to
  // leave its three neighbours as they were.
  WriteBytes(path_, R"({"Theme": "Dark", "file_manager": {"left_path": "/x/"}, "ftp_profiles": 7, "z": [1]})");
  ASSERT_EQ(FtpProfiles_Save({}), 1);
  OrderedJson root = Stored();
  EXPECT_EQ(root["Theme"], "Dark");
  EXPECT_EQ(root["file_manager"]["left_path"], "/x/");
  EXPECT_EQ(root["z"], OrderedJson::array({1}));
  EXPECT_TRUE(root["ftp_profiles"].is_array());
  EXPECT_TRUE(root["ftp_profiles"].empty());

  FtpProfile p = Named("One");
  ASSERT_EQ(SaveFtpProfile(p, nullptr), 1);
  root = Stored();
  EXPECT_EQ(root["Theme"], "Dark");
  std::vector<std::string> keys;
  // The members come in file order, so comparing the vectors checks the order of the keys as well
  // as their names.
  for (auto it = root["ftp_profiles"][0].begin(); it != root["ftp_profiles"][0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "host", "port", "user", "enc_pass", "passive", "tls_mode",
                                            "encoding", "dir", "timeout", "keepalive", "fingerprint", "pin_spki",
                                            "pin_without_ca", "verify_host"}));
  EXPECT_EQ(root["ftp_profiles"][0]["passive"], true);
}

// A flag may be a boolean or a number, and a non-zero number such as 5 or 2 reads as 1. A
// fractional port is cut, 990.7 to 990, and text where a number belongs gives the default: port
// 21, timeout 30.
TEST_F(FtpProfilesTest, MembersReadByTheirTypes) {
  fs::create_directories(fs::path(path_).parent_path());
  WriteBytes(path_, R"({"ftp_profiles": [
      {"name": "a", "passive": 0, "verify_host": false, "port": 990.7, "tls_mode": 2, "pin_without_ca": true},
      {"name": "b", "passive": false, "port": "abc", "timeout": "x", "verify_host": 0},
      "skipped", 3,
      {"name": "c", "passive": 5, "verify_host": 2, "id": "prof_1"},
      {"id": 12}
  ]})");
  std::vector<FtpProfile> list;
  // Six array elements give four profiles: the string and the 3 are skipped, while the object with
  // nothing but a numeric id is kept, with an empty name.
  ASSERT_EQ(FtpProfiles_Load(list), 4);
  EXPECT_EQ(list[0].passive, 0);
  EXPECT_EQ(list[0].verify_host, 0);
  EXPECT_EQ(list[0].port, 990);
  EXPECT_EQ(list[0].tls_mode, 2);
  EXPECT_EQ(list[0].pin_without_ca, 1);
  EXPECT_EQ(list[1].passive, 0);
  EXPECT_EQ(list[1].port, 21);
  EXPECT_EQ(list[1].timeout, 30);
  EXPECT_EQ(list[1].verify_host, 0);
  EXPECT_EQ(list[2].passive, 1);
  EXPECT_EQ(list[2].verify_host, 1);
  EXPECT_EQ(list[2].id, "prof_1");
  EXPECT_EQ(list[2].port, 21);
  EXPECT_EQ(list[3].name, "");
  // A missing id is new at each load.
  EXPECT_EQ(list[0].id.rfind("prof_", 0), 0u);
  std::vector<FtpProfile> again;
  FtpProfiles_Load(again);
  EXPECT_NE(list[0].id, again[0].id);
  EXPECT_EQ(FtpProfileNames(), (std::vector<std::string>{"a", "b", "c", ""}));
}

TEST_F(FtpProfilesTest, NamesClashWithoutCaseAndOuterSpacesAndAResaveKeepsIdAndPlace) {
  FtpProfile first = Named("Work");
  FtpProfile second = Named("Home");
  ASSERT_EQ(SaveFtpProfile(first, nullptr), 1);
  ASSERT_EQ(SaveFtpProfile(second, nullptr), 1);
  // Differs from "Work" in case and outer spaces alone, and is a new profile, not a re-save. The
  // message quotes the name as given, spaces included.
  FtpProfile clash = Named("  wORK ");
  std::string error;
  EXPECT_EQ(SaveFtpProfile(clash, &error), 0);
  EXPECT_EQ(error, "A profile with the name '  wORK ' already exists.");
  FtpProfile empty = Named("  ");
  EXPECT_EQ(SaveFtpProfile(empty, &error), 0);
  EXPECT_EQ(error, "Profile name cannot be empty.");

  // first still carries the id it was saved under, so its own stored name is no clash; the save
  // overwrites that entry, which stays ahead of "Home".
  first.host = "new.example";
  first.timeout = 90;
  ASSERT_EQ(SaveFtpProfile(first, &error), 1) << error;
  std::vector<FtpProfile> list;
  ASSERT_EQ(FtpProfiles_Load(list), 2);
  EXPECT_EQ(list[0].id, first.id);
  EXPECT_EQ(list[0].host, "new.example");
  EXPECT_EQ(list[0].timeout, 90);
  EXPECT_EQ(list[1].name, "Home");

  FtpProfile found;
  // The lookup is stricter than the clash check: "Home" is found, "home" is not, and an empty id
  // finds nothing.
  EXPECT_EQ(FindFtpProfileByNameOrId("Home", found), 1);
  EXPECT_EQ(found.id, second.id);
  EXPECT_EQ(FindFtpProfileByNameOrId(first.id, found), 1);
  EXPECT_EQ(found.name, "Work");
  EXPECT_EQ(FindFtpProfileByNameOrId("home", found), 0);
  EXPECT_EQ(FindFtpProfileById("", found), 0);

  ASSERT_EQ(DeleteFtpProfile(first.id), 1);
  EXPECT_EQ(FtpProfileNames(), (std::vector<std::string>{"Home"}));
  EXPECT_EQ(DeleteFtpProfile(first.id), 0);
}

// A file that does not parse is copied aside, never replaced by the profiles alone.
TEST_F(FtpProfilesTest, AnUnreadableFileIsKeptAside) {
  fs::create_directories(fs::path(path_).parent_path());
  WriteBytes(path_, "{\"Theme\": \"Dark\", broken");
  FtpProfile p = Named("One");
  ASSERT_EQ(SaveFtpProfile(p, nullptr), 1);
  EXPECT_EQ(ReadBytes(path_ + ".bad"), "{\"Theme\": \"Dark\", broken");
  EXPECT_EQ(Stored()["ftp_profiles"][0]["name"], "One");
}

// The password is written only protected, opened only for the connection, and a stored form
// from elsewhere stays as it was.
TEST_F(FtpProfilesTest, PasswordsAreStoredOnlyProtected) {
  FtpProfile p = Named("Secret");
  p.password = "Zebra-Secret-77";
  FtpSaveReport report;
  ASSERT_EQ(SaveFtpProfile(p, nullptr, &report), 1);
  EXPECT_FALSE(report.passwordDropped);
  const std::string stored = Stored()["ftp_profiles"][0]["enc_pass"];
  // The prefix tells the store: "qvsec1:box:" here, where the key file is used, "qvsec1:ss:" in
  // the keyring test.
  EXPECT_EQ(stored.rfind("qvsec1:box:", 0), 0u) << stored;
  for (const std::string& folder : {Platform_Folders::ConfigDir(), Platform_Folders::DataDir(),
                                    Platform_Folders::StateDir()})
    EXPECT_TRUE(QuorvexTest::FilesContaining(folder, "Zebra-Secret-77").empty()) << folder;

  std::vector<FtpProfile> list;
  ASSERT_EQ(FtpProfiles_Load(list), 1);
  // A load leaves the password empty and keeps the protected form; it is opened when the profile
  // is turned into connect settings, as the next step shows.
  EXPECT_EQ(list[0].password, "");
  FtpConnectSettings s;
  FtpProfileToConnectSettings(list[0], s);
  EXPECT_EQ(s.Password, "Zebra-Secret-77");

  // A form this user cannot open: no password, written back unchanged.
  fs::create_directories(fs::path(path_).parent_path());
  WriteBytes(path_, R"({"ftp_profiles": [{"id": "prof_9", "name": "x", "enc_pass": "AQAAANCMnd8BFdERjHoAwE"}]})");
  ASSERT_EQ(FtpProfiles_Load(list), 1);
  EXPECT_EQ(FtpProfilePassword(list[0]), "");
  // Saving y rewrites the file that also holds x. The enc_pass of x must come through unchanged
  // although it could not be opened, or saving one profile would lose another's password.
  FtpProfile other = Named("y");
  ASSERT_EQ(SaveFtpProfile(other, nullptr), 1);
  EXPECT_EQ(Stored()["ftp_profiles"][0]["enc_pass"], "AQAAANCMnd8BFdERjHoAwE");
}

// No store can take the password (the key file's place is taken by a folder, no keyring): the
// profile is saved without it, and the caller hears so.
TEST_F(FtpProfilesTest, APasswordThatCannotBeProtectedIsNotStored) {
  // A folder at this path keeps a key file from being read or created there, and SetUp has already
  // taken the session bus away.
  fs::create_directories(Platform_Folders::DataDir() + "/secret-box.key");
  FtpProfile p = Named("NoStore");
  p.password = "Zebra-Secret-78";
  FtpSaveReport report;
  // Losing the password does not fail the save: the result is still 1, and passwordDropped tells
  // the caller. enc_pass is then present but empty.
  ASSERT_EQ(SaveFtpProfile(p, nullptr, &report), 1);
  EXPECT_TRUE(report.passwordDropped);
  EXPECT_EQ(Stored()["ftp_profiles"][0]["enc_pass"], "");
  EXPECT_TRUE(QuorvexTest::FilesContaining(Platform_Folders::ConfigDir(), "Zebra-Secret-78").empty());
}

TEST_F(FtpProfilesTest, ConnectSettingsOfAProfile) {
  FtpProfile p = Named("S", "ftp.example");
  p.port = 2121;
  p.user = "u";
  p.passive = 0;
  p.tls_mode = 1;
  p.timeout = 0;
  p.pin_spki = "sha256//x";
  p.pin_without_ca = 1;
  p.verify_host = 0;
  p.fingerprint = "AB";
  // Encoding numbers and the names they become; 0 and a number outside the list, such as 9, both
  // give an empty name.
  const std::pair<int64_t, const char*> encodings[] = {{0, ""}, {1, "UTF-8"}, {2, "CP1251"}, {3, "CP1252"}, {9, ""}};
  for (const auto& [encoding, name] : encodings) {
    p.encoding = encoding;
    FtpConnectSettings s;
    FtpProfileToConnectSettings(p, s);
    EXPECT_EQ(s.Encoding, name);
    EXPECT_EQ(s.Host, "ftp.example");
    EXPECT_EQ(s.Port, 2121);
    EXPECT_FALSE(s.Passive);
    EXPECT_EQ(s.ConnectTimeout, 15);
    EXPECT_EQ(s.Timeout, 30);
    EXPECT_TRUE(s.PinWithoutCa);
    EXPECT_FALSE(s.VerifyHost);
    EXPECT_EQ(s.PinSpki, "sha256//x");
  }
}

// Trust pins the key (alone when the chain was not valid); "Don't verify hostname" is for a valid
// chain issued for another name only, and pins the key as well; a failed check changes nothing.
TEST_F(FtpProfilesTest, CertificateDecisions) {
  struct Case {
    const char* what; int64_t status; bool chain, expired; int64_t decision;
    int changed; int64_t verifyHost, pinWithoutCa;
  };
  // "trust expired" has a trusted chain and still expects pin_without_ca 1: an expired certificate
  // fails the ordinary check, so the key has to do alone. "trust valid" expects 0. The refused
  // rows for decision 2 break one condition each: the chain, the expiry, the status.
  const Case cases[] = {
      {"trust untrusted", FtpCert_Untrusted, false, false, 1, 1, 1, 1},
      {"trust valid", FtpCert_HostMismatch, true, false, 1, 1, 1, 0},
      {"trust expired", FtpCert_Expired, true, true, 1, 1, 1, 1},
      {"no hostname, valid", FtpCert_HostMismatch, true, false, 2, 1, 0, 0},
      {"no hostname, untrusted", FtpCert_HostMismatch, false, false, 2, 0, 1, 0},
      {"no hostname, expired", FtpCert_HostMismatch, true, true, 2, 0, 1, 0},
      {"no hostname, other status", FtpCert_Untrusted, true, false, 2, 0, 1, 0},
      {"connection failed", FtpCert_ConnectionFailed, true, false, 1, 0, 1, 0},
      {"retry", FtpCert_Untrusted, false, false, 3, 0, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FtpCertCheck c;
    c.Status = k.status;
    c.ChainTrusted = k.chain;
    c.Expired = k.expired;
    c.Fingerprint = "AABB";
    c.PublicKeyPin = "sha256//pin=";
    // Each row starts from a new profile with verify_host 1, pin_without_ca 0 and no pins, which
    // is what the rows with changed 0 expect to find afterwards.
    FtpProfile p = Named("p");
    EXPECT_EQ(ApplyCertificateDecision(&p, &c, k.decision), k.changed);
    EXPECT_EQ(p.verify_host, k.verifyHost);
    EXPECT_EQ(p.pin_without_ca, k.pinWithoutCa);
    EXPECT_EQ(p.pin_spki, k.changed ? "sha256//pin=" : "");
    EXPECT_EQ(p.fingerprint, k.changed ? "AABB" : "");
  }
  // A fingerprint without a public key pin is not enough to trust: the answer is 0, as it is for a
  // null profile or a null check.
  FtpCertCheck noPin;
  noPin.Status = FtpCert_Untrusted;
  noPin.Fingerprint = "AA";
  FtpProfile p = Named("p");
  EXPECT_EQ(ApplyCertificateDecision(&p, &noPin, 1), 0);
  EXPECT_EQ(ApplyCertificateDecision(nullptr, &noPin, 1), 0);
  EXPECT_EQ(ApplyCertificateDecision(&p, nullptr, 1), 0);
}

// Runs inside the private keyring session that the test below starts, and exists only there:
// registered anywhere else it would be a test entry of its own that can only skip.
class KeyringChildStoresThePasswordInTheKeyring : public FtpProfilesTest {
 public:
  // SetUp of FtpProfilesTest still runs first. The preferred store is asserted before anything is
  // saved, because a password that went to the key file would make the later checks say nothing
  // about the keyring.
  void TestBody() override {
    ASSERT_EQ(Platform_Secrets::PreferredSecretStore(), Platform_Secrets::kStoreKeyring);
    FtpProfile p = Named("Ring");
    p.password = "Zebra-Secret-79";
    ASSERT_EQ(SaveFtpProfile(p, nullptr), 1);
    const std::string stored = Stored()["ftp_profiles"][0]["enc_pass"];
    EXPECT_EQ(stored.rfind("qvsec1:ss:", 0), 0u) << stored;
    FtpProfile back;
    ASSERT_EQ(FindFtpProfileById(p.id, back), 1);
    EXPECT_EQ(FtpProfilePassword(back), "Zebra-Secret-79");
    EXPECT_TRUE(QuorvexTest::FilesContaining(std::getenv("QUORVEX_KEYRING_HOME"), "Zebra-Secret-79").empty());
    // Deleting the profile has to take the secret out of the keyring too: the form kept in stored
    // from before the deletion opens to nothing afterwards.
    ASSERT_EQ(DeleteFtpProfile(p.id), 1);
    EXPECT_EQ(Platform_Secrets::UnprotectSecret(stored), "");
  }
};
// The && keeps RegisterTest from being called outside the child. It runs during static
// initialisation, before the tests are run, as GoogleTest requires; the variable exists for that
// effect alone. The factory returns FtpProfilesTest* and not the derived type, because GoogleTest
// takes the fixture class from it and the tests of one suite must share that class.
[[maybe_unused]] const bool kKeyringChildRegistered =
    QuorvexTest::InKeyringChild() &&
    ::testing::RegisterTest("FtpProfilesTest", "KeyringChildStoresThePasswordInTheKeyring", nullptr, nullptr, __FILE__,
                            __LINE__, []() -> FtpProfilesTest* { return new KeyringChildStoresThePasswordInTheKeyring; });

TEST(FtpProfilesKeyring, PasswordsRoundTripThroughARealSecretService) {
  if (const std::string why = QuorvexTest::KeyringUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
  std::string output;
  // Not under TestDir(): the keyring's control socket lies in the home, and this test's long name
  // pushed its path past what a socket address holds in a build folder a few letters deeper.
  const int status = QuorvexTest::RunInPrivateKeyring(QuorvexTest::TempDir() + "/ftp-keyring",
                                                      "FtpProfilesTest.KeyringChild*", output);
  EXPECT_EQ(status, 0) << output;
  // An exit status of 0 is not proof enough, since a filter that matches no test and a test that
  // skips itself can end with 0 too.
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}
