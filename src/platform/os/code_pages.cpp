// Code-page conversion on iconv; see code_pages.h.
#include "platform/os/code_pages.h"

#include <array>
#include <bit>
#include <atomic>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform_CodePages {
namespace {

std::atomic<uint32_t> g_ansiCodePage{1252};

struct CodePageName {
  uint32_t codePage;
  const char* iconvName;
  bool singleByte;
  // Encodes through iconv as a stream although every byte is one character: Windows-1258 is
  // written with combining tone marks, which the stream splits off a letter the page lacks
  // (U+1EEB -> "u+horn" + grave). Decoding stays byte by byte, without composing a letter with
  // its marks, so that text opened and saved unchanged keeps its bytes.
  bool decomposesOnEncode = false;
};

constexpr CodePageName kCodePages[] = {
    {437, "CP437", true},        {850, "CP850", true},         {852, "CP852", true},
    {866, "CP866", true},        {874, "CP874", true},         {1250, "CP1250", true},
    {1251, "CP1251", true},      {1252, "CP1252", true},       {1253, "CP1253", true},
    {1254, "CP1254", true},      {1255, "CP1255", true},       {1256, "CP1256", true},
    {1257, "CP1257", true},      {1258, "CP1258", true, true}, {20127, "ASCII", true},
    {20866, "KOI8-R", true},     {21866, "KOI8-U", true},      {28591, "ISO-8859-1", true},
    {28592, "ISO-8859-2", true}, {28593, "ISO-8859-3", true},  {28594, "ISO-8859-4", true},
    {28595, "ISO-8859-5", true}, {28596, "ISO-8859-6", true},  {28597, "ISO-8859-7", true},
    {28598, "ISO-8859-8", true}, {28599, "ISO-8859-9", true},  {28603, "ISO-8859-13", true},
    {28605, "ISO-8859-15", true}, {932, "CP932", false},       {20932, "EUC-JP", false},
    {51932, "EUC-JP", false},    {936, "CP936", false},        {54936, "GB18030", false},
    {950, "CP950", false},       {949, "CP949", false},        {51949, "EUC-KR", false},
};

const CodePageName* Lookup(uint32_t codePage) {
  if (codePage == 0) codePage = g_ansiCodePage.load();
  for (const CodePageName& c : kCodePages)
    if (c.codePage == codePage) return &c;
  return nullptr;
}

constexpr char16_t kReplacement = 0xFFFD;


// 1252 bytes that Windows decodes to C1 controls but iconv rejects.
bool IsWindows1252Gap(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

// Decode/encode tables of a single-byte code page, built once.
struct SingleByteTable {
  std::array<char16_t, 256> toUnicode{};
  std::array<bool, 256> assigned{};
  std::unique_ptr<std::array<int16_t, 65536>> fromUnicode;  // -1: no byte for that unit
};

struct IconvHandle {
  iconv_t cd = iconv_t(-1);
  IconvHandle(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (ok()) iconv_close(cd);
  }
  bool ok() const { return cd != iconv_t(-1); }
};

// Converts one byte to one UTF-16 unit; false when the byte has no character of its own.
bool ConvertSingleByte(iconv_t cd, unsigned char b, char16_t& unit) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[1] = {char(b)};
  unsigned char out[8];
  char* ip = in;
  char* op = reinterpret_cast<char*>(out);
  size_t il = 1, ol = sizeof out;
  if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0) return false;
  // Some converters (1255, 1258) hold a base letter back in case a combining mark follows.
  if (iconv(cd, nullptr, nullptr, &op, &ol) == size_t(-1) || sizeof out - ol != 2) return false;
  unit = char16_t(out[0] | (out[1] << 8));
  return true;
}

