// Read-only memory mappings of whole files, and the guard that makes reading them safe.
//
// A `MappedFileView` holds the mapping of one file: the open descriptor, the view (the mapped
// bytes, PROT_READ + MAP_SHARED) and the size in bytes at the time of the (re)mapping. An empty
// file has a descriptor but no view. The record owns what it holds; UnmapFileView releases it.
//
// Another process may truncate a mapped file. Touching a page past the new end raises SIGBUS,
// which would kill the program. Every read of view bytes therefore runs inside
// RunGuardedMappedRead(): a process-wide SIGBUS handler turns a fault inside a guarded read into
// a failed read (the function answers false) instead of a crash. A fault outside a guard keeps
// the default behaviour. The guard costs one sigsetjmp per call, so callers guard whole loops,
// not single bytes.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

namespace Platform_Files {

struct FileProbe;

struct MappedFileView {
  int fileHandle = -1;                 // descriptor opened O_RDONLY; -1 = none
  int64_t mappingHandle = 0;           // 1 while `viewAddress` holds a mapping, 2 a copy in memory, else 0
  const unsigned char* viewAddress = nullptr;  // first byte of the view; null for an empty file
  int64_t size = 0;                    // bytes mapped (the file's size when it was mapped)
};

// Maps the file at `path`. On failure the record is left empty and 0 is returned.
int MapFileView(const std::string& path, MappedFileView& view);
// The same, but a file of at most `copyBytes` is read into a copy in memory instead (mappingHandle
// 2), which every reader of a view reads and UnmapFileView lets go alike: for many small files a
// copy costs less than a mapping, whose making and removal hold up the process's other threads
// (each takes the process's memory map for itself, and a removal interrupts every processor the
// threads run on). Remapping a copy maps the file.
int MapOrCopyFileView(const std::string& path, MappedFileView& view, int64_t copyBytes);
// The same for a file already open for reading: the view takes the descriptor over (it is closed
// on failure too).
int MapOrCopyOpenFile(int fd, MappedFileView& view, int64_t copyBytes);
// The same for the file a probe opened (file_probe.h), whose descriptor the view takes over; when
// the probe's head holds the whole file, the copy is made from it without reading again.
int MapOrCopyProbedFile(FileProbe& probe, MappedFileView& view, int64_t copyBytes);
// Maps the same open file again at its current size (after it grew or shrank). On failure the
// old view is gone and 0 is returned; the descriptor stays open.
int RemapFileView(MappedFileView& view);
void UnmapFileView(MappedFileView& view);
// A second mapping of the file `from` has open (the same file, even when its path now names
// another): `to` gets its own descriptor and view, at the file's current size. 0 when the
// descriptor cannot be duplicated, the mapping fails or the file is now shorter than `from`'s view.
int DuplicateFileView(const MappedFileView& from, MappedFileView& to);
// Gives back the resident pages of view bytes [from, to) that a one-pass reader is done with (the
// whole pages inside the range; the file's data stays in the page cache), so that streaming a
// large file keeps the process's resident set small. Reading them again maps them in again.
// Answers where the released pages end (`from` when none were), the `from` of the next call.
int64_t ReleaseMappedPages(const MappedFileView& view, int64_t from, int64_t to);
// The same for the whole pages inside [from, to), which must lie in a read-only mapping of a file
// (never in a copy: its bytes would be lost). Several threads may release parts of one mapping at
// once; each pays for its own page-table entries, where removing the mapping pays for all of them
// on one thread. Answers where the released pages end (`from` when none were).
const unsigned char* ReleaseMappedRange(const unsigned char* from, const unsigned char* to);
// The same for the one page that holds `at` (of such a mapping): the page two neighbouring
// ranges share, which neither gives back whole.
void ReleaseMappedPageAt(const unsigned char* at);

// Runs fn(ctx) so that a SIGBUS raised by touching mapped memory ends it early. Answers true
// when fn ran to its end, false when a fault cut it short. Guards nest. fn must not hold
// resources that need releasing when it is cut short (it is left with siglongjmp).
bool RunGuardedMappedRead(void (*fn)(void*), void* ctx);

// How many guarded reads a fault has cut short in this process so far, on any thread: a run that
// reads a mapped file compares it before and after to learn whether the file was cut under it.
int64_t GuardedReadFaultCount();

template <class F>
bool GuardedMappedRead(F&& f) {
  return RunGuardedMappedRead([](void* c) { (*static_cast<F*>(c))(); }, &f);
}

// A program-wide SIGBUS handler (a crash reporter, say) that must not take faults of guarded reads
// away from the guard: the guard stays installed and hands every SIGBUS outside a guarded read to
// `action`. Works whether it is called before or after the first mapping; a later call replaces
// the earlier action.
void InstallBusHandlerBehindGuard(const struct sigaction& action);

// Copies n bytes of mapped memory; false when the pages are gone (the file was truncated).
bool CopyMappedBytes(void* dst, const unsigned char* src, int64_t n);

}  // namespace Platform_Files
