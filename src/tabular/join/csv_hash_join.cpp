#include "tabular/join/csv_hash_join.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <new>
#include <unordered_set>

#include "core/document/io/document_open.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/os/cache_line.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/join/csv_numeric_text.h"
#include "tabular/join/csv_side_key.h"
#include "tabular/sort/parallel_parts.h"

const char16_t* CsvJoinTypeWord(int64_t type) {
  switch (type) {
    case CsvJoin_Left: return u"left";
    case CsvJoin_Right: return u"right";
    case CsvJoin_Full: return u"full";
    default: return u"inner";
  }
}

namespace {

// One side of a row onto `out`: a line already in the output's form (same delimiter, the exact
// number of fields, nothing to quote) is copied whole; any other is split and re-quoted.
void AppendSide(std::u16string& out, std::u16string_view line, char16_t sideDelimiter, int64_t columns,
                char16_t outDelimiter, std::vector<std::u16string>& fields) {
  if (columns <= 0) return;
  if (sideDelimiter == outDelimiter) {
    int64_t separators = 0;
    bool plain = true;
    for (const char16_t c : line) {
      if (c == sideDelimiter) ++separators;
      else if (c == u'"' || c == u'\r' || c == u'\n') {
        plain = false;
        break;
      }
    }
    if (plain && separators == columns - 1) {
      out.append(line);
      return;
    }
  }
  const std::u16string_view delimiter(&sideDelimiter, 1);
  const int64_t count = CsvSplitLine(line, delimiter, fields);
  for (int64_t j = 0; j < columns; ++j) {
    if (j > 0) out.push_back(outDelimiter);
    if (j < count) AppendCsvQuotedField(out, fields[size_t(j)], outDelimiter);
  }
}

// A delimiter onto UTF-8 output.
void AppendDelimiter(std::string& out, char16_t delimiter) {
  if (delimiter < 0x80) out.push_back(char(delimiter));
  else AppendUtf16AsUtf8(out, std::u16string_view(&delimiter, 1));
}

// A UTF-8 value onto UTF-8 output as AppendCsvQuotedField writes it, for an ASCII delimiter.
void AppendQuotedUtf8(std::string& out, std::string_view value, char delimiter) {
  const char special[] = {delimiter, '"', '\n', '\r'};
  if (value.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos) {
    out.append(value);
    return;
  }
  out.push_back('"');
  for (size_t q; (q = value.find('"')) != std::string_view::npos; value.remove_prefix(q + 1)) {
    out.append(value.substr(0, q));
    out.append("\"\"");
  }
  out.append(value);
  out.push_back('"');
}

// Reused across the rows of one thread, so a line is re-quoted without new allocations.
struct RowScratch {
  std::vector<std::u16string> fields;
  std::vector<std::string> byteFields;
  std::u16string wide, wideOut;
};

// The same for a side's UTF-8 line onto UTF-8 output: a plain line copied whole; with ASCII
// delimiters any other is split as bytes and each field quoted; else through UTF-16.
void AppendSide(std::string& out, std::string_view line, char16_t sideDelimiter, int64_t columns,
                char16_t outDelimiter, RowScratch& scratch) {
  if (columns <= 0) return;
  const bool ascii = sideDelimiter < 0x80 && outDelimiter < 0x80;
  if (sideDelimiter == outDelimiter && ascii) {
    const char d = char(sideDelimiter);
    int64_t separators = 0;
    bool plain = true;
    for (const char c : line) {
      if (c == d) ++separators;
      else if (c == '"' || c == '\r' || c == '\n') {
        plain = false;
        break;
      }
    }
    if (plain && separators == columns - 1) {
      out.append(line);
      return;
    }
  }
  if (ascii) {
    const char d = char(sideDelimiter);
    const int64_t count = CsvSplitLineUtf8(line, std::string_view(&d, 1), scratch.byteFields);
    for (int64_t j = 0; j < columns; ++j) {
      if (j > 0) out.push_back(char(outDelimiter));
      if (j < count) AppendQuotedUtf8(out, scratch.byteFields[size_t(j)], char(outDelimiter));
    }
    return;
  }
  scratch.wide.clear();
  AppendUtf8AsUtf16(scratch.wide, line);
  scratch.wideOut.clear();
  AppendSide(scratch.wideOut, scratch.wide, sideDelimiter, columns, outDelimiter, scratch.fields);
  AppendUtf16AsUtf8(out, scratch.wideOut);
}

void AppendEmptySide(std::u16string& out, int64_t columns, char16_t outDelimiter) {
  for (int64_t j = 1; j < columns; ++j) out.push_back(outDelimiter);
}
void AppendEmptySide(std::string& out, int64_t columns, char16_t outDelimiter) {
  for (int64_t j = 1; j < columns; ++j) AppendDelimiter(out, outDelimiter);
}

uint64_t HashKey(std::string_view key) {
  // FNV-1a over the bytes: keys are short, and this beats a general byte hash on them.
  uint64_t h = 1469598103934665603ULL;
  for (const char c : key) h = (h ^ uint64_t(static_cast<unsigned char>(c))) * 1099511628211ULL;
  return h ^ (h >> 29);
}

// Left rows from this many on are probed, and right rows keyed, in parts on threads of their own.
constexpr int64_t kParallelRows = 65536;
constexpr int kMostParts = 8;

int PartsFor(int64_t rows) {
  if (rows < kParallelRows) return 1;
  return std::max(1, std::min<int>(kMostParts, int(std::thread::hardware_concurrency())));
}

CsvNumericColumnTally Merged(const std::vector<CsvNumericColumnTally>& tallies) {
  CsvNumericColumnTally all;
  for (const CsvNumericColumnTally& t : tallies) {
    all.seenValue = all.seenValue || t.seenValue;
    all.allNumeric = all.allNumeric && t.allNumeric;
  }
  return all;
}

// The right side's key hashes in row order and the key column's type; hashed in parts. The keys
// themselves are read again from their lines where two hashes agree: a million keys cost 8 bytes
// each while the table is built, and nothing once it is.
struct RightSideKeys {
  std::vector<uint64_t> hashes;
  CsvNumericColumnTally tally;

