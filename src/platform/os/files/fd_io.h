// Whole reads and writes on file descriptors: retried on EINTR and on short transfers, so a
// caller either moved every byte or knows it did not.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace Platform_Files {

bool WriteAllBytes(int fd, const void* data, size_t n);
// false also when the file ended first.
bool ReadAllBytes(int fd, void* data, size_t n);
bool PreadAllBytes(int fd, void* data, size_t n, off_t at);
bool PwriteAllBytes(int fd, const void* data, size_t n, off_t at);
// Up to n bytes from `at` (fewer when the file ends first); -1 on a read error.
long long PreadUpTo(int fd, void* data, size_t n, off_t at);
// Asks the system to start writing [at, at + n) of a file to disk without waiting for it, so that
// a later fsync finds most of the work done; a hint, ignored where it is not supported.
void StartWriteback(int fd, off_t at, off_t n);

}  // namespace Platform_Files
