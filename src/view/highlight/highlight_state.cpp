// Highlight records, the background state pass and the style-run cache; see highlight_state.h.
#include "view/highlight/highlight_state.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <string>
#include <unordered_map>

#include "core/work/frame_budget.h"
#include "platform/os/files/mapped_file.h"
#include "view/highlight/grammar_files.h"
#include "view/highlight/line_tokenizers.h"

namespace {

// Serves two paths that share one HighlightRecord per document key. Painting calls
// GetLineStyleRuns, which hashes the line by itself, reuses the cached runs if the key still
// matches and otherwise tokenizes and stores; it does not read the chained line states. The
// background path, AdvanceHighlightStates, chains those states onward from firstDirtyLine and
// saves its place in the record between slices. SetDocumentLanguage and InvalidateHighlightFrom
// restart that pass and drop cached runs. A line provider must be registered first: without one,
// lines get no runs and the pass returns with pending still set.
HighlightLineProvider g_provider = nullptr;
// One counter serves all records, so two restarts never share a number and 0 stays the mark of a
// new record.
uint64_t g_generationCounter = 0;  // incremented before every use, never reset

// The unique_ptr keeps a HighlightRecord pointer valid while other documents are added and the map
// rehashes.
std::unordered_map<const void*, std::unique_ptr<HighlightRecord>>& Records() {
  static std::unordered_map<const void*, std::unique_ptr<HighlightRecord>> records;
  return records;
}

// The pass looks at the clock after this many lines or bytes, whichever comes first.
constexpr int64_t kClockCheckLines = 32;
constexpr int64_t kClockCheckBytes = 64 * 1024;
// However little of the frame other work left, and whatever waits for the thread, a slice runs
// this long, so that the states move on.
constexpr int64_t kMinimumSliceUs = 1000;

// A steady clock, so a change of the system time cannot stretch or cut a slice.
int64_t NowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The hash of provider bytes, read inside the mapped-read guard; false when the pages are gone.
bool GuardedHash(const unsigned char* bytes, int64_t count, uint32_t seed, uint32_t* out) {
  uint32_t h = 0;
  const bool ok = Platform_Files::GuardedMappedRead([&] { h = HashLineBytes(bytes, count, seed); });
  *out = h;
  return ok;
}

// Keeps lineRuns, paintOrder and cachedRunCount in step. The map entry goes last because the run
// count and the list position are read from it.
void EraseEntry(HighlightRecord& record, std::map<int64_t, CachedLineRuns>::iterator it) {
  record.cachedRunCount -= int64_t(it->second.runs.size());
  record.paintOrder.erase(it->second.paintPosition);
  record.lineRuns.erase(it);
}

// Least recently painted lines leave until the cache is within its bounds; `keep` stays.
void TrimRunCache(HighlightRecord& record, int64_t keep) {
  while ((int64_t(record.lineRuns.size()) > kRunCacheLineLimit || record.cachedRunCount > kRunCacheRunLimit) &&
         !record.paintOrder.empty()) {
    int64_t victim = record.paintOrder.front();
    // `keep` is passed over even when it is the oldest. If it is the only line left, the loop ends
    // with the cache over its bound, as with one line of more than 1,000,000 runs.
    if (victim == keep) {
      if (record.paintOrder.size() == 1) break;
      victim = *std::next(record.paintOrder.begin());
    }
    EraseEntry(record, record.lineRuns.find(victim));
  }
}

void StoreCachedRuns(HighlightRecord& record, CachedLineRuns& entry, uint32_t lineKey, const std::vector<StyleRun>& runs) {
  record.cachedRunCount -= int64_t(entry.runs.size());
  // Swapping with an empty vector gives the old memory back before the new runs are copied;
  // clear() would keep the capacity.
  std::vector<StyleRun>().swap(entry.runs);
  entry.lineKey = lineKey;
  try {
    entry.runs = runs;
  } catch (const std::bad_alloc&) {
    entry.runs.clear();  // the key stays: the line is uncoloured until its text changes
  }
  record.cachedRunCount += int64_t(entry.runs.size());
}

}  // namespace

void SetHighlightLineProvider(HighlightLineProvider provider) { g_provider = provider; }
HighlightLineProvider GetHighlightLineProvider() { return g_provider; }

