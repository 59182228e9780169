// The decoders behind DecompressStream; see decompress_stream.h.
#include "core/archive/decompress_stream.h"

#include <algorithm>
#include <bzlib.h>
#include <cstdint>
#include <cstdio>
#include <lzma.h>
#include <minizip/unzip.h>
#include <cstring>
#include <optional>
#include <vector>
#include <zlib.h>
#include <zstd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/archive/archive_kinds.h"
#include "core/archive/zip_mapped_io.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/regular_open.h"

namespace Platform_Archive {
namespace {

// A source file read in blocks, for the decoders that take their input from us.
class SourceFile {
 public:
  explicit SourceFile(const std::string& path) {
    const int fd = Platform_Files::OpenRegularForRead(path);
    f_ = fd < 0 ? nullptr : fdopen(fd, "rb");
    if (!f_ && fd >= 0) close(fd);
  }
  ~SourceFile() {
    if (f_) std::fclose(f_);
  }
  bool ok() const { return f_ != nullptr; }
  // Reads the next block; false at the end or on an error (error() tells which).
  size_t Read(unsigned char* buf, size_t n) { return std::fread(buf, 1, n, f_); }
  bool atEnd() const { return std::feof(f_) != 0; }
  bool error() const { return std::ferror(f_) != 0; }

 private:
  FILE* f_ = nullptr;
};

class GzipStream final : public DecompressStream {
 public:
  explicit GzipStream(gzFile f) : f_(f) {}
  ~GzipStream() override { gzclose(f_); }
  StreamStatus Read(unsigned char* out, size_t capacity, size_t& produced) override {
    produced = 0;
    const unsigned ask = unsigned(std::min<size_t>(capacity, 1u << 30));
    const int n = gzread(f_, out, ask);
    if (n < 0) return StreamStatus::Corrupt;
    if (n == 0) {
      // zlib answers 0 also when the data ends inside a member; it says so through gzerror.
      int err = Z_OK;
      gzerror(f_, &err);
      return err == Z_OK || err == Z_STREAM_END ? StreamStatus::End : StreamStatus::Corrupt;
    }
    produced = size_t(n);
    return StreamStatus::Ok;
  }

 private:
  gzFile f_;
};

class ZstdStream final : public DecompressStream {
 public:
  ZstdStream(const std::string& path) : src_(path), in_(ZSTD_DStreamInSize()) {
    ds_ = ZSTD_createDStream();
    if (ds_) ZSTD_initDStream(ds_);
  }
  ~ZstdStream() override {
    if (ds_) ZSTD_freeDStream(ds_);
  }
  bool ok() const { return ds_ && src_.ok(); }
  StreamStatus Read(unsigned char* out, size_t capacity, size_t& produced) override {
    produced = 0;
    for (;;) {
      // A call that filled the whole output may have more to give without new input.
      if (input_.pos >= input_.size && !pending_) {
        const size_t got = src_.Read(in_.data(), in_.size());
        if (got == 0) {
          if (src_.error()) return StreamStatus::Failed;
          // The data ended inside a frame: the file was cut.
          return frameDone_ ? StreamStatus::End : StreamStatus::Corrupt;
        }
        input_ = {in_.data(), got, 0};
      }
      ZSTD_outBuffer output{out, capacity, 0};
      const size_t before = input_.pos;

      lastResult_ = ZSTD_decompressStream(ds_, &output, &input_);
      if (ZSTD_isError(lastResult_)) return StreamStatus::Corrupt;
      // 0 means a frame just ended; a later call without input answers the size of the next
      // frame's header, so "inside a frame" is tracked rather than read off the last result.
      if (lastResult_ == 0) frameDone_ = true;
      else if (input_.pos != before) frameDone_ = false;
      pending_ = output.pos == output.size;
      if (output.pos > 0) {
        produced = output.pos;
        return StreamStatus::Ok;
      }
      if (input_.pos == before && input_.pos < input_.size) return StreamStatus::Corrupt;  // no progress
    }
  }

