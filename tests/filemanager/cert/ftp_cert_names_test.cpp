// Host names against certificate names, fingerprints in their written forms, and the pin of a
// key against openssl's.
#include <gtest/gtest.h>

#include "filemanager/ftp/cert/ftp_cert_names.h"
#include "filemanager/ftp/cert/ftp_cert_reader.h"
#include "tests/filemanager/ftp_servers.h"
#include "tests/support/test_env.h"

// Tests the text side of the certificate check without any server: one host against one name, the
// choice between alternative names and the common name, the single written form of fingerprints,
// and the facts read from PEM text. The first three tests compare fixed strings; the last has
// openssl make a certificate and takes openssl's own output as the expected result, skipping when
// none can be made.
TEST(FtpCertNames, HostNamesAgainstCertificateNames) {
  struct Case { const char* host; const char* name; int match; };
  // Letter case, outer blanks and a DNS, IP or IP Address prefix make no difference. A wildcard
  // stands for exactly one label: *.b.c takes a.b.c, but not x.a.b.c (two labels), b.c (none) or
  // ab.c (no dot before b.c).
  const Case cases[] = {
      {"a.b.c", "a.b.c", 1},          {"A.B.C ", " a.b.C", 1},       {"a.b.c", "dns:a.b.c", 1},
      {"a.b.c", "DNS:a.b.c", 1},      {"a.b.c", "Dns: a.b.c", 1},    {"1.2.3.4", "IP:1.2.3.4", 1},
      {"1.2.3.4", "IP Address:1.2.3.4", 1},
      {"a.b.c", "*.b.c", 1},          {"x.a.b.c", "*.b.c", 0},       {"b.c", "*.b.c", 0},
      {"a.b.c", "*.c", 0},            {"a.b.c", "*.", 0},            {"", "a", 0},
      {"a", "", 0},                   {"a.b.c", "a.b.d", 0},         {"ab.c", "*.b.c", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FtpMatchHostName(c.host, c.name), c.match) << c.host << " / " << c.name;
}

TEST(FtpCertNames, AlternativeNamesWinOverTheCommonName) {
  // The common name equals the host and the answer is still 0: once alternative names are given,
  // the common name has no say.
  EXPECT_EQ(FtpHostMatchesCertificate("host.example", "DNS:other.example", "host.example"), 0);
  EXPECT_EQ(FtpHostMatchesCertificate("host.example", "DNS:other.example, DNS:*.example", "x"), 1);
  EXPECT_EQ(FtpHostMatchesCertificate("127.0.0.1", "DNS:localhost, IP Address:127.0.0.1", ""), 1);
  EXPECT_EQ(FtpHostMatchesCertificate("127.0.0.1", "DNS:localhost;\r\nIP:127.0.0.1", ""), 1);
  EXPECT_EQ(FtpHostMatchesCertificate("host.example", "", "host.example"), 1);
  // A list of blanks counts as no list, so the common name decides.
  EXPECT_EQ(FtpHostMatchesCertificate("host.example", "  ", ""), 0);
  EXPECT_EQ(FtpHostMatchesCertificate("  ", "DNS:host.example", "host.example"), 0);
  // Four pieces give three names: the blank one between the commas is dropped, and prefixes and
  // blanks are cut off.
  const std::vector<std::string> items = CertificateAltNameItems("DNS:a, IP Address:1.2.3.4, ,ip: 5.6.7.8");
  EXPECT_EQ(items, (std::vector<std::string>{"a", "1.2.3.4", "5.6.7.8"}));
}

TEST(FtpCertNames, FingerprintsNormaliseToOneForm) {
  EXPECT_EQ(NormalizeFingerprint(" ab:cd-ef 01 "), "ABCDEF01");
  EXPECT_EQ(NormalizeFingerprint("ABCDEF01"), "ABCDEF01");
  EXPECT_EQ(NormalizeFingerprint(""), "");
}

// The fingerprint and pin read from a certificate equal what openssl says of it; a damaged
// certificate body still gets its fingerprint, and text that is no PEM gets nothing.
TEST(FtpCertReader, FingerprintAndPinMatchOpenssl) {
  const std::string dir = QuorvexTest::TestDir();
  std::string pin;
  if (!FtpTestServers::MakeCertificate(dir, pin)) GTEST_SKIP() << "openssl could not make a certificate";
  ASSERT_TRUE(FtpTestServers::Run("cd '" + dir + "' && openssl x509 -in cert.pem -noout -fingerprint -sha256 "
                                  "| sed 's/.*=//' > fp.txt"));
  std::string fp = QuorvexTest::ReadBytes(dir + "/fp.txt");
  while (!fp.empty() && fp.back() == '\n') fp.pop_back();
  const CertificateFacts f = ReadCertificateFacts(QuorvexTest::ReadBytes(dir + "/cert.pem"));
  ASSERT_TRUE(f.Parsed);
  EXPECT_EQ(f.Fingerprint, NormalizeFingerprint(fp));
  EXPECT_EQ(f.PublicKeyPin, pin);
  EXPECT_EQ(f.SubjectCommonName, "127.0.0.1");
  EXPECT_FALSE(f.Expired);
  EXPECT_FALSE(f.NotYetValid);

  // The body decodes but is no certificate. The fingerprint needs just the decoded bytes (64 hex
  // digits for the 32 bytes of SHA-256), while the pin needs a key that was parsed.
  const CertificateFacts junk = ReadCertificateFacts(
      "-----BEGIN CERTIFICATE-----\nAAECAwQFBgcICQ==\n-----END CERTIFICATE-----\n");
  EXPECT_TRUE(junk.Decoded);
  EXPECT_FALSE(junk.Parsed);
  EXPECT_EQ(junk.Fingerprint.size(), 64u);
  EXPECT_TRUE(junk.PublicKeyPin.empty());
  EXPECT_FALSE(ReadCertificateFacts("not a certificate").Decoded);
  EXPECT_FALSE(ReadCertificateFacts(std::string(100000, 'A')).Decoded);
}
