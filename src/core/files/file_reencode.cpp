// File re-encoding with atomic replacement; see file_reencode.h.
#include "core/files/file_reencode.h"

#include <cerrno>
#include <cstring>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/document_writer.h"
#include "core/text/encodings/encoding_errors.h"
#include "core/files/file_safety.h"
#include "core/text/number_text.h"
#include "core/text/encodings/text_decoding.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/files/regular_open.h"

namespace {

// Re-encodes a file in two layers. ReencodeFile works on memory alone: it settles the source
// encoding, decodes, unifies the line breaks, encodes, and reports a status code.
// ConvertFileAtomic wraps it with the disk work: it reads the whole file, stops early on a
// failure, an unchanged result or a dry run, and otherwise writes a temp, flushes it, makes the
// backup and commits, in that order. Each file it handles adds one to exactly one of the failed,
// unchanged and converted totals.
bool StartsWith(const unsigned char* p, int64_t n, const char* mark, int64_t len) {
  return n >= len && std::memcmp(p, mark, size_t(len)) == 0;
}

// One CR LF anywhere decides for 2, even in mixed text: "a\nb\r\nc" gives 2. CR LF must be looked
// for first, since it contains both of the other breaks. Text without a break counts as LF.
LineEndingChoice DetectLineEnding(const std::u16string& text) {
  if (text.find(u"\r\n") != std::u16string::npos) return 2;
  if (text.find(u'\n') != std::u16string::npos) return 1;
  if (text.find(u'\r') != std::u16string::npos) return 3;
  return 1;
}

void ApplyLineEnding(std::u16string& text, LineEndingChoice target) {
  // Breaks are brought to LF first, so the loop below meets one unit per break and cannot turn a
  // CR LF into CR CR LF.
  NormalizeLineBreaks(text);
  if (target != 2 && target != 3) return;
  std::u16string out;
  out.reserve(text.size() + text.size() / 16);
  for (char16_t c : text) {
    if (c != u'\n') out.push_back(c);
    else if (target == 2) out += u"\r\n";
    else out.push_back(u'\r');
  }
  text.swap(out);
}

bool ReadWhole(const std::string& path, std::string& bytes, std::u16string& error) {
  const int fd = Platform_Files::OpenRegularForRead(path);
  if (fd < 0) {
    error = u"Could not open source file for reading";
    return false;
  }
  struct stat st {};
  bool ok = fstat(fd, &st) == 0;
  if (ok) {
    bytes.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      // A read interrupted by a signal is repeated; an end of file or a real error leaves done
      // short, which fails the size check below.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += size_t(n);
    }
    ok = done == bytes.size();
  }
  close(fd);
  if (!ok) error = u"Could not read complete source file";
  return ok;
}

// The time and a random number from 0 to 100000 make a clash between two temps for the same file
// unlikely. The generator is per thread, so no lock is needed.
std::string TempSuffix() {
  static thread_local std::mt19937 rng(std::random_device{}());
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch()).count();
  return ".tmp_" + std::to_string(ms) + "_" + std::to_string(rng() % 100001);
}

}  // namespace

int ReencodeFile(const unsigned char* bytes, int64_t count, TextEncodingId sourceEncoding,
                 TextEncodingId targetEncoding, LineEndingChoice sourceLineEnding, LineEndingChoice targetLineEnding,
                 int64_t allowLossy, std::string* converted, std::string* status, std::u16string* warnings,
                 int64_t* substituted, TextEncodingId* usedSourceEncoding) {
  if (converted) converted->clear();
  if (warnings) warnings->clear();
  if (substituted) *substituted = 0;
  // Sets status and warning together and passes the result through, so each exit below leaves both
  // filled in.
  auto finish = [&](const char* code, std::u16string warning, int result) {
    if (status) *status = code;
    if (warnings) *warnings = std::move(warning);
    return result;
  };
  // Empty input is a success with nothing to convert; *usedSourceEncoding is not written on this
  // path.
  if (!bytes || count <= 0) return finish("UNCHANGED", {}, 1);

  TextEncodingId src = NormalizeEncodingId(sourceEncoding, 1);
  // Detection trusts a byte-order mark first. Without one, bytes that scan as 1 with no error are
  // taken as 1, and anything else as 4.
  if (src == 0) {
    if (StartsWith(bytes, count, "\xEF\xBB\xBF", 3)) src = 1;
    else if (StartsWith(bytes, count, "\xFF\xFE", 2)) src = 2;
    else if (StartsWith(bytes, count, "\xFE\xFF", 2)) src = 3;
    else {
      std::vector<EncodingErrorRecord> probe;
      src = ScanEncodingErrors(1, bytes, count, probe, 1) == 0 ? 1 : 4;
    }
  }
  if (usedSourceEncoding) *usedSourceEncoding = src;
  // The mark is skipped only when it belongs to the encoding in use, so it is neither scanned for
  // errors nor decoded as text.
  int64_t mark = 0;
  if (src == 1 && StartsWith(bytes, count, "\xEF\xBB\xBF", 3)) mark = 3;
  else if (src == 2 && StartsWith(bytes, count, "\xFF\xFE", 2)) mark = 2;
  else if (src == 3 && StartsWith(bytes, count, "\xFE\xFF", 2)) mark = 2;
  int64_t n = count - mark;

  int64_t errors = 0;
  if (n > 0) {
    std::vector<EncodingErrorRecord> list;
    errors = ScanEncodingErrors(src, bytes + mark, n, list, 0);
    if (errors > 0 && !allowLossy)
      return finish("FAILED_CORRUPT_SOURCE", FormatIntU16(errors) + u" invalid byte sequences in source", 0);
  }
  // Two-byte units need an even length: 7 bytes after the mark decode as 6. The error scan above
  // has already seen the odd byte.
  if (src == 2 || src == 3) n -= n % 2;
  std::u16string text;
  if (!DecodeBytesWithEncoding(src, std::string_view(reinterpret_cast<const char*>(bytes + mark), size_t(n)), text))
    return finish("FAILED_CORRUPT_SOURCE", {}, 0);

  // A choice of 0 falls back, the source's to detection and the target's to the source's, so 0 for
  // both keeps the detected style.
  const LineEndingChoice srcEnding = sourceLineEnding ? sourceLineEnding : DetectLineEnding(text);
  const LineEndingChoice dstEnding = targetLineEnding ? targetLineEnding : srcEnding;
  ApplyLineEnding(text, dstEnding);

  // Target 0 takes the resolved source encoding, not the requested one, which may itself have been
  // 0.
  const TextEncodingId dst = targetEncoding == 0 ? src : NormalizeEncodingId(targetEncoding, 0);
  std::string out;
  bool lossy = false;
  if (!EncodeTextForEncoding(text, dst, out, &lossy)) return finish("FAILED_WRITE_ENCODE", {}, 0);
  // EncodeTextForEncoding writes no mark, so UTF-16 output gets its own here; UTF-8 output goes
  // without one. Empty output stays empty.
  if (!out.empty() && dst == 2) out.insert(0, "\xFF\xFE");
  if (!out.empty() && dst == 3) out.insert(0, "\xFE\xFF");
  // Refused before *converted is assigned, so the caller gets no bytes from a refused conversion.
  if (lossy && !allowLossy) return finish("FAILED_LOSSY", u"Unrepresentable characters in target encoding", 0);

  if (converted) *converted = std::move(out);
  if (src == dst && srcEnding == dstEnding && errors == 0 && !lossy) return finish("UNCHANGED", {}, 1);
  if (lossy) {
    // This is a yes-or-no value, not a count: ten replaced characters still give 1, and
    // lostCharsCount receives the same.
    if (substituted) *substituted = 1;
    return finish("OK_LOSSY", u"Characters substituted due to target encoding limits", 1);
  }
  if (errors > 0) return finish("OK_CORRUPT_SOURCE", FormatIntU16(errors) + u" invalid byte sequences replaced in source", 1);
  return finish("OK", {}, 1);
}

