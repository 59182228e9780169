// The parallel CSV sort; see csv_sort_run.h.
#include "tabular/sort/csv_sort_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "core/buffer/line_feed_scan.h"
#include "core/buffer/piece_table.h"
#include "platform/os/files/mapped_file.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/fields/csv_fields_bytes.h"
#include "tabular/sort/csv_sort_keys.h"
#include "tabular/sort/csv_key_slots.h"
#include "tabular/sort/csv_sort_records.h"
#include "tabular/sort/parallel_parts.h"

namespace {

constexpr uint32_t kArenaFlag = 0x80000000u;  // in a key's length while `bytes` holds an arena offset
constexpr uint32_t kMaxKeyLength = 0x7FFFFFFFu;
constexpr int64_t kCheckEvery = 128;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Line starts of the bytes road without an index: the line breaks before each of four byte
// chunks, then a scan inside one chunk. Breaks are LFs (a CR before one belongs to it), or, as
// the text store breaks a mapped original, also CRs that no LF follows.
struct ByteLines {
  const unsigned char* text = nullptr;
  int64_t size = 0;
  bool loneCr = false;
  int64_t chunkBegin[kCsvKeyMaxWorkers + 1] = {};
  int64_t lfBefore[kCsvKeyMaxWorkers + 1] = {};

  int64_t CountBreaks(int64_t from, int64_t to) const {
    return loneCr ? LargeFile_Buffer::CountLineBreaks(text, from, to)
                  : LargeFile_Buffer::CountLineFeeds(text, from, to);
  }
  // The offset of the break that ends the line at `pos` (the size when it is the last line).
  int64_t BreakAt(int64_t pos) const {
    if (loneCr) return LargeFile_Buffer::FindLineBreak(text, pos, size);
    const void* hit = std::memchr(text + pos, '\n', size_t(size - pos));
    return hit ? static_cast<const unsigned char*>(hit) - text : size;
  }
  // A chunk never starts between the CR and the LF of one break.
  int64_t ChunkStart(int64_t at) const {
    if (loneCr && at > 0 && at < size && text[at - 1] == '\r' && text[at] == '\n') ++at;
    return at;
  }
  // The byte offset where `line` begins (the size past the last line).
  int64_t Start(int64_t line) const {
    if (line <= 0) return 0;
    int k = kCsvKeyMaxWorkers - 1;
    while (k > 0 && lfBefore[k] >= line) --k;
    return Skip(chunkBegin[k], line - lfBefore[k]);
  }
  // The offset after the `lines`-th break from `pos`.
  int64_t Skip(int64_t pos, int64_t lines) const {
    while (lines > 0 && pos < size) {
      const int64_t at = BreakAt(pos);
      if (at >= size) return size;
      pos = at + 1;
      if (text[at] == '\r' && pos < size && text[pos] == '\n') ++pos;
      --lines;
    }
    return pos;
  }
  // The line that begins at `pos`: its length without its break.
  int64_t LineLength(int64_t pos) const {
    int64_t end = BreakAt(pos);
    if (!loneCr && end > pos && text[end - 1] == '\r') --end;
    return end - pos;
  }
};

struct CountJob {
  ByteLines* lines;
  int64_t counts[kCsvKeyMaxWorkers] = {};
};

// Fills the chunk table; false when the mapped pages went away.
bool IndexChunks(ByteLines& lines) {
  const bool placed = Platform_Files::RunGuardedMappedRead(
      [](void* p) {
        ByteLines& l = *static_cast<ByteLines*>(p);
        for (int k = 0; k <= kCsvKeyMaxWorkers; ++k) l.chunkBegin[k] = l.ChunkStart(l.size * k / kCsvKeyMaxWorkers);
      },
      &lines);
  if (!placed) return false;
  CountJob job{&lines};
  bool ok[kCsvKeyMaxWorkers] = {};
  RunInParallelParts(kCsvKeyMaxWorkers, [&](int k) {
    struct Ctx {
      CountJob* job;
      int k;
    } ctx{&job, k};
    ok[k] = Platform_Files::RunGuardedMappedRead(
        [](void* p) {
          Ctx& c = *static_cast<Ctx*>(p);
          const ByteLines& l = *c.job->lines;
          c.job->counts[c.k] = l.CountBreaks(l.chunkBegin[c.k], l.chunkBegin[c.k + 1]);
        },
        &ctx);
  });
  lines.lfBefore[0] = 0;
  for (int k = 0; k < kCsvKeyMaxWorkers; ++k) {
    if (!ok[k]) return false;
    lines.lfBefore[k + 1] = lines.lfBefore[k] + job.counts[k];
  }
  return true;
}

void AppendUtf8(std::string& out, const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (c >> 18)));
      out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
}

