// BufLineReader (see buf_line_reader.h).
#include "tabular/buf_line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/folders.h"

namespace {

// Reads until `want` bytes arrived or the file has no more. A pipe or a terminal hands out
// short reads long before its end; taking one of those for "buffer full" would cut a line in
// two, so only a read of 0 bytes (or an error) ends the data.
// With `untilLineFeed` a read that brings a line feed ends the refill early (streams).
int64_t ReadFully(BufLineReader* r, char* into, int64_t want, bool untilLineFeed, bool& ended) {
  const int lineEnd = static_cast<unsigned char>(r->lineEnd);
  int64_t got = 0;
  while (got < want) {
    if (r->beforeRead) r->beforeRead(r->beforeReadUser);
    const ssize_t n = ::read(int(r->file), into + got, size_t(want - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) r->readFailed = 1;
      ended = true;
      break;
    }
    got += n;
    if (untilLineFeed && std::memchr(into + got - n, lineEnd, size_t(n))) break;
  }
  return got;
}

// Decodes `n` bytes of UTF-16 text (after what an earlier call kept back) onto r->decoded. An odd
// byte, and a high surrogate at the end, wait for the next bytes; at the file's end (`last`)
// they are decoded as they stand (an unpaired surrogate or a lone byte becomes U+FFFD).
void DecodeUtf16(BufLineReader* r, const char* bytes, int64_t n, bool last) {
  std::string& held = r->undecoded;
  held.append(bytes, size_t(n));
  const bool big = r->utf16 == 3;
  std::u16string units;
  units.reserve(held.size() / 2);
  size_t i = 0;
  for (; i + 1 < held.size(); i += 2) {
    const auto a = static_cast<unsigned char>(held[i]), b = static_cast<unsigned char>(held[i + 1]);
    units.push_back(char16_t(big ? (a << 8) | b : (b << 8) | a));
  }
  if (!last && !units.empty() && IsHighSurrogate(units.back())) {
    units.pop_back();
    i -= 2;
  }
  held.erase(0, i);
  if (last && !held.empty()) {
    units.push_back(u'\xFFFD');
    held.clear();
  }
  if (r->decodedAt >= r->decoded.size()) {
    r->decoded.clear();
    r->decodedAt = 0;
  }
  r->decoded += Utf16ToUtf8(units);
}

// ReadFully for UTF-16 text: up to `want` bytes of its UTF-8, decoded from the file as needed.
int64_t ReadDecoded(BufLineReader* r, char* into, int64_t want, bool untilLineFeed, bool& ended) {
  const int lineEnd = static_cast<unsigned char>(r->lineEnd);
  int64_t got = 0;
  while (got < want) {
    if (r->decodedAt < r->decoded.size()) {
      const int64_t n = std::min<int64_t>(want - got, int64_t(r->decoded.size() - r->decodedAt));
      std::memcpy(into + got, r->decoded.data() + r->decodedAt, size_t(n));
      r->decodedAt += size_t(n);
      got += n;
      if (untilLineFeed && std::memchr(into + got - n, lineEnd, size_t(n))) break;
      continue;
    }
    if (r->fileEnded) {
      ended = true;
      break;
    }
    char bytes[65536];
    bool fileEnded = false;
    const int64_t n = ReadFully(r, bytes, int64_t(sizeof bytes), untilLineFeed, fileEnded);
    r->fileEnded = fileEnded;
    DecodeUtf16(r, bytes, n, fileEnded);
  }
  return got;
}

int64_t Fill(BufLineReader* r, char* into, int64_t want, bool untilLineFeed, bool& ended) {
  return r->utf16 ? ReadDecoded(r, into, want, untilLineFeed, ended) : ReadFully(r, into, want, untilLineFeed, ended);
}

}  // namespace

bool LinesEndInLoneCr(const char* head, int64_t length) {
  // A CR that is the head's last byte may have its LF right after the head: it tells nothing.
  const size_t n = size_t(std::max<int64_t>(length, 0));
  return n >= 2 && !std::memchr(head, '\n', n) && std::memchr(head, '\r', n - 1);
}