  RightSideKeys(const CsvJoinLines& lines, const CsvSideKeyReader& reader) : hashes(lines.size()) {
    const int64_t m = int64_t(lines.size());
    const int parts = PartsFor(m);
    std::vector<CsvNumericColumnTally> tallies(static_cast<size_t>(parts));
    std::atomic<int> outOfMemory{0};
    RunInParallelParts(parts, [&](int part) {
      CsvNumericColumnTally tally;  // on this thread's stack, as the probe's
      try {
        std::string scratch;
        for (int64_t r = m * part / parts, to = m * (part + 1) / parts; r < to; ++r) {
          const std::string_view key = reader.Key(lines[size_t(r)], scratch);
          if (tally.allNumeric) tally.Add(key);
          hashes[size_t(r)] = HashKey(key);
        }
      } catch (const std::bad_alloc&) {
        outOfMemory.store(1);
      }
      tallies[size_t(part)] = tally;
    });
    if (outOfMemory.load()) throw std::bad_alloc();
    tally = Merged(tallies);
  }
};

// The right rows by key, open addressing over 1.6 slots a row: a slot holds a tag of its key's
// hash and the first row with the key; the rows of one key chain in ascending order through
// `next`, each put in front of the chain as the rows are taken from the last to the first. 12.8
// bytes of slots and 4 of chain a row. Slots are fetched ahead while building, as a million keys
// land all over the table. Read-only once built, so the probing parts share it (each with a
// scratch of its own for the keys it reads again).
class JoinKeyTable {
 public:
  JoinKeyTable(const CsvJoinLines& lines, const CsvSideKeyReader& reader, const std::vector<uint64_t>& hashes)
      : lines_(lines), reader_(reader), next_(hashes.size(), -1) {
    constexpr size_t kAhead = 16;
    slots_.assign(std::max<size_t>(16, hashes.size() + hashes.size() * 3 / 5), Slot{});
    std::string scratch, otherScratch;
    bool repeated = false;
    for (size_t r = hashes.size(); r-- > 0;) {
      if (r >= kAhead) __builtin_prefetch(&slots_[Home(hashes[r - kAhead])]);
      const std::string_view key = reader_.Key(lines_[r], scratch);
      Slot& slot = Find(key, hashes[r], otherScratch);
      if (slot.head < 0) {
        slot.tag = Tag(hashes[r]);
      } else {
        next_[r] = slot.head;
        repeated = true;
      }
      slot.head = int32_t(r);
    }
    largest_ = hashes.empty() ? 0 : 1;
    if (repeated)
      for (const Slot& slot : slots_) {
        int64_t rows = 0;
        for (int32_t r = slot.head; r >= 0; r = next_[size_t(r)]) ++rows;
        largest_ = std::max(largest_, rows);
      }
  }
  // The first right row with the key, or -1; then Next until -1. `scratch` is the caller's own.
  int32_t First(std::string_view key, std::string& scratch) const {
    return const_cast<JoinKeyTable*>(this)->Find(key, HashKey(key), scratch).head;
  }
  int32_t Next(int32_t row) const { return next_[size_t(row)]; }
  // The most rows any key has.
  int64_t Largest() const { return largest_; }