struct Collection {
  const CsvSortSource* source = nullptr;
  const ByteLines* lines = nullptr;  // null: the text road
  const CsvSortControl* control = nullptr;
  int64_t column = 0;
  int delimiter = ',';
  int mode = 0;
  bool numeric = false;
  std::atomic<int> stop{0};
  std::atomic<int> notNumeric{0};
};

struct Slice {
  CsvKeySlot slot;
  std::vector<CsvTextSortRecord> text;
  std::vector<CsvNumberSortRecord> numbers;
  std::string arena;
  int64_t linePos = -1;  // bytes road: where line `line` begins
  int64_t line = -1;
  // Text road: this slice's own way into a mapped original, and its line buffer.
  Document_Core::MappedLocateCache locate;
  std::u16string lineText;
};

bool ShouldStop(const Collection& c) {
  if (c.stop.load(std::memory_order_relaxed)) return true;
  if (c.control->cancel && c.control->cancel->load(std::memory_order_relaxed)) return true;
  if (c.control->cancelAlso && c.control->cancelAlso->load(std::memory_order_relaxed)) return true;
  return c.control->stale && c.control->stale(c.control->token);
}

// Adds one key; false in automatic mode on the first cell that is not a number.
bool AddKey(Collection& c, Slice& s, uint32_t row, const unsigned char* field, int64_t length, int64_t quoted,
            bool inArena) {
  if (c.numeric) {
    double value = 0.0;
    int32_t rest = 0;
    if (!CsvNumericSortKeyBytes(reinterpret_cast<const char*>(field), length, quoted, &value, &rest)) {
      if (c.mode == 0) {
        c.notNumeric.store(1);
        return false;
      }
      value = 0.0;
      rest = 0;
    }
    s.numbers.push_back(CsvNumberRecord(value, rest, row));
    return true;
  }
  CsvTextSortRecord r;
  r.row = row;
  r.length = uint32_t(std::min<int64_t>(length, kMaxKeyLength));
  r.prefix = CsvSortBytePrefix(field, r.length);
  r.prefix2 = CsvSortBytePrefix(field, r.length, 8);
  if (inArena) {
    r.bytes = reinterpret_cast<const unsigned char*>(uintptr_t(field - reinterpret_cast<const unsigned char*>(s.arena.data())));
    r.length |= kArenaFlag;
  } else {
    r.bytes = field;
  }
  s.text.push_back(r);
  return true;
}

// A line without any text (the one after a file's last line break) is no row of numbers or
// text: among numbers it sorts first, as the empty key does among texts, and it keeps a column
// of numbers numeric.
void AddEmptyLine(Slice& s, uint32_t row) { s.numbers.push_back(CsvNumberRecord(-HUGE_VAL, 0, row)); }

