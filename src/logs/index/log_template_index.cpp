// The template index job; see log_template_index.h.
#include "logs/index/log_template_index.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/document/background/deferred_jobs.h"
#include "core/document/session/editor_session.h"
#include "logs/index/index_memory_budget.h"
#include "logs/index/log_level_index.h"
#include "logs/levels/session_log_levels.h"

namespace {

// Groups log lines by message template in short time slices and publishes the grouping as an index
// record. RunLogTemplateIndexJob creates the state on its first working call, then feeds lines in
// order to IndexLine, which normalizes the text, looks it up among recently seen templates and
// either counts the line or opens a new template. The ring of recent templates and its hash map
// must change together, as the map stores ring slots. Memory is reserved before it is used, and
// the exits of the job hand back what the published table does not keep.
constexpr int64_t kRingEntryBytes = 7 * 8;    // a ring entry as its budget counts it
constexpr int64_t kPerLineBytes = 3 * 8;      // the three per-line arrays
constexpr int64_t kPrefixHashBytes = 64;

bool Digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool Hex(unsigned char c) { return Digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool Letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// `count` digits from p, all inside the input.
bool Digits(const unsigned char* b, int64_t n, int64_t p, int64_t count) {
  // Checked before any byte is read, so callers may pass a position close to the end.
  if (p + count > n) return false;
  for (int64_t k = 0; k < count; ++k)
    if (!Digit(b[p + k])) return false;
  return true;
}

// HH:MM:SS at p.
bool TimeAt(const unsigned char* b, int64_t n, int64_t p) {
  return p + 8 <= n && Digits(b, n, p, 2) && b[p + 2] == ':' && Digits(b, n, p + 3, 2) && b[p + 5] == ':' &&
         Digits(b, n, p + 6, 2);
}

// The leading date, time, fraction and zone; answers where the rest begins and whether a date
// was there.
int64_t SkipIsoPrefix(const unsigned char* b, int64_t n, bool* date) {
  // A time is accepted without a date: "10:00:00,250+02:00" moves p to 8, past the comma and
  // digits to 12, and past the zone to 18. With neither date nor time the answer is 0.
  int64_t p = 0;
  *date = n >= 10 && Digits(b, n, 0, 4) && (b[4] == '-' || b[4] == '/') && Digits(b, n, 5, 2) &&
          (b[7] == '-' || b[7] == '/') && Digits(b, n, 8, 2);
  if (*date) {
    p = 10;
    if (p < n && (b[p] == 'T' || b[p] == ' ')) ++p;
  }
  if (TimeAt(b, n, p)) {
    p += 8;
    if (p < n && (b[p] == '.' || b[p] == ',')) {
      ++p;
      while (p < n && Digit(b[p])) ++p;
    }
    if (p < n && b[p] == 'Z') {
      ++p;
    } else if (p + 6 <= n && (b[p] == '+' || b[p] == '-') && Digits(b, n, p + 1, 2) && b[p + 3] == ':' &&
               Digits(b, n, p + 4, 2)) {
      p += 6;
    }
  }
  return p;
}

// "Jan 12 10:00:00": the month, the spaces and digits after it, then a whole time.
int64_t SkipMonthPrefix(const unsigned char* b, int64_t n, int64_t p) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  // The length test comes first because the month comparison reads the bytes up to p + 3
  // unchecked.
  if (n - p <= 14 || b[p + 3] != ' ') return p;
  // Setting bit 0x20 folds ASCII capitals to lower case, so "JAN" and "Jan" compare equal to the
  // table's entries.
  const char m[3] = {char(b[p] | 0x20), char(b[p + 1] | 0x20), char(b[p + 2] | 0x20)};
  bool month = false;
  for (const char* name : kMonths) month = month || (m[0] == name[0] && m[1] == name[1] && m[2] == name[2]);
  if (!month) return p;
  p += 4;
  while (p < n && (b[p] == ' ' || Digit(b[p]))) ++p;
  if (TimeAt(b, n, p)) p += 8;
  return p;
}

// Tests the 8-4-4-4-12 shape only: dashes at four fixed offsets and hex digits of either case
// elsewhere. What follows the 36 bytes is not looked at.
bool UuidAt(const unsigned char* b, int64_t n, int64_t p) {
  if (p + 36 > n) return false;
  for (int64_t k = 0; k < 36; ++k) {
    const bool dash = k == 8 || k == 13 || k == 18 || k == 23;
    if (dash ? b[p + k] != '-' : !Hex(b[p + k])) return false;
  }
  return true;
}

// The end of an IPv4 address at p, or -1.
int64_t Ipv4End(const unsigned char* b, int64_t n, int64_t p) {
  int dots = 0, group = 0;
  for (; p < n; ++p) {
    if (Digit(b[p])) {
      if (++group > 3) return -1;
    } else if (b[p] == '.') {
      if (group == 0 || ++dots > 3) return -1;
      group = 0;
    } else {
      break;
    }
  }
  return dots == 3 && group > 0 ? p : -1;
}

// Exceptions and errors match anywhere in the word, the other four only as the whole word.
// Underscores belong to words, so "error_code" matches while "exit_code" does not. The length test
// skips the copy for words too short to match.
bool KeepsNextNumber(const unsigned char* w, int64_t length) {
  if (length < 4) return false;
  std::string lower(reinterpret_cast<const char*>(w), size_t(length));
  for (char& c : lower) c = char(c | 0x20);
  return lower.find("exception") != std::string::npos || lower.find("error") != std::string::npos ||
         lower == "status" || lower == "code" || lower == "failed" || lower == "exit";
}

// --- The job ----------------------------------------------------------------------------

// Asks the budget for bytes; when it refuses, empties RecordExpandMap and asks again (the level
// filter's lines stay: the view shows them, and they were never counted in the budget).
bool ReserveWithRetry(EditorSession* s, int64_t bytes) {
  if (ReserveIndexMemory(s, bytes)) return true;
  SessionLogLevelsOf(s).recordExpandMap.clear();
  return ReserveIndexMemory(s, bytes) != 0;
}

// Drops the oldest entry; the ring must not be empty. The template's number and counts stay in the
// arrays, but a later line with the same text is no longer found and opens a new template.
void Evict(LogTemplateIndexState& st) {
  RecentTemplate& e = st.ring[size_t(st.ringTail)];
  if (e.hasCopy) {
    ReleaseIndexMemory(st.session, e.bytesHeld);
    // Several slots can share a hash, so only the pair naming this slot is erased. Left behind, it
    // would point at whatever template reuses the slot.
    auto [from, to] = st.slotsByHash.equal_range(e.hash);
    for (auto it = from; it != to; ++it)
      if (it->second == st.ringTail) {
        st.slotsByHash.erase(it);
        break;
      }
  }
  st.bytesHeld -= e.bytesHeld;
  e = RecentTemplate{};
  st.ringTail = (st.ringTail + 1) % st.ringCapacity;
}

// The number of the template in the ring with these bytes, or -1.
int64_t FindInRing(const LogTemplateIndexState& st, uint64_t hash, uint64_t prefix) {
  auto [from, to] = st.slotsByHash.equal_range(hash);
  for (auto it = from; it != to; ++it) {
    const RecentTemplate& e = st.ring[size_t(it->second)];
    // The prefix hash and length reject most mismatches cheaply; the full byte comparison decides,
    // so a hash collision cannot merge two templates.
    if (e.prefixHash == prefix && e.length == int64_t(st.output.size()) && e.copy == st.output) return e.number;
  }
  return -1;
}

void EnterRing(LogTemplateIndexState& st, uint64_t hash, uint64_t prefix, int64_t line, int64_t number) {
  const int64_t length = int64_t(st.output.size());
  // The line itself is already counted by IndexLine. Without a ring entry, though, later lines
  // with this text cannot join it and open templates of their own.
  if (!ReserveIndexMemory(st.session, length)) return;  // kept out of the ring
  // One slot stays free so that head equal to tail means an empty ring; a capacity of C holds C -
  // 1 entries.
  if ((st.ringHead + 1) % st.ringCapacity == st.ringTail) Evict(st);
  RecentTemplate& e = st.ring[size_t(st.ringHead)];
  e.hash = hash;
  e.prefixHash = prefix;
  e.length = length;
  e.firstLine = line;
  e.bytesHeld = length;
  e.number = number;
  // An empty template gets no copy and no map entry, so it is never found again: each line that
  // normalizes to nothing forms a group of one.
  e.hasCopy = length > 0;
  if (e.hasCopy) {
    e.copy = st.output;
    st.slotsByHash.emplace(hash, st.ringHead);
  }
  st.bytesHeld += length;
  // The head moves before the budget loop, so the new entry can be evicted too when its copy alone
  // exceeds the budget.
  st.ringHead = (st.ringHead + 1) % st.ringCapacity;
  while (st.bytesHeld > st.copyBudget && st.ringHead != st.ringTail) Evict(st);
}

void IndexLine(LogTemplateIndexState& st, int64_t line) {
  const unsigned char* bytes = nullptr;
  int64_t length = 0;
  if (!GetSessionLineBytes(st.session, line, &bytes, &length)) return;  // its entries stay 0
  NormalizeLogTemplate(bytes, length, st.output);
  const auto* t = reinterpret_cast<const unsigned char*>(st.output.data());
  const int64_t n = int64_t(st.output.size());
  const uint64_t hash = TemplateHash64(t, n, 0), prefix = Fnv1aHash64(t, std::min(n, kPrefixHashBytes));
  const int64_t number = FindInRing(st, hash, prefix);
  if (number >= 0) {
    const int64_t first = st.firstLineByNumber[size_t(number)];
    ++st.countByFirstLine[size_t(first)];
    st.templateOfLine[size_t(line)] = first;
    return;
  }
  // The limit equals the line count and a line opens at most one template, so the number stays
  // inside firstLineByNumber.
  if (st.templateCount >= st.templateLimit) return;
  const int64_t fresh = st.templateCount++;
  st.firstLineByNumber[size_t(fresh)] = line;
  st.countByFirstLine[size_t(line)] = 1;
  st.templateOfLine[size_t(line)] = line;
  EnterRing(st, hash, prefix, line, fresh);
}

// The first step: the running flag, the state and its reservations. Null when the job ends.
LogTemplateIndexState* StartJob(EditorSession* s) {
  // From here on each failing exit must clear the flag and return the reservations made so far, or
  // no later template job could start for the session.
  if (!SetLogIndexJobFlag(s, kTemplateJobRunning)) return nullptr;  // one template job at a time
  std::unique_ptr<LogTemplateIndexState> st(new (std::nothrow) LogTemplateIndexState);
  if (!st) {
    ClearLogIndexJobFlag(s, kTemplateJobRunning);
    return nullptr;
  }
  st->session = s;
  st->generation = SessionContentGeneration(s);
  // The copy budget follows the recorded file size when there is a positive one, else the length
  // of the text in the session.
  const int64_t size = s->stamp.stampKnown && s->stamp.stampSize > 0 ? s->stamp.stampSize : GetSessionTextLength(s);
  st->copyBudget = LogScanBlockSize(size);
  const int64_t ringBytes = st->ringCapacity * kRingEntryBytes;
  if (!ReserveWithRetry(s, ringBytes)) {
    ClearLogIndexJobFlag(s, kTemplateJobRunning);
    return nullptr;
  }
  st->ringReserved = ringBytes;
  // An empty document counts as one line; RunLogTemplateIndexJob applies the same minimum when it
  // compares line counts.
  st->lineCount = std::max<int64_t>(1, GetSessionLineCountOrZero(s));
  // Three arrays of 8 bytes make 24 bytes per line, so a million lines reserve 24,000,000 bytes.
  const int64_t lineBytes = st->lineCount * kPerLineBytes;
  if (!ReserveWithRetry(s, lineBytes)) {
    ReleaseIndexMemory(s, ringBytes);
    ClearLogIndexJobFlag(s, kTemplateJobRunning);
    return nullptr;
  }
  st->perLineReserved = lineBytes;
  try {
    st->ring.resize(size_t(st->ringCapacity));
    st->firstLineByNumber.assign(size_t(st->lineCount), 0);
    st->countByFirstLine.assign(size_t(st->lineCount), 0);
    st->templateOfLine.assign(size_t(st->lineCount), 0);
  } catch (const std::bad_alloc&) {
    ReleaseIndexMemory(s, ringBytes + lineBytes);
    ClearLogIndexJobFlag(s, kTemplateJobRunning);
    return nullptr;
  }
  st->templateLimit = st->lineCount;
  return st.release();
}

// The three largest groups of more than one line, by first line; ties keep the earlier line.
void TopThree(const LogTemplateIndexState& st, LogLevelIndex& index) {
  for (int64_t t = 0; t < st.lineCount; ++t) {
    const int64_t count = st.countByFirstLine[size_t(t)];
    if (st.templateOfLine[size_t(t)] != t || count <= 1) continue;
    for (int k = 0; k < 3; ++k) {
      if (count <= index.TopTemplateCounts[k]) continue;
      for (int j = 2; j > k; --j) {
        index.TopTemplateCounts[j] = index.TopTemplateCounts[j - 1];
        index.TopTemplateLines[j] = index.TopTemplateLines[j - 1];
      }
      index.TopTemplateCounts[k] = count;
      index.TopTemplateLines[k] = t;
      break;
    }
  }
}

// The ring and the copies go back to the budget; the per-line share goes with the published
// table, or back as well when nothing is published.
void Publish(LogTemplateIndexState& st) {
  EditorSession* s = st.session;
  ReleaseIndexMemory(s, st.ringReserved + st.bytesHeld);
  st.ringReserved = 0;
  std::shared_ptr<LogLevelIndex> index;
  try {
    index = std::make_shared<LogLevelIndex>();
    index->Generation = st.generation;
    // Must run before the arrays are moved into the table below.
    TopThree(st, *index);
    auto table = std::make_unique<TemplateTable>();
    table->templateCount = st.templateCount;
    // Cuts the entries to the templates found but keeps the vector's capacity, which fits the
    // table carrying the full per-line reservation.
    st.firstLineByNumber.resize(size_t(st.templateCount));
    table->firstLineByNumber = std::move(st.firstLineByNumber);
    table->countByFirstLine = std::move(st.countByFirstLine);
    table->templateOfLine = std::move(st.templateOfLine);
    table->reservedBytes = st.perLineReserved;
    index->Templates = std::move(table);
  } catch (const std::bad_alloc&) {
    index.reset();
  }
  // Taken out of the state first, so the share has one owner from here: the published table, or
  // the release below when building failed or the merge refused the record.
  const int64_t share = st.perLineReserved;
  st.perLineReserved = 0;
  if (!index || !MergeLevelIndex(s, index)) ReleaseIndexMemory(s, share);
}

}  // namespace

