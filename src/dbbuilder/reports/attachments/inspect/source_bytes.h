// Reading an attachment's source file whole, within a bound: the embedding and the image decoders
// read through it. Only a regular file is read (a FIFO or device planted under the name is
// refused without blocking), and never more than maxBytes: a file that is larger, or grew past
// the bound while being read, is refused rather than truncated.
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

// 1 with the bytes in *out; 0 when the file is not a regular file, cannot be read or is larger
// than maxBytes.
int ReadSourceBytes(const std::u16string& path, int64_t maxBytes, std::string* out);
// The size of a regular file (links followed); -1 for anything else.
int64_t RegularFileSize(const std::u16string& path);

}  // namespace Dbb