// Language 3 with value 0x123456 gives 0x03123456; higher bits of either argument are cut off.
uint32_t MakeLineState(int64_t language, uint32_t value) {
  return (uint32_t(language & 0xFF) << 24) | (value & 0xFFFFFF);
}

uint32_t InitialLineState(int64_t language) { return MakeLineState(language, 0); }

// Example: seed 0x01000000 and the bytes "ab" give 97, then (97 * 33) ^ 98 = 3299, so the result
// is 0x01000CE3. An empty line returns a known seed unchanged.
uint32_t HashLineBytes(const unsigned char* bytes, int64_t count, uint32_t seed) {
  uint32_t top = 0, h = 0;
  if (seed != kUnknownLineState) {
    top = seed & 0xFF000000u;
    h = seed & 0xFFFFFFu;
  }
  // The low 24 bits of (h * 33) ^ b depend only on the low 24 bits of h: mask once at the end.
  for (int64_t k = 0; k < count; ++k) h = (h * 33u) ^ bytes[k];
  return top | (h & 0xFFFFFFu);
}

HighlightRecord* HighlightState(const void* key, bool create) {
  if (!key) return nullptr;
  auto& records = Records();
  auto it = records.find(key);
  if (it != records.end()) return it->second.get();
  if (!create) return nullptr;
  auto record = std::make_unique<HighlightRecord>();
  record->key = key;
  return records.emplace(key, std::move(record)).first->second.get();
}

uint32_t LineStateBlocks::Get(int64_t line) const {
  const size_t b = size_t(line / kLineStateBlock);
  if (line < 0 || b >= blocks.size() || !blocks[b]) return kUnknownLineState;
  return blocks[b][size_t(line % kLineStateBlock)];
}

bool LineStateBlocks::Set(int64_t line, uint32_t state) {
  const size_t b = size_t(line / kLineStateBlock);
  if (line < 0 || b >= blocks.size()) return false;
  if (!blocks[b]) {
    blocks[b].reset(new (std::nothrow) uint32_t[size_t(kLineStateBlock)]);
    if (!blocks[b]) return false;
    // Fresh blocks hold indeterminate values, so they must be filled before any entry can be read
    // as a state.
    std::fill(blocks[b].get(), blocks[b].get() + kLineStateBlock, kUnknownLineState);
  }
  blocks[b][size_t(line % kLineStateBlock)] = state;
  return true;
}