int64_t NormalizeLogTemplate(const unsigned char* b, int64_t n, std::string& out) {
  out.clear();
  if (!b || n <= 0) return 0;
  bool date = false;
  int64_t p = SkipIsoPrefix(b, n, &date);
  // A line that began with a date or a time of day is not tried for a month name.
  if (!date && p == 0) p = SkipMonthPrefix(b, n, p);
  while (p < n && b[p] == ' ') ++p;
  // Drops one bracketed group up to the first matching closer, without regard to nesting: "[a][b]
  // x" keeps "[b] x". With no closer, p stays and the bracket is copied as text.
  if (p < n && (b[p] == '[' || b[p] == '(' || b[p] == '{')) {
    const unsigned char close = b[p] == '[' ? ']' : b[p] == '(' ? ')' : '}';
    for (int64_t q = p + 1; q < n; ++q)
      if (b[q] == close) {
        p = q + 1;
        break;
      }
  }
  while (p < n && (b[p] == ' ' || b[p] == ':' || b[p] == '-' || b[p] == '/' || b[p] == '|')) ++p;
  // Survives further words and punctuation until a number uses it up: "error in step 12 of 30"
  // gives "error in step 12 of ?".
  bool keepNext = false;
  while (p < n) {
    const unsigned char c = b[p];
    // Tested before words and numbers, since a UUID may begin with a letter or a digit and would
    // otherwise be split into pieces.
    if (UuidAt(b, n, p)) {
      out += "[UUID]";
      p += 36;
    } else if (Digit(c) && Ipv4End(b, n, p) >= 0) {
      out += "[IP]";
      p = Ipv4End(b, n, p);
    } else if (Letter(c)) {
      // The word ends at a digit, so "worker12" becomes "worker?" and numbered names fall into one
      // template.
      int64_t q = p;
      while (q < n && Letter(b[q])) ++q;
      out.append(reinterpret_cast<const char*>(b + p), size_t(q - p));
      if (KeepsNextNumber(b + p, q - p)) keepNext = true;
      p = q;
    } else if (Digit(c)) {
      int64_t q = p;
      // Needs a hex digit after the x: "0x1F" becomes a single "?", while a bare "0x" gives "?x".
      bool hex = c == '0' && p + 2 < n && (b[p + 1] == 'x' || b[p + 1] == 'X') && Hex(b[p + 2]);
      if (hex) {
        q = p + 2;
        while (q < n && Hex(b[q])) ++q;
      } else {
        while (q < n && Digit(b[q])) ++q;
      }
      // Applies to any three-digit number in that range, not just after a status word: 404 and 250
      // stay, 600 and 42 become "?".
      const bool status = !hex && q - p == 3 && c >= '1' && c <= '5';  // 100 to 599
      if (status || keepNext)
        out.append(reinterpret_cast<const char*>(b + p), size_t(q - p));
      else
        out += '?';
      keepNext = false;
      p = q;
    } else {
      // Other bytes, including those of multi-byte characters, are copied unchanged.
      out += char(c);
      ++p;
    }
  }
  return int64_t(out.size());
}

