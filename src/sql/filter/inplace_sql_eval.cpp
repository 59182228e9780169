// The in-place filter's evaluator; see inplace_sql_eval.h.
#include "sql/filter/inplace_sql_eval.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "core/buffer/mapped/mapped_text.h"
#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"
#include "sql/filter/inplace_sql_cells.h"
#include "tabular/grid/csv_numeric_text.h"
#include "platform/os/cache_line.h"
#include "tabular/sort/parallel_parts.h"

namespace {

constexpr int64_t kSliceRows = 2048;
constexpr int64_t kMinChunkBytes = int64_t(1) << 18;

// What one slice of rows found: its matches in document order and, with an ORDER BY, their
// numeric keys while every key so far was numeric (bytes road: the line offset of each match,
// so that text keys can be read again).
struct alignas(kCacheLine) SliceOut {
  std::vector<int32_t> rows;
  std::vector<double> keys;
  std::vector<int64_t> offsets;
  std::vector<std::u16string> texts;  // rowText road, when the source keeps them
  std::vector<std::u16string> orderTexts;  // columns road: the lower-cased order cell of each match
  bool numeric = true;
  int64_t lines = 0;
};

struct Scratch {
  std::u16string text;
};

bool Compare(InPlaceSqlOp op, int cmp) {
  switch (op) {
    case InPlaceSqlOp::Equal: return cmp == 0;
    case InPlaceSqlOp::NotEqual: return cmp != 0;
    case InPlaceSqlOp::Less: return cmp < 0;
    case InPlaceSqlOp::Greater: return cmp > 0;
    case InPlaceSqlOp::LessEqual: return cmp <= 0;
    case InPlaceSqlOp::GreaterEqual: return cmp >= 0;
    default: return false;
  }
}

// An empty cell is SQL's NULL, as the engine reads the file: IS NULL holds and every comparison
// fails, "!=" too.
template <typename Cells>
bool Holds(const InPlaceSqlCondition& c, const Cells& cells, Scratch& s) {
  if (c.Numeric && c.op != InPlaceSqlOp::Like && c.op != InPlaceSqlOp::In) {
    double v = 0;
    if (cells.Number(c.Column, &v, s.text)) return Compare(c.op, v < c.number ? -1 : v > c.number ? 1 : 0);
    // A cell that is no number fails every numeric comparison but "!=".
    cells.Text(c.Column, s.text);
    return !s.text.empty() && c.op == InPlaceSqlOp::NotEqual;
  }
  cells.Text(c.Column, s.text);
  if (c.op == InPlaceSqlOp::IsNull || c.op == InPlaceSqlOp::IsNotNull)
    return s.text.empty() == (c.op == InPlaceSqlOp::IsNull);
  if (s.text.empty()) return false;
  LowerCellText(s.text);
  switch (c.op) {
    case InPlaceSqlOp::Like: return MatchLikeLowered(c.like, s.text) != 0;
    case InPlaceSqlOp::In:
      return std::find(c.loweredInValues.begin(), c.loweredInValues.end(), s.text) != c.loweredInValues.end();
    default: break;
  }
  const int cmp = s.text.compare(c.loweredValue);
  return Compare(c.op, cmp < 0 ? -1 : cmp > 0 ? 1 : 0);
}

template <typename Cells>
bool RowMatches(const InPlaceSqlQuery& q, const Cells& cells, Scratch& s) {
  for (const InPlaceSqlCondition& c : q.Conditions)
    if (!Holds(c, cells, s)) return false;
  return true;
}

// Records a matched row and its order key.
template <typename Cells>
void Keep(const InPlaceSqlQuery& q, const Cells& cells, Scratch& s, SliceOut& out, int64_t row) {
  out.rows.push_back(int32_t(row));
  if (q.OrderColumn < 0 || !out.numeric) return;
  double key = 0;
  if (cells.Number(q.OrderColumn, &key, s.text)) {
    out.keys.push_back(key);
  } else {
    out.numeric = false;
    std::vector<double>().swap(out.keys);
  }
}

// The cells of a line reader, as the conditions read them.
class ReaderCells {
 public:
  explicit ReaderCells(InPlaceSqlLineReader& reader) : reader_(reader) {}
  void SetLine(const char* line, int64_t length) { reader_.SetLine(line, length); }
  void Text(int64_t column, std::u16string& out) const { reader_.Text(column, out); }
  bool Number(int64_t column, double* value, std::u16string& scratch) const {
    return reader_.Number(column, value, scratch);
  }