const SingleByteTable* TableFor(const CodePageName& cp) {
  static std::mutex mutex;
  static std::map<uint32_t, std::unique_ptr<SingleByteTable>> tables;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = tables.find(cp.codePage);
  if (it != tables.end()) return it->second.get();
  IconvHandle h("UTF-16LE", cp.iconvName);
  if (!h.ok()) return nullptr;
  auto t = std::make_unique<SingleByteTable>();
  t->fromUnicode = std::make_unique<std::array<int16_t, 65536>>();
  t->fromUnicode->fill(-1);
  for (int b = 0; b < 256; ++b) {
    char16_t unit = 0;
    bool ok = b < 0x80 && cp.codePage != 20127 ? true : ConvertSingleByte(h.cd, (unsigned char)b, unit);
    if (b < 0x80 && cp.codePage != 20127) unit = char16_t(b);
    // The 1252 gaps decode and encode as C1 controls so every byte round-trips, but they stand
    // for no character: the error scan still reports them.
    const bool gap = !ok && cp.codePage == 1252 && IsWindows1252Gap((unsigned char)b);
    if (gap) ok = true, unit = char16_t(b);
    t->assigned[b] = ok && !gap;
    t->toUnicode[b] = ok ? unit : kReplacement;
    if (ok && (*t->fromUnicode)[unit] < 0) (*t->fromUnicode)[unit] = int16_t(b);
  }
  const SingleByteTable* result = t.get();
  tables.emplace(cp.codePage, std::move(t));
  return result;
}

// UTF-16 in the byte order of this machine, so that the converter writes straight into the
// text's own storage.
constexpr const char* kNativeUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// Streams the bytes through the converter into `out`. No byte run makes more UTF-16 units than
// it has bytes (a replaced byte is one unit), so the text is sized once and grown only in case.
bool DecodeMultiByte(const CodePageName& cp, std::string_view bytes, std::u16string& out, bool& replaced) {
  IconvHandle h(kNativeUtf16, cp.iconvName);
  if (!h.ok()) return false;
  out.resize(bytes.size() + 8);
  size_t used = 0;  // units written
  char* ip = const_cast<char*>(bytes.data());
  size_t il = bytes.size();
  auto room = [&](size_t units) {
    if (out.size() - used < units) out.resize(used + units + out.size() / 2);
  };
  // Converts (or, with no input, flushes what the converter still holds: a base letter waiting
  // for a combining mark) into the free part of `out`.
  auto convert = [&](bool flush) {
    for (;;) {
      char* op = reinterpret_cast<char*>(out.data() + used);
      size_t ol = (out.size() - used) * 2;
      const size_t rc = flush ? iconv(h.cd, nullptr, nullptr, &op, &ol) : iconv(h.cd, &ip, &il, &op, &ol);
      const int err = rc == size_t(-1) ? errno : 0;
      used = out.size() - ol / 2;
      if (err != E2BIG) return err;
      room(16);
    }
  };
  while (il > 0) {
    const int err = convert(false);
    if (err == EILSEQ) {  // a byte without a character: replace it and go on after it
      replaced = true;
      convert(true);
      room(1);
      out[used++] = kReplacement;
      ++ip, --il;
    } else if (err == EINVAL) {  // a sequence cut by the end of the data
      replaced = true;
      convert(true);
      room(il);
      for (; il > 0; --il, ++ip) out[used++] = kReplacement;
    } else if (err) {
      return false;
    }
  }
  convert(true);
  out.resize(used);
  return true;
}

bool EncodeMultiByte(const CodePageName& cp, std::u16string_view text, std::string& out, bool& lossy) {
  IconvHandle h(cp.iconvName, "UTF-16LE");
  if (!h.ok()) return false;
  out.clear();
  out.reserve(text.size() * 2);
  std::vector<char> buf(64 * 1024);
  char* ip = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
  size_t il = text.size() * 2;
  while (il > 0) {
    char* op = buf.data();
    size_t ol = buf.size();
    const size_t rc = iconv(h.cd, &ip, &il, &op, &ol);
    const int err = rc == size_t(-1) ? errno : 0;
    out.append(buf.data(), buf.size() - ol);
    if (err == E2BIG) continue;
    if (err == EILSEQ || err == EINVAL) {  // no counterpart (or an unpaired surrogate)
      out.push_back('?');
      lossy = true;
      const char16_t unit = *reinterpret_cast<const char16_t*>(ip);
      const bool pair = unit >= 0xD800 && unit <= 0xDBFF && il >= 4;
      const size_t skip = pair && (reinterpret_cast<const char16_t*>(ip)[1] & 0xFC00) == 0xDC00 ? 4 : 2;
      ip += std::min(skip, il), il -= std::min(skip, il);
      iconv(h.cd, nullptr, nullptr, nullptr, nullptr);
    } else if (err) {
      return false;
    }
  }
  // Flush a trailing shift state (stateful encodings only).
  char* op = buf.data();
  size_t ol = buf.size();
  if (iconv(h.cd, nullptr, nullptr, &op, &ol) != size_t(-1)) out.append(buf.data(), buf.size() - ol);
  return true;
}

