// BufWriter (see buf_writer.h).
#include "tabular/buf_writer.h"
#include "core/files/document_writer.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/encodings/text_encodings.h"
#include "core/text/text_utf.h"
#include "platform/os/files/file_calls.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// Writes all bytes unless the file refuses: answers how many were written.
int64_t WriteFully(int64_t file, const char* from, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = Platform_Files::FileWrite(int(file), from + done, size_t(count - done));
    if (n < 0 && errno == EINTR) continue;
    // An error or a write of 0 bytes stops the loop; callers notice by comparing the count with
    // what they asked for.
    if (n <= 0) break;
    done += n;
  }
  return done;
}

// UTF-8 bytes re-encoded into the writer's encoding and written; a sequence cut at the end waits
// in the carry for the next block. False when the file refused a byte.
bool WriteEncoded(BufWriter* w, const char* from, int64_t count) {
  // The bytes kept back last time go in front. If one block ends in C3 and the next starts with
  // A9, C3 waits in the carry and both are converted together as U+00E9.
  std::string utf8(w->carry, size_t(w->carryLength));
  utf8.append(from, size_t(count));
  const int64_t whole = Utf8CompletePrefixLength(reinterpret_cast<const unsigned char*>(utf8.data()), int64_t(utf8.size()));
  w->carryLength = int64_t(utf8.size()) - whole;
  std::memcpy(w->carry, utf8.data() + whole, size_t(w->carryLength));
  std::string bytes;
  bool lost = false;
  if (!EncodeTextForEncoding(Utf8ToUtf16(std::string_view(utf8.data(), size_t(whole))), w->encoding, bytes, &lost))
    return false;
  // Set but not cleared here, so one lossy block marks the whole output.
  if (lost) w->lossy = 1;
  return WriteFully(w->file, bytes.data(), int64_t(bytes.size())) == int64_t(bytes.size());
}