void CollectBytesRow(Collection& c, Slice& s, int64_t doc) {
  const ByteLines& l = *c.lines;
  if (s.line < 0 || doc < s.line) {
    s.linePos = l.Start(doc);
  } else if (doc > s.line) {
    s.linePos = l.Skip(s.linePos, doc - s.line);
  }
  s.line = doc;
  const int64_t length = s.linePos < l.size ? l.LineLength(s.linePos) : 0;
  const char* line = reinterpret_cast<const char*>(l.text + s.linePos);
  int64_t start = 0, fieldLength = 0, quoted = 0;
  if (!CsvLocateFieldBytes(line, length, c.delimiter, c.column, &start, &fieldLength, &quoted)) {
    start = fieldLength = quoted = 0;
  }
  const unsigned char* field = l.text + s.linePos + start;
  if (c.numeric) {
    if (length == 0)
      AddEmptyLine(s, uint32_t(doc));
    else if (!AddKey(c, s, uint32_t(doc), field, fieldLength, quoted, false))
      c.stop.store(1);
    return;
  }
  CsvUnquoteByteRange(line, &start, &fieldLength, &quoted);
  field = l.text + s.linePos + start;
  if (quoted && std::memchr(field, '"', size_t(fieldLength))) {
    // A doubled quote is one quote: the key is rewritten in the arena.
    const size_t at = s.arena.size();
    for (int64_t i = 0; i < fieldLength; ++i) {
      s.arena.push_back(char(field[i]));
      if (field[i] == '"' && i + 1 < fieldLength && field[i + 1] == '"') ++i;
    }
    const auto* base = reinterpret_cast<const unsigned char*>(s.arena.data());
    AddKey(c, s, uint32_t(doc), base + at, int64_t(s.arena.size() - at), 0, true);
    return;
  }
  AddKey(c, s, uint32_t(doc), field, fieldLength, 0, false);
}

void CollectTextRow(Collection& c, Slice& s, int64_t doc) {
  if (!Document_Core::ReadLineText(*c.source->table, doc, s.locate, s.lineText)) {
    c.stop.store(1);  // the mapped file was cut short under the sort
    return;
  }
  const std::u16string& line = s.lineText;
  if (c.numeric && line.empty()) {
    AddEmptyLine(s, uint32_t(doc));
    return;
  }
  int64_t start = 1, length = 0, quoted = 0;
  std::u16string cell;
  if (CsvLocateField(line, c.source->delimiter, c.column, &start, &length, &quoted))
    cell = CsvFieldText(line, start, length, quoted);
  const size_t at = s.arena.size();
  AppendUtf8(s.arena, cell);
  const auto* base = reinterpret_cast<const unsigned char*>(s.arena.data());
  if (!AddKey(c, s, uint32_t(doc), base + at, int64_t(s.arena.size() - at), 0, true)) c.stop.store(1);
}

void CollectRows(Collection& c, Slice& s) {
  CsvKeySlot& slot = s.slot;
  const int64_t rows = slot.lastSlotRow - slot.firstSlotRow + 1;
  if (c.numeric)
    s.numbers.reserve(size_t(rows));
  else
    s.text.reserve(size_t(rows));
  for (int64_t v = slot.firstSlotRow; v <= slot.lastSlotRow; ++v) {
    if ((v - slot.firstSlotRow) % kCheckEvery == 0) {
      if (ShouldStop(c)) {
        slot.failed.store(1);
        break;
      }
      slot.currentRow.store(v - 1, std::memory_order_relaxed);
    }
    const int64_t doc = CsvSortSourceDocRow(*c.source, v);
    if (c.lines)
      CollectBytesRow(c, s, doc);
    else
      CollectTextRow(c, s, doc);
    if (c.stop.load(std::memory_order_relaxed)) {
      slot.failed.store(1);
      break;
    }
  }
  if (!slot.failed.load()) slot.currentRow.store(slot.lastSlotRow, std::memory_order_relaxed);
  slot.allNumeric.store(c.notNumeric.load() ? 0 : 1);
}

// Out of memory stops every slice.
void CollectSlice(Collection& c, Slice& s) {
  try {
    CollectRows(c, s);
  } catch (const std::bad_alloc&) {
    s.slot.failed.store(1);
    c.stop.store(1);
  }
}

