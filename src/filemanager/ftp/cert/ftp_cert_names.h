// Names and fingerprints of server certificates: does a certificate cover the host it was reached
// by, and the one written form of a SHA-256 fingerprint. Texts are UTF-8; names compare without
// ASCII case, addresses as text. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Upper case, without ":", " " and "-" ("ab:cd" and "AB CD" are one fingerprint).
std::string NormalizeFingerprint(std::string_view text);
// 1 when the certificate name covers the host: equal, or "*.rest" standing for exactly one label
// in front of "rest". A "dns:", "ip:" or "ip address:" prefix of the name (any case) is dropped.
int FtpMatchHostName(std::string_view host, std::string_view name);
// 1 when the certificate covers the host: with alternative names only by one of them (the
// common name is then not consulted), without them by the common name.
int FtpHostMatchesCertificate(std::string_view host, std::string_view altNames, std::string_view commonName);
// The alternative names as shown to a user: split at ",", ";" and line ends, each trimmed and
// without its "DNS:", "IP:" or "IP Address:" prefix; empty items left out.
std::vector<std::string> CertificateAltNameItems(std::string_view altNames);
// Without spaces, tabs, CR and LF at both ends.
std::string TrimCertText(std::string_view text);
