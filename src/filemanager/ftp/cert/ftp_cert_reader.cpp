// Certificate facts through libcrypto; see ftp_cert_reader.h. libcrypto is opened on the first
// certificate read (platform/os/libraries/system_library.h), so the editor's start never loads
// it; without it no certificate decodes and every check refuses.
#include "filemanager/ftp/cert/ftp_cert_reader.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#include "filemanager/ftp/cert/ftp_cert_names.h"
#include "platform/os/libraries/system_library.h"

namespace {

// The bound also keeps the conversion of the text's size to int, needed by BIO_new_mem_buf, in
// range.
constexpr size_t kMaxPemBytes = 64 << 10;
constexpr char kCryptoLibrary[] = "libcrypto.so.3";

// The entry points read here, each typed from libcrypto's own declaration.
#define QUORVEX_CRYPTO_CALLS(X)                                                                          \
  X(ASN1_STRING_to_UTF8) X(BIO_free) X(BIO_new_mem_buf) X(CRYPTO_free) X(d2i_X509) X(EVP_Digest)           \
  X(EVP_EncodeBlock) X(EVP_sha256) X(i2d_X509_PUBKEY) X(PEM_read_bio) X(X509_cmp_current_time) X(X509_free) \
  X(X509_get0_notAfter) X(X509_get0_notBefore) X(X509_get_X509_PUBKEY) X(X509_get_issuer_name)             \
  X(X509_get_subject_name) X(X509_NAME_ENTRY_get_data) X(X509_NAME_get_entry) X(X509_NAME_get_index_by_NID)

QUORVEX_LIBRARY_TABLE(CryptoLibrary, QUORVEX_CRYPTO_CALLS);
using CryptoCalls = CryptoLibrary::Calls;

// Bound once, on the first call from any thread; null when libcrypto is missing or incomplete.
const CryptoCalls* Crypto() {
  // A failed bind is kept too: later calls get null again without another try, so a libcrypto
  // installed meanwhile is first seen by the next run of the program.
  static const CryptoLibrary loaded = QUORVEX_BIND_LIBRARY(CryptoLibrary, kCryptoLibrary, QUORVEX_CRYPTO_CALLS);
  return loaded.bound ? &loaded.calls : nullptr;
}
#undef QUORVEX_CRYPTO_CALLS

// OPENSSL_free is a macro that adds the file and line to CRYPTO_free, so a call through the table
// has to pass them itself. A null pointer is ignored, which lets callers free buffers that were
// never filled.
void CryptoFree(const CryptoCalls& c, void* p) { c.CRYPTO_free(p, OPENSSL_FILE, OPENSSL_LINE); }

// An empty result means the digest failed. Callers test for that, because a missing digest must
// not turn into a fingerprint or a pin.
std::string Sha256(const CryptoCalls& c, std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (c.EVP_Digest(bytes.data(), bytes.size(), digest, &n, c.EVP_sha256(), nullptr) != 1 || n != 32) return {};
  return std::string(reinterpret_cast<const char*>(digest), n);
}

std::string UpperHex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are read as unsigned so that values from 0x80 up do not give a negative index: 0xAB
  // gives 10 and 11, written "AB".
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// The UTF-8 text of the first entry of `nid` in the name; empty when none.
std::string NameEntry(const CryptoCalls& c, const X509_NAME* name, int nid) {
  if (!name) return {};
  // The search begins behind the given position, so -1 includes entry 0. The entry and its data
  // still belong to the name and are not freed here; only the UTF-8 buffer made below is.
  const int at = c.X509_NAME_get_index_by_NID(name, nid, -1);
  if (at < 0) return {};
  const ASN1_STRING* data = c.X509_NAME_ENTRY_get_data(c.X509_NAME_get_entry(name, at));
  unsigned char* utf8 = nullptr;
  const int n = data ? c.ASN1_STRING_to_UTF8(&utf8, data) : -1;
  if (n < 0 || !utf8) return {};
  std::string out(reinterpret_cast<char*>(utf8), size_t(n));
  CryptoFree(c, utf8);
  return TrimCertText(out);
}

// The deleters use Crypto() without a null test: a BIO or X509 can only have been made through the
// bound table, and unique_ptr does not call its deleter for null.
struct BioFree { void operator()(BIO* b) const { Crypto()->BIO_free(b); } };
struct X509Free { void operator()(X509* x) const { Crypto()->X509_free(x); } };

}  // namespace