 private:
  SourceFile src_;
  std::vector<unsigned char> in_;
  ZSTD_inBuffer input_{nullptr, 0, 0};
  ZSTD_DStream* ds_ = nullptr;
  size_t lastResult_ = 0;
  bool pending_ = false;
  bool frameDone_ = false;
};

class Bzip2Stream final : public DecompressStream {
 public:
  explicit Bzip2Stream(const std::string& path) : src_(path), in_(65536) {
    open_ = BZ2_bzDecompressInit(&bz_, 0, 0) == BZ_OK;
  }
  ~Bzip2Stream() override {
    if (open_) BZ2_bzDecompressEnd(&bz_);
  }
  bool ok() const { return open_ && src_.ok(); }
  StreamStatus Read(unsigned char* out, size_t capacity, size_t& produced) override {
    produced = 0;
    for (;;) {
      if (bz_.avail_in == 0 && !src_.atEnd()) {
        const size_t got = src_.Read(in_.data(), in_.size());
        if (src_.error()) return StreamStatus::Failed;
        bz_.next_in = reinterpret_cast<char*>(in_.data());
        bz_.avail_in = unsigned(got);
      }
      if (!open_) {  // after a stream's end: another stream follows, or the file ends
        if (bz_.avail_in == 0) return StreamStatus::End;
        char* next = bz_.next_in;
        const unsigned avail = bz_.avail_in;
        bz_ = bz_stream{};
        bz_.next_in = next;
        bz_.avail_in = avail;
        if (BZ2_bzDecompressInit(&bz_, 0, 0) != BZ_OK) return StreamStatus::Corrupt;
        open_ = true;
      }
      bz_.next_out = reinterpret_cast<char*>(out);
      bz_.avail_out = unsigned(std::min<size_t>(capacity, 1u << 30));
      const unsigned before = bz_.avail_in;
      const int rc = BZ2_bzDecompress(&bz_);
      produced = size_t(reinterpret_cast<unsigned char*>(bz_.next_out) - out);
      if (rc < 0) return StreamStatus::Corrupt;
      if (rc == BZ_STREAM_END) {
        BZ2_bzDecompressEnd(&bz_);
        open_ = false;
      }
      if (produced > 0) return StreamStatus::Ok;
      if (rc == BZ_STREAM_END) continue;
      if (bz_.avail_in == 0 && src_.atEnd()) return StreamStatus::Corrupt;  // cut inside a stream
      if (bz_.avail_in == before && before != 0) return StreamStatus::Corrupt;
    }
  }

 private:
  SourceFile src_;
  std::vector<unsigned char> in_;
  bz_stream bz_{};
  bool open_ = false;
};

class XzStream final : public DecompressStream {
 public:
  explicit XzStream(const std::string& path) : src_(path), in_(131072) {
    open_ = lzma_stream_decoder(&xz_, kXzMemoryLimit, LZMA_CONCATENATED) == LZMA_OK;
  }
  ~XzStream() override {
    if (open_) lzma_end(&xz_);
  }
  bool ok() const { return open_ && src_.ok(); }
  StreamStatus Read(unsigned char* out, size_t capacity, size_t& produced) override {
    produced = 0;
    if (done_) return StreamStatus::End;
    for (;;) {
      if (xz_.avail_in == 0 && action_ == LZMA_RUN) {
        const size_t got = src_.Read(in_.data(), in_.size());
        if (src_.error()) return StreamStatus::Failed;
        xz_.next_in = in_.data();
        xz_.avail_in = got;
        if (got == 0) action_ = LZMA_FINISH;
      }
      xz_.next_out = out;
      xz_.avail_out = capacity;
      const lzma_ret rc = lzma_code(&xz_, action_);
      produced = capacity - xz_.avail_out;
      if (rc == LZMA_STREAM_END) {
        done_ = true;
        return produced > 0 ? StreamStatus::Ok : StreamStatus::End;
      }
      if (rc != LZMA_OK) return StreamStatus::Corrupt;  // also the memory limit and cut data
      if (produced > 0) return StreamStatus::Ok;
    }
  }

