// The encoding-error scan; see encoding_errors.h. One pass over the bytes per encoding family.
#include "core/text/encodings/encoding_errors.h"

#include <cstring>

#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "platform/os/code_pages.h"

namespace {

// Tests the top two bits only: 0x80 to 0xBF pass, while ASCII and the lead bytes 0xC0 and up fail.
inline bool IsCont(unsigned char b) { return (b & 0xC0) == 0x80; }

// Whether any byte of w equals b (w holds ASCII only).
inline bool HasByte(uint64_t w, unsigned char b) {
  // Bytes of w equal to b become zero in x. Subtracting one from each byte then sets the top bit
  // of a zero byte, and ~x drops bytes whose top bit was already set. With b 0x0A, a byte 0x0A
  // gives 0x00, then 0xFF, so its top bit stays; 0x0B gives 0x01, then 0x00, and does not count.
  const uint64_t x = w ^ (0x0101010101010101ULL * b);
  return ((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL) != 0;
}

std::u16string HexByte(unsigned char b) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  return {digits[b >> 4], digits[b & 15]};
}

// Walks the data, keeping line and column, and collects records up to the cap.
class Scanner {
 public:
  // Keeps the pointer and the list reference without copying, so both must outlive the scanner.
  // The list has to arrive empty, because Record compares its size with the cap.
  Scanner(const unsigned char* bytes, int64_t count, std::vector<EncodingErrorRecord>& list, int64_t maxRecords)
      : p_(bytes), n_(count), list_(list), max_(maxRecords) {}

  // A line break at byte i (LF, CR, or CR LF); answers its byte length, 0 when there is none.
  int64_t LineBreakAt(int64_t i) const {
    // Reads p_[i] unchecked: i must be below the count. A CR as the last byte is a break of length
    // 1.
    if (p_[i] == '\n') return 1;
    if (p_[i] == '\r') return i + 1 < n_ && p_[i + 1] == '\n' ? 2 : 1;
    return 0;
  }

  // Skips whole 8-byte runs of ASCII without line breaks (the bulk of most files) and answers
  // the new position; the column moves by one per byte.
  int64_t SkipPlainAscii(int64_t i) {
    // Stops at the start of the block that holds a break or a high byte, not at that byte itself;
    // StepAscii walks the rest one byte at a time, as it does a tail shorter than eight bytes.
    // memcpy allows the load at an unaligned address.
    while (i + 8 <= n_) {
      uint64_t w;
      std::memcpy(&w, p_ + i, 8);
      // The high-bit test comes first because HasByte expects ASCII only.
      if ((w & 0x8080808080808080ULL) || HasByte(w, '\n') || HasByte(w, '\r')) break;
      column_ += 8;
      i += 8;
    }
    return i;
  }

  void NewLine() {
    ++line_;
    column_ = 0;
  }
  void Step() { ++column_; }

  // Counts first and stores second, so found_ keeps growing once the list is full. The record
  // takes the column before it moves on, so it names the place of the error itself.
  void Record(int64_t offset, int64_t length, int64_t kind, std::u16string message) {
    ++found_;
    if (int64_t(list_.size()) < max_) {
      EncodingErrorRecord r;
      r.offset = offset;
      r.length = length;
      r.line = line_;
      r.column = column_;
      r.kind = kind;
      r.bytes = HexBytesText(p_, offset, length);
      r.message = std::move(message);
      list_.push_back(std::move(r));
    }
    ++column_;
  }

  int64_t found() const { return found_; }

