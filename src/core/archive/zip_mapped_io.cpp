// The zip library's file calls over a mapping; see zip_mapped_io.h.
#include "core/archive/zip_mapped_io.h"

#include <minizip/ioapi.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/os/files/mapped_file.h"

namespace Platform_Archive {
namespace {

// Serves minizip's reads and seeks from a memory mapping instead of a file handle.
// OpenZipOverMapping passes minizip a table of these callbacks; the open callback creates one
// MappedStream, which each later callback gets back as its stream pointer. Seeking only changes
// the position, reading copies from there and advances it, and closing unmaps the view and frees
// the object.
struct MappedStream {
  Platform_Files::MappedFileView view;
  uint64_t position = 0;
  int error = 0;
};

voidpf ZCALLBACK OpenMapped(voidpf, const void* filename, int mode) {
  if (!filename || (mode & ZLIB_FILEFUNC_MODE_WRITE)) return nullptr;
  auto* s = new (std::nothrow) MappedStream;
  if (!s) return nullptr;
  // On failure no stream reaches minizip, so CloseMapped would never run for it and it must be
  // freed here.
  if (!Platform_Files::MapFileView(static_cast<const char*>(filename), s->view)) {
    delete s;
    return nullptr;
  }
  return s;
}

uLong ZCALLBACK ReadMapped(voidpf, voidpf stream, void* buf, uLong size) {
  auto* s = static_cast<MappedStream*>(stream);
  const uint64_t end = uint64_t(std::max<int64_t>(0, s->view.size));
  if (s->position >= end || size == 0) return 0;
  // Cuts the request to what remains: with 100 bytes mapped and position 90, asking for 30 copies
  // 10.
  const uint64_t n = std::min<uint64_t>(size, end - s->position);
  if (!Platform_Files::CopyMappedBytes(buf, s->view.viewAddress + s->position, int64_t(n))) {
    // A return of 0 also means end of file; this flag, which nothing resets, tells the two apart
    // through ErrorOfMapped.
    s->error = 1;
    return 0;
  }
  s->position += n;
  return uLong(n);
}

uLong ZCALLBACK WriteRefused(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellMapped(voidpf, voidpf stream) { return static_cast<MappedStream*>(stream)->position; }

long ZCALLBACK SeekMapped(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<MappedStream*>(stream);
  uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = s->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = uint64_t(std::max<int64_t>(0, s->view.size)); break;
    default: return -1;
  }
  // Refuses a sum that would wrap: base 100 plus UINT64_MAX - 50 would land at 49.
  if (offset > UINT64_MAX - base) return -1;
  s->position = base + offset;  // past the end is allowed; reads there give nothing
  return 0;
}

int ZCALLBACK CloseMapped(voidpf, voidpf stream) {
  auto* s = static_cast<MappedStream*>(stream);
  Platform_Files::UnmapFileView(s->view);
  delete s;
  return 0;
}

int ZCALLBACK ErrorOfMapped(voidpf, voidpf stream) { return static_cast<MappedStream*>(stream)->error; }

}  // namespace

void* OpenZipOverMapping(const std::string& path) {
  zlib_filefunc64_def calls{};
  calls.zopen64_file = OpenMapped;
  calls.zread_file = ReadMapped;
  calls.zwrite_file = WriteRefused;
  calls.ztell64_file = TellMapped;
  calls.zseek64_file = SeekMapped;
  calls.zclose_file = CloseMapped;
  calls.zerror_file = ErrorOfMapped;
  calls.opaque = nullptr;
  // minizip hands this path unchanged to OpenMapped, which casts it back to a char string.
  return unzOpen2_64(path.c_str(), &calls);
}

}  // namespace Platform_Archive