 private:
  SourceFile src_;
  std::vector<unsigned char> in_;
  lzma_stream xz_ = LZMA_STREAM_INIT;
  lzma_action action_ = LZMA_RUN;
  bool open_ = false;
  bool done_ = false;
};

// One entry of a zip archive, read raw and decoded here, so that its data is held to what its
// record declares: an entry that would give more bytes than its declared size stops there as
// damage (a record that says 10 bytes must not inflate to a gigabyte), and so does one that
// gives fewer, or whose checksum differs. The raw bytes come from the archive's current entry
// (closing the archive too when the stream owns it), or from a descriptor at the entry's span.
class ZipEntryStream final : public DecompressStream {
 public:
  ZipEntryStream(unzFile zip, bool ownsArchive, const ZipEntrySpan& facts)
      : zip_(zip), owns_(ownsArchive), facts_(facts), in_(65536) {
    Init();
  }
  ZipEntryStream(int fd, const ZipEntrySpan& span)
      : fd_(fd), rawAt_(span.dataStart), rawLeft_(span.compressedSize), facts_(span),
        in_(size_t(std::clamp<uint64_t>(span.compressedSize, 1, 65536))) {
    Init();
  }
  ~ZipEntryStream() override {
    if (inflating_) inflateEnd(&z_);
    if (zip_) unzCloseCurrentFile(zip_);
    if (owns_) unzClose(zip_);
  }
  bool ok() const { return facts_.method == 0 || inflating_; }
  StreamStatus Read(unsigned char* out, size_t capacity, size_t& produced) override {
    produced = 0;
    if (ended_) return *ended_;
    capacity = std::min<size_t>(capacity, 1u << 30);
    for (;;) {
      if (z_.avail_in == 0 && !inputEnd_) {
        const int n = ReadRaw();
        if (n < 0) return End(StreamStatus::Corrupt);
        if (n == 0) inputEnd_ = true;
        z_.next_in = in_.data();
        z_.avail_in = unsigned(n);
      }
      // Up to what the record leaves; once that is reached, one byte more is asked for into a
      // byte of our own: getting it shows the lie.
      const uint64_t left = facts_.declaredSize - std::min(total_, facts_.declaredSize);
      unsigned char probe = 0;
      unsigned char* into = left > 0 ? out : &probe;
      const size_t room = left > 0 ? size_t(std::min<uint64_t>(capacity, left)) : 1;
      bool streamEnd = false;
      size_t got = 0;
      if (facts_.method == 0) {
        got = std::min<size_t>(room, z_.avail_in);
        std::memcpy(into, z_.next_in, got);
        z_.next_in += got;
        z_.avail_in -= unsigned(got);
        streamEnd = inputEnd_ && z_.avail_in == 0;
      } else {
        z_.next_out = into;
        z_.avail_out = unsigned(room);
        const int rc = inflate(&z_, Z_NO_FLUSH);
        got = room - z_.avail_out;
        if (rc == Z_STREAM_END) streamEnd = true;
        else if (rc != Z_OK && !(rc == Z_BUF_ERROR && got == 0 && !inputEnd_)) return End(StreamStatus::Corrupt);
        else if (got == 0 && inputEnd_ && z_.avail_in == 0) return End(StreamStatus::Corrupt);  // cut short
      }
      if (left == 0 && got > 0) return End(StreamStatus::Corrupt);  // longer than its record says
      produced = got;
      total_ += produced;
      crc_ = crc32(crc_, out, unsigned(produced));
      if (streamEnd) {
        finished_ = true;
        if (total_ != facts_.declaredSize || crc_ != facts_.crc) ended_ = StreamStatus::Corrupt;
        else ended_ = StreamStatus::End;
      }
      if (produced > 0) return StreamStatus::Ok;  // the verdict at the end comes with the next call
      if (finished_) return *ended_;
    }
  }

 private:
  void Init() {
    if (facts_.method != 0) inflating_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK;
  }