// One collection pass over every slice; false when it stopped early.
bool Collect(Collection& c, std::vector<Slice>& slices, int64_t firstRow, int64_t rowCount) {
  for (Slice& s : slices) {
    // Freed, not just emptied: a second pass (as text) must not keep the first one's room.
    std::vector<CsvTextSortRecord>().swap(s.text);
    std::vector<CsvNumberSortRecord>().swap(s.numbers);
    std::string().swap(s.arena);
    s.line = s.linePos = -1;
    s.locate = Document_Core::MappedLocateCache{};
    s.slot.Prepare(CsvKeySlice{s.slot.firstSlotRow, s.slot.lastSlotRow});
  }
  c.stop.store(0);
  std::vector<std::thread> threads;
  auto body = [&c, &slices](int k) {
    Slice& s = slices[size_t(k)];
    if (c.lines) {
      struct Ctx {
        Collection* c;
        Slice* s;
      } ctx{&c, &s};
      if (!Platform_Files::RunGuardedMappedRead(
              [](void* p) { CollectSlice(*static_cast<Ctx*>(p)->c, *static_cast<Ctx*>(p)->s); }, &ctx)) {
        s.slot.failed.store(1);
        c.stop.store(1);
      }
    } else {
      CollectSlice(c, s);
    }
    s.slot.done.store(1, std::memory_order_release);
  };
  for (size_t k = 0; k < slices.size(); ++k) {
    try {
      threads.emplace_back(body, int(k));
    } catch (...) {
      body(int(k));
    }
  }
  int polls = 0;
  for (;;) {
    bool all = true;
    for (Slice& s : slices) all = all && s.slot.done.load(std::memory_order_acquire);
    if (all) break;
    if (c.control->collected) {
      int64_t progress = firstRow;
      for (Slice& s : slices) progress += CsvKeySlotProgress(&s.slot, 1, 0, rowCount);
      c.control->collected(std::min(progress, rowCount));
    }
    // Short waits first, so that a small table is not held up by the polling.
    std::this_thread::sleep_for(std::chrono::milliseconds(++polls < 20 ? 1 : std::max(1, c.control->pollMs)));
  }
  for (std::thread& t : threads) t.join();
  bool ok = true;
  for (Slice& s : slices) ok = ok && !s.slot.failed.load();
  if (ok && c.control->collected) c.control->collected(rowCount);
  return ok;
}

}  // namespace

