// The convert command's input; see cli_convert_input.h.
#include "cli/data/cli_convert_input.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "cli/cli_public.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "platform/os/files/mapped_file.h"

namespace {

constexpr TextEncodingId kWindows1252 = 12;

bool StartsWith(std::string_view bytes, std::string_view magic) { return bytes.substr(0, magic.size()) == magic; }

// Binary formats told by their first bytes: they are not text under any encoding.
const char* BinaryKind(std::string_view bytes) {
  if (StartsWith(bytes, "PAR1")) return "a Parquet file";
  if (StartsWith(bytes, std::string_view("PK\x03\x04", 4))) return "a ZIP archive (an .xlsx workbook is one)";
  if (StartsWith(bytes, "SQLite format 3")) return "an SQLite database";
  return nullptr;
}

// UTF-16 text without a byte-order mark, told by where its NUL bytes stand: in the first 64 KiB
// every NUL is the high byte of a code unit (odd offsets: LE, even offsets: BE) and at least
// every other code unit has one, as in text of mostly ASCII or Latin letters. 0 when the pattern
// is not that plain (binary data, or text that could be either).
TextEncodingId Utf16WithoutMark(std::string_view bytes) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return 0;
  const size_t n = std::min<size_t>(bytes.size(), 65536);
  size_t even = 0, odd = 0;
  for (size_t i = 0; i + 1 < n; i += 2) {
    even += bytes[i] == '\0';
    odd += bytes[i + 1] == '\0';
  }
  const size_t units = n / 2;
  if (even == 0 && odd * 2 >= units) return 2;
  if (odd == 0 && even * 2 >= units) return 3;
  return 0;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

}  // namespace

std::string CliConvertInputAsUtf8(const std::string& path, std::string* readable, std::string* temporary) {
  *readable = path;
  temporary->clear();
  Platform_Files::MappedFileView view;
  if (!Platform_Files::MapFileView(path, view)) return {};  // an empty file maps to nothing: read as it is
  const std::string_view bytes(reinterpret_cast<const char*>(view.viewAddress), size_t(view.size));
  struct Unmap {
    Platform_Files::MappedFileView& v;
    ~Unmap() { Platform_Files::UnmapFileView(v); }
  } unmap{view};
  if (const char* kind = BinaryKind(bytes))
    return "The input " + path + " is " + kind + ", not delimited text: convert reads CSV, TSV and text files.";
  const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
  if (const std::u16string utf32 = Utf32MarkName(u, int64_t(bytes.size())); !utf32.empty())
    return "The input " + path + " is " + Utf16ToUtf8(utf32) + " text, which convert cannot read.";
  int64_t mark = 0;
  TextEncodingId encoding = DetectTextEncodingFromBuffer(u, int64_t(bytes.size()), &mark);
  const std::string_view body = bytes.substr(size_t(std::min<int64_t>(mark, int64_t(bytes.size()))));
  // No UTF-8 or 8-bit text holds NUL bytes: UTF-16 without a mark where the pattern of its NULs
  // says so plainly (its ASCII letters are valid UTF-8 too); binary data otherwise.
  const bool nuls = encoding == 4 ? body.find('\0') != std::string_view::npos
                                  : encoding == 1 && body.substr(0, 65536).find('\0') != std::string_view::npos;
  if (nuls && mark == 0) {
    if (const TextEncodingId utf16 = Utf16WithoutMark(body)) encoding = utf16;
    else if (encoding == 4)
      return "The input " + path + " holds binary data, not delimited text: convert reads CSV, TSV and text files.";
  }
  if (encoding == 1) return {};  // UTF-8 (its mark too) is read as it is
  if (encoding == 4) encoding = kWindows1252;
  std::u16string text;
  if (!DecodeBytesWithEncoding(encoding, body, text))
    return "The input " + path + " could not be decoded as " + Utf16ToUtf8(EncodingDisplayName(encoding)) + ".";
  int fd = -1;
  const std::string copy = CliCreatePrivateTempFile("qv_convert_in_", &fd);
  if (copy.empty() || fd < 0) return "Failed to create a temporary file.";
  *temporary = copy;
  const bool written = WriteAll(fd, Utf16ToUtf8(text));
  if (::close(fd) != 0 || !written) return "Failed to write a temporary copy of the input.";
  *readable = copy;
  return {};
}
