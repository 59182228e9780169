// Turning files into text and text into bytes: whole-file reads with a requested or detected
// encoding (line breaks normalised to LF, the line-ending kind and the byte-order mark reported,
// the encoding errors listed), encoding detection, code-page conversion with loss reporting, and
// the complete-UTF-8 prefix of a byte run read in pieces.
//
// Detection knows the UTF-8 and UTF-16 marks and well-formed UTF-8; everything else is ANSI.
// A UTF-32 mark (FF FE 00 00, 00 00 FE FF) is refused rather than misread as UTF-16: the read
// fails and ReadFileTextLastError() names the file and the encoding. Decoded text keeps NUL
// characters. Everything here may run on any thread; a read that is given an error state writes
// it only after a successful decode.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/encodings/encoding_errors.h"
#include "platform/os/files/file_probe.h"
#include "core/text/encodings/text_encodings.h"

// Line-ending kinds of a document: 1 LF, 2 CR LF, 3 CR. The text of a document breaks its lines
// with LF (a mapped original keeps its own bytes); the kind is what a save writes for them.
inline constexpr int64_t kLineEndingLf = 1;
inline constexpr int64_t kLineEndingCrLf = 2;
inline constexpr int64_t kLineEndingCr = 3;
// The kind of a text by the breaks it held: any CR LF makes it CR LF, lone CRs without an LF
// make it CR, anything else is LF.
constexpr int64_t LineEndingKindOfBreaks(bool sawCrLf, bool sawLoneCr, bool sawLf) {
  return sawCrLf ? kLineEndingCrLf : sawLoneCr && !sawLf ? kLineEndingCr : kLineEndingLf;
}
// The line break a document of that kind is written with ("\n" for any other value).
constexpr std::u16string_view LineBreakOfKind(int64_t kind) {
  return kind == kLineEndingCrLf ? std::u16string_view(u"\r\n") : kind == kLineEndingCr ? std::u16string_view(u"\r") : std::u16string_view(u"\n");
}

// Reads and decodes the whole file. requested 0 (or an invalid id) means detect. Every out
// argument may be null. 1 read, 0 failed (out arguments untouched).
int ReadFileTextWithEncoding(EncodingErrorState* errors, const std::string& path, TextEncodingId requested,
                             std::u16string* text, TextEncodingId* encoding, int64_t* lineEndingKind,
                             int* markPresent);
// The sentence explaining the last failed ReadFileTextWithEncoding of this thread.
const std::u16string& ReadFileTextLastError();
// The same decode of a file's bytes already read (by the open road, through its probe record);
// `path` only names the file in messages. The bytes are consumed and freed before the text is
// handed out, so at no time is more than one decoded copy held.
int DecodeFileText(EncodingErrorState* errors, const std::string& path, std::string&& fileBytes,
                   TextEncodingId requested, std::u16string* text, TextEncodingId* encoding,
                   int64_t* lineEndingKind, int* markPresent);
// Reads the whole probed file into `bytes`; false with ReadFileTextLastError set when it came
// out short.
bool ReadProbedFile(Platform_Files::FileProbe& probe, const std::string& path, std::string& bytes);
// "\"<path>\" is not a regular file."
std::u16string NotARegularFileSentence(const std::string& path);
// Why a probe did not open the path, one sentence: a folder, something that is not a file, or
// the open's own error ("Could not open \"<path>\": No such file or directory."); empty when
// the probe opened it.
std::u16string OpenFailureSentence(const std::string& path, const Platform_Files::FileProbe& probe);
// The one check of a stream tool's input (merge, split, stream replace, the command line), made
// through the probe so that a FIFO, device or socket is refused at once instead of blocking or
// never ending: empty for a regular file, the open road's sentence for something that is not a
// file (a folder: "… is a folder, not a file."), else `whenMissing` (a missing path).
std::string InputFileRefusal(const std::string& path, const std::string& whenMissing);

// Decodes bytes that are already in memory the same way (no error scan); the encoding must not
// be Auto. Answers 0 for an unusable code page. *replaced (when given) tells whether a code
// page's converter turned any byte into U+FFFD (UTF-8 and UTF-16 do not say).
int DecodeBytesWithEncoding(TextEncodingId encoding, std::string_view bytes, std::u16string& text,
                            bool* replaced = nullptr);

// 3 when the bytes begin with the UTF-8 byte-order mark, else 0.
inline int64_t Utf8MarkLength(const unsigned char* bytes, int64_t count) {
  return count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
}

// The same for the first bytes of an open file (read where they are; the position stays).
int64_t FileUtf8MarkLength(int fd);

// 2 (UTF-16 LE) or 3 (UTF-16 BE) when the bytes begin with a UTF-16 byte-order mark, else 0. The
// UTF-32 LE mark begins with the UTF-16 LE one and is not taken for it.
inline int Utf16MarkEncoding(const unsigned char* bytes, int64_t count) {
  if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
    return count >= 4 && bytes[2] == 0 && bytes[3] == 0 ? 0 : 2;
  return count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF ? 3 : 0;
}

// 1 UTF-8, 2 UTF-16 LE, 3 UTF-16 BE or 4 ANSI; *markLength 3, 2 or 0.
TextEncodingId DetectTextEncodingFromBuffer(const unsigned char* bytes, int64_t count, int64_t* markLength);
int IsValidUtf8Buffer(const unsigned char* bytes, int64_t count);
// IsValidUtf8Buffer in steps of about `stepBytes`, each cut before an ASCII byte (which no
// sequence holds, so the steps' answers add up to the whole's), with `stop` read between steps:
// 1 well formed, 0 not, -1 stopped before the answer was known.
int IsValidUtf8BufferUnlessStopped(const unsigned char* bytes, int64_t count, const std::atomic<bool>& stop,
                                   int64_t stepBytes = int64_t(1) << 20);
// "UTF-32 LE" / "UTF-32 BE" when the bytes begin with a UTF-32 mark, else empty.
std::u16string Utf32MarkName(const unsigned char* bytes, int64_t count);

// Code page 0 is the ANSI code page; 65001, 1200 and 1201 are UTF-8 and UTF-16 LE/BE.
int DecodeCodePageBytes(uint32_t codePage, const unsigned char* bytes, int64_t count, std::u16string& out);
// An unconvertible character becomes "?" and sets *lossy. 0 for an unusable code page.
int EncodeTextToCodePage(uint32_t codePage, std::u16string_view text, std::string* out, int* lossy);
int EncodeTextToAnsi(std::u16string_view text, std::string* out);

int64_t Utf8CompletePrefixLength(const unsigned char* bytes, int64_t count);
// How much of a piece of a longer text (not its end) can be decoded now in `encoding`, the rest
// being carried over to the next piece: no UTF-8 sequence or UTF-16 unit is cut.
int64_t DecodablePrefixLength(TextEncodingId encoding, const unsigned char* bytes, int64_t count);

// CR LF and lone CR become LF; answers the line-ending kind: 2 when any CR LF was there, else 3
// when a lone CR was and no LF, else 1.
int64_t NormalizeLineBreaks(std::u16string& text);
