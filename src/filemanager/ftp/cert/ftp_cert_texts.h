// What the certificate trust window says about a check: the warning matched to the verdict and
// the alternative names one per line. Texts are UTF-8.
#pragma once

#include <string>

#include "filemanager/ftp/cert/ftp_cert_check.h"

// The chain verified and the certificate in its validity period.
bool CertificateChainValid(const FtpCertCheck& check);
// The explanation under the certificate's details (lines separated by "\n").
std::string CertificateExplanationText(const FtpCertCheck& check);
// The alternative names without their type prefixes, joined with CR LF; "(None)" when none.
std::string CertificateAltNameLines(const FtpCertCheck& check);
// The headline: the verdict's text, or "Certificate verification failed." without one.
std::string CertificateHeadline(const FtpCertCheck& check);
