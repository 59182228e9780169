// The template index of a log document: every line reduced to its message template (leading
// timestamp and first bracketed group dropped; numbers, UUIDs and IPv4 addresses masked), lines
// grouped by template, and the grouping with the three most frequent templates published in the
// session's LogLevelIndex (log_level_index.h).
//
// It runs as deferred job kind 4 on the GUI thread, in steps of 2 ms (so that a job queued
// behind it still gets its step in the same 3 ms pump). Recent templates
// live in a ring of 65,536 entries whose copies stay within a budget that grows with the file
// (8 MiB up to 100 MiB, 32 MiB from 1 GiB on); a template that left the ring and comes again
// starts a new group. Every byte held is counted against the session's index memory budget;
// when the job ends it gives back what it frees (the ring and the copies), and the per-line
// share stays with the published table.
//
// Threads: GUI thread; the job flag and the memory counters change under the session's index
// mutex.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct DeferredJob;
struct EditorSession;

inline constexpr int64_t kTemplateRingCapacity = 65536;
inline constexpr int64_t kTemplateStepMicroseconds = 2000;

struct RecentTemplate {
  uint64_t hash = 0, prefixHash = 0;
  int64_t length = 0;
  int64_t firstLine = 0;
  int64_t bytesHeld = 0;
  std::string copy;        // empty: no copy (such an entry never matches)
  int64_t number = 0;
  bool hasCopy = false;
};

struct LogTemplateIndexState {
  EditorSession* session = nullptr;
  int64_t generation = 0;        // of the document the job started on; another one ends the job
  int64_t copyBudget = 0;
  int64_t bytesHeld = 0;
  int64_t ringHead = 0, ringTail = 0;
  std::vector<RecentTemplate> ring;
  int64_t ringCapacity = kTemplateRingCapacity;
  int64_t ringReserved = 0;      // index memory reserved for the ring
  int64_t perLineReserved = 0;   // index memory reserved for the three per-line arrays
  std::vector<int64_t> firstLineByNumber, countByFirstLine, templateOfLine;
  int64_t templateLimit = 0;
  int64_t templateCount = 0;
  int64_t lineCount = 1;
  // Speed only: where each template hash sits in the ring (entries with copies).
  std::unordered_multimap<uint64_t, int64_t> slotsByHash;
  std::string output;            // the template of the current line
};

// One step of a kind-4 job; sets job.done when finished.
void RunLogTemplateIndexJob(DeferredJob& job);
void FreeLogTemplateIndexState(void* state);

// The template of one UTF-8 line into `output` (resized to the bytes written, never more than
// the line's length).
int64_t NormalizeLogTemplate(const unsigned char* bytes, int64_t length, std::string& output);
// MurmurHash64A-style with sign-propagating shifts, and 64-bit FNV-1a.
uint64_t TemplateHash64(const unsigned char* bytes, int64_t length, uint64_t seed);
uint64_t Fnv1aHash64(const unsigned char* bytes, int64_t length);
// Fills the deferred-job queue's kind-4 slots.
void RegisterLogTemplateIndex();