 private:
  // 8 bytes. The hash's high half picks the slot, its low half is the tag that tells most keys
  // apart before their text is read.
  struct Slot {
    uint32_t tag = 0;
    int32_t head = -1;
  };
  static uint32_t Tag(uint64_t hash) { return uint32_t(hash); }
  size_t Home(uint64_t hash) const { return size_t((unsigned __int128)(hash) * slots_.size() >> 64); }
  Slot& Find(std::string_view key, uint64_t hash, std::string& scratch) {
    for (size_t i = Home(hash);; i = i + 1 == slots_.size() ? 0 : i + 1) {
      Slot& slot = slots_[i];
      if (slot.head < 0) return slot;
      if (slot.tag == Tag(hash) && reader_.Key(lines_[size_t(slot.head)], scratch) == key) return slot;
    }
  }
  const CsvJoinLines& lines_;
  const CsvSideKeyReader& reader_;
  std::vector<int32_t> next_;
  std::vector<Slot> slots_;
  int64_t largest_ = 0;
};

// Gathers output rows and moves a full buffer to its chunks.
// One per part, side by side: each on cache lines of its own, as every byte is appended.
struct alignas(kCacheLine) OutputBuffer {
  std::vector<std::string> chunks;
  std::string buffer;
  OutputBuffer() { buffer.reserve(size_t(kCsvJoinChunkBytes) + 4096); }
  void EndRow() {
    if (int64_t(buffer.size()) < kCsvJoinChunkBytes) return;
    // A chunk keeps what it holds, not the room it was given.
    if (buffer.capacity() > buffer.size() + buffer.size() / 8) buffer.shrink_to_fit();
    chunks.push_back(std::move(buffer));
    buffer = std::string();
    buffer.reserve(size_t(kCsvJoinChunkBytes) + 4096);
  }
  void MoveTo(std::vector<std::string>& out) {
    for (std::string& c : chunks) out.push_back(std::move(c));
    if (!buffer.empty()) {
      buffer.shrink_to_fit();
      out.push_back(std::move(buffer));
    }
    chunks.clear();
    buffer = std::string();
  }
};


bool TokenGone(int64_t token) {
  return token > 0 && (!IsBackgroundOpKind(kOpCsvJoin, token) || IsBackgroundOpStale(token));
}

int JoinCore(const CsvTableInfo& L, int64_t leftKey, const CsvJoinLines& leftLines, const CsvTableInfo& R,
             int64_t rightKey, const CsvJoinLines& rightLines, int64_t joinType, CsvJoinResult& result,
             int64_t token, CsvJoinCancelCallback cancel, int64_t maxRows) {
  const std::u16string_view leftDelim = L.delimiter.empty() ? std::u16string_view(u",") : L.delimiter;
  const std::u16string_view rightDelim = R.delimiter.empty() ? std::u16string_view(u",") : R.delimiter;
  const char16_t outChar = CsvDelimiterChar(leftDelim), rightChar = CsvDelimiterChar(rightDelim);
  const int64_t leftCols = L.columnCount, rightCols = R.columnCount;
  result.delimiter.assign(1, outChar);
  result.columnCount = leftCols + rightCols;
  if (leftKey < 0 || leftKey >= leftCols || rightKey < 0 || rightKey >= rightCols) {
    result.errorCode = CsvJoinError_KeyOutOfRange;
    return 0;
  }
  const int64_t m = int64_t(rightLines.size());
  if (m > INT32_MAX - 1) {
    result.errorCode = CsvJoinError_ResultTooLarge;
    return 0;
  }

  // Build: each key's rows chained in ascending order.
  const CsvSideKeyReader leftKeys(leftDelim, leftKey, true), rightKeys(rightDelim, rightKey, true);
  RightSideKeys right(rightLines, rightKeys);
  const JoinKeyTable table(rightLines, rightKeys, right.hashes);
  std::vector<uint64_t>().swap(right.hashes);  // only the build needs them
  const int64_t largest = table.Largest();
  std::unique_ptr<std::atomic<uint8_t>[]> matched(new std::atomic<uint8_t>[size_t(m) + 1]());

  // The worst case, before any row is made.
  const int64_t n = int64_t(leftLines.size());
  const __int128 estimate = __int128(n) * (largest > 0 ? largest : 1) +
                            ((joinType == CsvJoin_Right || joinType == CsvJoin_Full) ? m : 0);
  if (estimate > __int128(maxRows)) {
    result.errorCode = CsvJoinError_ResultTooLarge;
    return 0;
  }

  // Probe: the left rows in parts (one without a cancel callback, which sees every row in
  // order), each part formatting into buffers of its own; joined in order they are the output.
  // The estimate above bounds the rows, so no part can pass the cap.
  const bool keepUnmatchedLeft = joinType == CsvJoin_Left || joinType == CsvJoin_Full;
  const int parts = cancel ? 1 : PartsFor(n);
  std::vector<OutputBuffer> outs(static_cast<size_t>(parts));
  std::vector<CsvNumericColumnTally> tallies(static_cast<size_t>(parts));
  std::vector<int64_t> counts(static_cast<size_t>(parts), 0);
  std::atomic<int> stopped{0}, outOfMemory{0}, overCap{0};
  const std::u16string_view outDelim(&outChar, 1);
  AppendUtf16AsUtf8(outs[0].buffer, CsvJoin_BuildHeader(L, leftKey, R, rightKey, outDelim, u"_left", u"_right"));
  const auto probeRows = [&](int part, CsvNumericColumnTally& tally, int64_t& rows) {
    OutputBuffer& out = outs[size_t(part)];
    RowScratch scratch;
    std::string keyCopy, rightKeyCopy;
    const int64_t from = n * part / parts, to = n * (part + 1) / parts;
    // One row: the left line with right row r, or with empty right fields for r < 0.
    const auto emit = [&](std::string_view line, int32_t r) {
      out.buffer.push_back('\n');
      AppendSide(out.buffer, line, outChar, leftCols, outChar, scratch);
      AppendDelimiter(out.buffer, outChar);
      if (r >= 0) {
        matched[size_t(r)].store(1, std::memory_order_relaxed);
        AppendSide(out.buffer, rightLines[size_t(r)], rightChar, rightCols, outChar, scratch);
      } else {
        AppendEmptySide(out.buffer, rightCols, outChar);
      }
      out.EndRow();
      if (++rows <= maxRows) return true;
      overCap.store(1);
      stopped.store(1);
      return false;
    };
    try {
      for (int64_t i = from; i < to; ++i) {
        if ((cancel && cancel(i)) || stopped.load(std::memory_order_relaxed) || TokenGone(token)) {
          stopped.store(1);
          return;
        }
        const std::string_view line = leftLines[size_t(i)];
        const std::string_view key = leftKeys.Key(line, keyCopy);
        if (tally.allNumeric) tally.Add(key);
        if (const int32_t first = table.First(key, rightKeyCopy); first >= 0) {
          for (int32_t r = first; r >= 0; r = table.Next(r))
            if (!emit(line, r)) return;
        } else if (keepUnmatchedLeft && !emit(line, -1)) {
          return;
        }
      }
    } catch (const std::bad_alloc&) {
      outOfMemory.store(1);
      stopped.store(1);
    }
  };
  const auto probe = [&](int part) {
    // Tallied and counted on this thread's stack: the parts' tallies and counts stand side by
    // side, and one written at every row would share cache lines between the threads.
    CsvNumericColumnTally tally;
    int64_t rows = 0;
    probeRows(part, tally, rows);
    tallies[size_t(part)] = tally;
    counts[size_t(part)] = rows;
  };
  if (parts == 1) probe(0);
  else RunInParallelParts(parts, probe);
  if (outOfMemory.load()) throw std::bad_alloc();
  if (overCap.load()) return result.errorCode = CsvJoinError_ResultTooLarge, 0;
  if (stopped.load()) return 0;  // canceled, or the token moved on: no error

  int64_t rows = 0;
  for (const int64_t c : counts) rows += c;
  OutputBuffer& last = outs.back();
  if (joinType == CsvJoin_Right || joinType == CsvJoin_Full) {
    RowScratch scratch;
    for (int64_t r = 0; r < m; ++r) {
      if (matched[size_t(r)].load(std::memory_order_relaxed)) continue;
      last.buffer.push_back('\n');
      AppendEmptySide(last.buffer, leftCols, outChar);
      AppendDelimiter(last.buffer, outChar);
      AppendSide(last.buffer, rightLines[size_t(r)], rightChar, rightCols, outChar, scratch);
      last.EndRow();
      if (++rows > maxRows) return result.errorCode = CsvJoinError_ResultTooLarge, 0;
    }
  }
  if (Merged(tallies).Numeric() != right.tally.Numeric()) result.warning = 1;
  for (OutputBuffer& out : outs) out.MoveTo(result.chunks);
  if (result.chunks.size() == 1) result.text = Utf8ToUtf16(result.chunks.front());
  result.rowCount = rows;
  result.ok = 1;
  return 1;
}

void ResetResult(CsvJoinResult& result) {
  result.ok = result.warning = result.errorCode = result.rowCount = result.columnCount = 0;
  result.text.clear();
  result.chunks.clear();
}

}  // namespace