  // The next raw bytes into in_: a count, 0 at their end, negative on a read error.
  int ReadRaw() {
    if (zip_) return unzReadCurrentFile(zip_, in_.data(), unsigned(in_.size()));
    const size_t ask = size_t(std::min<uint64_t>(rawLeft_, in_.size()));
    if (ask == 0) return 0;
    const long long n = Platform_Files::PreadUpTo(fd_, in_.data(), ask, off_t(rawAt_));
    if (n < 0) return -1;
    rawAt_ += uint64_t(n);
    rawLeft_ -= uint64_t(n);
    return int(n);  // 0 when the file ends first: the stream is then cut short
  }

  StreamStatus End(StreamStatus status) {
    ended_ = status;
    return status;
  }

  unzFile zip_ = nullptr;
  bool owns_ = false;
  int fd_ = -1;
  uint64_t rawAt_ = 0, rawLeft_ = 0;
  ZipEntrySpan facts_;
  std::vector<unsigned char> in_;
  z_stream z_{};
  bool inflating_ = false;
  bool inputEnd_ = false;
  bool finished_ = false;
  uint64_t total_ = 0;
  uLong crc_ = crc32(0, nullptr, 0);
  std::optional<StreamStatus> ended_;
};

// Opens the current entry of `zip` raw, for a ZipEntryStream; false when its local header is
// damaged or disagrees with the record.
bool OpenRawEntry(unzFile zip, const unz_file_info64& info, ZipEntrySpan& facts) {
  int method = 0, level = 0;
  if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK) return false;
  facts = {0, method, info.uncompressed_size, info.compressed_size, uint32_t(info.crc)};
  if (uLong(method) != info.compression_method) {
    unzCloseCurrentFile(zip);
    return false;
  }
  return true;
}

template <class T>
std::unique_ptr<DecompressStream> IfOpen(std::unique_ptr<T> s) {
  if (!s->ok()) return nullptr;
  return s;
}

// The current entry's whole name, however long: the library fills a buffer without a
// terminator when the name does not fit, so the buffer is sized from the entry's own record.
bool CurrentEntryName(unzFile zip, std::string& name, unz_file_info64& info) {
  name.clear();
  info = unz_file_info64{};
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  std::vector<char> buffer(size_t(info.size_filename) + 1, '\0');
  if (unzGetCurrentFileInfo64(zip, &info, buffer.data(), uLong(buffer.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  name.assign(buffer.data(), strnlen(buffer.data(), size_t(info.size_filename)));
  return true;
}

// Why an entry cannot be read, by its record, or empty when it can. The zip library would hand
// out an encrypted entry's bytes undeciphered, and those of a method it does not decode raw.
std::u16string_view EntryRefusal(const unz_file_info64& info) {
  if (info.flag & 1) return u"encrypted";
  if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) return u"unsupported compression method";
  return {};
}

}  // namespace

std::unique_ptr<DecompressStream> OpenDecompressStream(const std::string& path, int64_t kind) {
  switch (kind) {
    case kCompressionGzip: {
      gzFile f = gzopen(path.c_str(), "rb");
      if (!f) return nullptr;
      gzbuffer(f, 131072);
      return std::make_unique<GzipStream>(f);
    }
    case kCompressionZstd: return IfOpen(std::make_unique<ZstdStream>(path));
    case kCompressionBzip2: return IfOpen(std::make_unique<Bzip2Stream>(path));
    case kCompressionXz: return IfOpen(std::make_unique<XzStream>(path));
    default: return nullptr;
  }
}

std::unique_ptr<DecompressStream> OpenZipEntryStream(const std::string& path, const std::string& entryName,
                                                     int64_t& declaredSize) {
  declaredSize = 0;
  unzFile zip = unzOpen64(path.c_str());
  if (!zip) return nullptr;
  std::string full;
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    if (!CurrentEntryName(zip, full, info)) continue;
    const size_t slash = full.find_last_of('/');
    const std::string last = slash == std::string::npos ? full : full.substr(slash + 1);
    if (!entryName.empty() && entryName != full && entryName != last) continue;
    ZipEntrySpan facts;
    if (!EntryRefusal(info).empty() || !OpenRawEntry(zip, info, facts)) continue;
    declaredSize = int64_t(std::min<uint64_t>(info.uncompressed_size, INT64_MAX));
    auto stream = std::make_unique<ZipEntryStream>(zip, true, facts);
    if (!stream->ok()) return nullptr;
    return stream;
  }
  unzClose(zip);
  return nullptr;
}

ZipWalker::ZipWalker() = default;

ZipWalker::~ZipWalker() {
  if (zip_) unzClose(static_cast<unzFile>(zip_));
}

bool ZipWalker::Open(const std::string& path) {
  struct stat st {};
  fileSize_ = stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
  zip_ = OpenZipOverMapping(path);
  if (!zip_) zip_ = unzOpen64(path.c_str());  // a file that cannot be mapped is read as a stream
  return zip_ != nullptr;
}

bool ZipWalker::Next(std::string& name) {
  if (!zip_) return false;
  unzFile zip = static_cast<unzFile>(zip_);
  const int rc = started_ ? unzGoToNextFile(zip) : unzGoToFirstFile(zip);
  started_ = true;
  if (rc != UNZ_OK) {
    unz_global_info64 global{};
    if (rc != UNZ_END_OF_LIST_OF_FILE && unzGetGlobalInfo64(zip, &global) == UNZ_OK)
      unreached_ = std::max<int64_t>(1, int64_t(std::min<ZPOS64_T>(global.number_entry, INT64_MAX)) - visited_);
    return false;
  }
  ++visited_;
  unz_file_info64 info{};
  currentRefusal_ = CurrentEntryName(zip, name, info) ? EntryRefusal(info) : u"damaged entry record";
  currentCompressed_ = info.compressed_size;
  currentDeclared_ = info.uncompressed_size;
  currentCrc_ = uint32_t(info.crc);
  currentMethod_ = int(info.compression_method);
  return true;
}

bool ZipWalker::OpenCurrentChecked(ZipEntrySpan& span, std::u16string_view& whyNot) {
  unzFile zip = static_cast<unzFile>(zip_);
  whyNot = currentRefusal_;
  if (!zip || !whyNot.empty()) return false;
  unz_file_info64 info{};
  info.compression_method = uLong(currentMethod_);
  info.uncompressed_size = currentDeclared_;
  info.compressed_size = currentCompressed_;
  info.crc = currentCrc_;
  if (!OpenRawEntry(zip, info, span)) {
    whyNot = u"damaged entry header";
    return false;
  }
  const int64_t at = unzGetCurrentFileZStreamPos64(zip);
  const uint64_t start = uint64_t(at < 0 ? 0 : at);
  span.dataStart = start;
  if (at < 0 || currentCompressed_ > uint64_t(fileSize_) || start > uint64_t(fileSize_) - currentCompressed_) {
    whyNot = u"its data reaches past the end of the archive";
  } else if (currentCompressed_ > 0) {
    const uint64_t end = start + currentCompressed_;
    auto next = extents_.lower_bound(start);
    if ((next != extents_.end() && next->first < end) || (next != extents_.begin() && std::prev(next)->second > start))
      whyNot = u"its data overlaps another entry";
    else
      extents_.emplace(start, end);
  }
  if (!whyNot.empty()) {
    unzCloseCurrentFile(zip);
    return false;
  }
  return true;
}

std::unique_ptr<DecompressStream> ZipWalker::OpenCurrent(std::u16string_view& whyNot) {
  ZipEntrySpan span;
  if (!OpenCurrentChecked(span, whyNot)) return nullptr;
  auto stream = std::make_unique<ZipEntryStream>(static_cast<unzFile>(zip_), false, span);
  if (!stream->ok()) {
    whyNot = u"damaged entry header";
    return nullptr;
  }
  return stream;
}

bool ZipWalker::CurrentSpan(ZipEntrySpan& span, std::u16string_view& whyNot) {
  if (!OpenCurrentChecked(span, whyNot)) return false;
  unzCloseCurrentFile(static_cast<unzFile>(zip_));
  return true;
}

std::unique_ptr<DecompressStream> OpenZipSpanStream(int fd, const ZipEntrySpan& span) {
  auto stream = std::make_unique<ZipEntryStream>(fd, span);
  if (!stream->ok()) return nullptr;
  return stream;
}

}  // namespace Platform_Archive