 private:
  InPlaceSqlLineReader& reader_;
};

// Entry `at` of a batch of column cells.
class BatchCells {
 public:
  explicit BatchCells(const InPlaceSqlCellBatch& batch) : batch_(batch) {}
  void At(int64_t i) { at_ = i; }
  void Text(int64_t column, std::u16string& out) const {
    const std::string_view cell = batch_.Cell(column, at_);
    out.clear();
    bool ascii = true;
    for (size_t i = 0; i < cell.size() && ascii; ++i) ascii = static_cast<unsigned char>(cell[i]) < 0x80;
    if (!ascii) {
      AppendUtf8AsUtf16(out, cell);
      return;
    }
    out.resize(cell.size());
    for (size_t i = 0; i < cell.size(); ++i) out[i] = char16_t(cell[i]);
  }
  bool Number(int64_t column, double* value, std::u16string&) const {
    const std::string_view cell = batch_.Cell(column, at_);
    if (!IsNumericUnits(cell.data(), cell.size())) return false;
    *value = ReadNumericUnits(cell.data(), cell.size());
    return true;
  }

 private:
  const InPlaceSqlCellBatch& batch_;
  int64_t at_ = 0;
};

bool Canceled(const InPlaceSqlControl& c) { return c.cancel && c.cancel->load(std::memory_order_relaxed); }

void AddProgress(const InPlaceSqlControl& c, int64_t rows) {
  if (c.rowsDone) c.rowsDone->fetch_add(rows, std::memory_order_relaxed);
}

int ThreadCount(const InPlaceSqlControl& control, int64_t parts) {
  const int64_t hardware = std::max<int64_t>(1, int64_t(std::thread::hardware_concurrency()));
  return int(std::clamp<int64_t>(std::min({int64_t(control.maxThreads), parts, hardware}), 1, 8));
}

// ---- rows by number: a text store, or the rows of a grid model -------------------------------

// A final line break ends the last row of a text; the empty line after it is no row (the grid
// shows none), so it is neither matched nor an empty sort key.
int64_t RowsEnd(const InPlaceSqlRowSource& src) {
  if (!src.table || src.lineCount < 2 || !src.headerLine) return src.lineCount;
  Document_Core::MappedLocateCache cache;
  std::u16string last;
  return Document_Core::ReadLineText(*src.table, src.lineCount - 1, cache, last) && last.empty() ? src.lineCount - 1
                                                                                                 : src.lineCount;
}

void RunNumberedRows(const InPlaceSqlQuery& q, const InPlaceSqlRowSource& src, const InPlaceSqlControl& control,
                     std::vector<SliceOut>& slices) {
  const int64_t rowsEnd = RowsEnd(src);
  const int64_t dataRows = std::max<int64_t>(0, rowsEnd - 1);
  const int threadsWanted = src.table ? control.maxThreads : 1;
  // A grid's rows come one by one on this thread: short slices, so that a cancel is seen soon.
  const int64_t sliceRows =
      src.table ? std::max<int64_t>(kSliceRows, (dataRows + int64_t(threadsWanted) * 8 - 1) / (int64_t(threadsWanted) * 8))
                : kSliceRows * 8;
  const int64_t count = (dataRows + sliceRows - 1) / sliceRows;
  slices.assign(size_t(count), SliceOut{});
  std::atomic<int64_t> next{0};
  // Texts are kept on the rowText road only, which runs on this one thread.
  bool keeping = !src.table && src.keepTextsUpTo > 0;
  int64_t kept = 0;
  auto work = [&](int) {
    Document_Core::MappedLocateCache cache;
    std::u16string line;
    std::string utf8;
    Scratch s;
    InPlaceSqlTextCells textCells(src.delimiter);
    std::unique_ptr<InPlaceSqlLineReader> reader = src.table && src.lineReader ? src.lineReader() : nullptr;
    std::optional<ReaderCells> readerCells;
    if (reader) readerCells.emplace(*reader);
    // The row's cells read, matched and kept by whichever reader reads them.
    auto matches = [&](auto& cells, SliceOut& out, int64_t row) {
      if (!RowMatches(q, cells, s)) return false;
      Keep(q, cells, s, out, row);
      return true;
    };
    for (int64_t k; (k = next.fetch_add(1)) < count;) {
      if (Canceled(control)) return;
      const int64_t first = 1 + k * sliceRows, end = std::min<int64_t>(rowsEnd, first + sliceRows);
      SliceOut& out = slices[size_t(k)];
      for (int64_t row = first; row < end; ++row) {
        if (src.table) {
          Document_Core::ReadLineText(*src.table, src.headerLine ? row : row - 1, cache, line);
        } else {
          line = src.rowText(row);
        }
        bool matched = false;
        if (readerCells) {
          utf8.clear();
          AppendUtf16AsUtf8(utf8, line);
          readerCells->SetLine(utf8.data(), int64_t(utf8.size()));
          matched = matches(*readerCells, out, row);
        } else {
          textCells.SetLine(line);
          matched = matches(textCells, out, row);
        }
        if (!matched) continue;
        if (!keeping) continue;
        if (++kept <= src.keepTextsUpTo) {
          out.texts.push_back(line);
        } else {  // too many to keep: none are
          keeping = false;
          for (SliceOut& other : slices) std::vector<std::u16string>().swap(other.texts);
        }
      }
      AddProgress(control, end - first);
    }
  };
  const int threads = src.table ? ThreadCount(control, count) : 1;
  RunInParallelParts(threads, work);
}

// ---- the bytes road: lines counted while they are read ----------------------------------------

// The offset just after the line break that ends the line at pos, or -1 when the line runs to
// the end; *lineEnd receives the end of the line's text (a CR before the LF excluded).
int64_t NextLine(const unsigned char* text, int64_t size, int64_t pos, bool loneCr, int64_t* lineEnd) {
  const unsigned char* p = text + pos;
  const unsigned char* end = text + size;
  const unsigned char* lf = static_cast<const unsigned char*>(std::memchr(p, '\n', size_t(end - p)));
  if (loneCr) {
    const unsigned char* cr = static_cast<const unsigned char*>(std::memchr(p, '\r', size_t((lf ? lf : end) - p)));
    if (cr && (cr + 1 == end || cr[1] != '\n')) {
      *lineEnd = cr - text;
      return cr + 1 - text;
    }
  }
  if (!lf) {
    *lineEnd = size;
    return -1;
  }
  int64_t e = lf - text;
  if (e > pos && text[e - 1] == '\r') --e;
  *lineEnd = e;
  return lf + 1 - text;
}

// Where the chunk that holds offset `cut` may start: just after the next line break.
int64_t ChunkStart(const unsigned char* text, int64_t size, int64_t cut, bool loneCr) {
  int64_t lineEnd = 0;
  const int64_t next = NextLine(text, size, cut, loneCr, &lineEnd);
  return next < 0 ? size : next;
}

template <typename Cells>
void ScanChunk(const InPlaceSqlQuery& q, const InPlaceSqlRowSource& src, const InPlaceSqlControl& control, Cells& cells,
               int64_t begin, int64_t end, bool first, bool last, SliceOut& out) {
  Scratch s;
  const char* text = reinterpret_cast<const char*>(src.bytes);
  int64_t pos = begin, local = 0, sinceCheck = 0;
  while (true) {
    int64_t lineEnd = 0;
    const int64_t next = pos < src.byteCount ? NextLine(src.bytes, src.byteCount, pos, src.loneCrBreaks, &lineEnd)
                                             : (lineEnd = pos, -1);
    if (next < 0 && !last) break;
    // The empty line after a final line break is counted as a line but is no row.
    const bool afterFinalBreak = next < 0 && pos == src.byteCount && pos > 0;
    if (!(first && local == 0 && src.headerLine) && !afterFinalBreak) {
      cells.SetLine(text + pos, lineEnd - pos);
      if (RowMatches(q, cells, s)) {
        Keep(q, cells, s, out, local);
        if (q.OrderColumn >= 0) out.offsets.push_back(pos);
      }
    }
    ++local;
    if (++sinceCheck == kSliceRows) {
      AddProgress(control, sinceCheck);
      sinceCheck = 0;
      if (Canceled(control)) break;
    }
    if (next < 0 || (next >= end && !last)) break;
    pos = next;
  }
  AddProgress(control, sinceCheck);
  out.lines = local;
}

// A reader of UTF-16 lines decoded from bytes, for delimiters that are no single ASCII byte.
class DecodedLineCells {
 public:
  explicit DecodedLineCells(std::u16string_view delimiter) : cells_(delimiter) {}
  void SetLine(const char* line, int64_t length);
  void Text(int64_t column, std::u16string& out) const { cells_.Text(column, out); }
  bool Number(int64_t column, double* value, std::u16string& scratch) const {
    return cells_.Number(column, value, scratch);
  }

