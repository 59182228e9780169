// Archive fixture writers; see archive_fixtures.h.
#include "selfcheck/archives/archive_fixtures.h"

#include <bzlib.h>
#include <cstdio>
#include <cstring>
#include <lzma.h>
#include <vector>

#include "core/text/text_utf.h"

namespace {

// Writes small archive files: bare signatures for 7z and RAR, and complete tar, xz and bzip2 data
// holding one text. TarTestBytes lays out the tar header field by field in memory, while xz and
// bzip2 are compressed in memory by their libraries, so a failed compression leaves the path
// untouched. All of them put their bytes on disk through this one function.
bool WriteFile(const std::string& path, const void* data, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wbe");
  if (!f) return false;
  if (n) std::fwrite(data, 1, n, f);
  std::fclose(f);
  return true;
}

// The length is passed in because the signatures can contain zero bytes, where a C string would
// end.
void WriteSignature(const std::string& path, const char* signature, size_t n) {
  std::string bytes(signature, n);
  bytes.append(32, '\0');
  WriteFile(path, bytes.data(), bytes.size());
}

void PutOctal(char* field, uint64_t value, int digits) {
  // Fills the field from the right with leading zeros and no terminator: 1000 in 11 digits is
  // 00000001750. Digits that do not fit are lost at the top.
  for (int k = digits - 1; k >= 0; --k, value >>= 3) field[k] = char('0' + (value & 7));
}

}  // namespace

void Write7zTestFile(const std::string& path) { WriteSignature(path, "\x37\x7A\xBC\xAF\x27\x1C\x00\x04", 8); }
void WriteRar4TestFile(const std::string& path) { WriteSignature(path, "Rar!\x1A\x07\x00", 7); }
void WriteRar5TestFile(const std::string& path) { WriteSignature(path, "Rar!\x1A\x07\x01\x00", 8); }

std::string TarTestBytes(std::u16string_view memberName, std::u16string_view content) {
  const std::string name = Utf16ToUtf8(memberName);
  const std::string body = Utf16ToUtf8(content);
  char header[512] = {};
  // The header starts zeroed, so a shorter name is padded with zeros; a longer one is cut at the
  // field's 100 bytes.
  std::memcpy(header, name.data(), std::min<size_t>(name.size(), 100));
  std::memcpy(header + 100, "0000644", 7);
  PutOctal(header + 124, body.size(), 11);
  header[135] = ' ';
  std::memcpy(header + 136, "14000000000 ", 12);
  header[156] = '0';
  std::memcpy(header + 257, "ustar", 6);  // with its terminating zero
  std::memcpy(header + 263, "00", 2);
  // The tar checksum is summed with its own field read as spaces, so this must follow every other
  // field. Changing a header byte later would make the sum wrong.
  std::memset(header + 148, ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : header) sum += c;
  PutOctal(header + 148, sum, 6);
  header[154] = ' ';
  std::string out(header, sizeof header);
  out += body;
  // Content fills whole 512-byte blocks: 700 bytes get 324 zeros, 512 get none. The 1024 zeros
  // after it are the two empty blocks that end a tar.
  if (body.size() % 512) out.append(512 - body.size() % 512, '\0');
  out.append(1024, '\0');
  return out;
}

int WriteTarTestFile(const std::string& path, std::u16string_view memberName, std::u16string_view content) {
  const std::string bytes = TarTestBytes(memberName, content);
  return WriteFile(path, bytes.data(), bytes.size()) ? 1 : 0;
}

int WriteXzTestFile(const std::string& path, std::u16string_view text) {
  const std::string in = Utf16ToUtf8(text);
  // Allows a third more than the input plus 128 bytes, and at least 1024, so that even an empty
  // text has room for the xz headers.
  std::vector<uint8_t> out(std::max<size_t>(in.size() + in.size() / 3 + 128, 1024));
  size_t pos = 0;
  if (lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(in.data()), in.size(),
                              out.data(), &pos, out.size()) != LZMA_OK ||
      pos == 0)
    return 0;
  return WriteFile(path, out.data(), pos) ? 1 : 0;
}

int WriteBz2TestFile(const std::string& path, std::u16string_view text) {
  std::string in = Utf16ToUtf8(text);
  // One percent plus 600 bytes is the room bzip2 asks for. The call replaces this capacity with
  // the compressed size, which is then the length written.
  unsigned int capacity = unsigned(in.size() + in.size() / 100 + 600);
  std::vector<char> out(capacity);
  if (BZ2_bzBuffToBuffCompress(out.data(), &capacity, in.data(), unsigned(in.size()), 9, 0, 30) != BZ_OK) return 0;
  return WriteFile(path, out.data(), capacity) ? 1 : 0;
}
