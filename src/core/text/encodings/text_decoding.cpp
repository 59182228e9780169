// Decoding, encoding and detection of text; see text_decoding.h.
#include "core/text/encodings/text_decoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text/encodings/utf8_check_avx2.h"
#include "core/text/text_utf.h"
#include "platform/os/code_pages.h"
#include "platform/os/files/file_probe.h"

namespace {

thread_local std::u16string t_lastReadError;

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  Platform_Files::FileProbe probe;
  if (!Platform_Files::OpenFileProbe(path, probe)) {
    t_lastReadError = OpenFailureSentence(path, probe);
    return false;
  }
  return ReadProbedFile(probe, path, bytes);
}

bool StartsWith(const std::string& bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

void DecodeUtf16(std::string_view bytes, bool bigEndian, std::u16string& text) {
  const size_t units = bytes.size() / 2;
  text.resize(units);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t k = 0; k < units; ++k)
    text[k] = bigEndian ? char16_t(p[2 * k] << 8 | p[2 * k + 1]) : char16_t(p[2 * k + 1] << 8 | p[2 * k]);
}

}  // namespace

const std::u16string& ReadFileTextLastError() { return t_lastReadError; }

std::u16string NotARegularFileSentence(const std::string& path) {
  return u"\"" + Utf8ToUtf16(path) + u"\" is not a regular file.";
}

std::u16string FolderNotFileSentence(const std::string& path) {
  return u"\"" + Utf8ToUtf16(path) + u"\" is a folder, not a file.";
}

std::u16string OpenFailureSentence(const std::string& path, const Platform_Files::FileProbe& probe) {
  if (probe.fd >= 0) return {};
  if (probe.folder) return FolderNotFileSentence(path);
  if (probe.exists && !probe.regular) return NotARegularFileSentence(path);
  return u"Could not open \"" + Utf8ToUtf16(path) + u"\": " +
         Utf8ToUtf16(std::strerror(probe.openError != 0 ? probe.openError : ENOENT)) + u".";
}

std::string InputFileRefusal(const std::string& path, const std::string& whenMissing) {
  Platform_Files::FileProbe probe;
  // A regular file that will not open (no permission) is left to the tool's own open and message.
  if (Platform_Files::OpenFileProbe(path, probe) || probe.regular) return {};
  if (probe.folder) return Utf16ToUtf8(FolderNotFileSentence(path));
  if (probe.exists) return Utf16ToUtf8(NotARegularFileSentence(path));
  return whenMissing;
}

bool ReadProbedFile(Platform_Files::FileProbe& probe, const std::string& path, std::string& bytes) {
  // The file shrank under us, or a read failed: never hand out part of it.
  if (Platform_Files::ReadProbeWhole(probe, bytes)) return true;
  std::string().swap(bytes);
  t_lastReadError = u"Could not read all of \"" + Utf8ToUtf16(path) + u"\".";
  return false;
}

int64_t NormalizeLineBreaks(std::u16string& text) {
  int64_t kind = kLineEndingLf;
  const size_t n = text.size();
  // Most texts have no CR at all: find the first one without writing anything.
  const char16_t* const data = text.data();
  size_t first = 0;
  while (first < n && data[first] != u'\r') ++first;
  if (first == n) return kind;
  bool sawLf = std::u16string_view(data, first).find(u'\n') != std::u16string_view::npos;
  bool sawCrLf = false;
  size_t w = first;
  for (size_t r = first; r < n; ++r) {
    char16_t c = text[r];
    if (c == u'\r') {
      if (r + 1 < n && text[r + 1] == u'\n') {
        sawCrLf = true;
        ++r;
      }
      c = u'\n';
    } else if (c == u'\n') {
      sawLf = true;
    }
    text[w++] = c;
  }
  text.resize(w);
  // A file of lone CRs keeps them when it is written back.
  return LineEndingKindOfBreaks(sawCrLf, true, sawLf);
}

std::u16string Utf32MarkName(const unsigned char* bytes, int64_t count) {
  if (!bytes || count < 4) return {};
  if (bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0) return u"UTF-32 LE";
  if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF) return u"UTF-32 BE";
  return {};
}

int DecodeBytesWithEncoding(TextEncodingId encoding, std::string_view bytes, std::u16string& text,
                            bool* replaced) {
  if (replaced) *replaced = true;  // unknown unless the converter says
  switch (encoding) {
    case 1: text = Utf8ToUtf16(bytes); return 1;
    case 2: DecodeUtf16(bytes, false, text); return 1;
    case 3: DecodeUtf16(bytes, true, text); return 1;
    default: {
      const uint32_t codePage = EncodingCodePage(encoding);
      if (codePage == 65001 || codePage == 1200 || codePage == 1201)
        return DecodeCodePageBytes(codePage, reinterpret_cast<const unsigned char*>(bytes.data()),
                                   int64_t(bytes.size()), text);
      text.clear();
      return bytes.empty() || Platform_CodePages::Decode(codePage, bytes, text, replaced) ? 1 : 0;
    }
  }
}

