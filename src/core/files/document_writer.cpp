// Writers of document text in an encoding; see document_writer.h.
#include "core/files/document_writer.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/file_replace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/files/file_safety.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"

namespace {

// The slice with every LF that is not the end of a CR LF written as `newline`. A CR LF or a lone
// CR already in the text (a mapped original keeps the file's own bytes) is left as it is, so a
// mapped file keeps its line ends. afterCr carries whether the text before the slice ended in CR.
std::u16string_view WithLineBreaks(const std::u16string& slice, std::u16string_view newline, bool& afterCr,
                                   std::u16string& out) {
  const bool wasAfterCr = afterCr;
  afterCr = !slice.empty() && slice.back() == u'\r';
  if (newline == u"\n") return slice;
  out.clear();
  out.reserve(slice.size() + slice.size() / 16);
  for (size_t k = 0; k < slice.size(); ++k) {
    const char16_t c = slice[k];
    const bool endsCrLf = k > 0 ? slice[k - 1] == u'\r' : wasAfterCr;
    if (c == u'\n' && !endsCrLf) out += newline;
    else out.push_back(c);
  }
  return out;
}

void AppendUtf16Bytes(std::string& out, std::u16string_view text, bool bigEndian) {
  const size_t base = out.size();
  out.resize(base + text.size() * 2);
  for (size_t k = 0; k < text.size(); ++k) {
    const char hi = char(text[k] >> 8), lo = char(text[k] & 0xFF);
    out[base + 2 * k] = bigEndian ? hi : lo;
    out[base + 2 * k + 1] = bigEndian ? lo : hi;
  }
}

}  // namespace

bool EncodeTextForEncoding(std::u16string_view text, TextEncodingId encoding, std::string& bytes, bool* lossy) {
  bytes.clear();
  if (lossy) *lossy = false;
  const TextEncodingId enc = NormalizeEncodingId(encoding, 0);
  switch (enc) {
    case 1: AppendUtf16AsUtf8(bytes, text); return true;
    case 2: AppendUtf16Bytes(bytes, text, false); return true;
    case 3: AppendUtf16Bytes(bytes, text, true); return true;
    default: {
      int lost = 0;
      if (!EncodeTextToCodePage(EncodingCodePage(enc), text, &bytes, &lost)) return false;
      if (lossy) *lossy = lost != 0;
      return true;
    }
  }
}

int WriteByteOrderMark(int fileHandle, TextEncodingId encoding, int markChoice) {
  const TextEncodingId enc = NormalizeEncodingId(encoding, 0);
  bool mark = enc == 2 || enc == 3;
  if (markChoice == 0 || markChoice == 1) mark = markChoice == 1;
  if (!mark || enc > 3) return 1;
  const std::string_view bom = enc == 1   ? std::string_view("\xEF\xBB\xBF", 3)
                               : enc == 2 ? std::string_view("\xFF\xFE", 2)
                                          : std::string_view("\xFE\xFF", 2);
  return Platform_Files::WriteAllBytes(fileHandle, bom.data(), bom.size()) ? 1 : 0;
}

namespace {

// The mark (when chosen) and the text, a slice at a time, to `fd`, which stays open.
bool WriteEncodedDocument(const Document_Core::PieceTable& pt, int fd, TextEncodingId encoding, int markChoice) {
  const TextEncodingId enc = NormalizeEncodingId(encoding, 0);
  bool ok = WriteByteOrderMark(fd, enc, markChoice) != 0;
  // A slice at a time, so that a large document is never held twice more in memory.
  const std::u16string_view newline = LineBreakOfKind(Document_Core::GetLineEndingKind(pt));
  const int64_t length = Document_Core::GetLength(pt);
  std::u16string slice, converted;
  std::string body;
  bool afterCr = false;
  for (int64_t pos = 0; ok && pos < length;) {
    int64_t n = std::min<int64_t>(G_DocumentWriteSliceUnits, length - pos);
    slice.clear();
    Document_Core::AppendTextRange(pt, pos, n, slice);
    // A surrogate pair is encoded whole: its first half waits for the next slice.
    if (pos + n < length && n > 1 && IsHighSurrogate(slice.back())) {
      slice.pop_back();
      --n;
    }
    const std::u16string_view text = WithLineBreaks(slice, newline, afterCr, converted);
    ok = EncodeTextForEncoding(text, enc, body, nullptr) && Platform_Files::WriteAllBytes(fd, body.data(), body.size());
    pos += n;
  }
  return ok;
}

}  // namespace

int WriteDocumentToFileWithEncoding(Document_Core::PieceTable& pt, const std::string& path, TextEncodingId encoding,
                                    int markChoice) {
  const int fd = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  bool ok = WriteEncodedDocument(pt, fd, encoding, markChoice) && Document_Core::FlushFile(fd);
  if (close(fd) != 0) ok = false;
  if (!ok) return 0;
  pt.sourcePath = path;
  pt.modified = 0;
  pt.typingRun = 0;
  return 1;
}

int ReplaceFileWithDocumentEncoded(const Document_Core::PieceTable& pt, const std::string& path,
                                   TextEncodingId encoding, int markChoice, std::string* why) {
  Platform_Files::PendingReplacement rep;
  Platform_Files::ReplaceResult step = Platform_Files::BeginReplacement(path, rep, 0644, ".saving.tmp");
  if (step.ok && !WriteEncodedDocument(pt, rep.fd, encoding, markChoice)) {
    const int error = errno;
    Platform_Files::AbortReplacement(rep);
    step.ok = false;
    step.message = "The text could not be written to " + path + ": " + std::strerror(error ? error : EIO) + ".";
  } else if (step.ok) {
    step = Platform_Files::CommitReplacement(rep);
  }
  if (!step.ok && why) *why = step.message;
  return step.ok ? 1 : 0;
}

int WriteTextChunkEncoded(int fileHandle, std::u16string_view text, TextEncodingId encoding) {
  if (fileHandle < 0) return 0;
  if (text.empty()) return 1;
  std::string bytes;
  if (!EncodeTextForEncoding(text, encoding, bytes, nullptr)) return 0;
  return Platform_Files::WriteAllBytes(fileHandle, bytes.data(), bytes.size()) ? 1 : 0;
}