int CsvBuildHashJoinFromLines(const CsvTableInfo* leftInfo, int64_t leftKey, const CsvJoinLines& leftLines,
                              const CsvTableInfo* rightInfo, int64_t rightKey, const CsvJoinLines& rightLines,
                              int64_t joinType, CsvJoinResult* result, int64_t token,
                              CsvJoinCancelCallback cancelCallback, int64_t maxRows) {
  if (!result) return 0;
  ResetResult(*result);
  if (!leftInfo || !rightInfo) {
    result->errorCode = CsvJoinError_MissingInput;
    return 0;
  }
  try {
    return JoinCore(*leftInfo, leftKey, leftLines, *rightInfo, rightKey, rightLines, joinType, *result, token,
                    cancelCallback, maxRows);
  } catch (const std::bad_alloc&) {
    // Out of memory is a result too large for this machine: the partial output goes.
    result->ok = 0;
    result->text = std::u16string();
    result->chunks = std::vector<std::string>();
    result->errorCode = CsvJoinError_ResultTooLarge;
    return 0;
  }
}

int CsvBuildHashJoin(const CsvTableInfo* leftInfo, int64_t leftKey, const CsvTableInfo* rightInfo, int64_t rightKey,
                     int64_t joinType, CsvJoinResult* result, int64_t token, CsvJoinCancelCallback cancelCallback,
                     int64_t maxRows) {
  if (!result) return 0;
  if (!leftInfo || !rightInfo) {
    ResetResult(*result);
    result->errorCode = CsvJoinError_MissingInput;
    return 0;
  }
  CsvJoinLines left, right;
  try {
    int64_t leftRead = -1, rightRead = -1;
    // A load stops once the token moves on (the callback is asked by row, from the first).
    const CsvLoadCancel cancel = [token](int64_t) { return TokenGone(token); };
    // Sides open in a tab are read here (the tab belongs to this thread); two files at once.
    if (Document_Core::FindSessionByPath(leftInfo->path) || Document_Core::FindSessionByPath(rightInfo->path)) {
      leftRead = CsvJoin_LoadRows(leftInfo->path, left, -1, cancel);
      rightRead = leftRead < 0 ? leftRead : CsvJoin_LoadRows(rightInfo->path, right, -1, cancel);
    } else {
      CsvJoin_LoadFilePair(leftInfo->path, left, &leftRead, rightInfo->path, right, &rightRead, cancel);
    }
    if (leftRead < 0 || rightRead < 0) {
      ResetResult(*result);
      // Canceled while loading: no error, as for a cancel while joining.
      if (leftRead != kCsvLoadCanceled && rightRead != kCsvLoadCanceled) result->errorCode = CsvJoinError_MissingInput;
      return 0;
    }
  } catch (const std::bad_alloc&) {
    left.clear();
    right.clear();
    ResetResult(*result);
    result->errorCode = CsvJoinError_ResultTooLarge;
    return 0;
  }
  return CsvBuildHashJoinFromLines(leftInfo, leftKey, left, rightInfo, rightKey, right, joinType, result, token,
                                   cancelCallback, maxRows);
}

