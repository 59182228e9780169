// The Parquet grid model; see parquet_grid.h.
#include "datagrids/parquet/parquet_grid.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <new>
#include <thread>

#include "core/text/number_text.h"
#include "core/text/sql_literal.h"
#include "core/text/text_utf.h"
#include "datagrids/grid_row_timing.h"

namespace {

// A query's result, destroyed with the holder.
struct Result {
  duckdb_result raw{};
  bool ok = false;
  Result(duckdb_connection connection, const std::u16string& sql) {
    // The temporary UTF-8 string lives until the end of this statement, so the pointer from
    // c_str() stays valid for the whole call.
    ok = G_DuckDbApi.duckdb_query(connection, Utf16ToUtf8(sql).c_str(), &raw) == DuckDBSuccess;
  }
  ~Result() { G_DuckDbApi.duckdb_destroy_result(&raw); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  int64_t Rows() { return G_DuckDbApi.duckdb_row_count ? static_cast<int64_t>(G_DuckDbApi.duckdb_row_count(&raw)) : 0; }
  int64_t Columns() {
    return G_DuckDbApi.duckdb_column_count ? static_cast<int64_t>(G_DuckDbApi.duckdb_column_count(&raw)) : 0;
  }
  // The cell's text; false for NULL (or when the engine cannot give text).
  bool Cell(int64_t column, int64_t row, std::u16string& out) {
    // Cleared before anything can fail, so a false return always leaves an empty string.
    // RootColumns ignores the return value and relies on this.
    out.clear();
    if (!G_DuckDbApi.duckdb_value_varchar) return false;
    // The engine allocates this text for the caller, so it is copied into out and then released
    // with duckdb_free.
    char* text = G_DuckDbApi.duckdb_value_varchar(&raw, static_cast<idx_t>(column), static_cast<idx_t>(row));
    if (!text) return false;
    AppendUtf8AsUtf16(out, text);
    if (G_DuckDbApi.duckdb_free) G_DuckDbApi.duckdb_free(text);
    return true;
  }
};

// RootColumns reads these columns by position: 0 the name, 1 the type, 2 the child count. A change
// of order here must be made there too.
std::u16string SchemaQuery(const std::u16string& literal) {
  return u"SELECT name, type, num_children FROM parquet_schema('" + literal + u"')";
}
std::u16string CountQuery(const std::u16string& literal) {
  return u"SELECT count(*) FROM read_parquet('" + literal + u"')";
}
// Every cell as the engine's text (nested values too, which the value reader gives no text
// for), in file order: through the engine's file_row_number, which lets it skip row groups,
// unless the file has a column of that name, whose place it would take; then by position (the
// engine keeps the file's order for a plain scan).
std::u16string PageQuery(const std::u16string& literal, bool ownsRowNumberName, int64_t first, int64_t end) {
  // The range is half-open in both forms: first 2048 and end 3072 become LIMIT 1024 OFFSET 2048
  // here, and row numbers 2048 to 3071 below.
  if (ownsRowNumberName)
    return u"SELECT COLUMNS(*)::VARCHAR FROM read_parquet('" + literal + u"') LIMIT " + FormatIntU16(end - first) +
           u" OFFSET " + FormatIntU16(first);
  // The lambda drops the added row number from the output, so result column c is still grid column
  // c. The explicit order matters because ReadPageRows places rows by their position in the
  // result, without looking at their numbers.
  return u"SELECT COLUMNS(c -> c != 'file_row_number')::VARCHAR FROM read_parquet('" + literal +
         u"', file_row_number=true) WHERE file_row_number >= " + FormatIntU16(first) + u" AND file_row_number < " +
         FormatIntU16(end) + u" ORDER BY file_row_number";
}

bool NamesFileRowNumber(const std::vector<ParquetColumn>& columns) {
  for (const ParquetColumn& c : columns) {
    // 15 is the length of "file_row_number"; other lengths are passed over before the name is
    // copied. Folding A to Z is enough, as the name looked for is plain ASCII.
    if (c.name.size() != 15) continue;
    std::u16string lower = c.name;
    for (char16_t& ch : lower)
      if (ch >= u'A' && ch <= u'Z') ch = char16_t(ch - u'A' + u'a');
    if (lower == u"file_row_number") return true;  // the engine's names ignore case
  }
  return false;
}

// The root's direct children from the schema's depth-first element list (row 0 the root). A
// count that runs past the list (a damaged file) ends the walk.
std::vector<ParquetColumn> RootColumns(Result& schema) {
  std::vector<ParquetColumn> columns;
  const int64_t rows = schema.Rows();
  if (rows <= 1) return columns;
  std::u16string text;
  // A negative count is taken as 0, so the walk below never closes more than the element it has
  // just read.
  auto children = [&](int64_t row) {
    schema.Cell(2, row, text);
    return std::max<int64_t>(0, LeadingInt(text));
  };
  const int64_t rootChildren = children(0);
  int64_t row = 1;
  for (int64_t c = 0; c < rootChildren && row < rows; ++c) {
    ParquetColumn column;
    schema.Cell(0, row, column.name);
    schema.Cell(1, row, column.type);
    columns.push_back(std::move(column));
    // Skip the element's subtree: each element read opens room for its own children.
    int64_t open = 1;
    // open counts the elements still to be read in this subtree. A leaf takes it from 1 to 0 in
    // one row. A group of two leaves goes 1, 2, 1, 0 over three rows, which leaves row on the
    // root's next child.
    while (open > 0 && row < rows) {
      open += children(row) - 1;
      ++row;
    }
  }
  return columns;
}

// Only a regular file passes; a directory or an empty path is refused before a database is opened
// for it.
bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

namespace {

// Reads data rows [first, end) on the connection as rendered lines; false on a failed query.
bool ReadPageRows(duckdb_connection connection, const std::u16string& literal, bool ownsRowNumberName,
                  int64_t columns, int64_t first, int64_t end, std::vector<std::u16string>& rows) {
  rows.clear();
  Result page(connection, PageQuery(literal, ownsRowNumberName, first, end));
  if (!page.ok) return false;
  const int64_t n = page.Rows();
  // Bounded by both counts, so no cell is asked for beyond the result, and a line never has more
  // fields than the header.
  const int64_t shown = std::min(columns, page.Columns());
  rows.resize(static_cast<size_t>(std::max<int64_t>(0, n)));
  std::u16string cell;
  for (int64_t r = 0; r < n; ++r) {
    std::u16string& line = rows[static_cast<size_t>(r)];
    for (int64_t c = 0; c < shown; ++c) {
      if (c > 0) line += u',';
      // A NULL adds nothing between its commas, so the later fields keep their places: the values
      // 1, NULL and "a,b" give 1,,"a,b". An empty string renders the same way as NULL.
      if (page.Cell(c, r, cell)) line += ParquetGrid_QuoteField(cell);
    }
  }
  return true;
}

// The page [first, first + rows.size()) becomes the current one, the current one the previous.
void InstallPage(ParquetGrid* m, int64_t first, std::vector<std::u16string>&& rows) {
  // The current page has to move to the previous slot before it is overwritten, and the row count
  // is taken before rows is moved from. The older previous page is dropped, so at most two pages
  // are held.
  m->previousFirstRow = m->pageFirstRow;
  m->previousRowCount = m->pageRowCount;
  m->previousRows = std::move(m->pageRows);
  m->pageFirstRow = first;
  m->pageRowCount = static_cast<int64_t>(rows.size());
  m->pageRows = std::move(rows);
}

}  // namespace

std::u16string ParquetGrid_QuoteField(std::u16string_view text) {
  // Text without a comma, quote or line break is returned as it is. Otherwise it is wrapped in
  // quotes with inner quotes doubled: say "hi" becomes "say ""hi""".
  if (text.find_first_of(u",\"\n\r") == std::u16string_view::npos) return std::u16string(text);
  std::u16string out = u"\"";
  for (char16_t c : text) {
    if (c == u'"') out += u'"';
    out += c;
  }
  out += u'"';
  return out;
}

// On 1 the caller owns *model and releases it with ParquetGrid_Free; on 0 *model is left
// untouched. Only a schema without columns fails the open once the database is there. The results
// of the row count and of the first page are not reported to the caller.
int ParquetGrid_Open(const std::string& path, ParquetGrid** model) {
  if (path.empty() || !model || !FileExists(path) || !DuckDbAvailable()) return 0;
  DuckDbInstance instance;
  if (!DuckDbOpenInstance(instance, nullptr)) return 0;
  const std::u16string literal = DuckDbPathLiteral(Utf8ToUtf16(path));
  std::vector<ParquetColumn> columns;
  {
    // The inner block destroys the schema result before DuckDbCloseInstance can run on the paths
    // below.
    Result schema(instance.connection, SchemaQuery(literal));
    if (schema.ok) columns = RootColumns(schema);
  }
  if (columns.empty()) {
    DuckDbCloseInstance(instance);
    return 0;
  }
  ParquetGrid* m = new (std::nothrow) ParquetGrid;
  if (!m) {
    DuckDbCloseInstance(instance);
    return 0;
  }
  // From here the model holds the instance and ParquetGrid_Free closes it; the local copy must not
  // be closed as well.
  m->instance = instance;
  m->path = path;
  m->literal = literal;
  m->columns = std::move(columns);
  m->ownsRowNumberName = NamesFileRowNumber(m->columns);
  {
    Result count(m->instance.connection, CountQuery(literal));
    std::u16string text;
    if (count.ok && count.Cell(0, 0, text)) m->rowCount = std::max<int64_t>(0, LeadingInt(text));
  }
  ParquetGrid_LoadPage(m, 0);
  *model = m;
  return 1;
}

// The hand-over between the thread that paints and the one that reads. There is one slot for a
// request and one for a finished page: a newer request replaces one not yet started, and a newer
// page replaces one not yet taken.
struct ParquetPageFetcher {
  duckdb_connection connection = nullptr;  // the worker's own connection of the model's database
  std::thread thread;
  std::mutex lock;
  std::condition_variable wake;
  bool stop = false;                // under lock
  int64_t wanted = -1;              // under lock: first row of the page asked for, -1 none
  int64_t asked = -1;               // under lock: the page being read or last asked for
  int64_t landedFirst = -1;         // under lock: the page read, not yet taken
  std::vector<std::u16string> landedRows;
  std::atomic<bool> landed{false};  // a page landed since the last TakeLanded
};

namespace {

// Runs until stop is set. It reads the model's literal, columns, row count and ownsRowNumberName
// without a lock, so these must not change while the thread lives. It never touches the model's
// pages; finished rows go through the landed slot instead.
void FetchPages(ParquetGrid* m, ParquetPageFetcher* f) {
  const int64_t columns = ParquetGrid_ColumnCount(m);
  for (;;) {
    int64_t first = -1;
    {
      std::unique_lock<std::mutex> guard(f->lock);
      // The condition is checked before sleeping too, so a request or a stop made while a page was
      // being read is not missed.
      f->wake.wait(guard, [f] { return f->stop || f->wanted >= 0; });
      if (f->stop) return;
      first = f->wanted;
      f->wanted = -1;
    }
    // The lock is free during the query, so a paint can leave its next request without waiting for
    // the engine.
    std::vector<std::u16string> rows;
    const int64_t end = std::min(first + kParquetPageRows, m->rowCount);
    const bool ok = ReadPageRows(f->connection, m->literal, m->ownsRowNumberName, columns, first, end, rows);
    std::lock_guard<std::mutex> guard(f->lock);
    if (!ok) {
      f->asked = -1;  // asked again by the next paint
      continue;
    }
    f->landedFirst = first;
    f->landedRows = std::move(rows);
    f->landed.store(true);
  }
}

}  // namespace

// Returns 0 when a fetcher already runs or none can be started. The grid still works then, as
// ParquetGrid_GetRowTextNoWait falls back to reading on the caller's thread.
int ParquetGrid_StartFetcher(ParquetGrid* m) {
  if (!m || m->fetcher || !m->instance.database || !G_DuckDbApi.duckdb_connect) return 0;
  ParquetPageFetcher* f = new (std::nothrow) ParquetPageFetcher;
  if (!f) return 0;
  if (G_DuckDbApi.duckdb_connect(m->instance.database, &f->connection) != DuckDBSuccess) {
    delete f;
    return 0;
  }
  // Starting a std::thread can throw; the connection and the fetcher are then released here, since
  // the model does not know of them yet.
  try {
    f->thread = std::thread(FetchPages, m, f);
  } catch (...) {
    G_DuckDbApi.duckdb_disconnect(&f->connection);
    delete f;
    return 0;
  }
  m->fetcher = f;
  return 1;
}

// Replaces the whole set kept before, so an empty vector clears it. Keys are grid rows, with 1 the
// first data row. Should a row come twice, emplace keeps the first entry.
void ParquetGrid_KeepRows(ParquetGrid* m, std::vector<std::pair<int32_t, std::u16string>>&& rows) {
  if (!m) return;
  std::unordered_map<int64_t, std::u16string> kept;
  kept.reserve(rows.size());
  for (auto& [row, text] : rows) kept.emplace(row, std::move(text));
  m->keptRows.swap(kept);
}

// Looks in the kept rows, then in the two held pages, then in a page that has landed, and only
// then asks the fetcher. An empty text with pending set means "not read yet", unlike an empty text
// with pending false. The pages have no lock, so this and ParquetGrid_GetRowText belong on one
// thread.
std::u16string ParquetGrid_GetRowTextNoWait(ParquetGrid* m, int64_t gridRow, bool* pending) {
  if (pending) *pending = false;
  if (m && gridRow > 0) {
    const auto kept = m->keptRows.find(gridRow);
    if (kept != m->keptRows.end()) return kept->second;
  }
  ParquetPageFetcher* f = m ? m->fetcher : nullptr;
  const int64_t r = gridRow - 1;
  // The header, rows out of range and grids without a fetcher take the ordinary path, which may
  // read from the file before it returns.
  if (!f || gridRow <= 0 || r >= m->rowCount) return ParquetGrid_GetRowText(m, gridRow);
  auto held = [&](int64_t first, int64_t count) { return r >= first && r < first + count; };
  if (held(m->pageFirstRow, m->pageRowCount) || held(m->previousFirstRow, m->previousRowCount)) {
    return ParquetGrid_GetRowText(m, gridRow);  // no read: the row is in one of the two pages
  }
  // Rounding down gives every row of a page the same first row, so asked can hold back repeated
  // requests. With pages of 1000 rows, r = 2500 would give 2000.
  const int64_t first = (r / kParquetPageRows) * kParquetPageRows;
  {
    std::lock_guard<std::mutex> guard(f->lock);
    // A landed page is installed even when the view has moved on. It may not hold row r, which is
    // why the page is checked again before a request is made.
    if (f->landedFirst >= 0) {
      InstallPage(m, f->landedFirst, std::move(f->landedRows));
      f->landedFirst = -1;
      f->landedRows.clear();
      f->asked = -1;
    }
    if (!held(m->pageFirstRow, m->pageRowCount) && f->asked != first) {
      f->asked = first;
      // Overwrites a request the worker has not picked up, so a fast scroll does not queue every
      // page it passes.
      f->wanted = first;
      f->wake.notify_one();
    }
  }
  if (held(m->pageFirstRow, m->pageRowCount)) return m->pageRows[static_cast<size_t>(r - m->pageFirstRow)];
  if (pending) *pending = true;
  return u"";
}

// Reading the flag also clears it: several pages landed since the last call give a single true.
bool ParquetGrid_TakeLanded(ParquetGrid* m) { return m && m->fetcher && m->fetcher->landed.exchange(false); }

// The order matters. stop is set before the interrupt, so a read that is cut short returns to the
// wait and ends there. The join comes before the disconnect and the deletes, because the worker
// uses the connection, the fetcher and the model until it returns.
void ParquetGrid_Free(ParquetGrid* model) {
  if (!model) return;
  if (ParquetPageFetcher* f = model->fetcher) {
    {
      std::lock_guard<std::mutex> guard(f->lock);
      f->stop = true;
    }
    f->wake.notify_one();
    if (f->connection && G_DuckDbApi.duckdb_interrupt) G_DuckDbApi.duckdb_interrupt(f->connection);
    f->thread.join();
    if (f->connection && G_DuckDbApi.duckdb_disconnect) G_DuckDbApi.duckdb_disconnect(&f->connection);
    delete f;
    model->fetcher = nullptr;
  }
  DuckDbCloseInstance(model->instance);
  delete model;
}

// One more than the data rows, for the header; m->rowCount itself counts data rows only.
int64_t ParquetGrid_RowCount(const ParquetGrid* model) { return model ? model->rowCount + 1 : 0; }

int64_t ParquetGrid_ColumnCount(const ParquetGrid* model) {
  return model ? static_cast<int64_t>(model->columns.size()) : 0;
}

// first is a data row, not a grid row, and is not aligned here; callers pass a multiple of
// kParquetPageRows. A failed query returns 0 and leaves both held pages as they were. A return of
// 1 can still mean an empty page, so callers check that their row is there.
int ParquetGrid_LoadPage(ParquetGrid* m, int64_t first) {
  if (!m || !m->instance.connection) return 0;
  first = std::max<int64_t>(0, first);
  std::vector<std::u16string> rows;
  if (first < m->rowCount) {
    const int64_t end = std::min(first + kParquetPageRows, m->rowCount);
    if (!ReadPageRows(m->instance.connection, m->literal, m->ownsRowNumberName, ParquetGrid_ColumnCount(m), first, end,
                      rows)) return 0;
  }
  if (rows.empty()) {  // past the end, or the engine gave none: an empty page at first
    m->pageFirstRow = first;
    m->pageRowCount = 0;
    m->pageRows.clear();
    return 1;
  }
  InstallPage(m, first, std::move(rows));
  return 1;
}

std::u16string ParquetGrid_GetRowText(ParquetGrid* m, int64_t gridRow) {
  if (!m) return u"";
  if (gridRow == 0) {
    // Built once, as the columns are set when the file is opened. A column id of type INT64 shows
    // as id [INT64]; one without a type shows its name alone.
    if (!m->headerBuilt) {
      std::u16string header;
      for (size_t c = 0; c < m->columns.size(); ++c) {
        if (c > 0) header += u',';
        const ParquetColumn& column = m->columns[c];
        header += ParquetGrid_QuoteField(column.type.empty() ? column.name : column.name + u" [" + column.type + u"]");
      }
      m->headerText = std::move(header);
      m->headerBuilt = true;
    }
    return m->headerText;
  }
  const int64_t r = gridRow - 1;
  if (r < 0 || r >= m->rowCount) return u"";
  const auto kept = m->keptRows.find(gridRow);  // read from the file with a query's matches
  if (kept != m->keptRows.end()) return kept->second;
  auto inPage = [&] { return r >= m->pageFirstRow && r < m->pageFirstRow + m->pageRowCount; };
  // Swapping rather than reading again keeps a view that straddles a page border, and asks for
  // rows on both sides in turn, from running a query for each row.
  if (!inPage() && r >= m->previousFirstRow && r < m->previousFirstRow + m->previousRowCount) {
    std::swap(m->pageFirstRow, m->previousFirstRow);
    std::swap(m->pageRowCount, m->previousRowCount);
    std::swap(m->pageRows, m->previousRows);
  }
  if (!inPage()) {
    // The second check covers a page that came back empty or shorter than expected; without it the
    // index below could run past the rows.
    if (!ParquetGrid_LoadPage(m, (r / kParquetPageRows) * kParquetPageRows) || !inPage()) return u"";
  }
  return m->pageRows[static_cast<size_t>(r - m->pageFirstRow)];
}

std::u16string ParquetGrid_ProbeQueries(const std::string& path) {
  const std::u16string literal = DuckDbPathLiteral(Utf8ToUtf16(path));
  return SchemaQuery(literal) + u";\n" + CountQuery(literal) + u";\n" + PageQuery(literal, false, 0, 1024) + u";";
}

// Returns the mean in milliseconds, or -1 as soon as one round fails. Each round opens and closes
// its own database, so that cost is part of every time.
int64_t ProbeParquetFile(const std::string& path, int64_t iterations, int64_t* median, int64_t* p95) {
  if (!DuckDbAvailable()) return -1;
  const int64_t n = std::max<int64_t>(1, iterations);
  const std::u16string literal = DuckDbPathLiteral(Utf8ToUtf16(path));
  std::vector<int64_t> times;
  times.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    const int64_t start = GridTimingNowMs();
    DuckDbInstance instance;
    if (!DuckDbOpenInstance(instance, nullptr)) return -1;
    bool read = false;
    {
      Result schema(instance.connection, SchemaQuery(literal));
      Result count(instance.connection, CountQuery(literal));
      Result page(instance.connection, PageQuery(literal, false, 0, 1024));
      read = schema.ok && count.ok && page.ok;
    }
    DuckDbCloseInstance(instance);
    if (!read) return -1;  // not a Parquet file the engine can read: no open to time
    times.push_back(std::max<int64_t>(1, GridTimingNowMs() - start));
  }
  std::sort(times.begin(), times.end());
  // Indexes into the sorted times: 20 rounds give index 10 for the median and 19 for p95, and a
  // single round gives 0 for both.
  if (median) *median = times[static_cast<size_t>(n / 2)];
  if (p95) *p95 = times[static_cast<size_t>(std::min(n - 1, n * 95 / 100))];
  int64_t sum = 0;
  for (int64_t t : times) sum += t;
  return sum / n;
}

int64_t ParquetGrid_ScrollProbe(const std::string& path, int64_t rows, int64_t* fetched, int64_t* freezes,
                                int64_t* longest) {
  ParquetGrid* m = nullptr;
  if (!ParquetGrid_Open(path, &m)) return -1;
  // No fetcher is started for this model, so a row outside the held pages is read within the timed
  // call.
  const int64_t pass = TimeSpreadRowReads(
      ParquetGrid_RowCount(m), rows, [m](int64_t row) { ParquetGrid_GetRowText(m, row); }, fetched, freezes, longest);
  ParquetGrid_Free(m);
  return pass;
}

namespace {

// The rows of one worker's scan: a database of its own over the file (nothing shared with the
// tab, which may close meanwhile), read forward a large page at a time.
struct WorkerRowReader {
  DuckDbInstance instance;
  std::u16string literal;
  bool ownsRowNumberName = false;
  int64_t columns = 0;
  int64_t rowCount = 0;
  std::u16string header;
  int64_t first = 0;
  std::vector<std::u16string> page;
  ~WorkerRowReader() { DuckDbCloseInstance(instance); }

