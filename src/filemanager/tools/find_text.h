// The content test of Find Files: whether a buffer of file bytes holds a text, read as UTF-8,
// UTF-16 little-endian, code page 1251 and the ANSI code page, as a plain text (optionally
// case-sensitive, whole-word) or as a regular expression over UTF-8.
//
// A `FindTextMatcher` is prepared once per search and is then read-only: the worker tests every
// buffer with it. Large files are tested window by window (`FindWindow` says where the window
// lies in its file: a byte-order mark seen at the start of the file decides the decoding of every
// window, and a UTF-8 character cut by a window edge does not make the window invalid UTF-8).
//
// Every decoded text ends at the first zero byte (zero unit for UTF-16) of its input, so text
// after a zero byte is reached only by the raw byte searches, which whole word and the regular
// expression do not use. A regular expression that hits the match or depth limits counts as no
// match for that buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/text/byte_literal.h"
#include "core/text/regex/regex_bytes.h"

struct FindTextMatcher {
  std::u16string Text;     // as given
  std::u16string Compared; // lower-cased unless case-sensitive
  bool CaseSensitive = false, WholeWord = false, UseRegex = false;
  std::string Utf8Bytes;     // the text's UTF-8 bytes (raw search)
  std::string Utf16Bytes;    // its UTF-16LE bytes (raw search)
  ByteLiteral Literal;       // the decoded UTF-8 test without decoding
  bool RawUtf8Literal = false;  // Literal's scan finds what FindBytes would of Utf8Bytes, faster
  std::unique_ptr<ByteRegex> Regex;  // null when the pattern does not compile
  // The raw byte searches find every place any decoded test could match (an ASCII text without
  // the letters that non-ASCII characters lower to, single-byte ANSI code page): a buffer they
  // miss holds no match at all, and a buffer of ASCII bytes decodes alike in every code page.
  bool RawIsSuperset = false;
};

// Prepares the matcher (an empty text matches every buffer).
void PrepareFindText(std::u16string_view text, bool caseSensitive, bool wholeWord, bool useRegex,
                     FindTextMatcher& out);

enum FindBom : int { FindBom_None = 0, FindBom_Utf8 = 1, FindBom_Utf16 = 2 };
// The byte-order mark at the start of a file's first bytes.
FindBom FindBomOf(const unsigned char* bytes, int64_t length);

struct FindWindow {
  FindBom Bom = FindBom_None;  // of the file (the mark itself lies in the window at offset 0 only)
  bool AtFileStart = true;
  bool AtFileEnd = true;
};

// Whether the buffer holds the text. The plain form tests the whole buffer as a file of its own.
bool BufferContainsText(const FindTextMatcher& m, const unsigned char* bytes, int64_t length);
bool BufferContainsText(const FindTextMatcher& m, const unsigned char* bytes, int64_t length, const FindWindow& w);

// The same in two steps. The raw byte searches alone, which neither allocate nor decode (so they
// may run straight over mapped bytes under the bus-fault guard): 1 match, 0 none, -1 when only the
// decoded texts can tell. Then the decoded tests, for a buffer the raw step left at -1.
int RawBufferDecision(const FindTextMatcher& m, const unsigned char* bytes, int64_t length, const FindWindow& w);
bool DecodedBufferContainsText(const FindTextMatcher& m, const unsigned char* bytes, int64_t length,
                               const FindWindow& w);

// An occurrence of `word` in `text` with no word character (ASCII letters and digits, "_", any
// code of 128 or more) just before or after it. The empty word never matches.
bool FindWholeWord(std::u16string_view text, std::u16string_view word, bool caseSensitive);
// UTF-8 as Find Files accepts it (lead C2..DF, E0..EF with E0 needing A0.., F0..F7 with F0 needing
// 90..; continuations 80..BF; no cut sequence). Empty is valid.
bool FindIsValidUtf8(const unsigned char* bytes, int64_t length);
// Offset of the first occurrence of the needle, -1 when none (or missing input, an empty needle,
// a haystack shorter than the needle). Without case only ASCII letters fold.
int64_t FindBytes(const unsigned char* haystack, int64_t length, const unsigned char* needle, int64_t needleLength,
                  bool caseSensitive);