namespace {

// The first fill of a text: its mark stepped over, its line end chosen.
void BeginTextAtFirstFill(BufLineReader* r) {
  const bool pickLineEnd = r->text == 2;
  r->text = 0;
  const char* b = r->buffer;
  r->markLength = Utf8MarkLength(reinterpret_cast<const unsigned char*>(b), r->filled);
  r->position = r->markLength;
  if (const int utf16 = Utf16MarkEncoding(reinterpret_cast<const unsigned char*>(b), r->filled)) {
    // The raw bytes read so far become the first to decode; the buffer is filled anew with UTF-8.
    r->utf16 = utf16;
    r->markLength = 2;
    r->fileEnded = r->endOfFile != 0;
    DecodeUtf16(r, b + 2, r->filled - 2, r->fileEnded);
    bool ended = false;
    r->filled = ReadDecoded(r, r->buffer, r->capacity, r->streaming != 0, ended);
    r->endOfFile = ended ? 1 : 0;
    r->position = 0;
  }
  if (pickLineEnd && LinesEndInLoneCr(b + r->position, r->filled - r->position)) r->lineEnd = '\r';
}

int Deliver(BufLineReader* r, int64_t from, int64_t to, bool dropFinalCr, const char** line, int64_t* length) {
  dropFinalCr = dropFinalCr && r->lineEnd == '\n';
  int64_t len = to - from;
  r->endedWithCr = dropFinalCr && len >= 1 && r->buffer[to - 1] == '\r' ? 1 : 0;
  len -= r->endedWithCr;
  if (line) *line = r->buffer + from;
  if (length) *length = len;
  return 1;
}

}  // namespace

int BufLineReader_Init(BufLineReader* reader, int64_t file, int64_t capacity) {
  if (!reader) return 0;
  reader->file = file;
  reader->capacity = capacity;
  reader->filled = 0;
  reader->position = 0;
  reader->endOfFile = 0;
  reader->readFailed = 0;
  reader->piece = 0;
  reader->endedWithCr = 0;
  reader->streaming = 0;
  reader->beforeRead = nullptr;
  reader->beforeReadUser = nullptr;
  reader->lineEnd = '\n';
  reader->text = 0;
  reader->markLength = 0;
  reader->utf16 = 0;
  reader->decoded.clear();
  reader->decodedAt = 0;
  reader->undecoded.clear();
  reader->fileEnded = false;
  reader->buffer = capacity >= 1 ? static_cast<char*>(std::malloc(size_t(capacity))) : nullptr;
  return reader->buffer ? 1 : 0;
}

int BufLineReader_Next(BufLineReader* reader, const char** line, int64_t* length) {
  BufLineReader* r = reader;
  if (!r || !r->buffer) return 0;
  r->piece = 0;
  if (r->endOfFile && r->position >= r->filled) return 0;

  const char* base = r->buffer;
  const int lineEnd = static_cast<unsigned char>(r->lineEnd);
  if (const void* lf = std::memchr(base + r->position, lineEnd, size_t(r->filled - r->position))) {
    const int64_t p = static_cast<const char*>(lf) - base;
    const int64_t from = r->position;
    r->position = p + 1;
    return Deliver(r, from, p, true, line, length);
  }
  if (r->endOfFile) {
    // The rest is the last line, without a line feed.
    const int64_t from = r->position;
    r->position = r->filled;
    Deliver(r, from, r->filled, true, line, length);
    return r->filled - from >= 1 ? 1 : 0;
  }

  // Refill: keep the unread tail at the start, read after it.
  const int64_t remaining = r->filled - r->position;
  if (remaining >= 1 && r->position >= 1) std::memmove(r->buffer, r->buffer + r->position, size_t(remaining));
  bool ended = false;
  const int64_t got = Fill(r, r->buffer + remaining, r->capacity - remaining, r->streaming != 0, ended);
  if (ended) r->endOfFile = 1;
  r->filled = remaining + got;
  r->position = 0;
  if (r->text) BeginTextAtFirstFill(r);
  const int64_t from = r->position;
  // Nothing read, or only a mark that filled the buffer: the end, or a refill after the mark.
  if (r->filled <= from) return r->endOfFile ? 0 : BufLineReader_Next(reader, line, length);

  // The tail held no line end, so only the new bytes need a look.
  const int64_t look = std::max(remaining, from);
  if (const void* lf = std::memchr(base + look, static_cast<unsigned char>(r->lineEnd), size_t(r->filled - look))) {
    const int64_t p = static_cast<const char*>(lf) - base;
    r->position = p + 1;
    return Deliver(r, from, p, true, line, length);
  }
  // No line end in the whole buffer: a full buffer is one piece of a long line (its last byte
  // kept even when it is a CR); otherwise the data ended and this is the last line.
  const bool piece = r->filled == r->capacity && !r->endOfFile;
  r->piece = piece ? 1 : 0;
  r->position = r->filled;
  return Deliver(r, from, r->filled, !piece, line, length);
}