 private:
  const unsigned char* p_;
  int64_t n_;
  std::vector<EncodingErrorRecord>& list_;
  int64_t max_;
  int64_t line_ = 0, column_ = 0, found_ = 0;
};

const char16_t* SequenceName(unsigned char lead) {
  return lead >= 0xF0 ? u"4-byte" : lead >= 0xE0 ? u"3-byte" : u"2-byte";
}

// Breaks and ASCII, shared by the scans; answers true when it consumed byte i.
// A byte of 0x80 or above is answered at once: in CJK text most characters are not ASCII.
inline bool StepAscii(Scanner& s, const unsigned char* p, int64_t& i, int64_t n) {
  // The callers rely on a false answer meaning p[i] is 0x80 or above, and leave ASCII out of their
  // own branches. Since i may have moved even then, they read p[i] only after the call.
  if (p[i] >= 0x80) return false;
  i = s.SkipPlainAscii(i);
  // The skip can end exactly at n, where p[i] must not be read; true sends the caller back to its
  // loop condition, which ends the scan.
  if (i >= n) return true;
  if (p[i] >= 0x80) return false;
  if (const int64_t br = s.LineBreakAt(i)) {
    s.NewLine();
    i += br;
  } else {
    s.Step();
    ++i;
  }
  return true;
}

void ScanUtf8(Scanner& s, const unsigned char* p, int64_t n) {
  for (int64_t i = 0; i < n;) {
    if (StepAscii(s, p, i, n)) continue;
    const unsigned char b = p[i];
    const int64_t left = n - i - 1;  // bytes after the lead
    // StepAscii has taken everything below 0x80, so this is 0x80 to 0xBF.
    if (b <= 0xBF) {
      s.Record(i, 1, kEncodingErrorStrayContinuation, u"Stray UTF-8 continuation byte 0x" + HexByte(b));
      ++i;
    } else if (b <= 0xC1) {
      // C0 AF becomes one record of two bytes; in C0 41 only the C0 is recorded, and 41 is then
      // scanned as a character of its own.
      const int64_t len = left >= 1 && IsCont(p[i + 1]) ? 2 : 1;
      s.Record(i, len, kEncodingErrorOverlong, u"Overlong UTF-8 encoding (2-byte ASCII)");
      i += len;
    } else if (b <= 0xDF) {
      if (left < 1) {
        s.Record(i, 1, kEncodingErrorTruncated, u"Truncated 2-byte UTF-8 sequence at EOF");
        ++i;
      } else if (!IsCont(p[i + 1])) {
        // Only the lead is consumed, so the byte after it is looked at afresh: in C3 0A the line
        // feed still starts a new line.
        s.Record(i, 1, kEncodingErrorInvalidContinuation, u"Invalid continuation byte in 2-byte UTF-8");
        ++i;
      } else {
        s.Step();
        i += 2;
      }
    } else if (b <= 0xF4) {
      const int64_t need = b <= 0xEF ? 2 : 3;
      const std::u16string name = SequenceName(b);
      if (left < need) {
        s.Record(i, n - i, kEncodingErrorTruncated, u"Truncated " + name + u" UTF-8 sequence at EOF");
        i = n;
        continue;
      }
      bool conts = true;
      // Reading up to p[i + need] stays inside the data because the shorter case has left the loop
      // body above.
      for (int64_t k = 1; k <= need; ++k) conts = conts && IsCont(p[i + k]);
      if (!conts) {
        // E2 82 41 gives two records: E2 here, then 82 as a stray continuation, and 41 counts as
        // an ordinary character.
        s.Record(i, 1, kEncodingErrorInvalidContinuation, u"Invalid continuation byte in " + name + u" UTF-8");
        ++i;
        continue;
      }
      const unsigned char b1 = p[i + 1];
      // The shape is right by now, so the second byte alone decides the value range. E0 9F BF
      // would be U+07FF, which fits two bytes; ED A0 80 would be U+D800; F0 8F BF BF would be
      // U+FFFF, which fits three; F4 90 80 80 would be U+110000.
      if (b == 0xE0 && b1 < 0xA0) {
        s.Record(i, 3, kEncodingErrorOverlong, u"Overlong 3-byte UTF-8 sequence");
      } else if (b == 0xED && b1 >= 0xA0) {
        s.Record(i, 3, kEncodingErrorSurrogateInUtf8, u"UTF-16 surrogate half in UTF-8");
      } else if (b == 0xF0 && b1 < 0x90) {
        s.Record(i, 4, kEncodingErrorOverlong, u"Overlong 4-byte UTF-8 sequence");
      } else if (b == 0xF4 && b1 > 0x8F) {
        s.Record(i, 4, kEncodingErrorAboveMax, u"UTF-8 codepoint exceeds U+10FFFF");
      } else {
        s.Step();
      }
      // Shared by good and faulty sequences: either way the whole sequence is passed and the
      // column moves by one.
      i += need + 1;
    } else {
      s.Record(i, 1, kEncodingErrorInvalidLead, u"Invalid UTF-8 lead byte 0x" + HexByte(b));
      ++i;
    }
  }
}

void ScanUtf16(Scanner& s, const unsigned char* p, int64_t n, bool bigEndian) {
  // Rounds down, so unit() never reaches past the data; an odd last byte is left for the check
  // after the loop.
  const int64_t units = n / 2;
  auto unit = [&](int64_t k) -> char16_t {
    const unsigned char a = p[2 * k], b = p[2 * k + 1];
    return bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
  };
  for (int64_t k = 0; k < units;) {
    const char16_t u = unit(k);
    if (u == u'\n') {
      s.NewLine();
      ++k;
    } else if (u == u'\r') {
      s.NewLine();
      k += k + 1 < units && unit(k + 1) == u'\n' ? 2 : 1;
    } else if (IsHighSurrogate(u)) {
      if (k + 1 >= units) {
        s.Record(2 * k, 2, kEncodingErrorLoneHighSurrogate, u"Lone UTF-16 high surrogate at EOF");
        ++k;
      } else if (!IsLowSurrogate(unit(k + 1))) {
        // The unit that follows is not consumed: after D800 000A the line feed is still seen as a
        // break. Offsets are in bytes, hence 2 * k.
        s.Record(2 * k, 2, kEncodingErrorLoneHighSurrogate, u"Lone UTF-16 high surrogate (unpaired)");
        ++k;
      } else {
        s.Step();
        k += 2;
      }
    } else if (IsLowSurrogate(u)) {
      s.Record(2 * k, 2, kEncodingErrorLoneLowSurrogate, u"Lone UTF-16 low surrogate (unpaired)");
      ++k;
    } else {
      s.Step();
      ++k;
    }
  }
  if (n % 2) s.Record(n - 1, 1, kEncodingErrorOddUtf16Length, u"Odd byte count in UTF-16 stream");
}

void ScanShiftJis(Scanner& s, const unsigned char* p, int64_t n) {
  for (int64_t i = 0; i < n;) {
    if (StepAscii(s, p, i, n)) continue;
    const unsigned char b = p[i];
    // Half-width katakana, one byte each.
    if (b >= 0xA1 && b <= 0xDF) {
      s.Step();
      ++i;
    } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
      if (i + 1 >= n) {
        s.Record(i, 1, kEncodingErrorTruncated, u"Truncated Shift-JIS multi-byte sequence at EOF");
        ++i;
        continue;
      }
      const unsigned char t = p[i + 1];
      // 0x7F is the gap between the two trail ranges. Good or bad, the pair is consumed as a
      // whole.
      if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) s.Step();
      else s.Record(i, 2, kEncodingErrorInvalidTrail, u"Invalid Shift-JIS trail byte");
      i += 2;
    } else {
      // What remains here is 0x80, 0xA0 and 0xFD to 0xFF.
      s.Record(i, 1, kEncodingErrorInvalidLead, u"Invalid Shift-JIS lead byte");
      ++i;
    }
  }
}