void ConvertFileAtomic(const std::string& path, const BatchConvertOptions& options, BatchConvertFileResult& result,
                       BatchConvertTotals& totals) {
  result.path = path;
  result.targetEncoding = options.targetEncoding;
  result.targetLineEnding = options.targetLineEnding;
  // For failures of the disk steps; a refusal by ReencodeFile has already set result.status and
  // leaves its reason in result.warnings.
  auto failed = [&](const char* code, std::u16string error) {
    result.status = code;
    if (!error.empty()) result.error = std::move(error);
    ++totals.failed;
  };
  std::string source;
  std::u16string readError;
  if (!ReadWhole(path, source, readError)) return failed("FAILED_IO", readError);

  std::string converted;
  int64_t substituted = 0;
  TextEncodingId used = 0;
  const int ok = ReencodeFile(reinterpret_cast<const unsigned char*>(source.data()), int64_t(source.size()),
                              options.sourceEncoding, options.targetEncoding, options.sourceLineEnding,
                              options.targetLineEnding, options.allowLossy, &converted, &result.status,
                              &result.warnings, &substituted, &used);
  // Swapping with an empty string frees the source's memory before the file is written; clear()
  // could keep the capacity.
  std::string().swap(source);
  result.sourceEncoding = used;
  result.lostCharsCount = substituted;
  result.convertedSize = int64_t(converted.size());
  if (!ok) {
    ++totals.failed;
    return;
  }
  if (result.status == "UNCHANGED") {
    ++totals.unchanged;
    return;
  }
  // A dry run counts as converted what would have been rewritten, with convertedSize filled in,
  // but touches no file and adds nothing to replacedPaths.
  if (options.dryRun) {
    ++totals.converted;
    return;
  }

  Platform_Files::PendingReplacement pending;
  if (!Platform_Files::BeginReplacement(path, pending, 0644, TempSuffix()).ok)
    return failed("FAILED_TEMP_WRITE", u"Could not create temporary file for atomic write");
  if (!Platform_Files::WriteReplacement(pending, converted.data(), int64_t(converted.size())).ok) {
    Platform_Files::AbortReplacement(pending);
    return failed("FAILED_IO", u"Failed writing converted data");
  }
  // The new bytes are flushed before the backup and the rename, so a failure here still finds the
  // original in place and needs only the temp dropped.
  if (!Document_Core::FlushFile(pending.fd)) {
    Platform_Files::AbortReplacement(pending);
    return failed("FAILED_IO", u"Flush failed");
  }
  if (!Document_Core::MakeBackup(path)) {
    Platform_Files::AbortReplacement(pending);
    return failed("FAILED_BACKUP", u"Could not make the backup copy; the file was left unchanged");
  }
  if (!Platform_Files::CommitReplacement(pending).ok) {
    // The backup made just above is put back, in case the failed commit had already changed the
    // file.
    Document_Core::RestoreBackup(path);
    return failed("FAILED_ATOMIC_REPLACE", u"Could not atomically replace destination file");
  }
  // Only files really replaced on disk are listed, each with a ".bak" made during this call.
  totals.replacedPaths.push_back(path);
  ++totals.converted;
}