// The shortest prefix (up to 4 bytes) that converts completely to exactly one character, found
// by asking a converter: the slow road, for sequences the rules below do not cover.
int ProbeCharacterLength(const CodePageName& cp, const unsigned char* bytes, size_t left) {
  IconvHandle h("UTF-16LE", cp.iconvName);
  if (!h.ok()) return 0;
  for (size_t len = 1; len <= 4 && len <= left; ++len) {
    iconv(h.cd, nullptr, nullptr, nullptr, nullptr);
    char* ip = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    size_t il = len;
    unsigned char out[16];
    char* op = reinterpret_cast<char*>(out);
    size_t ol = sizeof out;
    const size_t rc = iconv(h.cd, &ip, &il, &op, &ol);
    if (rc != size_t(-1) && il == 0) return sizeof out - ol >= 2 ? int(len) : 0;
    if (errno != EINVAL) return 0;  // EILSEQ: these bytes form no character
  }
  return 0;
}

void SetBit(std::vector<uint64_t>& bits, size_t i) { bits[i >> 6] |= uint64_t(1) << (i & 63); }

// What a converter makes of a few bytes: one whole character, too few bytes, or no character.
enum class Probe { kCharacter, kIncomplete, kNone };
Probe ProbeBytes(iconv_t cd, const unsigned char* bytes, size_t length) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* ip = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
  size_t il = length;
  unsigned char out[16];
  char* op = reinterpret_cast<char*>(out);
  size_t ol = sizeof out;
  const size_t rc = iconv(cd, &ip, &il, &op, &ol);
  if (rc != size_t(-1) && il == 0) {
    // A converter that holds the character back (a base letter) hands it out on the flush.
    if (sizeof out - ol < 2 && iconv(cd, nullptr, nullptr, &op, &ol) == size_t(-1)) return Probe::kNone;
    return sizeof out - ol >= 2 ? Probe::kCharacter : Probe::kNone;
  }
  return rc == size_t(-1) && errno == EINVAL ? Probe::kIncomplete : Probe::kNone;
}

// The byte rules of a code page (see code_pages.h), asked of its converter once: every byte of
// 0x80 and above alone, every pair after a byte that is not enough alone, and every third byte
// after a pair that is not enough either (EUC-JP's 0x8F). About 40,000 conversions, or 100,000
// for EUC-JP.
const CharacterRules* BuildRules(const CodePageName& cp) {
  static std::mutex mutex;
  static std::map<uint32_t, std::unique_ptr<CharacterRules>> built;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = built.find(cp.codePage);
  if (it != built.end()) return it->second.get();
  auto rules = std::make_unique<CharacterRules>();
  rules->converter = &cp;
  if (cp.singleByte) {
    const SingleByteTable* t = TableFor(cp);
    if (!t) return nullptr;
    rules->alone = t->assigned;
  } else {
    IconvHandle h("UTF-16LE", cp.iconvName);
    if (!h.ok()) return nullptr;
    rules->pairs.assign(65536 / 64, 0);
    for (int b = 0x80; b < 256; ++b) {
      unsigned char seq[3] = {(unsigned char)b, 0, 0};
      const Probe one = ProbeBytes(h.cd, seq, 1);
      if (one == Probe::kCharacter) rules->alone[size_t(b)] = true;
      if (one != Probe::kIncomplete) continue;
      for (int t = 0; t < 256; ++t) {
        seq[1] = (unsigned char)t;
        const Probe two = ProbeBytes(h.cd, seq, 2);
        if (two == Probe::kCharacter) {
          rules->lead[size_t(b)] |= CharacterRules::kPairLead;
          SetBit(rules->pairs, size_t(b) << 8 | size_t(t));
        } else if (two == Probe::kIncomplete) {
          std::vector<uint64_t>& triples = rules->triples[size_t(b)];
          if (triples.empty()) triples.assign(65536 / 64, 0);
          rules->lead[size_t(b)] |= CharacterRules::kTripleLead;
          for (int u = 0; u < 256; ++u) {
            seq[2] = (unsigned char)u;
            const Probe three = ProbeBytes(h.cd, seq, 3);
            if (three == Probe::kCharacter) SetBit(triples, size_t(t) << 8 | size_t(u));
            else if (three == Probe::kIncomplete) rules->lead[size_t(b)] |= CharacterRules::kLongerLead;
          }
        }
      }
    }
  }
  const CharacterRules* result = rules.get();
  built.emplace(cp.codePage, std::move(rules));
  return result;
}

}  // namespace

