// The server certificate check; see ftp_cert_check.h.
#include "filemanager/ftp/cert/ftp_cert_check.h"

#include <curl/curl.h>

#include "filemanager/ftp/cert/ftp_cert_names.h"
#include "filemanager/ftp/cert/ftp_cert_reader.h"
#include "filemanager/ftp/ftp_session.h"
#include "platform/os/net/curl_library.h"

namespace {

// The exact types libcurl calls.
size_t DiscardBlock(char* data, size_t size, size_t count, void* user) { return FtpProbeDiscard(data, size, count, user); }
int TraceRecord(CURL* handle, curl_infotype kind, char* data, size_t size, void* state) {
  return FtpProbeTrace(handle, int(kind), data, size, state);
}
int Progress(void* state, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
  return FtpProbeProgress(state, dlTotal, dlNow, ulTotal, ulNow);
}

std::string Rest(const std::string& line, size_t from) { return TrimCertText(std::string_view(line).substr(from)); }

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Codes of a TLS session that was reached but whose certificate was refused.
bool IsCertificateRefusal(CURLcode code) {
  switch (code) {
    case CURLE_SSL_CERTPROBLEM: case CURLE_SSL_CIPHER: case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: case CURLE_SSL_SHUTDOWN_FAILED: case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return true;
    default:
      return false;
  }
}

std::string ProbeUrl(const std::string& host, int64_t port, int64_t tlsMode) {
  // Mode 2 speaks TLS from the first byte (ftps); the other modes start as plain FTP and are
  // upgraded by AUTH.
  std::string url = tlsMode == 2 ? "ftps://" : "ftp://";
  url += host;
  if (port > 0 && port != 21) url += ":" + std::to_string(port);
  return url + "/";
}

// One handshake; its result code, and the certificate collected into `result`.
CURLcode Handshake(const CurlApi* api, CURL* h, const std::string& url, bool verifyPeer, FtpProbeState& probe) {
  // curl_easy_setopt takes variable arguments and reads these options as long, so an int passed
  // directly could be misread; the lambda fixes the type.
  auto setLong = [&](CURLoption o, long v) { api->curl_easy_setopt(h, o, v); };
  api->curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Requires TLS for the whole session: a server that will not upgrade makes the transfer fail
  // instead of going on in plain text.
  setLong(CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  // Chains are checked against the system's CA bundle (tests name their own CA file).
  if (!G_FtpTestCaFile.empty()) api->curl_easy_setopt(h, CURLOPT_CAINFO, G_FtpTestCaFile.c_str());
  setLong(CURLOPT_SSL_VERIFYPEER, verifyPeer ? 1L : 0L);
  // The host name is compared later by FtpHostMatchesCertificate, so a mismatch gets a status of
  // its own instead of ending the handshake like an untrusted chain.
  setLong(CURLOPT_SSL_VERIFYHOST, 0L);
  // Without this libcurl keeps no certificate details, and FtpCollectCertificate would find
  // nothing to read.
  setLong(CURLOPT_CERTINFO, 1L);
  setLong(CURLOPT_NOBODY, 1L);
  api->curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &DiscardBlock);
  setLong(CURLOPT_CONNECTTIMEOUT, 5L);
  // Limits the whole transfer, connecting included, to six seconds. A check that needs both
  // handshakes can therefore take about twelve.
  setLong(CURLOPT_TIMEOUT, 6L);
  // Keeps libcurl from using signals for its timeouts, which would not suit a program with several
  // threads.
  setLong(CURLOPT_NOSIGNAL, 1L);
  api->curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
  // libcurl calls the debug function only in verbose mode, so the trace depends on this option.
  setLong(CURLOPT_VERBOSE, 1L);
  api->curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &TraceRecord);
  api->curl_easy_setopt(h, CURLOPT_DEBUGDATA, static_cast<void*>(&probe));
  api->curl_easy_setopt(h, CURLOPT_XFERINFODATA, static_cast<void*>(&probe));
  // The progress function is called only with NOPROGRESS off. It is what ends the transfer once
  // the trace has set Abort.
  setLong(CURLOPT_NOPROGRESS, 0L);
  api->curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Progress);
  return api->curl_easy_perform(h);
}

// A fresh handle per handshake, so that nothing of the first one (a cached session, a verified
// peer) carries into the second.
CURLcode RunHandshake(const CurlApi* api, const std::string& url, bool verifyPeer, FtpProbeState& probe,
                      const std::string& host, const std::string& stored, FtpCertCheck& result, bool* made) {
  CURL* h = api->curl_easy_init();
  *made = h != nullptr;
  if (!h) return CURLE_FAILED_INIT;
  const CURLcode code = Handshake(api, h, url, verifyPeer, probe);
  // Read before the cleanup, because the certificate list belongs to the handle, and read whatever
  // the result code, since a handshake that was cut short may still have delivered it.
  FtpCollectCertificate(h, host, stored, result);
  api->curl_easy_cleanup(h);
  return code;
}

}  // namespace

