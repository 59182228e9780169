// The server certificate check against vsftpd on loopback (explicit and implicit FTPS) with
// certificates openssl makes for the test: self-signed, from a test CA (trusted only through the
// test CA file), for another name, expired and not yet valid; and servers that never reach TLS.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include "filemanager/ftp/cert/ftp_cert_check.h"
#include "filemanager/ftp/cert/ftp_cert_names.h"
#include "filemanager/ftp/ftp_session.h"
#include "platform/os/net/curl_library.h"
#include "tests/filemanager/ftp_test_sessions.h"

using namespace FtpTestServers;

namespace {

std::string OpensslFingerprint(const std::string& dir) {
  Run("cd '" + dir + "' && openssl x509 -in cert.pem -noout -fingerprint -sha256 | sed 's/.*=//' > fp.txt");
  std::string fp = QuorvexTest::ReadBytes(dir + "/fp.txt");
  while (!fp.empty() && fp.back() == '\n') fp.pop_back();
  return fp;
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(tolower(static_cast<unsigned char>(c)));
  return s;
}

class FtpCertCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Curl_IsLoaded()) GTEST_SKIP() << Curl_LoadError();
    G_FtpTestCaFile.clear();
  }
  void TearDown() override { G_FtpTestCaFile.clear(); }

  // A test CA whose file the checks trust.
  bool UseTestCa() {
    caDir_ = QuorvexTest::TestDir() + "/ca";
    if (!MakeTestCa(caDir_)) return false;
    G_FtpTestCaFile = caDir_ + "/ca.pem";
    return true;
  }
  // A server whose certificate the test CA signs (or that signs itself without a CA).
  bool StartWith(Vsftpd& server, bool implicitTls, const std::string& cn, const std::string& san, int fromDays,
                 int untilDays, bool selfSigned = false) {
    const std::string ca = selfSigned ? std::string() : caDir_;
    server.certificate = [=](Vsftpd& s) {
      return MakeSignedCertificate(s.dir, ca, cn, san, CertDate(fromDays), CertDate(untilDays), s.pin);
    };
    return StartVsftpd(server, implicitTls);
  }
  FtpCertCheck Check(const Vsftpd& server, int64_t tls, const std::string& stored = "") {
    FtpCertCheck c;
    EXPECT_EQ(FtpCheckServerCertificate("127.0.0.1", server.port, tls, stored, c), 1);
    return c;
  }
  std::string caDir_;
};

}  // namespace

// Status 2 for a self-signed certificate, again once its fingerprint (written with colons, lower
// case) is stored, and 4 for a stored fingerprint of another key; the pin and fingerprint equal
// openssl's, and nothing the probe sends carries a password.
TEST_F(FtpCertCheckTest, SelfSignedIsUntrustedAndAnotherKeyIsAChange) {
  for (int64_t tls : {1, 2}) {
    SCOPED_TRACE(tls == 1 ? "explicit" : "implicit");
    Vsftpd server;
    if (!StartVsftpd(server, tls == 2)) GTEST_SKIP() << server.why;
    const std::string fp = OpensslFingerprint(server.dir);
    FtpCertCheck c = Check(server, tls);
    EXPECT_EQ(c.Status, FtpCert_Untrusted);
    EXPECT_FALSE(c.ChainTrusted);
    EXPECT_EQ(c.StatusMessage,
              "Untrusted authority: The certificate authority is not trusted or the certificate is self-signed.");
    EXPECT_EQ(c.Fingerprint, NormalizeFingerprint(fp));
    EXPECT_EQ(c.PublicKeyPin, server.pin);
    EXPECT_EQ(c.Host, "127.0.0.1");
    EXPECT_EQ(c.SubjectName, "127.0.0.1");
    EXPECT_NE(c.Subject.find("127.0.0.1"), std::string::npos);
    EXPECT_NE(c.SubjectAltNames.find("127.0.0.1"), std::string::npos);
    EXPECT_FALSE(c.ValidFrom.empty());
    EXPECT_FALSE(c.ValidUntil.empty());
    EXPECT_FALSE(c.HostMismatch);

    c = Check(server, tls, Lower(fp));
    EXPECT_EQ(c.Status, FtpCert_Untrusted);
    EXPECT_EQ(c.StoredFingerprint, NormalizeFingerprint(fp));
    c = Check(server, tls, std::string(64, 'A'));
    EXPECT_EQ(c.Status, FtpCert_Changed);
    EXPECT_EQ(c.StatusMessage, "Certificate changed: The server certificate does not match the stored fingerprint.");
    for (const std::string& command : server.Commands()) EXPECT_NE(command.rfind("PASS", 0), 0u) << command;
  }
}