std::string PublicKeyPinOfSpki(std::string_view spkiDer) {
  const CryptoCalls* c = Crypto();
  if (!c) return {};
  const std::string digest = Sha256(*c, spkiDer);
  if (digest.size() != 32) return {};
  // The 32 digest bytes become 44 Base64 characters and a closing NUL, which fit into 64 bytes; n
  // does not count the NUL.
  unsigned char b64[64] = {};
  const int n = c->EVP_EncodeBlock(b64, reinterpret_cast<const unsigned char*>(digest.data()), int(digest.size()));
  if (n <= 0) return {};
  return "sha256//" + std::string(reinterpret_cast<char*>(b64), size_t(n));
}

CertificateFacts ReadCertificateFacts(std::string_view pem) {
  CertificateFacts f;
  const CryptoCalls* c = Crypto();
  if (!c || pem.empty() || pem.size() > kMaxPemBytes) return f;
  // The BIO reads the caller's bytes in place, so pem has to stay alive as long as it does.
  std::unique_ptr<BIO, BioFree> bio(c->BIO_new_mem_buf(pem.data(), int(pem.size())));
  if (!bio) return f;
  // The PEM block's bytes first, so that a certificate libcrypto cannot parse still gets its
  // fingerprint.
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* der = nullptr;
  long derSize = 0;
  if (c->PEM_read_bio(bio.get(), &name, &header, &der, &derSize) != 1 || derSize <= 0) {
    CryptoFree(*c, name);
    CryptoFree(*c, header);
    CryptoFree(*c, der);
    return f;
  }
  // With the bytes copied, all three libcrypto buffers can be released at once, and the returns
  // further down have nothing left to free by hand.
  const std::string derBytes(reinterpret_cast<char*>(der), size_t(derSize));
  CryptoFree(*c, name);
  CryptoFree(*c, header);
  CryptoFree(*c, der);
  f.Fingerprint = UpperHex(Sha256(*c, derBytes));
  f.Decoded = !f.Fingerprint.empty();
  // d2i_X509 moves the pointer it is given past the bytes it read, so it gets a variable of its
  // own.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(derBytes.data());
  std::unique_ptr<X509, X509Free> cert(c->d2i_X509(nullptr, &p, long(derBytes.size())));
  if (!cert) return f;
  f.Parsed = true;
  // Starting from null makes i2d_X509_PUBKEY allocate the buffer, which is then ours to free. The
  // pin covers this whole SubjectPublicKeyInfo, not the bare key bits, as libcurl's pin format
  // requires.
  unsigned char* spki = nullptr;
  const int spkiSize = c->i2d_X509_PUBKEY(c->X509_get_X509_PUBKEY(cert.get()), &spki);
  if (spkiSize > 0 && spki) f.PublicKeyPin = PublicKeyPinOfSpki({reinterpret_cast<char*>(spki), size_t(spkiSize)});
  CryptoFree(*c, spki);
  f.SubjectCommonName = NameEntry(*c, c->X509_get_subject_name(cert.get()), NID_commonName);
  f.IssuerCommonName = NameEntry(*c, c->X509_get_issuer_name(cert.get()), NID_commonName);
  f.IssuerOrganisation = NameEntry(*c, c->X509_get_issuer_name(cert.get()), NID_organizationName);
  // X509_cmp_current_time is negative for a time at or before now and positive for a later one. An
  // end date of yesterday therefore sets Expired, and a start date of tomorrow sets NotYetValid.
  if (const ASN1_TIME* until = c->X509_get0_notAfter(cert.get())) f.Expired = c->X509_cmp_current_time(until) < 0;
  if (const ASN1_TIME* from = c->X509_get0_notBefore(cert.get())) f.NotYetValid = c->X509_cmp_current_time(from) > 0;
  return f;
}
