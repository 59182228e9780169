// What the program reads out of one X.509 certificate with libcrypto: its SHA-256 fingerprint,
// the public-key pin libcurl accepts, the names and the validity against now. Any thread.
#pragma once

#include <string>
#include <string_view>

struct CertificateFacts {
  bool Decoded = false;          // the PEM text gave DER bytes (the fingerprint is set)
  bool Parsed = false;           // the DER bytes are a certificate (the rest is set)
  std::string Fingerprint;       // upper-case hexadecimal SHA-256 of the DER bytes
  std::string PublicKeyPin;      // "sha256//" + Base64; empty when it cannot be computed
  std::string SubjectCommonName;
  std::string IssuerCommonName;
  std::string IssuerOrganisation;
  bool Expired = false;
  bool NotYetValid = false;
};

// The facts of the first certificate of a PEM text ("-----BEGIN CERTIFICATE-----" ...). Bounded:
// a text over 64 KiB is not read.
CertificateFacts ReadCertificateFacts(std::string_view pem);
// "sha256//" + Base64 of the SHA-256 of DER SubjectPublicKeyInfo bytes.
std::string PublicKeyPinOfSpki(std::string_view spkiDer);