// From the test CA: 0 for 127.0.0.1, 1 for another name (the alternative names decide, not the
// common name), 3 expired (4 when also changed), 5 not yet valid; an expired self-signed one is 3.
TEST_F(FtpCertCheckTest, VerdictsOfCertificatesFromATestCa) {
  if (!UseTestCa()) GTEST_SKIP() << "openssl could not make a test CA";
  struct Case {
    const char* what; const char* cn; const char* san; int from, until; bool selfSigned; int64_t tls;
    int64_t status; bool chain;
  };
  const Case cases[] = {
      {"valid for the host", "127.0.0.1", "IP:127.0.0.1", -1, 2, false, 1, FtpCert_Ok, true},
      {"valid, implicit", "127.0.0.1", "IP:127.0.0.1", -1, 2, false, 2, FtpCert_Ok, true},
      {"another name", "127.0.0.1", "DNS:other.example", -1, 2, false, 1, FtpCert_HostMismatch, true},
      {"expired", "127.0.0.1", "IP:127.0.0.1", -10, -5, false, 1, FtpCert_Expired, false},
      {"not yet valid", "127.0.0.1", "IP:127.0.0.1", 5, 10, false, 2, FtpCert_NotYetValid, false},
      {"expired self-signed", "127.0.0.1", "IP:127.0.0.1", -10, -5, true, 1, FtpCert_Expired, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Vsftpd server;
    if (!StartWith(server, k.tls == 2, k.cn, k.san, k.from, k.until, k.selfSigned)) GTEST_SKIP() << server.why;
    FtpCertCheck c = Check(server, k.tls);
    EXPECT_EQ(c.Status, k.status) << c.StatusMessage;
    EXPECT_EQ(c.ChainTrusted, k.chain);
    EXPECT_EQ(c.PublicKeyPin, server.pin);
    EXPECT_EQ(c.Fingerprint, NormalizeFingerprint(OpensslFingerprint(server.dir)));
    if (!k.selfSigned) {
      EXPECT_EQ(c.IssuerName, "Quorvex Test CA");
      EXPECT_EQ(c.IssuerOrg, "Quorvex Tests");
      EXPECT_EQ(c.Issuer, "Quorvex Test CA (Quorvex Tests)");
    }
    if (k.status == FtpCert_Expired) {
      EXPECT_EQ(c.StatusMessage, "Certificate expired: The server certificate is no longer valid (expired on " +
                                     c.ValidUntil + ").");
      EXPECT_EQ(Check(server, k.tls, std::string(64, 'B')).Status, FtpCert_Changed);
    }
    if (k.status == FtpCert_NotYetValid) {
      EXPECT_EQ(c.StatusMessage, "Certificate not yet valid: The server certificate is not valid until " +
                                     c.ValidFrom + ".");
    }
    EXPECT_EQ(c.HostMismatch, k.status == FtpCert_HostMismatch);
  }
}

// A closed port, a server that refuses AUTH TLS and one that accepts but never answers: no TLS
// session, status 6.
TEST_F(FtpCertCheckTest, ServersThatNeverReachTlsAreConnectionFailures) {
  const std::string failed = "Connection failed: The certificate could not be examined (network or connection error).";
  FtpCertCheck c;
  const RefusingPort closed;
  ASSERT_GT(closed.port, 0);
  ASSERT_EQ(FtpCheckServerCertificate("127.0.0.1", closed.port, 1, "", c), 1);
  EXPECT_EQ(c.Status, FtpCert_ConnectionFailed);
  EXPECT_EQ(c.StatusMessage, failed);
  EXPECT_FALSE(c.ChainTrusted);

  ScriptedPeer peer;
  if (peer.Start("--login /", QuorvexTest::TestDir())) {
    FtpCertCheck refused;
    ASSERT_EQ(FtpCheckServerCertificate("127.0.0.1", peer.port, 1, "", refused), 1);
    EXPECT_EQ(refused.Status, FtpCert_ConnectionFailed);
  }

  // The kernel completes the connection on the listening socket; nothing ever answers.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(fd, 4), 0);
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
  FtpCertCheck silent;
  EXPECT_EQ(FtpCheckServerCertificate("127.0.0.1", ntohs(a.sin_port), 2, "", silent), 1);
  EXPECT_EQ(silent.Status, FtpCert_ConnectionFailed);
  close(fd);

  EXPECT_EQ(FtpCheckServerCertificate("127.0.0.1", 21, 0, "", c), 0);
}
