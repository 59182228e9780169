// Code-page conversion on glibc iconv: our stand-in for the Windows code-page converters.
//
// Code pages are Windows numbers (1252, 932, 54936 ...); one table maps them to iconv names, and
// code page 0 is the ANSI code page (1252 unless SetAnsiCodePage says otherwise). Unicode code
// pages (65001, 1200, 1201) are not handled here: the program decodes UTF-8 and UTF-16 itself.
//
// Decoding never fails on bad input: a byte that has no character (an undefined byte, a broken
// or cut multi-byte sequence) becomes one U+FFFD per byte, and NUL bytes stay NUL characters.
// A single-byte page decodes byte by byte and composes nothing (Windows-1258's tone marks stay
// marks after their letter), so a decoded text encodes back to its very bytes.
// In 1252 the five bytes Windows maps to C1 controls (81 8D 8F 90 9D) decode to U+0081 ... and
// encode back, so every byte round-trips. Encoding turns a character without a counterpart into
// "?" and reports the loss. Single-byte code pages use 256-entry tables built once; multi-byte
// ones stream through iconv. Every function may be called from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform_CodePages {

void SetAnsiCodePage(uint32_t codePage);
uint32_t AnsiCodePage();

// True when this machine can convert the code page (0 counts as the ANSI code page).
bool IsSupported(uint32_t codePage);
bool IsSingleByte(uint32_t codePage);
// false only when the code page is not supported; `out` is replaced. *replaced (when given)
// tells whether any byte had no character and became U+FFFD.
bool Decode(uint32_t codePage, std::string_view bytes, std::u16string& out, bool* replaced = nullptr);
// false only when the code page is not supported; `out` is replaced, *lossy (when given) tells
// whether any character became "?".
bool Encode(uint32_t codePage, std::u16string_view text, std::string& out, bool* lossy);

// Single-byte code pages: whether byte b stands for a character (the 1252 gaps do not,
// although they round-trip).
bool ByteIsAssigned(uint32_t codePage, unsigned char b);
// Multi-byte code pages: the length (1 to 4) of the well-formed character that starts at
// bytes[0], or 0 when the bytes there form no character (also when the sequence is cut).
// Single-byte ones: 1 for an assigned byte, else 0.
int CharacterLength(uint32_t codePage, const unsigned char* bytes, size_t left);

// The same answer from the code page's byte rules, which a scan takes once (RulesFor) and keeps:
// tables worked out from the converter the first time a code page is asked for (a few
// milliseconds), kept for the program's life, read-only and safe to share between threads. A
// scan over megabytes is then table lookups, inlined here, instead of a converter per
// character. RulesFor answers null for a code page this machine cannot convert.
struct CharacterRules {
  static constexpr uint8_t kPairLead = 1;    // some byte after it completes a character
  static constexpr uint8_t kTripleLead = 2;  // some byte after it asks for a third
  static constexpr uint8_t kLongerLead = 4;  // some three bytes from it ask for a fourth
  std::array<bool, 256> alone{};             // bytes that are a character by themselves
  std::array<uint8_t, 256> lead{};           // k*Lead bits
  std::vector<uint64_t> pairs;               // bit (lead << 8 | trail): a character
  std::array<std::vector<uint64_t>, 256> triples;  // per lead: bit (second << 8 | third)
  const void* converter = nullptr;           // for the sequences longer than three bytes
};
const CharacterRules* RulesFor(uint32_t codePage);
// Asks the converter (the rare sequences of four bytes).
int LongerCharacterLength(const CharacterRules* rules, const unsigned char* bytes, size_t left);

inline bool TestBit(const std::vector<uint64_t>& bits, size_t i) { return (bits[i >> 6] >> (i & 63)) & 1; }

inline int CharacterLength(const CharacterRules* rules, const unsigned char* bytes, size_t left) {
  if (left == 0) return 0;
  const unsigned char b = bytes[0];
  if (b < 0x80) return 1;
  if (!rules) return 0;
  if (rules->alone[b]) return 1;
  const uint8_t kind = rules->lead[b];
  if ((kind & CharacterRules::kPairLead) && left >= 2 && TestBit(rules->pairs, size_t(b) << 8 | bytes[1])) return 2;
  if ((kind & CharacterRules::kTripleLead) && left >= 3 &&
      TestBit(rules->triples[b], size_t(bytes[1]) << 8 | bytes[2]))
    return 3;
  if (kind & CharacterRules::kLongerLead) return LongerCharacterLength(rules, bytes, left);
  return 0;
}

}  // namespace Platform_CodePages