std::string FtpCertStatusMessage(const FtpCertCheck& c, int64_t status) {
  switch (status) {
    case FtpCert_Changed: return "Certificate changed: The server certificate does not match the stored fingerprint.";
    case FtpCert_Expired:
      return "Certificate expired: The server certificate is no longer valid (expired on " + c.ValidUntil + ").";
    case FtpCert_NotYetValid:
      return "Certificate not yet valid: The server certificate is not valid until " + c.ValidFrom + ".";
    case FtpCert_Untrusted:
      return "Untrusted authority: The certificate authority is not trusted or the certificate is self-signed.";
    case FtpCert_HostMismatch:
      return "Hostname mismatch: The certificate was issued by a trusted authority, but for a different domain.";
    case FtpCert_ConnectionFailed:
      return "Connection failed: The certificate could not be examined (network or connection error).";
    default: return {};
  }
}

// Reporting the full size tells libcurl that the block was taken; any smaller number would end the
// transfer with a write error.
size_t FtpProbeDiscard(char* /*data*/, size_t size, size_t count, void* /*user*/) { return size * count; }

// Watches libcurl's trace for the moment TLS is up, then sets TlsUp and Abort. It cannot stop the
// transfer itself, as libcurl expects 0 from a debug function; FtpProbeProgress does that at its
// next call.
int FtpProbeTrace(CURL* /*handle*/, int kind, char* data, size_t size, void* statePtr) {
  auto* probe = static_cast<FtpProbeState*>(statePtr);
  if (!probe || !data || size < 1) return 0;
  // The block is not null-terminated, so its size has to be given.
  const std::string text(data, size);
  if (kind == CURLINFO_TEXT) {
    if (text.find("SSL connection using") != std::string::npos) probe->TlsUp = probe->Abort = true;
  } else if (kind == CURLINFO_HEADER_IN) {
    // 234 is the server's acceptance of AUTH, after which the TLS handshake follows.
    if (TrimCertText(text).rfind("234", 0) == 0) probe->Got234 = true;
  } else if (kind == CURLINFO_HEADER_OUT && probe->Got234) {
    // A second sign of a finished handshake, independent of the wording of the trace text: after
    // the 234, a command other than AUTH goes out only once TLS is up. For "user x" the head
    // becomes "USER", which differs from "AUTH" and sets both flags.
    std::string head = TrimCertText(text).substr(0, 4);
    for (char& c : head)
      if (c >= 'a' && c <= 'z') c = char(c - 32);
    if (head != "AUTH") probe->TlsUp = probe->Abort = true;
  }
  return 0;
}

int FtpProbeProgress(void* statePtr, int64_t, int64_t, int64_t, int64_t) {
  const auto* probe = static_cast<const FtpProbeState*>(statePtr);
  // A non-zero result makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which
  // FtpCheckServerCertificate counts as a handshake that succeeded.
  return probe && probe->Abort ? 1 : 0;
}

int FtpCollectCertificate(CURL* handle, const std::string& host, const std::string& storedFingerprint,
                          FtpCertCheck& r) {
  r = FtpCertCheck();
  r.Host = host;
  // Both fingerprints go through the same normalisation, so FtpJudgeCertificate can compare them
  // as plain strings.
  r.StoredFingerprint = NormalizeFingerprint(storedFingerprint);
  const CurlApi* api = Curl_Api();
  if (!handle || !api) return 0;
  struct curl_certinfo* info = nullptr;
  if (api->curl_easy_getinfo(handle, CURLINFO_CERTINFO, &info) != CURLE_OK || !info || info->num_of_certs <= 0 ||
      !info->certinfo)
    return 0;
  std::string pem;
  // Entry 0 is the server's own certificate; the entries after it belong to its issuers and are
  // not read.
  for (const curl_slist* item = info->certinfo[0]; item; item = item->next) {
    if (!item->data) continue;
    const std::string line = item->data;
    // Each item has the form "name:value", and the numbers are the lengths of the names with their
    // colon: "Subject:CN=x" is cut at 8 and leaves "CN=x".
    if (StartsWith(line, "Cert:")) pem = line.substr(5);
    else if (StartsWith(line, "Subject:")) r.Subject = Rest(line, 8);
    else if (StartsWith(line, "Issuer:")) r.Issuer = Rest(line, 7);
    else if (StartsWith(line, "Start date:")) r.ValidFrom = Rest(line, 11);
    else if (StartsWith(line, "Expire date:")) r.ValidUntil = Rest(line, 12);
    else if (line.find("Subject Alternative Name:") != std::string::npos) r.SubjectAltNames = Rest(line, line.find(':') + 1);
  }
  // From here on, a return of 0 can leave names and dates filled in but no fingerprint. The caller
  // therefore tests the fingerprint to see whether a certificate was read.
  if (pem.empty()) return 0;
  const CertificateFacts facts = ReadCertificateFacts(pem);
  if (!facts.Decoded) return 0;
  r.Fingerprint = NormalizeFingerprint(facts.Fingerprint);
  // A certificate that was decoded but not parsed still has its fingerprint; its names and dates
  // are then the texts libcurl supplied, and the two validity flags keep their defaults.
  if (facts.Parsed) {
    r.PublicKeyPin = facts.PublicKeyPin;
    r.SubjectName = facts.SubjectCommonName;
    r.IssuerName = facts.IssuerCommonName;
    r.IssuerOrg = facts.IssuerOrganisation;
    // The parsed names replace libcurl's issuer text: name "CA One" and organisation "Example Org"
    // give "CA One (Example Org)", and one of them alone stands by itself. With neither, libcurl's
    // text stays.
    if (!r.IssuerName.empty() && !r.IssuerOrg.empty()) r.Issuer = r.IssuerName + " (" + r.IssuerOrg + ")";
    else if (!r.IssuerName.empty()) r.Issuer = r.IssuerName;
    else if (!r.IssuerOrg.empty()) r.Issuer = r.IssuerOrg;
    r.Expired = facts.Expired;
    r.NotYetValid = facts.NotYetValid;
  }
  // Without a common name the whole subject text stands in, both for display and for the host
  // comparison below.
  if (r.SubjectName.empty()) r.SubjectName = r.Subject;
  r.HostMismatch = !TrimCertText(host).empty() && !FtpHostMatchesCertificate(host, r.SubjectAltNames, r.SubjectName);
  return 1;
}

