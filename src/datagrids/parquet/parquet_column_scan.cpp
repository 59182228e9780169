// The columns of a Parquet grid for an in-place query; see parquet_column_scan.h.
#include "datagrids/parquet/parquet_column_scan.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <unordered_map>
#include <thread>

#include "core/text/number_text.h"
#include "core/text/sql_literal.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "datagrids/parquet/parquet_grid.h"
#include "sql/engine/duckdb_memory.h"

namespace {

struct FileFacts {
  std::u16string literal;
  int64_t columns = 0;
  int64_t textsWanted = 0;  // the first matches whose texts the query hands over
  int64_t rows = 0;         // at least the file's rows
};

bool ChunksReadable() {
  const DuckDbApi& a = G_DuckDbApi;
  return a.duckdb_prepare && a.duckdb_destroy_prepare && a.duckdb_execute_prepared_streaming && a.duckdb_fetch_chunk &&
         a.duckdb_destroy_data_chunk && a.duckdb_data_chunk_get_size && a.duckdb_data_chunk_get_vector &&
         a.duckdb_vector_get_data && a.duckdb_vector_get_validity && a.duckdb_value_varchar && a.duckdb_row_count;
}

// A materialised result, destroyed with the holder.
struct Rows {
  duckdb_result raw{};
  bool ok = false;
  Rows(duckdb_connection connection, const std::u16string& sql) {
    ok = G_DuckDbApi.duckdb_query(connection, Utf16ToUtf8(sql).c_str(), &raw) == DuckDBSuccess;
  }
  ~Rows() { G_DuckDbApi.duckdb_destroy_result(&raw); }
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;
  int64_t Count() { return ok ? int64_t(G_DuckDbApi.duckdb_row_count(&raw)) : 0; }
  bool Cell(int64_t column, int64_t row, std::u16string& out) {
    out.clear();
    char* text = G_DuckDbApi.duckdb_value_varchar(&raw, idx_t(column), idx_t(row));
    if (!text) return false;
    AppendUtf8AsUtf16(out, text);
    if (G_DuckDbApi.duckdb_free) G_DuckDbApi.duckdb_free(text);
    return true;
  }
};

bool IsExactlyDouble(const std::u16string& type) {
  // Types whose values turn into double exactly as their text is read back (integers are
  // rounded the same way both times); FLOAT, DECIMAL and HUGEINT are not among them.
  static const char16_t* const kTypes[] = {u"TINYINT",  u"SMALLINT",  u"INTEGER",  u"BIGINT", u"UTINYINT",
                                           u"USMALLINT", u"UINTEGER", u"UBIGINT", u"DOUBLE"};
  for (const char16_t* t : kTypes)
    if (type == t) return true;
  return false;
}

bool PrintableAscii(const std::u16string& text) {
  for (char16_t c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

std::u16string DoubleLiteral(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return u"CAST('" + Utf8ToUtf16(text) + u"' AS DOUBLE)";
}

// What must hold of a column's own value for the condition to hold of its text; "" for nothing.
std::u16string Needed(const InPlaceSqlCondition& c, const std::u16string& column, const std::u16string& type) {
  const bool numberType = IsExactlyDouble(type);
  const bool text = type == u"VARCHAR";
  if (c.op == InPlaceSqlOp::IsNull) {
    if (numberType) return column + u" IS NULL";  // the text of a number is never empty
    return text ? u"(" + column + u" IS NULL OR " + column + u" = '')" : u"";
  }
  // Every other condition fails on an empty cell.
  const std::u16string present = text ? column + u" <> ''" : column + u" IS NOT NULL";
  const bool ordered = c.op == InPlaceSqlOp::Equal || c.op == InPlaceSqlOp::Less || c.op == InPlaceSqlOp::Greater ||
                       c.op == InPlaceSqlOp::LessEqual || c.op == InPlaceSqlOp::GreaterEqual;
  if (text && !c.Numeric && (c.op == InPlaceSqlOp::Equal || c.op == InPlaceSqlOp::In)) {
    // A text of ASCII letters lower-cases as the engine's lower() does it; any other text is
    // left to the filter.
    const std::vector<std::u16string> values =
        c.op == InPlaceSqlOp::In ? c.loweredInValues : std::vector<std::u16string>{c.loweredValue};
    std::u16string list, lengths, others;
    std::set<char32_t> beyondAscii;  // letters outside ASCII that lower-case into these texts
    for (const std::u16string& v : values) {
      if (!PrintableAscii(v)) return present;
      list += (list.empty() ? u"'" : u", '") + SqlSingleQuotedBody(v) + u"'";
      lengths += (lengths.empty() ? u"" : u", ") + FormatIntU16(int64_t(v.size()));
      for (char16_t c : v)
        for (char32_t from : CodePointsLoweringTo(c))
          if (from >= 0x80) beyondAscii.insert(from);
    }
    if (list.empty()) return present;
    for (char32_t from : beyondAscii) {
      std::u16string letter;
      if (from >= 0x10000) {
        letter += char16_t(0xD800 + ((from - 0x10000) >> 10));
        letter += char16_t(0xDC00 + ((from - 0x10000) & 0x3FF));
      } else {
        letter += char16_t(from);
      }
      others += u" OR contains(" + column + u", '" + letter + u"')";
    }
    // An ASCII text matches only when it is as long as a value (its bytes) and lower-cases to it.
    return u"((strlen(" + column + u") IN (" + lengths + u") AND lower(" + column + u") IN (" + list + u"))" + others +
           u")";
  }
  if (!c.Numeric || !numberType || !ordered || !std::isfinite(c.number)) return present;
  // The text of such a value reads back as the value itself (or is no plain number, and then
  // fails the comparison): the comparison on the value keeps every row it could hold for.
  // Zero is written without its sign: the engine's reader, told "= -0", skips the zeros of a
  // file whose pages hold NaN.
  return u"CAST(" + column + u" AS DOUBLE) " + c.Operator + u" " + DoubleLiteral(c.number == 0 ? 0.0 : c.number);
}

std::string_view TextOf(const duckdb_string_t& s) {
  const uint32_t n = s.value.inlined.length;
  return n <= 12 ? std::string_view(s.value.inlined.inlined, n) : std::string_view(s.value.pointer.ptr, n);
}

// One chunk of the engine's result as it lies: the file row numbers, then one text vector per
// column read.
struct ChunkCells {
  int64_t size = 0;
  const int64_t* rows = nullptr;
  std::vector<const duckdb_string_t*> texts;
  std::vector<const uint64_t*> valid;
  ChunkCells(duckdb_data_chunk chunk, size_t slots) {
    const DuckDbApi& a = G_DuckDbApi;
    size = int64_t(a.duckdb_data_chunk_get_size(chunk));
    rows = static_cast<const int64_t*>(a.duckdb_vector_get_data(a.duckdb_data_chunk_get_vector(chunk, 0)));
    for (size_t k = 0; k < slots; ++k) {
      duckdb_vector v = a.duckdb_data_chunk_get_vector(chunk, idx_t(k + 1));
      texts.push_back(static_cast<const duckdb_string_t*>(a.duckdb_vector_get_data(v)));
      valid.push_back(a.duckdb_vector_get_validity(v));
    }
  }
  std::string_view Cell(size_t k, int64_t i) const {
    if (valid[k] && !((valid[k][i / 64] >> (i % 64)) & 1)) return {};
    return TextOf(texts[k][i]);
  }
};

// A batch of one chunk, destroyed with it.
class ChunkBatch final : public InPlaceSqlCellBatch {
 public:
  ChunkBatch(duckdb_data_chunk chunk, const std::vector<int>& slotOfColumn, size_t slots)
      : chunk_(chunk), cells_(chunk, slots), slotOfColumn_(slotOfColumn) {}
  ~ChunkBatch() override { G_DuckDbApi.duckdb_destroy_data_chunk(&chunk_); }
  int64_t Size() const override { return cells_.size; }
  int64_t Row(int64_t i) const override { return cells_.rows[i] + 1; }
  std::string_view Cell(int64_t column, int64_t i) const override {
    if (column < 0 || size_t(column) >= slotOfColumn_.size() || slotOfColumn_[size_t(column)] < 0) return {};
    return cells_.Cell(size_t(slotOfColumn_[size_t(column)]), i);
  }

 private:
  duckdb_data_chunk chunk_;
  ChunkCells cells_;
  const std::vector<int>& slotOfColumn_;
};

// Small chunks taken as one batch (a condition the engine applies leaves a few rows of each of
// its chunks; a batch each would have the filter's threads wait on the scan's turn rather than
// filter). The chunks live as long as the batch, which points into them.
class ChunkGroupBatch final : public InPlaceSqlCellBatch {
 public:
  ChunkGroupBatch(std::vector<duckdb_data_chunk> chunks, const std::vector<int>& slotOfColumn, size_t slots)
      : chunks_(std::move(chunks)), slotOfColumn_(slotOfColumn), cells_(slots) {
    for (duckdb_data_chunk chunk : chunks_) {
      const ChunkCells cells(chunk, slots);
      for (int64_t i = 0; i < cells.size; ++i) {
        rows_.push_back(cells.rows[i] + 1);
        for (size_t k = 0; k < slots; ++k) cells_[k].push_back(cells.Cell(k, i));
      }
    }
  }
  ~ChunkGroupBatch() override {
    for (duckdb_data_chunk& chunk : chunks_) G_DuckDbApi.duckdb_destroy_data_chunk(&chunk);
  }
  int64_t Size() const override { return int64_t(rows_.size()); }
  int64_t Row(int64_t i) const override { return rows_[size_t(i)]; }
  std::string_view Cell(int64_t column, int64_t i) const override {
    if (column < 0 || size_t(column) >= slotOfColumn_.size() || slotOfColumn_[size_t(column)] < 0) return {};
    return cells_[size_t(slotOfColumn_[size_t(column)])][size_t(i)];
  }

 private:
  std::vector<duckdb_data_chunk> chunks_;
  const std::vector<int>& slotOfColumn_;
  std::vector<int64_t> rows_;
  std::vector<std::vector<std::string_view>> cells_;  // per column read, per row
};

// The rows as the grid's pages give them, read on the connection in one pass.
// The rows the statement's tail (after FROM the file) picks, as the grid's pages give them.
std::vector<std::pair<int32_t, std::u16string>> ReadTexts(duckdb_connection connection, const FileFacts& file,
                                                          const std::u16string& tail) {
  std::vector<std::pair<int32_t, std::u16string>> texts;
  if (!connection) return texts;
  Rows page(connection, u"SELECT file_row_number, COLUMNS(c -> c != 'file_row_number')::VARCHAR FROM "
                        u"read_parquet('" + file.literal + u"', file_row_number=true)" + tail);
  std::u16string cell, number;
  for (int64_t r = 0; r < page.Count(); ++r) {
    std::u16string line;
    for (int64_t c = 0; c < file.columns; ++c) {
      if (c > 0) line += u',';
      if (page.Cell(c + 1, r, cell)) line += ParquetGrid_QuoteField(cell);
    }
    page.Cell(0, r, number);
    texts.emplace_back(int32_t(LeadingInt(number) + 1), std::move(line));
  }
  return texts;
}

std::vector<std::pair<int32_t, std::u16string>> ReadRowTexts(duckdb_connection connection, const FileFacts& file,
                                                             const std::vector<int32_t>& rows) {
  std::u16string list;
  int32_t low = 0, high = 0;
  for (int32_t row : rows) {
    if (row <= 0) continue;
    low = list.empty() ? row : std::min(low, row);
    high = std::max(high, row);
    list += (list.empty() ? u"" : u",") + FormatIntU16(int64_t(row) - 1);
  }
  if (list.empty()) return {};
  // The bounds let the engine pass over the row groups outside them.
  return ReadTexts(connection, file, u" WHERE file_row_number >= " + FormatIntU16(int64_t(low) - 1) +
                                         u" AND file_row_number <= " + FormatIntU16(int64_t(high) - 1) +
                                         u" AND file_row_number IN (" + list + u")");
}

// The texts of the first `limit` rows that can match (`where`, "" for every row), read on a
// second connection while the filter takes the scan's rows. They are read from the file's start on in spans of
// rows, each four times the one before: the engine passes over the row groups outside a span, so
// the first matches cost the reading of the first row groups, not of the file beside the scan.
// The rows that can match before the last one read are all there, so the first matches are,
// unless the filter turns most of them down; RowTexts reads any others once the scan is done.
class TextPrefetch {
 public:
  TextPrefetch(duckdb_database database, const FileFacts& file, std::u16string where, int64_t limit)
      : file_(file), where_(std::move(where)), limit_(limit) {
    if (!database || G_DuckDbApi.duckdb_connect(database, &connection_) != DuckDBSuccess) connection_ = nullptr;
    if (!connection_) return;
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (...) {
      G_DuckDbApi.duckdb_disconnect(&connection_);
      connection_ = nullptr;
    }
  }
  // What is being read is stopped.
  ~TextPrefetch() {
    Interrupt();
    if (thread_.joinable()) thread_.join();
    if (connection_) G_DuckDbApi.duckdb_disconnect(&connection_);
  }
  TextPrefetch(const TextPrefetch&) = delete;
  TextPrefetch& operator=(const TextPrefetch&) = delete;
  // Stops the read and the spans after it.
  void Interrupt() {
    stop_.store(true);
    if (connection_ && G_DuckDbApi.duckdb_interrupt) G_DuckDbApi.duckdb_interrupt(connection_);
  }
  // Waits for the read, then hands over every text read.
  std::unordered_map<int32_t, std::u16string> Finish() {
    if (thread_.joinable()) thread_.join();
    return std::move(texts_);
  }

 private:
  static constexpr int64_t kFirstSpanRows = 131072;
  void Run() {
    int64_t found = 0;
    for (int64_t from = 0, span = kFirstSpanRows; found < limit_ && from < file_.rows && !stop_.load(); span *= 4) {
      const int64_t to = from + span;
      const std::u16string tail = u" WHERE file_row_number >= " + FormatIntU16(from) + u" AND file_row_number < " +
                                  FormatIntU16(to) + (where_.empty() ? u"" : u" AND (" + where_ + u")") + u" LIMIT " +
                                  FormatIntU16(limit_ - found);
      for (auto& [row, text] : ReadTexts(connection_, file_, tail)) {
        texts_[row] = std::move(text);
        ++found;
      }
      from = to;
    }
  }

  FileFacts file_;
  std::u16string where_;
  int64_t limit_ = 0;
  duckdb_connection connection_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::unordered_map<int32_t, std::u16string> texts_;  // the thread's until Finish
};

class ParquetScan final : public InPlaceSqlColumnScan {
 public:
  // The database closes on a thread of its own, which then opens the next query's: neither is
  // on the query's way.
  ~ParquetScan() override {
    prefetch_.reset();
    for (duckdb_data_chunk& chunk : leading_)
      if (chunk) G_DuckDbApi.duckdb_destroy_data_chunk(&chunk);
    if (streaming_) G_DuckDbApi.duckdb_destroy_result(&result_);
    if (prepared_) G_DuckDbApi.duckdb_destroy_prepare(&prepared_);
    try {
      auto use = std::make_shared<DuckDbBackgroundUse>();
      DuckDbAdoptCloser(std::thread([instance = instance_, use]() mutable {
        DuckDbCloseInstance(instance);
        DuckDbOpenSpareInstance(kSqlBarEngineMemoryLimitMb);
      }));
    } catch (...) {
      DuckDbCloseInstance(instance_);
    }
  }
  // false with error "" when the file's columns are not the grid's (read row by row instead).
  bool Start(const FileFacts& file, const InPlaceSqlQuery& q, std::u16string* error);
  std::unique_ptr<InPlaceSqlCellBatch> Next() override {
    if (next_ < leading_.size()) {
      duckdb_data_chunk chunk = leading_[next_];
      leading_[next_++] = nullptr;
      return std::make_unique<ChunkBatch>(chunk, slotOfColumn_, slots_);
    }
    duckdb_data_chunk chunk = Fetch();
    if (!chunk) return nullptr;
    int64_t rows = int64_t(G_DuckDbApi.duckdb_data_chunk_get_size(chunk));
    if (rows >= kWholeChunkRows) return std::make_unique<ChunkBatch>(chunk, slotOfColumn_, slots_);
    std::vector<duckdb_data_chunk> group{chunk};
    while (rows < kGroupRows && (chunk = Fetch())) {
      group.push_back(chunk);
      rows += int64_t(G_DuckDbApi.duckdb_data_chunk_get_size(chunk));
    }
    return std::make_unique<ChunkGroupBatch>(std::move(group), slotOfColumn_, slots_);
  }
  std::u16string Error() const override { return error_; }
  void Interrupt() override {
    if (instance_.connection && G_DuckDbApi.duckdb_interrupt) G_DuckDbApi.duckdb_interrupt(instance_.connection);
    if (prefetch_) prefetch_->Interrupt();
  }
  std::vector<std::pair<int32_t, std::u16string>> RowTexts(const std::vector<int32_t>& rows) override {
    std::unordered_map<int32_t, std::u16string> read;
    if (prefetch_) read = prefetch_->Finish();
    else read.swap(leadingTexts_);
    if (streaming_) {
      G_DuckDbApi.duckdb_destroy_result(&result_);
      streaming_ = false;
    }
    std::vector<int32_t> missing;
    for (int32_t row : rows)
      if (!read.count(row)) missing.push_back(row);
    for (auto& [row, text] : ReadRowTexts(instance_.connection, file_, missing)) read[row] = std::move(text);
    std::vector<std::pair<int32_t, std::u16string>> texts;
    for (int32_t row : rows) {
      auto it = read.find(row);
      if (it != read.end()) texts.emplace_back(row, std::move(it->second));
    }
    return texts;
  }

 private:
  DuckDbInstance instance_;
  duckdb_prepared_statement prepared_ = nullptr;
  duckdb_result result_{};
  bool streaming_ = false;
  bool ended_ = false;
  std::vector<int> slotOfColumn_;
  size_t slots_ = 0;
  bool StartStreaming(const std::u16string& sql, std::u16string* error);
  // A chunk of fewer rows is taken with the ones after it, up to kGroupRows rows.
  static constexpr int64_t kWholeChunkRows = 1024, kGroupRows = 2048;
  // The result's next chunk, null at its end (with error_ when it failed).
  duckdb_data_chunk Fetch() {
    if (!streaming_ || ended_) return nullptr;
    duckdb_data_chunk chunk = G_DuckDbApi.duckdb_fetch_chunk(result_);
    if (chunk) return chunk;
    ended_ = true;
    const char* message = G_DuckDbApi.duckdb_result_error ? G_DuckDbApi.duckdb_result_error(&result_) : nullptr;
    if (message && *message) error_ = Utf8ToUtf16(message);
    return nullptr;
  }
  bool ReadLeading(const std::u16string& from, const std::u16string& where, int64_t limit, std::u16string* error);

  std::u16string error_;
  FileFacts file_;
  // Every text of the first rows that can match, read before the scan; when they are all the
  // rows that can match, their chunks are the scan.
  std::vector<duckdb_data_chunk> leading_;
  size_t next_ = 0;
  std::unordered_map<int32_t, std::u16string> leadingTexts_;
  std::unique_ptr<TextPrefetch> prefetch_;
};

bool ParquetScan::StartStreaming(const std::u16string& sql, std::u16string* error) {
  const DuckDbApi& a = G_DuckDbApi;
  if (a.duckdb_prepare(instance_.connection, Utf16ToUtf8(sql).c_str(), &prepared_) != DuckDBSuccess) {
    const char* message = prepared_ && a.duckdb_prepare_error ? a.duckdb_prepare_error(prepared_) : nullptr;
    if (error) *error = message && *message ? Utf8ToUtf16(message) : u"The Parquet file could not be read.";
    return false;
  }
  if (a.duckdb_execute_prepared_streaming(prepared_, &result_) != DuckDBSuccess) {
    const char* message = a.duckdb_result_error ? a.duckdb_result_error(&result_) : nullptr;
    if (error) *error = message && *message ? Utf8ToUtf16(message) : u"The Parquet file could not be read.";
    a.duckdb_destroy_result(&result_);
    return false;
  }
  streaming_ = true;
  ended_ = false;
  return true;
}

// Reads up to `limit` rows that can match, every column as text; true with the whole scan in
// leading_ when fewer came.
bool ParquetScan::ReadLeading(const std::u16string& from, const std::u16string& where, int64_t limit,
                              std::u16string* error) {
  const std::u16string sql = u"SELECT file_row_number, COLUMNS(c -> c != 'file_row_number')::VARCHAR FROM " + from +
                             (where.empty() ? u"" : u" WHERE " + where) + u" LIMIT " + FormatIntU16(limit);
  if (!StartStreaming(sql, error)) return false;
  const DuckDbApi& a = G_DuckDbApi;
  int64_t count = 0;
  std::u16string cell;
  while (duckdb_data_chunk chunk = a.duckdb_fetch_chunk(result_)) {
    leading_.push_back(chunk);
    const int64_t size = int64_t(a.duckdb_data_chunk_get_size(chunk));
    count += size;
    const ChunkCells cells(chunk, size_t(file_.columns));
    for (int64_t i = 0; i < size; ++i) {
      std::u16string line;
      for (size_t c = 0; c < size_t(file_.columns); ++c) {
        if (c > 0) line += u',';
        if (cells.valid[c] && !((cells.valid[c][i / 64] >> (i % 64)) & 1)) continue;
        cell.clear();
        AppendUtf8AsUtf16(cell, cells.Cell(c, i));
        line += ParquetGrid_QuoteField(cell);
      }
      leadingTexts_[int32_t(cells.rows[i] + 1)] = std::move(line);
    }
  }
  const char* message = a.duckdb_result_error ? a.duckdb_result_error(&result_) : nullptr;
  a.duckdb_destroy_result(&result_);
  a.duckdb_destroy_prepare(&prepared_);
  prepared_ = nullptr;
  streaming_ = false;
  if (message && *message) {
    if (error) *error = Utf8ToUtf16(message);
    return false;
  }
  if (count >= limit) return true;
  slotOfColumn_.resize(size_t(file_.columns));
  for (size_t c = 0; c < slotOfColumn_.size(); ++c) slotOfColumn_[c] = int(c);
  slots_ = size_t(file_.columns);
  ended_ = true;
  return true;
}

bool ParquetScan::Start(const FileFacts& file, const InPlaceSqlQuery& q, std::u16string* error) {
  file_ = file;
  if (!DuckDbOpenInstance(instance_, error, kSqlBarEngineMemoryLimitMb)) return false;
  // The matches' texts are read on this connection afterwards: the file's footer once.
  Rows cache(instance_.connection, u"SET parquet_metadata_cache = true");
  // The engine's threads go on reading while the filter's threads take the chunks (with the
  // default buffer of under a megabyte they wait for them).
  Rows buffer(instance_.connection, u"SET streaming_buffer_size = '64MB'");
  const std::u16string from = u"read_parquet('" + file.literal + u"', file_row_number=true)";
  std::vector<std::u16string> names, types;
  {
    Rows described(instance_.connection, u"DESCRIBE SELECT * FROM read_parquet('" + file.literal + u"')");
    std::u16string name, type;
    for (int64_t r = 0; r < described.Count(); ++r) {
      described.Cell(0, r, name);
      described.Cell(1, r, type);
      names.push_back(SqlQuotedIdentifier(name));
      types.push_back(Utf16ToUpper(type));
    }
  }
  if (int64_t(names.size()) != file.columns) return false;
  std::set<int64_t> read;
  for (const InPlaceSqlCondition& c : q.Conditions) read.insert(c.Column);
  if (q.OrderColumn >= 0) read.insert(q.OrderColumn);
  slotOfColumn_.assign(size_t(file.columns), -1);
  std::u16string sql = u"SELECT file_row_number";
  for (int64_t column : read) {
    if (column < 0 || column >= file.columns) return false;
    slotOfColumn_[size_t(column)] = int(slots_++);
    sql += u", CAST(" + names[size_t(column)] + u" AS VARCHAR)";
  }
  sql += u" FROM " + from;
  const std::u16string where = ParquetScanPrefilter(q, names, types);
  if (!where.empty()) sql += u" WHERE " + where;
  if (q.OrderColumn < 0 && file.textsWanted > 0) {
    // A condition of equality keeps few rows, as a rule: the texts of every row that can match
    // are read at once, with those rows as the scan (more of them than the texts kept, and the
    // scan follows).
    const bool equality = std::any_of(q.Conditions.begin(), q.Conditions.end(), [](const InPlaceSqlCondition& c) {
      return c.op == InPlaceSqlOp::Equal || c.op == InPlaceSqlOp::In;
    });
    if (equality) {
      const std::vector<int> slots = slotOfColumn_;
      const size_t slotCount = slots_;
      if (!ReadLeading(from, where, 2 * file.textsWanted, error)) return false;
      if (ended_) return true;
      slotOfColumn_ = slots;
      slots_ = slotCount;
      for (duckdb_data_chunk& chunk : leading_) G_DuckDbApi.duckdb_destroy_data_chunk(&chunk);
      leading_.clear();
    }
    // Otherwise the first matches' texts are read while the filter takes the scan's rows: the
    // engine's threads have handed over the scan by then, or as much of it as its buffer holds
    // (read beside the scan, they would have shared the processors with it).
    if (!StartStreaming(sql, error)) return false;
    if (leadingTexts_.empty())
      prefetch_ = std::make_unique<TextPrefetch>(instance_.database, file_, where, 2 * file.textsWanted);
    return true;
  }
  return StartStreaming(sql, error);
}

FileFacts FactsOf(ParquetGrid* m, int64_t textsWanted) {
  return FileFacts{m->literal, ParquetGrid_ColumnCount(m), textsWanted, ParquetGrid_RowCount(m)};
}

}  // namespace

std::u16string ParquetScanPrefilter(const InPlaceSqlQuery& q, const std::vector<std::u16string>& names,
                                    const std::vector<std::u16string>& types) {
  std::u16string where;
  for (const InPlaceSqlCondition& c : q.Conditions) {
    if (c.Column < 0 || size_t(c.Column) >= names.size() || size_t(c.Column) >= types.size()) continue;
    const std::u16string needed = Needed(c, names[size_t(c.Column)], types[size_t(c.Column)]);
    if (needed.empty()) continue;
    where += (where.empty() ? u"" : u" AND ") + needed;
  }
  return where;
}

std::function<std::unique_ptr<InPlaceSqlColumnScan>(const InPlaceSqlQuery&, std::u16string*)>
ParquetGrid_ColumnScanMaker(ParquetGrid* m, int64_t textsWanted) {
  if (!m || m->ownsRowNumberName || !DuckDbAvailable() || !ChunksReadable()) return {};
  const FileFacts file = FactsOf(m, textsWanted);
  DuckDbOpenSpareInstance(kSqlBarEngineMemoryLimitMb);  // the query finds its database open
  return [file](const InPlaceSqlQuery& q, std::u16string* error) -> std::unique_ptr<InPlaceSqlColumnScan> {
    auto scan = std::make_unique<ParquetScan>();
    std::u16string failure;
    if (!scan->Start(file, q, &failure)) {
      if (error) *error = failure;
      return nullptr;
    }
    return scan;
  };
}