  // Changes first and page without a lock, so one reader serves one thread at a time. The database
  // is opened by the first data row asked for, on the thread that asks; the header needs none.
  std::u16string Row(int64_t gridRow) {
    if (gridRow == 0) return header;
    const int64_t r = gridRow - 1;
    if (r < 0 || r >= rowCount) return {};
    if (r < first || r >= first + int64_t(page.size())) {
      if (!instance.database && !DuckDbOpenInstance(instance, nullptr)) return {};
      first = r - r % kParquetWorkerPageRows;
      // After a failed read the page is empty, so the next row asked for tries the query again.
      if (!ReadPageRows(instance.connection, literal, ownsRowNumberName, columns, first,
                        std::min(rowCount, first + kParquetWorkerPageRows), page))
        page.clear();
      if (r >= first + int64_t(page.size())) return {};
    }
    return page[size_t(r - first)];
  }
};

}  // namespace

// All that is needed is copied from the model here, the header included, so the returned function
// never goes back to it. Copies of the function share one reader, with its page and its database,
// which closes when the last copy goes.
std::function<std::u16string(int64_t)> ParquetGrid_WorkerRowReader(ParquetGrid* m) {
  if (!m || !DuckDbAvailable()) return {};
  auto reader = std::make_shared<WorkerRowReader>();
  reader->literal = m->literal;
  reader->ownsRowNumberName = m->ownsRowNumberName;
  reader->columns = ParquetGrid_ColumnCount(m);
  reader->rowCount = m->rowCount;
  reader->header = ParquetGrid_GetRowText(m, 0);
  return [reader](int64_t gridRow) { return reader->Row(gridRow); };
}