void BufLineReader_BeginText(BufLineReader* reader, bool loneCrEndsLines) {
  if (reader && reader->filled == 0 && reader->position == 0) reader->text = loneCrEndsLines ? 2 : 1;
}

int BufLineReader_NextWhole(BufLineReader* reader, std::string& spill, int64_t maxBytes, const char** line,
                            int64_t* length) {
  const char* part;
  int64_t partLength;
  if (!BufLineReader_Next(reader, &part, &partLength)) return 0;
  if (!reader->piece) {
    if (partLength > maxBytes) return -1;
    if (line) *line = part;
    if (length) *length = partLength;
    return 1;
  }
  spill.assign(part, size_t(partLength));
  while (reader->piece) {
    if (int64_t(spill.size()) > maxBytes) return -1;
    // The line ends with the next part. None, or an empty last part that is the line feed
    // itself, means that the previous piece ended right before the line end, so its final CR is
    // the line end's. An empty last part that was a CR (dropped as the line end's) leaves the
    // piece's CR in the line.
    if (!BufLineReader_Next(reader, &part, &partLength) ||
        (partLength == 0 && !reader->piece && *part != '\r')) {
      reader->endedWithCr = reader->lineEnd == '\n' && !spill.empty() && spill.back() == '\r' ? 1 : 0;
      if (reader->endedWithCr) spill.pop_back();
      break;
    }
    spill.append(part, size_t(partLength));
  }
  if (int64_t(spill.size()) > maxBytes) return -1;
  if (line) *line = spill.data();
  if (length) *length = int64_t(spill.size());
  return 1;
}

void BufLineReader_Free(BufLineReader* reader) {
  if (!reader) return;
  std::free(reader->buffer);
  reader->buffer = nullptr;
}

int OpenUtf8CopyOfUtf16Text(int fd) {
  unsigned char head[4] = {};
  const ssize_t headBytes = ::pread(fd, head, sizeof head, 0);
  if (Utf16MarkEncoding(head, headBytes > 0 ? headBytes : 0) == 0) return -1;
  const std::string dir = Platform_Folders::EnsurePrivateTempDir();
  if (dir.empty()) return -2;
  std::string name = dir + "/qv_utf8_copy_XXXXXX";
  const int copy = ::mkstemp(name.data());
  if (copy < 0) return -2;
  ::unlink(name.c_str());
  BufLineReader reader;
  bool written = ::lseek(fd, 0, SEEK_SET) == 0 && BufLineReader_Init(&reader, fd, 262144) == 1;
  BufLineReader_BeginText(&reader, false);
  std::string block;
  const char* line = nullptr;
  int64_t length = 0;
  while (written && BufLineReader_Next(&reader, &line, &length)) {
    block.append(line, size_t(length));
    // The line's own end, if any: the last line may have none, or end in a CR alone.
    const bool lineFeed = reader.position >= 1 && reader.buffer[reader.position - 1] == '\n';
    if (!reader.piece && (lineFeed || reader.endedWithCr)) block += lineFeed ? (reader.endedWithCr ? "\r\n" : "\n") : "\r";
    if (block.size() >= 262144) {
      written = Platform_Files::WriteAllBytes(copy, block.data(), block.size());
      block.clear();
    }
  }
  if (written) written = Platform_Files::WriteAllBytes(copy, block.data(), block.size());
  BufLineReader_Free(&reader);
  if (!written) {
    ::close(copy);
    return -2;
  }
  return copy;
}