void FtpJudgeCertificate(FtpCertCheck& r) {
  // Worked out again from the record, so changes made to its host or names since the collecting
  // count. A blank host is never a mismatch.
  r.HostMismatch = !TrimCertText(r.Host).empty() && !FtpHostMatchesCertificate(r.Host, r.SubjectAltNames, r.SubjectName);
  // The first case that holds decides, so one status can hide others: an expired certificate with
  // the wrong host reports only Expired. A stored fingerprint that matches does not excuse the
  // later cases; with an untrusted chain the result is still Untrusted.
  if (!r.StoredFingerprint.empty() && r.StoredFingerprint != r.Fingerprint) r.Status = FtpCert_Changed;
  else if (r.Expired) r.Status = FtpCert_Expired;
  else if (r.NotYetValid) r.Status = FtpCert_NotYetValid;
  else if (!r.ChainTrusted) r.Status = FtpCert_Untrusted;
  else if (r.HostMismatch) r.Status = FtpCert_HostMismatch;
  else r.Status = FtpCert_Ok;
  r.StatusMessage = FtpCertStatusMessage(r, r.Status);
}

// Runs a first handshake with chain verification to learn whether the chain is accepted, and a
// second without it only if the first yielded no fingerprint. Returns 1 when `result` holds a
// status, including ConnectionFailed, and 0 when no check was possible: TLS off, libcurl not
// loaded, no handle, or no certificate that could be read.
int FtpCheckServerCertificate(const std::string& host, int64_t port, int64_t tlsMode,
                              const std::string& storedFingerprint, FtpCertCheck& result) {
  if (tlsMode <= 0 || !Curl_IsLoaded()) return 0;
  const CurlApi* api = Curl_Api();
  const std::string url = ProbeUrl(host, port, tlsMode);
  FtpProbeState first;
  bool made = false;
  const CURLcode code = RunHandshake(api, url, true, first, host, storedFingerprint, result, &made);
  if (!made) return 0;
  bool chainTrusted = false;
  if (IsCertificateRefusal(code)) {
    chainTrusted = false;
  } else if (first.TlsUp || code == CURLE_ABORTED_BY_CALLBACK) {
    // Verification was on, so a session that came up means the chain was accepted. The abort code
    // belongs here because the probe stops the transfer itself at that point.
    chainTrusted = true;
  } else {
    // Neither a refusal nor a finished handshake, as with a timeout or an unknown host. The record
    // is cleared so that no partly read certificate goes along with the connection error.
    result = FtpCertCheck();
    result.Host = host;
    result.StoredFingerprint = NormalizeFingerprint(storedFingerprint);
    result.Status = FtpCert_ConnectionFailed;
    result.StatusMessage = FtpCertStatusMessage(result, result.Status);
    return 1;
  }
  // Collecting resets the record: what only the second handshake could read is not trusted.
  result.ChainTrusted = chainTrusted;
  if (result.Fingerprint.empty()) {
    FtpProbeState second;
    // The result code is ignored: this handshake only fetches the certificate for display and
    // comparison and has no say about the chain.
    RunHandshake(api, url, false, second, host, storedFingerprint, result, &made);
    if (!made) return 0;
  }
  if (result.Fingerprint.empty()) return 0;
  FtpJudgeCertificate(result);
  return 1;
}