 private:
  std::u16string line_;
  InPlaceSqlTextCells cells_;
};

void DecodedLineCells::SetLine(const char* line, int64_t length) {
  line_ = Utf8ToUtf16(std::string_view(line, size_t(length)));
  cells_.SetLine(line_);
}

bool SingleByteDelimiter(const std::u16string& d) { return d.size() == 1 && d[0] > 0 && d[0] < 0x80; }

void RunBytes(const InPlaceSqlQuery& q, const InPlaceSqlRowSource& src, const InPlaceSqlControl& control,
              std::vector<SliceOut>& slices) {
  const int64_t size = src.bytes ? std::max<int64_t>(0, src.byteCount) : 0;
  const int threads = ThreadCount(control, std::max<int64_t>(1, size / kMinChunkBytes));
  const int64_t wanted = std::max<int64_t>(1, std::min<int64_t>(int64_t(threads) * 8, size / kMinChunkBytes));
  std::vector<int64_t> starts{0};
  for (int64_t k = 1; k < wanted; ++k) {
    const int64_t at = ChunkStart(src.bytes, size, std::max(starts.back(), size / wanted * k), src.loneCrBreaks);
    if (at >= size) break;
    if (at > starts.back()) starts.push_back(at);
  }
  const int64_t count = int64_t(starts.size());
  starts.push_back(size);
  slices.assign(size_t(count), SliceOut{});
  std::atomic<int64_t> next{0};
  InPlaceSqlRowSource bounded = src;
  bounded.byteCount = size;
  auto work = [&](int) {
    std::unique_ptr<InPlaceSqlLineReader> reader = src.lineReader ? src.lineReader() : nullptr;
    for (int64_t k; (k = next.fetch_add(1)) < count;) {
      if (Canceled(control)) return;
      const bool first = k == 0, last = k == count - 1;
      if (reader) {
        ReaderCells cells(*reader);
        ScanChunk(q, bounded, control, cells, starts[size_t(k)], starts[size_t(k) + 1], first, last, slices[size_t(k)]);
      } else if (SingleByteDelimiter(src.delimiter)) {
        InPlaceSqlByteCells cells(char(src.delimiter[0]));
        ScanChunk(q, bounded, control, cells, starts[size_t(k)], starts[size_t(k) + 1], first, last, slices[size_t(k)]);
      } else {
        DecodedLineCells cells(src.delimiter);
        ScanChunk(q, bounded, control, cells, starts[size_t(k)], starts[size_t(k) + 1], first, last, slices[size_t(k)]);
      }
    }
  };
  RunInParallelParts(threads, work);
  // Chunk-local rows become document rows.
  int64_t base = src.headerLine ? 0 : 1;
  for (SliceOut& s : slices) {
    for (int32_t& r : s.rows) r = int32_t(base + r);
    base += s.lines;
  }
}

// ---- the columns road: batches of cells, evaluated on several threads ----------------------

// While it lives, a cancel reaches a scan that waits for the engine (perhaps with the scan's
// turn held, so the scan's readers cannot see the cancel themselves).
class ScanWatcher {
 public:
  ScanWatcher(InPlaceSqlColumnScan& scan, const InPlaceSqlControl& control) {
    if (!control.cancel) return;
    try {
      thread_ = std::thread([this, &scan, &control] {
        std::unique_lock<std::mutex> guard(lock_);
        while (!stop_.wait_for(guard, std::chrono::milliseconds(10), [this] { return !watching_; })) {
          if (Canceled(control)) {
            scan.Interrupt();
            return;
          }
        }
      });
    } catch (...) {
    }
  }
  ~ScanWatcher() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      watching_ = false;
    }
    stop_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  ScanWatcher(const ScanWatcher&) = delete;
  ScanWatcher& operator=(const ScanWatcher&) = delete;

