// Certificate names and fingerprints; see ftp_cert_names.h.
#include "filemanager/ftp/cert/ftp_cert_names.h"

#include "core/text/ascii_text.h"

namespace {

// The name without its type prefix, which libcurl's certificate text puts before each item.
std::string WithoutTypePrefix(std::string_view name) {
  for (std::string_view prefix : {std::string_view("dns:"), std::string_view("ip address:"), std::string_view("ip:")})
    if (AsciiStartsWithIgnoreCase(name, prefix)) return TrimCertText(name.substr(prefix.size()));
  return std::string(name);
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

std::string TrimCertText(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

std::string NormalizeFingerprint(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == ':' || c == ' ' || c == '-') continue;
    out += c >= 'a' && c <= 'z' ? char(c - 32) : c;
  }
  // Tabs and line ends are not among the characters skipped above, so they are cut here, at the
  // two ends only; one in the middle stays and keeps the text from equalling a plain fingerprint.
  return TrimCertText(out);
}

int FtpMatchHostName(std::string_view hostText, std::string_view nameText) {
  const std::string host = AsciiLowerBytes(TrimCertText(hostText));
  std::string name = AsciiLowerBytes(TrimCertText(nameText));
  if (host.empty() || name.empty()) return 0;
  name = WithoutTypePrefix(name);
  if (name.empty()) return 0;
  if (host == name) return 1;
  // For "*.example.com" the tail is ".example.com": "ftp.example.com" leaves the label "ftp" and
  // matches, "a.b.example.com" leaves "a.b" and fails on its dot, and "example.com" lacks the
  // tail. A bare "*." is too short to count as a wildcard.
  if (name.size() > 2 && name.compare(0, 2, "*.") == 0) {
    const std::string rest = name.substr(2);
    const std::string tail = "." + rest;
    if (!EndsWith(host, tail)) return 0;
    const std::string label = host.substr(0, host.size() - tail.size());
    return !label.empty() && label.find('.') == std::string::npos ? 1 : 0;
  }
  return 0;
}

std::vector<std::string> CertificateAltNameItems(std::string_view altNames) {
  std::vector<std::string> items;
  std::string item;
  auto flush = [&] {
    std::string t = WithoutTypePrefix(TrimCertText(item));
    if (!t.empty()) items.push_back(std::move(t));
    item.clear();
  };
  for (char c : altNames) {
    if (c == ',' || c == ';' || c == '\n') flush();
    else if (c != '\r') item += c;
  }
  // The last name has no separator behind it, so it is still waiting in item when the loop ends.
  flush();
  return items;
}

int FtpHostMatchesCertificate(std::string_view host, std::string_view altNames, std::string_view commonName) {
  if (TrimCertText(host).empty()) return 0;
  // The test is on the text, not on its items: "," is not blank but yields no item, so the answer
  // is 0 and the common name is not tried.
  if (!TrimCertText(altNames).empty()) {
    for (const std::string& name : CertificateAltNameItems(altNames))
      if (FtpMatchHostName(host, name)) return 1;
    return 0;
  }
  return TrimCertText(commonName).empty() ? 0 : FtpMatchHostName(host, commonName);
}