void ScanGb18030(Scanner& s, const unsigned char* p, int64_t n) {
  for (int64_t i = 0; i < n;) {
    if (StepAscii(s, p, i, n)) continue;
    const unsigned char b = p[i];
    if (b == 0x80 || b == 0xFF) {
      s.Record(i, 1, kEncodingErrorInvalidLead, u"Invalid GB18030 lead byte");
      ++i;
      continue;
    }
    if (i + 1 >= n) {
      s.Record(i, 1, kEncodingErrorTruncated, u"Truncated GB18030 sequence at EOF");
      ++i;
      continue;
    }
    const unsigned char b1 = p[i + 1];
    // A digit as second byte selects the four-byte form; two-byte trails start at 0x40, so the
    // forms cannot be confused. 81 30 81 30 passes, 81 30 41 30 is one record of four bytes.
    if (b1 >= 0x30 && b1 <= 0x39) {
      if (n - i < 4) {
        s.Record(i, n - i, kEncodingErrorTruncated, u"Truncated 4-byte GB18030 sequence at EOF");
        i = n;
        continue;
      }
      if (p[i + 2] >= 0x81 && p[i + 2] <= 0xFE && p[i + 3] >= 0x30 && p[i + 3] <= 0x39) s.Step();
      else s.Record(i, 4, kEncodingErrorInvalidTrail, u"Invalid GB18030 4-byte sequence");
      i += 4;
    } else {
      // Checks byte ranges only, not whether a character is assigned to the pair.
      if ((b1 >= 0x40 && b1 <= 0x7E) || (b1 >= 0x80 && b1 <= 0xFE)) s.Step();
      else s.Record(i, 2, kEncodingErrorInvalidTrail, u"Invalid GB18030 trail byte");
      i += 2;
    }
  }
}

std::u16string UnassignedMessage(unsigned char b, uint32_t codePage) {
  return u"Unassigned byte 0x" + HexByte(b) + u" in codepage " + FormatIntU16(codePage);
}

