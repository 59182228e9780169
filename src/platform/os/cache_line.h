// The processor's cache line. What threads of one job each write at every item (a part's hits
// and counts, a batch's fill state) and keep side by side in one vector is put on lines of its
// own with alignas(kCacheLine): two threads writing into one line pass it back and forth between
// their cores at every write, which can cost more than the work itself.
#pragma once

#include <cstddef>

inline constexpr std::size_t kCacheLine = 64;