int RunCsvSort(const CsvSortSource& source, const CsvSortRequest& request, const CsvSortControl& control,
               CsvSortOutcome& out) {
  out = CsvSortOutcome{};
  const int64_t start = NowMs();
  int64_t n = std::max<int64_t>(1, source.rowCount);
  int64_t m = std::max<int64_t>(1, source.lineCount);
  const int mode = request.mode == 1 || request.mode == 2 ? request.mode : 0;
  auto canceled = [&] {
    if ((control.cancel && control.cancel->load()) || (control.cancelAlso && control.cancelAlso->load()) ||
        (control.stale && control.stale(control.token))) {
      out.canceled = 1;
      return true;
    }
    return false;
  };

  // The road: mapped bytes when their lines are the document's and the delimiter is one byte.
  ByteLines lines;
  const char16_t delimiter = CsvDelimiterChar(source.delimiter);
  bool bytesRoad = source.bytes && delimiter < 0x80 && delimiter != u'"';
  if (bytesRoad) {
    lines.text = source.bytes;
    lines.size = source.byteCount;
    lines.loneCr = source.loneCrBreaks;
    if (!IndexChunks(lines)) return 0;
    const int64_t counted = lines.lfBefore[kCsvKeyMaxWorkers] + 1;
    if (source.countLines) n = m = counted;
    bytesRoad = counted == m;
  }
  if (!bytesRoad && !source.table) return 0;  // the bytes no longer hold the rows it was asked for
  if (!source.viewToDoc.empty()) n = std::min<int64_t>(n, int64_t(source.viewToDoc.size()));
  out.rowCount = n;
  out.lineCount = m;
  const int64_t firstRow = std::clamp<int64_t>(request.firstRow, 0, n);
  out.mappedKeys = bytesRoad ? 1 : 0;

  Collection c;
  c.source = &source;
  c.lines = bytesRoad ? &lines : nullptr;
  c.control = &control;
  c.column = std::max<int64_t>(0, request.column);
  c.delimiter = int(delimiter);
  c.mode = mode;
  // Every slice reads the text store through a locate cache of its own (ReadLineText).
  const std::vector<CsvKeySlice> plan = PlanCsvKeySlices(firstRow, n, false);
  std::vector<Slice> slices(plan.size());
  {
    for (size_t k = 0; k < plan.size(); ++k) {
      CsvKeySlot& slot = slices[k].slot;
      slot.firstSlotRow = plan[k].firstRow;
      slot.lastSlotRow = plan[k].lastRow;
      slot.column = c.column;
      slot.delimiterChar = c.delimiter;
      slot.keyStartRow = firstRow;
      slot.mappedKeys = out.mappedKeys;
      slot.token = control.token;
      slot.mode = mode;
    }
  }
  out.slices = int(slices.size());

  c.numeric = mode != 1;
  bool collected = Collect(c, slices, firstRow, n);
  if (!collected && mode == 0 && c.notNumeric.load() && !canceled()) {
    c.numeric = false;
    c.notNumeric.store(0);
    collected = Collect(c, slices, firstRow, n);
  }
  if (!collected || canceled()) {
    out.canceled = 1;
    return 0;
  }
  out.numeric = c.numeric ? 1 : 0;
  const int64_t collectEnd = NowMs();
  if (control.reached) control.reached(kSortSortingPercent);

  // Sort every slice on its own thread, then merge them into the view order.
  bool sorted = true;
  RunInParallelParts(int(slices.size()), [&](int k) {
    Slice& s = slices[size_t(k)];
    if (c.numeric) {
      if (!SortCsvNumberRecords(s.numbers)) sorted = false;
      return;
    }
    const auto* base = reinterpret_cast<const unsigned char*>(s.arena.data());
    for (CsvTextSortRecord& r : s.text)
      if (r.length & kArenaFlag) {
        r.length &= ~kArenaFlag;
        r.bytes = base + reinterpret_cast<uintptr_t>(r.bytes);
      }
    SortCsvTextRecords(s.text);
  });
  if (!sorted || canceled()) return 0;
  try {
    out.viewToDoc.assign(size_t(n), 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (int64_t v = 0; v < firstRow; ++v) out.viewToDoc[size_t(v)] = int32_t(CsvSortSourceDocRow(source, v));
  const bool ascending = request.ascending != 0;
  if (c.numeric) {
    std::vector<std::vector<CsvNumberSortRecord>> runs;
    for (Slice& s : slices) runs.push_back(std::move(s.numbers));
    MergeCsvNumberSlices(runs, ascending, out.viewToDoc.data() + firstRow);
  } else {
    std::vector<std::vector<CsvTextSortRecord>> runs;
    for (Slice& s : slices) runs.push_back(std::move(s.text));
    MergeCsvTextSlices(runs, ascending, out.viewToDoc.data() + firstRow);
  }
  slices.clear();
  const int64_t sortEnd = NowMs();
  if (canceled()) return 0;
  if (control.reached) control.reached(kSortKeysSortedPercent);

  // The inverse, filled in parallel: every view row writes its own document row's entry.
  try {
    out.docToView.assign(size_t(m), -1);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const int parts = n >= 4 * kCsvKeyMinSliceRows ? kCsvKeyMaxWorkers : 1;
  RunInParallelParts(parts, [&](int k) {
    const int64_t from = n * k / parts, to = n * (k + 1) / parts;
    for (int64_t p = from; p < to; ++p) {
      const int32_t d = out.viewToDoc[size_t(p)];
      if (d >= 0 && d < m) out.docToView[size_t(d)] = int32_t(p);
    }
  });
  const int64_t end = NowMs();
  out.collectMs = std::max<int64_t>(0, collectEnd - start);
  out.sortMs = std::max<int64_t>(0, sortEnd - collectEnd);
  out.applyMs = std::max<int64_t>(0, end - sortEnd);
  out.totalMs = std::max<int64_t>(0, end - start);
  if (canceled()) return 0;
  if (control.reached) control.reached(100);
  return 1;
}
