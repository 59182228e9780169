// Finding a literal in UTF-8 bytes without decoding them.
//
// A needle is prepared once (PrepareByteLiteral) for the comparison the UTF-16 scans make: the
// units exactly, or both sides lower-cased with Utf16ToLower. The scan then looks for one or two
// anchor bytes of the literal, the rarest ones by a table of typical byte frequencies, 32 or 16
// bytes per step with SIMD compares, and confirms each candidate: by comparing bytes where every
// match has the same bytes (up to ASCII case), otherwise by decoding the few bytes around the
// candidate and comparing lower-cased units.
//
// Why a match found in the bytes is exactly a match of the decoded text, at the same place:
// decoding (core/text/text_utf.h) turns a well-formed sequence into its character and every other
// byte into one U+FFFD, so a lead byte always begins a sequence of its own. A needle with no U+FFFD
// and no unpaired surrogate can therefore only be matched by the well-formed sequences of its own
// characters (or, ignoring case, of the characters that lower to them: CodePointsLoweringTo), and
// those bytes can be found in the undecoded text. Needles that this reasoning does not cover are
// refused (`usable` 0) and the caller decodes.
//
// Bounds: `lo` and `hi` passed to the scan must be sequence boundaries of the text (a piece of a
// mapped document begins and ends on one); no byte outside [lo, hi) is read. The scan reads the
// bytes directly: a caller over mapped memory guards the call (platform/os/files/mapped_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One byte position of the literal and the values a match may have there.
struct ByteAnchor {
  int64_t offset = 0;         // bytes from the start of the literal's fixed run
  unsigned char values[3]{};  // the byte is one of the first `count` values
  int count = 0;
  bool fold = false;          // values[0] is a lower-case ASCII letter; its upper case passes too
};

struct ByteLiteral {
  int usable = 0;          // 0: search the decoded text instead
  int never = 0;           // 1: no text can match (a character nothing lowers to)
  int caseSensitive = 1;
  int64_t units = 0;       // UTF-16 units of every match
  std::u16string compared; // the needle as compared (lower-cased when not case-sensitive)
  std::vector<char32_t> comparedCodePoints;  // the same as code points
  // fixedBytes: every match is exactly `bytes` (case-sensitive) or `bytes` up to ASCII case.
  int fixedBytes = 0;
  std::string bytes;
  // The fixed run: needle units [runUnitFrom, runUnitTo) take exactly runBytes bytes in every
  // match; the anchors lie inside it. With fixedBytes the run is the whole needle.
  int64_t runUnitFrom = 0, runUnitTo = 0, runBytes = 0;
  ByteAnchor anchors[2];
  int anchorCount = 0;
  // What every byte of the run may be (bytes of the characters that can stand there), for a quick
  // reject of a candidate before it is decoded. One 256-bit set per run byte.
  std::basic_string<uint64_t> runSets;  // 4 words per run byte
};

// Prepares `needle`; false (and `usable` 0) when the byte search cannot answer for it.
bool PrepareByteLiteral(std::u16string_view needle, int caseSensitive, ByteLiteral& out);

// The first match that starts at or after byte `from` and before `startLimit` and lies inside
// [lo, hi): its start byte, with its end in *endByte; -1 when there is none. `from` may be any
// byte in [lo, hi]; matches overlap freely (call again from start + 1 for the next one).
int64_t FindByteLiteral(const ByteLiteral& lit, const unsigned char* text, int64_t lo, int64_t hi, int64_t from,
                        int64_t startLimit, int64_t* endByte);

// A rough rank of how common a byte is in text, logs and code (higher is more common), for
// choosing the anchor bytes of a search.
int ByteCommonness(unsigned char b);