int ReadFileTextWithEncoding(EncodingErrorState* errors, const std::string& path, TextEncodingId requested,
                             std::u16string* text, TextEncodingId* encoding, int64_t* lineEndingKind,
                             int* markPresent) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return 0;
  return DecodeFileText(errors, path, std::move(bytes), requested, text, encoding, lineEndingKind, markPresent);
}

int DecodeFileText(EncodingErrorState* errors, const std::string& path, std::string&& fileBytes,
                   TextEncodingId requested, std::u16string* text, TextEncodingId* encoding,
                   int64_t* lineEndingKind, int* markPresent) {
  requested = NormalizeEncodingId(requested, 1);
  std::string bytes = std::move(fileBytes);  // freed as soon as the text is decoded
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const int64_t size = int64_t(bytes.size());

  // A UTF-32 file read as UTF-16 would come out as garbage with NULs between the characters and
  // be written back that way: refuse it when it would be taken for UTF-16.
  if (requested == 0 || requested == 2 || requested == 3) {
    const std::u16string utf32 = Utf32MarkName(p, size);
    if (!utf32.empty()) {
      t_lastReadError = u"\"" + Utf8ToUtf16(path) + u"\" is encoded as " + utf32 +
                        u", which this program cannot open.";
      return 0;
    }
  }

  TextEncodingId enc = requested;
  int64_t mark = 0;
  if (requested == 0) enc = DetectTextEncodingFromBuffer(p, size, &mark);
  else if (requested == 1) mark = StartsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
  else if (requested == 2) mark = StartsWith(bytes, "\xFF\xFE") ? 2 : 0;
  else if (requested == 3) mark = StartsWith(bytes, "\xFE\xFF") ? 2 : 0;

  int64_t n = size - mark;
  if (enc == 2 || enc == 3) n -= n % 2;
  const std::string_view content(bytes.data() + mark, size_t(n));
  std::u16string decoded;
  bool replaced = true;
  if (!DecodeBytesWithEncoding(enc, content, decoded, &replaced)) {
    t_lastReadError = u"\"" + Utf8ToUtf16(path) + u"\" cannot be decoded as " + EncodingDisplayName(enc) +
                      u" on this system.";
    return 0;
  }
  const int64_t kind = NormalizeLineBreaks(decoded);

  if (errors) {
    errors->Reset();
    // Where the scan's rules are the converter's own, a decode that replaced nothing leaves
    // nothing to list: the scan of a clean file is skipped.
    if (n > 0 && (replaced || !ScanAgreesWithDecoder(enc))) errors->count = ScanEncodingErrors(enc, p + mark, n, errors->list);
  }
  std::string().swap(bytes);  // from here on only the decoded copy exists
  if (text) *text = std::move(decoded);
  if (encoding) *encoding = enc;
  if (lineEndingKind) *lineEndingKind = kind;
  if (markPresent) *markPresent = mark > 0 ? 1 : 0;
  return 1;
}

TextEncodingId DetectTextEncodingFromBuffer(const unsigned char* bytes, int64_t count, int64_t* markLength) {
  int64_t mark = 0;
  TextEncodingId enc;
  if (bytes && count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) enc = 1, mark = 3;
  else if (bytes && count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) enc = 2, mark = 2;
  else if (bytes && count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) enc = 3, mark = 2;
  else enc = IsValidUtf8Buffer(bytes, count) ? 1 : 4;
  if (markLength) *markLength = mark;
  return enc;
}

namespace {

#if defined(__SSE2__)
// The well-formedness check 32 bytes a step (core/text/encodings/utf8_check_avx2.h): runs of
// four ASCII steps cost one test, and the faults are asked for every 64 KiB, so a legacy file
// stops the check near its first non-UTF-8 byte. The last partial step is padded with NULs.
[[gnu::target("avx2")]] bool IsValidUtf8Avx2(const unsigned char* bytes, int64_t count) {
  Utf8CheckAvx2 check;
  Utf8CheckStart(check);
  int64_t i = 0;
  while (i + 128 <= count) {
    const int64_t stop = std::min(count - count % 128, i + 65536);
    for (; i < stop; i += 128) {
      const auto* q = reinterpret_cast<const __m256i*>(bytes + i);
      const __m256i a = _mm256_loadu_si256(q), b = _mm256_loadu_si256(q + 1), c = _mm256_loadu_si256(q + 2),
                    d = _mm256_loadu_si256(q + 3);
      if (!_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d)))) {
        Utf8CheckAscii(check, d);
        continue;
      }
      Utf8CheckFeed(check, a);
      Utf8CheckFeed(check, b);
      Utf8CheckFeed(check, c);
      Utf8CheckFeed(check, d);
    }
    if (!_mm256_testz_si256(check.faults, check.faults)) return false;
  }
  for (; i < count; i += 32) {
    alignas(32) unsigned char step[32] = {};
    std::memcpy(step, bytes + i, size_t(std::min<int64_t>(32, count - i)));
    Utf8CheckFeed(check, _mm256_load_si256(reinterpret_cast<const __m256i*>(step)));
  }
  return Utf8CheckWhole(check);
}
#endif

}  // namespace