// Single-byte code pages byte by byte; the multi-byte ones without a scan of their own (EUC-JP,
// Big5, EUC-KR, CP949, CP936) by whole characters, a byte that starts none being reported as
// unassigned. The code page's byte rules are taken once for the whole scan.
void ScanCodePage(Scanner& s, const unsigned char* p, int64_t n, uint32_t codePage) {
  // Resolved before the loop so that the message also names the actual code page and not 0.
  const uint32_t cp = codePage == 0 ? Platform_CodePages::AnsiCodePage() : codePage;
  const Platform_CodePages::CharacterRules* rules = Platform_CodePages::RulesFor(cp);
  for (int64_t i = 0; i < n;) {
    if (StepAscii(s, p, i, n)) continue;
    const int len = Platform_CodePages::CharacterLength(rules, p + i, size_t(n - i));
    if (len > 0) {
      s.Step();
      i += len;
    } else {
      // Moves on by a single byte, so a character that begins at the next byte is still
      // recognised.
      s.Record(i, 1, kEncodingErrorUnassignedByte, UnassignedMessage(p[i], cp));
      ++i;
    }
  }
}

}  // namespace

std::u16string HexBytesText(const unsigned char* bytes, int64_t offset, int64_t length) {
  std::u16string out;
  // Null or an empty range gives an empty text. The offset is not checked against any size: the
  // caller must keep offset + length inside the buffer.
  if (!bytes || length < 1) return out;
  for (int64_t k = 0; k < length; ++k) {
    if (k) out.push_back(u' ');
    out += HexByte(bytes[offset + k]);
  }
  return out;
}

bool ScanAgreesWithDecoder(TextEncodingId encoding) {
  // These ids go to the scans with rules of their own in ScanEncodingErrors, so a decode without
  // replacements proves nothing about their result.
  if (encoding <= 3 || encoding == 33 || encoding == 35) return false;
  const uint32_t codePage = EncodingCodePage(encoding);
  // Code page 0 answers false although ScanCodePage can resolve it; DecodeFileText then runs the
  // scan instead of skipping it.
  return codePage != 0 && !Platform_CodePages::IsSingleByte(codePage);
}

int64_t ScanEncodingErrors(TextEncodingId encoding, const unsigned char* bytes, int64_t count,
                           std::vector<EncodingErrorRecord>& list, int64_t maxRecords) {
  // Cleared before the early return, so old records do not survive a call with no data.
  list.clear();
  if (!bytes || count < 1) return 0;
  Scanner s(bytes, count, list, maxRecords);
  switch (encoding) {
    case 0:
    case 1: ScanUtf8(s, bytes, count); break;
    case 2: ScanUtf16(s, bytes, count, false); break;
    case 3: ScanUtf16(s, bytes, count, true); break;
    case 33: ScanShiftJis(s, bytes, count); break;
    case 35: ScanGb18030(s, bytes, count); break;
    default: ScanCodePage(s, bytes, count, EncodingCodePage(encoding)); break;
  }
  return s.found();
}

const EncodingErrorRecord* StepEncodingErrorIndex(EncodingErrorState& state, int64_t command) {
  const int64_t stored = int64_t(state.list.size());
  // The count alone is not enough: with a cap of 0, errors are counted but none is stored.
  if (state.count <= 0 || stored == 0) return nullptr;
  if (command == Cmd_NextEncodingError) {
    // Wraps at both ends. From -1, the state before any step, next gives 0 and previous gives the
    // last stored record.
    state.currentIndex = state.currentIndex + 1 >= stored ? 0 : state.currentIndex + 1;
  } else if (command == Cmd_PreviousEncodingError) {
    state.currentIndex = state.currentIndex - 1 < 0 ? stored - 1 : state.currentIndex - 1;
  }
  // Reached with -1 when another command comes before the first step.
  if (state.currentIndex < 0 || state.currentIndex >= stored) return nullptr;
  return &state.list[size_t(state.currentIndex)];
}

std::u16string EncodingErrorStatusText(const EncodingErrorState& state) {
  if (state.currentIndex < 0 || state.currentIndex >= int64_t(state.list.size())) return {};
  const EncodingErrorRecord& r = state.list[size_t(state.currentIndex)];
  // The total is the true count, not the list size: with 250000 errors and 100000 stored, the last
  // record reads [100000/250000].
  return u"Encoding Error [" + FormatIntU16(state.currentIndex + 1) + u"/" + FormatIntU16(state.count) +
         u"] (offset " + FormatIntU16(r.offset) + u"): " + r.message;
}