// Every byte that leaves the writer goes through here.
bool WriteOut(BufWriter* w, const char* from, int64_t count) {
  // A sink takes precedence over the file and receives the bytes as they are, without re-encoding.
  if (w->sink) {
    try {
      w->sink->append(from, size_t(count));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  // With neither sink nor file the bytes are dropped and the write counts as done.
  if (w->file < 0) return true;
  if (w->encoding == 1) return WriteFully(w->file, from, count) == count;
  return WriteEncoded(w, from, count);
}

int64_t Room(const BufWriter* w) { return w->capacity - (w->writePosition - w->buffer); }

// Makes room for `need` bytes (need <= capacity), flushing when there is less.
bool Reserve(BufWriter* w, int64_t need) {
  if (w->error) return false;
  // A successful flush empties the buffer, so the full capacity is then free; that is why need may
  // not exceed it.
  return Room(w) >= need || BufWriter_Flush(w);
}

// Writes one to four bytes and answers how many, so out needs room for four. U+20AC gives E2 82
// AC.
int EncodeUtf8(uint32_t c, char* out) {
  if (c < 0x80) {
    out[0] = char(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = char(0xC0 | (c >> 6));
    out[1] = char(0x80 | (c & 0x3F));
    return 2;
  }
  // Surrogates and values past U+10FFFF have no UTF-8 form and become U+FFFD, which takes three
  // bytes.
  if (c >= 0x110000 || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x10000) {
    out[0] = char(0xE0 | (c >> 12));
    out[1] = char(0x80 | ((c >> 6) & 0x3F));
    out[2] = char(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = char(0xF0 | (c >> 18));
  out[1] = char(0x80 | ((c >> 12) & 0x3F));
  out[2] = char(0x80 | ((c >> 6) & 0x3F));
  out[3] = char(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace

int BufWriter_Init(BufWriter* writer, int64_t file, int64_t capacity) {
  if (!writer) return 0;
  writer->file = file;
  writer->capacity = capacity;
  writer->error = 0;
  writer->lossy = 0;
  writer->buffer = capacity >= 1 ? static_cast<char*>(std::malloc(size_t(capacity))) : nullptr;
  writer->writePosition = writer->buffer;
  if (!writer->buffer) {
    writer->capacity = 0;
    // The error stays set, so later writes fail early instead of touching the null buffer.
    writer->error = 1;
    return 0;
  }
  return 1;
}

// Once a write has failed, error makes this and later flushes answer 0. Success means the buffer
// is empty; with re-encoding, a cut sequence may still wait in the carry.
int BufWriter_Flush(BufWriter* writer) {
  BufWriter* w = writer;
  if (!w || w->error) return 0;
  const int64_t buffered = w->writePosition - w->buffer;
  if (buffered == 0) return 1;
  if (!WriteOut(w, w->buffer, buffered)) {
    w->error = 1;
    return 0;
  }
  w->writePosition = w->buffer;
  return 1;
}

int BufWriter_Write(BufWriter* writer, const void* source, int64_t length) {
  BufWriter* w = writer;
  if (!w) return 0;
  if (length <= 0) return 1;
  if (w->error) return 0;
  // With an empty buffer of 8 bytes, 7 are copied here, while 8 go straight to the output further
  // down.
  if (length < Room(w)) {  // strictly: a block of the whole capacity bypasses the buffer
    std::memcpy(w->writePosition, source, size_t(length));
    w->writePosition += length;
    return 1;
  }
  // What is buffered must leave first, or a large block written directly would overtake it.
  if (!BufWriter_Flush(w)) return 0;
  if (length < w->capacity) {
    std::memcpy(w->writePosition, source, size_t(length));
    w->writePosition += length;
    return 1;
  }
  if (!WriteOut(w, static_cast<const char*>(source), length)) {
    w->error = 1;
    return 0;
  }
  return 1;
}

int BufWriter_WriteBytes(BufWriter* writer, std::string_view bytes) {
  return BufWriter_Write(writer, bytes.data(), int64_t(bytes.size()));
}

int BufWriter_WriteByte(BufWriter* writer, int byte) {
  if (!writer || !Reserve(writer, 1)) return 0;
  *writer->writePosition++ = char(byte);
  return 1;
}

int BufWriter_WriteCrLf(BufWriter* writer) {
  if (!writer) return 0;
  // A one-byte buffer can never hold the pair, so it takes the general path.
  if (writer->capacity < 2) return BufWriter_Write(writer, "\r\n", 2);
  if (!Reserve(writer, 2)) return 0;
  *writer->writePosition++ = '\r';
  *writer->writePosition++ = '\n';
  return 1;
}

int BufWriter_WriteChar(BufWriter* writer, uint32_t codePoint) {
  char bytes[4];
  const int n = EncodeUtf8(codePoint, bytes);
  // A null writer also goes this way, and BufWriter_Write answers 0 for it.
  if (!writer || writer->capacity < n) return BufWriter_Write(writer, bytes, n);
  if (!Reserve(writer, n)) return 0;
  std::memcpy(writer->writePosition, bytes, size_t(n));
  writer->writePosition += n;
  return 1;
}

int BufWriter_WriteText(BufWriter* writer, std::u16string_view text) {
  BufWriter* w = writer;
  if (!w) return 0;
  if (text.empty()) return 1;
  if (w->error) return 0;
  if (w->capacity < 4) {
    // A buffer too small for one encoded character: a character at a time.
    for (size_t i = 0; i < text.size(); ++i) {
      uint32_t c = text[i];
      // A valid pair is joined and its second unit skipped: D83D DE00 gives 1F600. A lone
      // surrogate passes through and is replaced by U+FFFD in EncodeUtf8.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
      if (!BufWriter_WriteChar(w, c)) return 0;
    }
    return 1;
  }
  const char16_t* c = text.data();
  const char16_t* const end = c + text.size();
  while (c < end) {
    // Guarantees out <= stop below, so each round of the outer loop encodes at least one
    // character.
    if (Room(w) < 4 && !BufWriter_Flush(w)) return 0;
    char* out = w->writePosition;
    // With a capacity of 16 the last start is offset 12, whose character fills at most bytes 12 to
    // 15. One test per character is therefore enough.
    char* const stop = w->buffer + w->capacity - 4;  // room for one more character of any length
    while (c < end && out <= stop) {
      uint32_t u = *c++;
      if (u < 0x80) {
        *out++ = char(u);
        continue;
      }
      if (u >= 0xD800 && u <= 0xDBFF && c < end && *c >= 0xDC00 && *c <= 0xDFFF)
        u = 0x10000 + ((u - 0xD800) << 10) + (uint32_t(*c++) - 0xDC00);
      out += EncodeUtf8(u, out);
    }
    // The position is stored back only here, and it must be before the next flush, which takes the
    // buffered length from it.
    w->writePosition = out;
  }
  return 1;
}

int BufWriter_SetEncoding(BufWriter* writer, int64_t encoding) {
  if (!writer || writer->error) return 0;
  const TextEncodingId id = NormalizeEncodingId(encoding, 0);
  writer->encoding = id;
  // Bytes kept back under the previous encoding are discarded.
  writer->carryLength = 0;
  if (id != 2 && id != 3) return 1;
  const std::string_view mark = id == 2 ? std::string_view("\xFF\xFE", 2) : std::string_view("\xFE\xFF", 2);
  if (!BufWriter_Flush(writer)) return 0;
  // The mark is already in the target's byte order, so it goes directly to the file, past the
  // buffer and the re-encoding.
  if (writer->file >= 0 && WriteFully(writer->file, mark.data(), int64_t(mark.size())) < int64_t(mark.size())) {
    writer->error = 1;
    return 0;
  }
  return 1;
}

// Does not flush and does not close the file: whatever is still buffered is lost, so flush first
// and check the answer.
void BufWriter_Free(BufWriter* writer) {
  if (!writer) return;
  std::free(writer->buffer);
  writer->buffer = nullptr;
  writer->writePosition = nullptr;
}