int IsValidUtf8Buffer(const unsigned char* bytes, int64_t count) {
  if (count < 1) return 1;
  if (!bytes) return 0;
#if defined(__SSE2__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return IsValidUtf8Avx2(bytes, count) ? 1 : 0;
#endif
  for (int64_t i = 0; i < count;) {
    // Runs of ASCII, eight bytes at a time (most text is all ASCII).
    while (i + 8 <= count) {
      uint64_t word;
      std::memcpy(&word, bytes + i, sizeof word);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= count) break;
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    const int len = Utf8SequenceLength(bytes, i, count);
    if (len == 1) return 0;
    i += len;
  }
  return 1;
}

int IsValidUtf8BufferUnlessStopped(const unsigned char* bytes, int64_t count, const std::atomic<bool>& stop,
                                   int64_t stepBytes) {
  for (int64_t at = 0; at < count;) {
    if (stop.load(std::memory_order_relaxed)) return -1;
    int64_t end = std::min(count, at + std::max<int64_t>(1, stepBytes));
    while (end < count && bytes[end] >= 0x80) ++end;
    if (!IsValidUtf8Buffer(bytes + at, end - at)) return 0;
    at = end;
  }
  return 1;
}

int DecodeCodePageBytes(uint32_t codePage, const unsigned char* bytes, int64_t count, std::u16string& out) {
  out.clear();
  if (count < 1) return 1;
  if (!bytes) return 0;
  const std::string_view view(reinterpret_cast<const char*>(bytes), size_t(count));
  switch (codePage) {
    case 65001: out = Utf8ToUtf16(view); return 1;
    case 1200: DecodeUtf16(view, false, out); return 1;
    case 1201: DecodeUtf16(view, true, out); return 1;
    default: return Platform_CodePages::Decode(codePage, view, out) ? 1 : 0;
  }
}

int EncodeTextToCodePage(uint32_t codePage, std::u16string_view text, std::string* out, int* lossy) {
  if (out) out->clear();
  if (lossy) *lossy = 0;
  if (text.empty()) return 1;
  std::string bytes;
  bool lost = false;
  switch (codePage) {
    case 65001: bytes = Utf16ToUtf8(text); break;
    case 1200:
    case 1201:
      bytes.resize(text.size() * 2);
      for (size_t k = 0; k < text.size(); ++k) {
        const char hi = char(text[k] >> 8), lo = char(text[k] & 0xFF);
        bytes[2 * k] = codePage == 1200 ? lo : hi;
        bytes[2 * k + 1] = codePage == 1200 ? hi : lo;
      }
      break;
    default:
      if (!Platform_CodePages::Encode(codePage == 51932 ? 20932 : codePage, text, bytes, &lost)) return 0;
  }
  if (out) *out = std::move(bytes);
  if (lossy) *lossy = lost ? 1 : 0;
  return 1;
}

int EncodeTextToAnsi(std::u16string_view text, std::string* out) { return EncodeTextToCodePage(0, text, out, nullptr); }

int64_t DecodablePrefixLength(TextEncodingId encoding, const unsigned char* bytes, int64_t count) {
  if (count < 1) return 0;
  if (encoding == 1) return Utf8CompletePrefixLength(bytes, count);
  return encoding == 2 || encoding == 3 ? count & ~int64_t(1) : count;
}

int64_t Utf8CompletePrefixLength(const unsigned char* bytes, int64_t count) {
  if (!bytes || count < 1) return 0;
  // Only a lead byte among the last three can start a sequence that runs past the end, and a lead
  // is never part of another sequence: the first such lead is held back, from there on. (A walk
  // from the start, sequence by sequence, finds the same place; Live Tail asks this of every
  // read, so it must not cost a pass over the bytes.)
  for (int64_t i = std::max<int64_t>(0, count - 3); i < count; ++i) {
    const unsigned char b = bytes[i];
    const int need = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : 0;
    if (need && i + need >= count) return i;
  }
  return count;
}

int64_t FileUtf8MarkLength(int fd) {
  unsigned char head[3];
  ssize_t got;
  do got = ::pread(fd, head, sizeof head, 0);
  while (got < 0 && errno == EINTR);
  return got == 3 ? Utf8MarkLength(head, 3) : 0;
}