 private:
  std::mutex lock_;
  std::condition_variable stop_;
  bool watching_ = true;  // under lock_
  std::thread thread_;
};

// A block of n entries of -1, filled on a thread of its own while the caller goes on.
class DocToViewBlock {
 public:
  explicit DocToViewBlock(int64_t n) : n_(n) {
    try {
      thread_ = std::thread([this] {
        try {
          block_.assign(size_t(n_), -1);
        } catch (const std::bad_alloc&) {
          block_.clear();
        }
      });
    } catch (...) {  // no thread: the block is made when it is taken
    }
  }
  ~DocToViewBlock() {
    if (thread_.joinable()) thread_.join();
  }
  DocToViewBlock(const DocToViewBlock&) = delete;
  DocToViewBlock& operator=(const DocToViewBlock&) = delete;
  // True with the block in `out` when it was made for n entries.
  bool Take(std::vector<int32_t>& out, int64_t n) {
    if (thread_.joinable()) thread_.join();
    if (n != n_ || int64_t(block_.size()) != n_) return false;
    out.swap(block_);
    return true;
  }

 private:
  int64_t n_;
  std::vector<int32_t> block_;
  std::thread thread_;
};

void RunColumns(const InPlaceSqlQuery& q, InPlaceSqlColumnScan& scan, const InPlaceSqlControl& control,
                std::vector<SliceOut>& slices) {
  std::mutex lock;  // the scan's turn and the results
  std::atomic<bool> ended{false};
  int64_t sequence = 0;
  std::vector<std::pair<int64_t, SliceOut>> done;
  // The calling thread filters alone until the scan has handed over this many rows: a scan the
  // engine narrows to a few rows is over before other threads would have started (on a busy
  // machine, a while), and its chunks are read one after the other in any case.
  constexpr int64_t kRowsBeforeHelpers = 65536;
  int64_t taken = 0;  // the rows handed over, by the calling thread until the helpers start
  std::vector<std::thread> helpers;
  std::function<void(int)> work = [&](int part) {
    Scratch s;
    for (;;) {
      std::unique_ptr<InPlaceSqlCellBatch> batch;
      int64_t k = 0;
      {
        std::lock_guard<std::mutex> guard(lock);
        if (ended.load() || Canceled(control)) return;
        batch = scan.Next();
        if (!batch) {
          ended.store(true);
          return;
        }
        k = sequence++;
      }
      SliceOut out;
      BatchCells cells(*batch);
      const int64_t size = batch->Size();
      if (part == 0 && helpers.empty() && taken >= 0 && (taken += size) >= kRowsBeforeHelpers) {
        taken = -1;  // once
        for (int k = 1; k < ThreadCount(control, 8); ++k) {
          try {
            helpers.emplace_back(work, k);
          } catch (...) {  // the threads there are go on alone
            break;
          }
        }
      }
      for (int64_t i = 0; i < size; ++i) {
        cells.At(i);
        if (!RowMatches(q, cells, s)) continue;
        Keep(q, cells, s, out, batch->Row(i));
        if (q.OrderColumn < 0) continue;
        cells.Text(q.OrderColumn, s.text);
        LowerCellText(s.text);
        out.orderTexts.push_back(s.text);
      }
      AddProgress(control, size);
      batch.reset();
      std::lock_guard<std::mutex> guard(lock);
      done.emplace_back(k, std::move(out));
    }
  };
  try {
    work(0);
  } catch (...) {  // the helpers end once the scan is canceled or ends
    ended.store(true);
    for (std::thread& t : helpers) t.join();
    throw;
  }
  for (std::thread& t : helpers) t.join();
  std::sort(done.begin(), done.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  slices.clear();
  slices.reserve(done.size());
  for (auto& [k, out] : done) slices.push_back(std::move(out));
}

// ---- order and limit ---------------------------------------------------------------------------

// The lower-cased text of the order cell of every match, read again from the source.
std::vector<std::u16string> OrderTexts(const InPlaceSqlQuery& q, const InPlaceSqlRowSource& src,
                                       const std::vector<SliceOut>& slices) {
  std::vector<std::u16string> texts;
  Document_Core::MappedLocateCache cache;
  std::u16string line;
  std::string utf8;
  InPlaceSqlTextCells textCells(src.delimiter);
  DecodedLineCells decoded(src.delimiter);
  std::unique_ptr<InPlaceSqlLineReader> reader = src.lineReader ? src.lineReader() : nullptr;
  for (const SliceOut& s : slices) {
    for (size_t i = 0; i < s.rows.size(); ++i) {
      std::u16string cell;
      if (i < s.orderTexts.size()) {
        cell = s.orderTexts[i];
      } else if (src.bytes) {
        int64_t lineEnd = 0;
        NextLine(src.bytes, src.byteCount, s.offsets[i], src.loneCrBreaks, &lineEnd);
        const char* at = reinterpret_cast<const char*>(src.bytes) + s.offsets[i];
        if (reader) {
          reader->SetLine(at, lineEnd - s.offsets[i]);
          reader->Text(q.OrderColumn, cell);
        } else if (SingleByteDelimiter(src.delimiter)) {
          InPlaceSqlByteCells cells(char(src.delimiter[0]));
          cells.SetLine(at, lineEnd - s.offsets[i]);
          cells.Text(q.OrderColumn, cell);
        } else {
          decoded.SetLine(at, lineEnd - s.offsets[i]);
          decoded.Text(q.OrderColumn, cell);
        }
      } else {
        if (src.table) Document_Core::ReadLineText(*src.table, src.headerLine ? s.rows[i] : s.rows[i] - 1, cache, line);
        else line = src.rowText(s.rows[i]);
        if (reader) {
          utf8.clear();
          AppendUtf16AsUtf8(utf8, line);
          reader->SetLine(utf8.data(), int64_t(utf8.size()));
          reader->Text(q.OrderColumn, cell);
        } else {
          textCells.SetLine(line);
          textCells.Text(q.OrderColumn, cell);
        }
      }
      LowerCellText(cell);
      texts.push_back(std::move(cell));
    }
  }
  return texts;
}

// Sorts the matches by their keys; equal keys keep document order in both directions. With a
// limit only the first rows are put in order.
template <typename Key>
void OrderRows(std::vector<int32_t>& rows, const std::vector<Key>& keys, int ascending, int64_t limit) {
  std::vector<uint32_t> order(rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
  auto before = [&](uint32_t a, uint32_t b) {
    if (keys[a] < keys[b]) return ascending != 0;
    if (keys[b] < keys[a]) return ascending == 0;
    return a < b;
  };
  if (limit > 0 && size_t(limit) < order.size()) {
    std::partial_sort(order.begin(), order.begin() + limit, order.end(), before);
    order.resize(size_t(limit));
  } else {
    std::sort(order.begin(), order.end(), before);
  }
  std::vector<int32_t> sorted(order.size());
  for (size_t i = 0; i < order.size(); ++i) sorted[i] = rows[order[i]];
  rows.swap(sorted);
}

}  // namespace

int EvaluateInPlaceSql(const InPlaceSqlQuery& q, const InPlaceSqlRowSource& src, const InPlaceSqlControl& control,
                       InPlaceSqlResult& result) {
  result = InPlaceSqlResult{};
  try {
    std::vector<SliceOut> slices;
    // When the row count is known before the rows are read, the document-to-view block (tens of
    // MiB for a big tab) is made meanwhile, not after them (a scan may read its rows as it starts).
    std::optional<DocToViewBlock> block;
    if (src.lineCount > 1) block.emplace(src.lineCount);
    // A grid whose columns cannot be scanned for this query is read row by row instead.
    std::unique_ptr<InPlaceSqlColumnScan> scan = src.columnScan ? src.columnScan(q, &result.error) : nullptr;
    if (!result.error.empty()) return 0;
    std::optional<ScanWatcher> watcher;
    if (scan) watcher.emplace(*scan, control);
    if (scan) {
      RunColumns(q, *scan, control, slices);
      if (!Canceled(control) && !scan->Error().empty()) {
        result.error = scan->Error();
        return 0;
      }
      result.lineCount = std::max<int64_t>(1, src.lineCount);
    } else if (src.bytes) {
      RunBytes(q, src, control, slices);
      result.lineCount = src.headerLine ? 0 : 1;
      for (const SliceOut& s : slices) result.lineCount += s.lines;
      if (slices.empty()) result.lineCount = 1;
      // Rows without a header line are the grid's: the empty line after a final break is none.
      const unsigned char last = src.byteCount > 0 ? src.bytes[src.byteCount - 1] : 0;
      if (!src.headerLine && !slices.empty() && (last == '\n' || (last == '\r' && src.loneCrBreaks)))
        --result.lineCount;
    } else if (src.table || src.rowText) {
      RunNumberedRows(q, src, control, slices);
      result.lineCount = std::max<int64_t>(1, src.lineCount);
    } else {
      result.lineCount = 1;
    }
    if (Canceled(control)) {
      result.canceled = 1;
      return 0;
    }
    if (result.lineCount >= int64_t(std::numeric_limits<int32_t>::max())) {
      result.error = u"The document has too many lines for the in-place filter.";
      return 0;
    }
    size_t matched = 0;
    bool numeric = true;
    for (const SliceOut& s : slices) matched += s.rows.size(), numeric = numeric && s.numeric;
    result.rows.reserve(matched);
    for (const SliceOut& s : slices) result.rows.insert(result.rows.end(), s.rows.begin(), s.rows.end());
    if (src.rowText && src.keepTextsUpTo > 0 && int64_t(matched) <= src.keepTextsUpTo) {
      result.rowTexts.reserve(matched);
      for (SliceOut& s : slices)
        for (size_t i = 0; i < s.rows.size() && i < s.texts.size(); ++i)
          result.rowTexts.emplace_back(s.rows[i], std::move(s.texts[i]));
    }
    if (q.OrderColumn >= 0 && matched >= 2) {
      if (numeric) {
        std::vector<double> keys;
        keys.reserve(matched);
        for (SliceOut& s : slices) {
          keys.insert(keys.end(), s.keys.begin(), s.keys.end());
          std::vector<double>().swap(s.keys);
        }
        OrderRows(result.rows, keys, q.OrderAscending, q.Limit);
      } else {
        OrderRows(result.rows, OrderTexts(q, src, slices), q.OrderAscending, q.Limit);
      }
    }
    if (q.Limit > 0 && int64_t(result.rows.size()) > q.Limit) result.rows.resize(size_t(q.Limit));
    if (scan && src.keepTextsUpTo > 0 && !result.rows.empty() && !Canceled(control)) {
      const size_t kept = std::min(result.rows.size(), size_t(src.keepTextsUpTo));
      result.rowTexts = scan->RowTexts(std::vector<int32_t>(result.rows.begin(), result.rows.begin() + kept));
    }
    watcher.reset();
    scan.reset();
    try {
      if (!block || !block->Take(result.docToView, result.lineCount)) result.docToView.assign(size_t(result.lineCount), -1);
    } catch (const std::bad_alloc&) {
      result = InPlaceSqlResult{};
      result.error = u"Out of memory allocating DocToView buffer.";
      return 0;
    }
    for (size_t v = 0; v < result.rows.size(); ++v) {
      const int32_t d = result.rows[v];
      if (d >= 0 && d < result.lineCount) result.docToView[size_t(d)] = int32_t(v);
    }
    return 1;
  } catch (const std::bad_alloc&) {
    result = InPlaceSqlResult{};
    result.error = u"Out of memory evaluating the in-place filter.";
    return 0;
  }
}