uint64_t TemplateHash64(const unsigned char* bytes, int64_t n, uint64_t seed) {
  const uint64_t m = 0xc6a4a7935bd1e995ULL;
  const int r = 47;
  auto shift = [](uint64_t v) { return uint64_t(int64_t(v) >> r); };  // the sign bit propagates
  // Mixing in the length gives inputs that differ only by trailing zero bytes different starting
  // values.
  uint64_t h = seed ^ (uint64_t(n) * m);
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t k = 0;
    // Assembles the word with its first byte lowest, so the hash does not depend on the machine's
    // byte order or alignment.
    for (int j = 7; j >= 0; --j) k = (k << 8) | bytes[i + j];
    k *= m;
    k ^= shift(k);
    k *= m;
    h ^= k;
    h *= m;
  }
  // The last 1 to 7 bytes are folded in as one shorter word: 11 bytes make one full word and a
  // tail of 3. A multiple of 8 skips this step.
  if (i < n) {
    uint64_t t = 0;
    for (int64_t j = n - 1; j >= i; --j) t = (t << 8) | bytes[j];
    h ^= t;
    h *= m;
  }
  h ^= shift(h);
  h *= m;
  h ^= shift(h);
  return h;
}

// Each byte is xored in before the multiplication; swapping the two steps yields a different hash.
// Zero bytes return the starting value.
uint64_t Fnv1aHash64(const unsigned char* bytes, int64_t n) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (int64_t i = 0; i < n; ++i) {
    h ^= bytes[i];
    h *= 0x100000001b3ULL;
  }
  return h;
}

