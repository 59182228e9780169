// The check of an FTPS server's certificate after a listing failed to verify it: a short TLS
// handshake of its own (at most two, 6 s each, cut short once the session is up), the server's
// own certificate read from libcurl's certificate information, and a verdict for the trust
// window. The probe sends no user name and no password. Any one thread at a time (the file
// manager runs it on a worker); it never touches a session.
#pragma once

#include <cstdint>
#include <string>

typedef void CURL;

struct FtpCertCheck {
  std::string Host;
  std::string SubjectName;        // the subject's common name; Subject when it has none
  std::string Subject;            // as libcurl's certificate information gives it
  std::string Issuer;             // "name (organisation)", either, or libcurl's issuer text
  std::string IssuerName;
  std::string IssuerOrg;
  std::string ValidFrom;          // as libcurl gives them
  std::string ValidUntil;
  std::string SubjectAltNames;    // as libcurl gives them ("DNS:a, IP Address:1.2.3.4")
  std::string Fingerprint;        // SHA-256 of the DER bytes, upper-case hexadecimal
  std::string PublicKeyPin;       // "sha256//" + Base64 of the key's SHA-256; empty when unknown
  std::string StoredFingerprint;  // the profile's, normalised
  int64_t Status = 0;             // FtpCertStatus
  std::string StatusMessage;      // empty for status 0
  bool ChainTrusted = false;      // the first handshake verified the chain
  bool Expired = false;
  bool NotYetValid = false;
  bool HostMismatch = false;
};

enum FtpCertStatus : int64_t {
  FtpCert_Ok = 0, FtpCert_HostMismatch = 1, FtpCert_Untrusted = 2, FtpCert_Expired = 3, FtpCert_Changed = 4,
  FtpCert_NotYetValid = 5, FtpCert_ConnectionFailed = 6,
};

// The verdict's text (empty for 0); 3 and 5 quote the check's dates.
std::string FtpCertStatusMessage(const FtpCertCheck& check, int64_t status);

// Shared by the callbacks of one handshake, zeroed before it.
struct FtpProbeState {
  bool Got234 = false;  // the server accepted AUTH TLS
  bool TlsUp = false;
  bool Abort = false;
};

// The write, debug and transfer-information callbacks of a handshake (exact libcurl types are
// adapted in the .cpp): discard every block; note when TLS is up; stop once it is.
size_t FtpProbeDiscard(char* data, size_t size, size_t count, void* user);
int FtpProbeTrace(CURL* handle, int kind, char* data, size_t size, void* probeState);
int FtpProbeProgress(void* probeState, int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow);

// Resets the result, then fills it from the handle's certificate information (the first
// certificate: the server's own). 1 when a certificate was read.
int FtpCollectCertificate(CURL* handle, const std::string& host, const std::string& storedFingerprint,
                          FtpCertCheck& result);
// Fills the verdict from the certificate read above (status 6 is decided by the caller).
void FtpJudgeCertificate(FtpCertCheck& result);

// Examines the server's certificate. 1 when the result holds a verdict (including status 6: no
// TLS session could be set up); 0 when no check was made or no certificate could be read (TLS
// mode 0 or less, libcurl not loaded, no easy handle).
int FtpCheckServerCertificate(const std::string& host, int64_t port, int64_t tlsMode,
                              const std::string& storedFingerprint, FtpCertCheck& result);
