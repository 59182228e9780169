// Certificate facts through libcrypto; see ftp_cert_reader.h.
#include "filemanager/ftp/cert/ftp_cert_reader.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#include "filemanager/ftp/cert/ftp_cert_names.h"

namespace {

constexpr size_t kMaxPemBytes = 64 << 10;

std::string Sha256(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha256(), nullptr) != 1 || n != 32) return {};
  return std::string(reinterpret_cast<const char*>(digest), n);
}

std::string UpperHex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// The UTF-8 text of the first entry of `nid` in the name; empty when none.
std::string NameEntry(const X509_NAME* name, int nid) {
  if (!name) return {};
  const int at = X509_NAME_get_index_by_NID(name, nid, -1);
  if (at < 0) return {};
  const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at));
  unsigned char* utf8 = nullptr;
  const int n = data ? ASN1_STRING_to_UTF8(&utf8, data) : -1;
  if (n < 0 || !utf8) return {};
  std::string out(reinterpret_cast<char*>(utf8), size_t(n));
  OPENSSL_free(utf8);
  return TrimCertText(out);
}

struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
struct X509Free { void operator()(X509* x) const { X509_free(x); } };

}  // namespace

std::string PublicKeyPinOfSpki(std::string_view spkiDer) {
  const std::string digest = Sha256(spkiDer);
  if (digest.size() != 32) return {};
  unsigned char b64[64] = {};
  const int n = EVP_EncodeBlock(b64, reinterpret_cast<const unsigned char*>(digest.data()), int(digest.size()));
  if (n <= 0) return {};
  return "sha256//" + std::string(reinterpret_cast<char*>(b64), size_t(n));
}

CertificateFacts ReadCertificateFacts(std::string_view pem) {
  CertificateFacts f;
  if (pem.empty() || pem.size() > kMaxPemBytes) return f;
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
  if (!bio) return f;
  // The PEM block's bytes first, so that a certificate libcrypto cannot parse still gets its
  // fingerprint.
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* der = nullptr;
  long derSize = 0;
  if (PEM_read_bio(bio.get(), &name, &header, &der, &derSize) != 1 || derSize <= 0) {
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_free(der);
    return f;
  }
  const std::string derBytes(reinterpret_cast<char*>(der), size_t(derSize));
  OPENSSL_free(name);
  OPENSSL_free(header);
  OPENSSL_free(der);
  f.Fingerprint = UpperHex(Sha256(derBytes));
  f.Decoded = !f.Fingerprint.empty();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(derBytes.data());
  std::unique_ptr<X509, X509Free> cert(d2i_X509(nullptr, &p, long(derBytes.size())));
  if (!cert) return f;
  f.Parsed = true;
  unsigned char* spki = nullptr;
  const int spkiSize = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert.get()), &spki);
  if (spkiSize > 0 && spki) f.PublicKeyPin = PublicKeyPinOfSpki({reinterpret_cast<char*>(spki), size_t(spkiSize)});
  OPENSSL_free(spki);
  f.SubjectCommonName = NameEntry(X509_get_subject_name(cert.get()), NID_commonName);
  f.IssuerCommonName = NameEntry(X509_get_issuer_name(cert.get()), NID_commonName);
  f.IssuerOrganisation = NameEntry(X509_get_issuer_name(cert.get()), NID_organizationName);
  if (const ASN1_TIME* until = X509_get0_notAfter(cert.get())) f.Expired = X509_cmp_current_time(until) < 0;
  if (const ASN1_TIME* from = X509_get0_notBefore(cert.get())) f.NotYetValid = X509_cmp_current_time(from) > 0;
  return f;
}