std::u16string CsvJoin_BuildHeader(const CsvTableInfo& leftInfo, int64_t leftKey, const CsvTableInfo& rightInfo,
                                   int64_t rightKey, std::u16string_view delimiter, std::u16string_view leftSuffix,
                                   std::u16string_view rightSuffix) {
  const std::unordered_set<std::u16string> leftNames(leftInfo.columns.begin(), leftInfo.columns.end());
  const std::unordered_set<std::u16string> rightNames(rightInfo.columns.begin(), rightInfo.columns.end());
  std::u16string header;
  if (!leftInfo.columns.empty()) {
    for (size_t j = 0; j < leftInfo.columns.size(); ++j) {
      if (j > 0) header.append(delimiter);
      std::u16string name = leftInfo.columns[j];
      if (int64_t(j) != leftKey && rightNames.count(name)) name.append(leftSuffix);
      header.append(CsvQuoteField(name, delimiter));
    }
  } else {
    for (int64_t j = 1; j <= leftInfo.columnCount; ++j) {
      if (j > 1) header.append(delimiter);
      header.append(u"left").append(AsciiToUtf16(std::to_string(j)));
    }
  }
  if (!rightInfo.columns.empty()) {
    for (size_t j = 0; j < rightInfo.columns.size(); ++j) {
      std::u16string name = rightInfo.columns[j];
      if (int64_t(j) != rightKey && leftNames.count(name)) name.append(rightSuffix);
      header.append(delimiter).append(CsvQuoteField(name, delimiter));
    }
  } else {
    for (int64_t j = 1; j <= rightInfo.columnCount; ++j) header.append(delimiter).append(u"right").append(AsciiToUtf16(std::to_string(j)));
  }
  return header;
}

std::u16string CsvJoin_FormatRow(std::u16string_view leftLine, std::u16string_view leftDelimiter,
                                 int64_t leftColumns, std::u16string_view rightLine,
                                 std::u16string_view rightDelimiter, int64_t rightColumns, int64_t hasRight,
                                 std::u16string_view outDelimiter) {
  const char16_t outChar = CsvDelimiterChar(outDelimiter);
  std::vector<std::u16string> fields;
  std::u16string row;
  AppendSide(row, leftLine, CsvDelimiterChar(leftDelimiter), leftColumns, outChar, fields);
  if (rightColumns <= 0) return row;
  row.push_back(outChar);
  if (hasRight == 1) AppendSide(row, rightLine, CsvDelimiterChar(rightDelimiter), rightColumns, outChar, fields);
  else AppendEmptySide(row, rightColumns, outChar);
  return row;
}

std::u16string CsvJoinResultText(const CsvJoinResult& result) {
  if (result.chunks.empty()) return result.text;
  std::u16string all;
  size_t total = 0;
  for (const std::string& c : result.chunks) total += c.size();
  all.reserve(total);
  for (const std::string& c : result.chunks) AppendUtf8AsUtf16(all, c);
  return all;
}
