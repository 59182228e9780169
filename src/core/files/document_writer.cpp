// Writers of document text in an encoding; see document_writer.h.
#include "core/files/document_writer.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/fd_io.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/files/file_safety.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"

namespace {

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

int WriteDocumentToFileWithEncoding(Document_Core::PieceTable& pt, const std::string& path, TextEncodingId encoding,
                                    int markChoice) {
  const TextEncodingId enc = NormalizeEncodingId(encoding, 0);
  bool mark = enc == 2 || enc == 3;
  if (markChoice == 0 || markChoice == 1) mark = markChoice == 1;
  if (enc > 3) mark = false;

  std::u16string text = Document_Core::GetText(pt, 0, Document_Core::GetLength(pt));
  if (Document_Core::GetLineEndingKind(pt) == 2) {
    std::u16string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (char16_t c : text) {
      if (c == u'\n') crlf.push_back(u'\r');
      crlf.push_back(c);
    }
    text.swap(crlf);
  }
  std::string body;
  if (!EncodeTextForEncoding(text, enc, body, nullptr)) return 0;
  std::u16string().swap(text);  // the body is all we need from here on

  const int fd = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  bool ok = true;
  if (mark) {
    const std::string_view bom = enc == 1 ? std::string_view("\xEF\xBB\xBF", 3)
                                 : enc == 2 ? std::string_view("\xFF\xFE", 2)
                                            : std::string_view("\xFE\xFF", 2);
    ok = Platform_Files::WriteAllBytes(fd, bom.data(), bom.size());
  }
  ok = ok && Platform_Files::WriteAllBytes(fd, body.data(), body.size());
  ok = ok && Document_Core::FlushFile(fd);
  if (close(fd) != 0) ok = false;
  if (!ok) return 0;
  pt.sourcePath = path;
  pt.modified = 0;
  pt.typingRun = 0;
  return 1;
}

int WriteTextChunkEncoded(int fileHandle, std::u16string_view text, TextEncodingId encoding) {
  if (fileHandle < 0) return 0;
  if (text.empty()) return 1;
  std::string bytes;
  if (!EncodeTextForEncoding(text, encoding, bytes, nullptr)) return 0;
  return Platform_Files::WriteAllBytes(fileHandle, bytes.data(), bytes.size()) ? 1 : 0;
}