// Doubles from 256, so 301 lines give 512 entries, which still need just one block slot. On
// failure it returns 0 and leaves the capacity as it was, so the caller can try again later.
int EnsureLineStateCapacity(HighlightRecord& record, int64_t lines) {
  if (lines <= 0 || record.capacity >= lines) return 1;
  int64_t capacity = record.capacity > 0 ? record.capacity : kInitialStateCapacity;
  while (capacity < lines) {
    if (capacity > (int64_t(1) << 40)) return 0;
    capacity *= 2;
  }
  try {
    record.lineStates.blocks.resize(size_t((capacity + kLineStateBlock - 1) / kLineStateBlock));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  record.capacity = capacity;
  return 1;
}

// Storing kUnknownLineState also raises knownStates: that field bounds which entries may be read,
// not which hold a real state.
void SetLineStartState(HighlightRecord& record, int64_t line, uint32_t state) {
  if (line < 0 || line >= record.capacity) return;
  if (record.lineStates.Set(line, state) && record.knownStates < line + 1) record.knownStates = line + 1;
}

uint32_t GetLineStartState(const HighlightRecord* record, int64_t line) {
  if (!record || line < 0 || line >= record->knownStates) return kUnknownLineState;
  return record->lineStates.Get(line);
}

void ClearCachedRuns(HighlightRecord& record) {
  record.lineRuns.clear();
  record.paintOrder.clear();
  record.cachedRunCount = 0;
}

void DropCachedRunsFrom(HighlightRecord& record, int64_t line) {
  if (line <= 0) {
    ClearCachedRuns(record);
    return;
  }
  // The iterator steps forward before EraseEntry removes the element it pointed to.
  for (auto it = record.lineRuns.lower_bound(line); it != record.lineRuns.end();) EraseEntry(record, it++);
}

void SetDocumentLanguage(const void* key, int64_t language) {
  if (language < 0) language = 0;
  HighlightRecord* record = HighlightState(key, true);
  // Setting the same language again keeps states and runs. A new record already has language 0, so
  // setting 0 on it changes nothing.
  if (!record || record->language == int8_t(language)) return;
  record->language = int8_t(language);
  record->firstDirtyLine = 0;
  // The old values stay in their blocks, but GetLineStartState reports lines at or beyond
  // knownStates as unknown.
  record->knownStates = 0;
  record->pending = language > 0 ? 1 : 0;
  record->carriedState = InitialLineState(language);
  record->generation = ++g_generationCounter;
  ClearCachedRuns(*record);
  if (EnsureLineStateCapacity(*record, 1)) SetLineStartState(*record, 0, kUnknownLineState);
}

void InvalidateHighlightFrom(const void* key, int64_t line) {
  if (line < 0) line = 0;
  HighlightRecord* record = HighlightState(key, true);
  if (!record) return;
  record->generation = ++g_generationCounter;
  record->firstDirtyLine = line;
  record->carriedState = InitialLineState(record->language);
  record->pending = record->language > 0 ? 1 : 0;
  // Forgetting the state of the edited line keeps the pass from converging on that line against
  // its earlier value.
  if (EnsureLineStateCapacity(*record, line + 1)) SetLineStartState(*record, line, kUnknownLineState);
  DropCachedRunsFrom(*record, line);
}

// Example: for the window [10, 15), a run at 8 of length 4 becomes start 10, length 2, and a run
// at 12 of length 10 becomes start 12, length 3.
int64_t CopyClippedRuns(const CachedLineRuns& entry, int64_t firstColumn, int64_t columnCount,
                        std::vector<StyleRun>& runsOut) {
  runsOut.clear();
  if (entry.runs.empty()) return 0;
  const int64_t low = std::max<int64_t>(firstColumn, 0);
  const int64_t high = columnCount > 0 ? low + columnCount : INT64_C(2147483647);
  for (const StyleRun& run : entry.runs) {
    if (run.length <= 0 || run.token == 0) continue;
    const int64_t end = run.start + run.length;
    if (end <= low || run.start >= high) continue;
    const int64_t start = std::max(run.start, low);
    const int64_t length = std::min(end, high) - start;
    if (length > 0) runsOut.push_back(StyleRun{start, length, run.token});
  }
  return int64_t(runsOut.size());
}

int64_t GetLineStyleRuns(const void* key, int64_t line, int64_t firstColumn, int64_t columnCount,
                         std::vector<StyleRun>& runsOut) {
  runsOut.clear();
  if (!key || line < 0) return 0;
  HighlightRecord* record = HighlightState(key, true);
  if (!record || record->language <= 0) return 0;
  const int64_t language = record->language;
  LoadGrammar(language);
  Grammar* grammar = FindGrammar(language);
  if (!grammar || !g_provider) return 0;
  const unsigned char* bytes = nullptr;
  int64_t count = 0;
  if (!g_provider(key, line, &bytes, &count) || !bytes || count < 1) return 0;
  uint32_t hash = 0;
  // The seed is the language's initial state, not the line above's, so editing one line leaves the
  // keys of other lines unchanged.
  if (!GuardedHash(bytes, count, InitialLineState(language), &hash)) return 0;
  const uint32_t lineKey = MakeLineState(language, hash);

  auto it = record->lineRuns.find(line);
  if (it != record->lineRuns.end()) {
    // splice moves the list node without copying it, so the stored paintPosition stays valid.
    record->paintOrder.splice(record->paintOrder.end(), record->paintOrder, it->second.paintPosition);
  } else {
    try {
      // The list node comes first and is taken out again if the map insertion fails; a line
      // present in only one of the two would break TrimRunCache.
      const auto position = record->paintOrder.insert(record->paintOrder.end(), line);
      try {
        it = record->lineRuns.emplace(line, CachedLineRuns{}).first;
      } catch (const std::bad_alloc&) {
        record->paintOrder.erase(position);
        return 0;
      }
      it->second.paintPosition = position;
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  CachedLineRuns& entry = it->second;
  if (entry.lineKey != lineKey || entry.lineKey == kUnknownLineState) {
    // Tokenize a private copy: the tokenizer allocates, which must not happen inside the guard.
    thread_local std::string copy;
    // The key covers the whole line, but only its first kTokenizedByteLimit bytes are tokenized,
    // so runs cannot start beyond them.
    const int64_t take = std::min(count, kTokenizedByteLimit);
    copy.resize(size_t(take));
    std::vector<StyleRun> runs;
    if (Platform_Files::CopyMappedBytes(copy.data(), bytes, take))
      TokenizeLine(grammar, reinterpret_cast<const unsigned char*>(copy.data()), take, runs);
    StoreCachedRuns(*record, entry, lineKey, runs);
    // The current line must survive trimming, because `entry` still refers to it below.
    TrimRunCache(*record, line);
  }
  return CopyClippedRuns(entry, firstColumn, columnCount, runsOut);
}

void AdvanceHighlightStates(const void* key) {
  HighlightRecord* record = HighlightState(key, false);
  if (!record || !record->pending) return;
  const int64_t language = record->language;
  if (language <= 0) {
    record->pending = 0;
    return;
  }
  // On failure pending stays set, so a later call tries again.
  if (!EnsureLineStateCapacity(*record, record->firstDirtyLine + kStateLookahead)) return;
  int64_t line = record->firstDirtyLine;
  uint32_t carried = record->carriedState;
  if (carried == kUnknownLineState && line > 0) carried = GetLineStartState(record, line - 1);
  carried = carried == kUnknownLineState ? InitialLineState(language) : MakeLineState(language, carried);
  // Remembered so that the loop can notice a restart made while it runs, for instance from within
  // the provider; it then leaves without overwriting the new resume point.
  const uint64_t generation = record->generation;
  const int64_t started = NowUs();
  // What the frame's other work left of the slice; the slice's end is noted on every way out.
  const int64_t sliceUs = FrameBudget::SliceUs(G_HighlightSliceMs * 1000, kMinimumSliceUs);
  const struct SliceEnd {
    ~SliceEnd() { FrameBudget::SliceEnded(); }
  } sliceEnd;
  int64_t linesSinceClock = 0, bytesSinceClock = 0;
  for (;;) {
    if (!g_provider) return;
    const unsigned char* bytes = nullptr;
    int64_t count = 0;
    if (!g_provider(key, line, &bytes, &count)) {  // past the end of the document
      record->pending = 0;
      record->firstDirtyLine = line;
      record->carriedState = carried;
      return;
    }
    // A line without bytes hashes as empty and so takes over the state carried into it.
    if (!bytes) count = 0;
    uint32_t hash = 0;
    if (!GuardedHash(bytes, count, carried, &hash)) {
      // The mapped file shrank under the document: its end is here, as far as the pass can see.
      record->pending = 0;
      record->firstDirtyLine = line;
      record->carriedState = carried;
      return;
    }
    const uint32_t stored = GetLineStartState(record, line);
    const uint32_t computed = MakeLineState(language, hash);
    // Equal states hashed over unchanged lines give equal states again, so the pass stops here
    // instead of running to the end of the document.
    if (stored == computed && stored != kUnknownLineState) {
      record->pending = 0;
      record->firstDirtyLine = line;
      record->carriedState = computed;
      return;
    }
    if (line >= record->capacity) {
      record->firstDirtyLine = line;
      record->carriedState = carried;
      return;
    }
    // Set is called directly because SetLineStartState would not report a failed allocation.
    if (!record->lineStates.Set(line, computed)) {  // no memory for the block: retry next tick
      record->firstDirtyLine = line;
      record->carriedState = carried;
      return;
    }
    if (record->knownStates < line + 1) record->knownStates = line + 1;
    ++line;
    carried = computed;
    if (record->generation != generation) return;
    bytesSinceClock += count;
    // Checked between lines only: a single line of many megabytes is hashed whole before the clock
    // is read.
    if (++linesSinceClock >= kClockCheckLines || bytesSinceClock >= kClockCheckBytes) {
      linesSinceClock = bytesSinceClock = 0;
      if (FrameBudget::SliceOver(NowUs() - started, sliceUs, kMinimumSliceUs)) {
        record->firstDirtyLine = line;
        record->carriedState = carried;
        return;
      }
    }
    // Capacity does not grow inside the loop; the next call reserves kStateLookahead lines past
    // the new firstDirtyLine.
    if (line >= record->capacity) {
      record->firstDirtyLine = line;
      record->carriedState = carried;
      return;
    }
  }
}

// Destroys the record, so pointers obtained from HighlightState for this key must not be used
// afterwards. A key without a record is ignored.
void FreeHighlightState(const void* key) {
  if (!key) return;
  Records().erase(key);
}

int64_t HighlightRecordCount() { return int64_t(Records().size()); }