void SetAnsiCodePage(uint32_t codePage) {
  if (codePage != 0 && Lookup(codePage)) g_ansiCodePage.store(codePage);
}

uint32_t AnsiCodePage() { return g_ansiCodePage.load(); }

bool IsSupported(uint32_t codePage) {
  const CodePageName* cp = Lookup(codePage);
  if (!cp) return false;
  IconvHandle h("UTF-16LE", cp->iconvName);
  return h.ok();
}

bool IsSingleByte(uint32_t codePage) {
  const CodePageName* cp = Lookup(codePage);
  return cp && cp->singleByte;
}

bool Decode(uint32_t codePage, std::string_view bytes, std::u16string& out, bool* replaced) {
  bool any = false;
  const CodePageName* cp = Lookup(codePage);
  if (!cp) return false;
  if (!cp->singleByte) {
    if (!DecodeMultiByte(*cp, bytes, out, any)) return false;
  } else {
    const SingleByteTable* t = TableFor(*cp);
    if (!t) return false;
    out.resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
      out[i] = t->toUnicode[static_cast<unsigned char>(bytes[i])];
      any = any || out[i] == kReplacement;
    }
  }
  if (replaced) *replaced = any;
  return true;
}

bool Encode(uint32_t codePage, std::u16string_view text, std::string& out, bool* lossy) {
  bool lost = false;
  const CodePageName* cp = Lookup(codePage);
  if (!cp) return false;
  bool ok;
  if (!cp->singleByte || cp->decomposesOnEncode) {
    ok = EncodeMultiByte(*cp, text, out, lost);
  } else {
    const SingleByteTable* t = TableFor(*cp);
    ok = t != nullptr;
    if (ok) {
      out.resize(text.size());
      size_t w = 0;
      for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        const int16_t b = (*t->fromUnicode)[u];
        if (b >= 0) {
          out[w++] = char(b);
          continue;
        }
        out[w++] = '?';
        lost = true;
        // A surrogate pair is one character: one "?".
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && (text[i + 1] & 0xFC00) == 0xDC00) ++i;
      }
      out.resize(w);
    }
  }
  if (lossy) *lossy = ok && lost;
  return ok;
}

bool ByteIsAssigned(uint32_t codePage, unsigned char b) {
  const CodePageName* cp = Lookup(codePage);
  if (!cp) return false;
  if (!cp->singleByte) return b < 0x80;
  const SingleByteTable* t = TableFor(*cp);
  return t && t->assigned[b];
}

const CharacterRules* RulesFor(uint32_t codePage) {
  const CodePageName* cp = Lookup(codePage);
  return cp ? BuildRules(*cp) : nullptr;
}

int LongerCharacterLength(const CharacterRules* rules, const unsigned char* bytes, size_t left) {
  return ProbeCharacterLength(*static_cast<const CodePageName*>(rules->converter), bytes, left);
}

int CharacterLength(uint32_t codePage, const unsigned char* bytes, size_t left) {
  if (left == 0) return 0;
  if (bytes[0] < 0x80) return 1;
  return CharacterLength(RulesFor(codePage), bytes, left);
}

}  // namespace Platform_CodePages
