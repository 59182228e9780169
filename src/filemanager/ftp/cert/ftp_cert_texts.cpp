// The trust window's texts; see ftp_cert_texts.h.
#include "filemanager/ftp/cert/ftp_cert_texts.h"

#include "filemanager/ftp/cert/ftp_cert_names.h"

// The host name plays no part here: a certificate for another host can still have a valid chain,
// and the explanation reports the mismatch in a sentence of its own.
bool CertificateChainValid(const FtpCertCheck& c) { return c.ChainTrusted && !c.Expired && !c.NotYetValid; }

std::string CertificateExplanationText(const FtpCertCheck& c) {
  std::string host;
  // Coverage is worked out again from the names, not taken from HostMismatch. Without a host the
  // sentence stays empty, so it can be appended to each text below.
  if (!c.Host.empty() && !FtpHostMatchesCertificate(c.Host, c.SubjectAltNames, c.SubjectName))
    host = "\nConnection host '" + c.Host + "' is not covered by this certificate.";
  switch (c.Status) {
    case FtpCert_ConnectionFailed:
      return "Could not examine certificate: A network or connection error occurred before TLS could be verified." +
             host;
    case FtpCert_Changed:
      return "WARNING: The server certificate does not match the pinned public key. If this server was not "
             "recently updated, this may indicate an interception." +
             host;
    case FtpCert_HostMismatch:
      // "Don't verify hostname" pins the key too, so a renewed key is asked about again.
      return "Warning: The certificate is valid, but the hostname does not match." + host +
             "\nHint: The public key is now pinned; you will be asked again when the server renews its key.";
    default:
      break;
  }
  // Statuses without a case of their own are told apart by the facts: a trusted chain with Expired
  // set fails this test and gets the warning below, with the status message in brackets.
  if (CertificateChainValid(c))
    return "The certificate chain is valid. Trusting pins its public key for this connection." + host;
  return "Warning: The certificate chain is not trusted (" + c.StatusMessage + ")." + host +
         "\nTrusting this certificate pins its public key as the only protection; the certificate chain will not "
         "be checked.";
}

std::string CertificateAltNameLines(const FtpCertCheck& c) {
  std::string out;
  for (const std::string& item : CertificateAltNameItems(c.SubjectAltNames)) out += (out.empty() ? "" : "\r\n") + item;
  return out.empty() ? "(None)" : out;
}

// Status 0 has an empty message, so it gets the fallback text as well.
std::string CertificateHeadline(const FtpCertCheck& c) {
  return c.StatusMessage.empty() ? "Certificate verification failed." : c.StatusMessage;
}