void RunLogTemplateIndexJob(DeferredJob& job) {
  EditorSession* s = job.session;
  if (!s) {
    job.done = 1;
    return;
  }
  auto* st = static_cast<LogTemplateIndexState*>(job.state);
  if (!st) {
    if (job.contentSerial != SessionContentGeneration(s)) {  // queued for a document replaced since
      job.done = 1;
      return;
    }
    if (SessionLogLevelsOf(s).reindexDueUs > G_DeferredJobClockUs()) return;  // edits are still coming
    st = StartJob(s);
    if (!st) {
      job.done = 1;
      return;
    }
    job.state = st;
    job.work = 0;
  }
  // Checked on every call before any line is read, because the arrays are sized for the document
  // the job started on.
  if (st->generation != SessionContentGeneration(s)) {
    // Another document was loaded into the session meanwhile: what was indexed is not its.
    ReleaseIndexMemory(s, st->ringReserved + st->bytesHeld + st->perLineReserved);
    st->ringReserved = st->bytesHeld = st->perLineReserved = 0;
    ClearLogIndexJobFlag(s, kTemplateJobRunning);
    job.done = 1;
    return;
  }
  if (!IsMappedLargeFile(s) && std::max<int64_t>(1, GetSessionLineCountOrZero(s)) != st->lineCount) {
    // An edit moved the lines: the job starts over once the edits pause.
    ReleaseIndexMemory(s, st->ringReserved + st->bytesHeld + st->perLineReserved);
    // The flag must be cleared here, or StartJob would find it set on the next call and end the
    // job. With the state null and the work at 0, that call goes through the setup again,
    // including its wait for edits to pause.
    ClearLogIndexJobFlag(s, kTemplateJobRunning);
    FreeLogTemplateIndexState(st);
    job.state = nullptr;
    job.work = 0;
    return;
  }
  // The clock is read before each line, so a slice can overrun its time by the line in progress.
  const int64_t started = G_DeferredJobClockUs();
  while (job.work < st->lineCount && G_DeferredJobClockUs() - started < kTemplateStepMicroseconds) IndexLine(*st, job.work++);
  if (job.work < st->lineCount) return;
  // The flag is cleared after publishing, so it still bars a second template job while the record
  // is being merged.
  Publish(*st);
  ClearLogIndexJobFlag(s, kTemplateJobRunning);
  job.done = 1;
}

void FreeLogTemplateIndexState(void* state) { delete static_cast<LogTemplateIndexState*>(state); }

// The template job runs through the handler pair named for log chunk scans. Both must be set
// together: the free handler casts the untyped state back to the type that the slice handler
// created.
void RegisterLogTemplateIndex() {
  G_DeferredJobHandlers.logChunkScanSlice = [](DeferredJob& job) { RunLogTemplateIndexJob(job); };
  G_DeferredJobHandlers.freeLogChunkScanState = [](void* state) { FreeLogTemplateIndexState(state); };
}
