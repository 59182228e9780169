// The NDJSON grid model; see ndjson_grid.h.
#include "datagrids/json/ndjson_grid.h"

#include <chrono>
#include <mutex>
#include <new>

#include "core/document/app_helpers.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_buffer.h"
#include "datagrids/grid_row_timing.h"
#include "datagrids/json/json_cell_text.h"
#include "datagrids/json/json_formatter.h"
#include "search/inspect/json_document.h"

namespace {

// The mapped index the model reads, when it reads one.
MappedLineIndex* IndexOf(const NdjsonGrid* m) {
  // An index given at build time wins. Otherwise the session is asked on each call, so the model
  // follows the session's current mode.
  if (m->index) return m->index;
  if (m->session && IsMappedLargeFile(m->session)) return &m->session->largeIndex;
  return nullptr;
}

// `line` is 0-based, while grid rows count the header as row 0; row r is therefore line r - 1.
std::u16string LineText(const NdjsonGrid* m, int64_t line) {
  if (MappedLineIndex* index = IndexOf(m)) return LargeFile_Buffer::GetLineText(*index, line);
  const NdjsonLineHooks& h = G_NdjsonLineHooks;
  return h.getLine ? h.getLine(m->session, line) : std::u16string();
}

// Records of `lines` lines: a final line break ends the last record, so the empty line after it
// is none (as in the CSV grid).
int64_t RecordsOfLines(const NdjsonGrid* m, int64_t lines) {
  // A file of `a`, `b` and a final break has three lines, the last one empty, so two records. Only
  // that one line is dropped; blank lines before it remain records.
  return lines > 0 && LineText(m, lines - 1).empty() ? lines - 1 : lines;
}

// Records whose line end the scan has seen: every line once the index is complete (counted once).
int64_t KnownRecords(const NdjsonGrid* m, MappedLineIndex& index) {
  if (!LargeFile_Buffer::IsOpen(index)) return 0;
  int64_t lines = 0;
  {
    // Both fields are read under one lock so that they belong together. The lock is released
    // before RecordsOfLines reads a line through the index.
    std::lock_guard<std::mutex> lock(*index.mutex);
    // The last known start has no known end yet: five line starts give four records.
    if (!index.complete) return std::max<int64_t>(0, index.lineStartCount - 1);
    lines = std::max<int64_t>(1, index.lineStartCount);
  }
  // Each row fetch asks for the count, so the last line is read again only when the number of
  // lines has changed.
  if (m->completeLines != lines) {
    m->completeRecords = RecordsOfLines(m, lines);
    m->completeLines = lines;
  }
  return m->completeRecords;
}

int64_t BuildRecordCount(const NdjsonGrid* m) {
  if (MappedLineIndex* index = IndexOf(m)) return KnownRecords(m, *index);
  const NdjsonLineHooks& h = G_NdjsonLineHooks;
  return RecordsOfLines(m, h.getLineCount ? std::max<int64_t>(0, h.getLineCount(m->session)) : 0);
}

// A trimmed line that is a JSON object parses into `value`.
bool ParseObjectLine(std::u16string_view line, JsonValue& value) {
  // The first character is tested before parsing, so lines that cannot be objects cost little.
  // Leading blanks would fail this test, hence the trimmed line.
  return !line.empty() && line.front() == u'{' && ParseJsonDocument(line, value) &&
         value.kind == JsonValue::Kind::Object;
}

std::u16string JoinPath(const std::vector<std::u16string>& parts) {
  std::u16string path;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) path += u'.';
    path += parts[i];
  }
  return path;
}

// Samples the leading lines for key paths; the build's record count is the caller's.
void SampleKeys(NdjsonGrid& m, int64_t maxLines, bool charLimit) {
  std::unordered_set<std::u16string> seen;
  // Relies on recordCount, which Build sets before it calls this.
  const int64_t sample = std::min(m.recordCount, std::max<int64_t>(0, maxLines));
  int64_t chars = 0;
  for (int64_t line = 0; line < sample; ++line) {
    const std::u16string text = LineText(&m, line);
    const std::u16string_view trimmed = TrimJsonWhitespace(text);
    if (trimmed.empty()) continue;
    chars += int64_t(trimmed.size());
    JsonValue root;
    if (ParseObjectLine(trimmed, root)) {
      std::vector<std::u16string> prefix;
      NdjsonGrid_CollectKeys(&m, root, prefix, 1, m.maxDepth, seen);
    }
    // Tested after the line was used, so the line that crosses the limit still gives its keys.
    // Lines that are not objects count towards it, blank ones do not.
    if (charLimit && chars >= kNdjsonSampleChars) break;
  }
  // Without any key the grid still needs one column; lines that are not objects show their whole
  // text there.
  if (m.columns.empty()) NdjsonGrid_AddColumn(&m, {u"value"});
}

NdjsonGrid* Build(EditorSession* session, MappedLineIndex* index, int64_t maxLines, int64_t maxDepth, bool charLimit) {
  NdjsonGrid* m = new (std::nothrow) NdjsonGrid;
  if (!m) return nullptr;
  try {
    // The session and index are set first because IndexOf, used by the steps below, chooses the
    // line source from them.
    m->session = session;
    m->index = index;
    m->maxDepth = maxDepth;
    // The sampled lines are indexed now (the first screen); the rest follows the background scan.
    if (MappedLineIndex* mapped = IndexOf(m)) LargeFile_Buffer::EnsureLineIndexed(*mapped, std::max<int64_t>(0, maxLines));
    m->recordCount = BuildRecordCount(m);
    SampleKeys(*m, maxLines, charLimit);
  } catch (const std::bad_alloc&) {
    // Running out of memory while sampling ends like a failed allocation above: the half-built
    // model is freed and the caller gets null.
    delete m;
    return nullptr;
  }
  return m;
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void NdjsonGrid_AddColumn(NdjsonGrid* m, std::vector<std::u16string> parts) {
  if (!m || parts.empty()) return;
  std::u16string path = JoinPath(parts);
  // A lone member with an empty name gives an empty path and gets no column.
  if (path.empty()) return;
  // The parts are kept beside the path because a name may itself hold a dot: `a.b` can be one
  // member or `b` inside `a`, and only the parts tell which.
  m->columns.push_back(NdjsonColumn{std::move(path), std::move(parts)});
}

void NdjsonGrid_CollectKeys(NdjsonGrid* m, const JsonValue& object, std::vector<std::u16string>& prefix,
                            int64_t depth, int64_t maxDepth, std::unordered_set<std::u16string>& seen) {
  for (const auto& [name, value] : object.members) {
    prefix.push_back(name);
    // With maxDepth 2, `{"a":{"b":{"c":1}}}` gives the column `a.b`, whose cell shows the inner
    // object as JSON. An empty object above the last level adds no column.
    if (value.kind == JsonValue::Kind::Object && depth < maxDepth) {
      NdjsonGrid_CollectKeys(m, value, prefix, depth + 1, maxDepth, seen);
    } else {
      std::u16string path = JoinPath(prefix);
      if (!path.empty() && seen.insert(path).second) NdjsonGrid_AddColumn(m, prefix);
    }
    // `prefix` is one stack shared by the whole recursion, so each push needs this pop before the
    // next member.
    prefix.pop_back();
  }
}

NdjsonGrid* BuildNDJsonContext(EditorSession* session, int64_t maxLines, int64_t maxDepth) {
  if (!session) return nullptr;
  return Build(session, nullptr, maxLines, maxDepth, true);
}

NdjsonGrid* BuildNdjsonGridOverIndex(MappedLineIndex& index, int64_t maxLines, int64_t maxDepth) {
  // The model keeps a pointer to the caller's index, which must stay open until the model is
  // freed.
  return Build(nullptr, &index, maxLines, maxDepth, false);
}

void NdjsonGrid_Free(NdjsonGrid* m) { delete m; }

int64_t NdjsonGrid_RecordCount(NdjsonGrid* m) {
  if (!m) return 0;
  // Over an index the count is taken anew and grows with the scan; otherwise it stays as it was at
  // build time.
  if (MappedLineIndex* index = IndexOf(m)) return KnownRecords(m, *index);
  return m->recordCount;
}

int64_t NdjsonGrid_RowCount(NdjsonGrid* m) { return m ? NdjsonGrid_RecordCount(m) + 1 : 1; }

int64_t NdjsonGrid_ColumnCount(const NdjsonGrid* m) { return m ? int64_t(m->columns.size()) : 0; }

std::u16string NdjsonGrid_GetRowText(NdjsonGrid* m, int64_t row) {
  // The upper bound is inclusive because row 0 is the header: three records make rows 0 to 3.
  if (!m || row < 0 || row > NdjsonGrid_RecordCount(m)) return {};
  if (row == 0) {
    if (!m->headerBuilt) {
      m->header = NdjsonGrid_HeaderText(m->columns);
      m->headerBuilt = true;
    }
    return m->header;
  }
  if (m->cachedRow == row) return m->cachedText;
  // Rendered before cachedRow changes, so an exception while rendering leaves the old row and its
  // text matching.
  m->cachedText = NdjsonGrid_RenderLine(m->columns, LineText(m, row - 1));
  m->cachedRow = row;
  return m->cachedText;
}

std::u16string NdjsonGrid_HeaderText(const std::vector<NdjsonColumn>& columns) {
  std::u16string header;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) header += u',';
    AppendGridField(header, columns[i].keyPath);
  }
  return header;
}

std::u16string NdjsonGrid_RenderLine(const std::vector<NdjsonColumn>& columns, std::u16string_view line) {
  const std::u16string_view trimmed = TrimJsonWhitespace(line);
  std::u16string text;
  JsonValue root;
  if (trimmed.empty()) {
  } else if (!ParseObjectLine(trimmed, root)) {
    // A line that does not parse as an object is shown whole as a single field, whatever the
    // number of columns.
    AppendGridField(text, trimmed);
  } else {
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i) text += u',';
      const JsonValue* value = &root;
      for (const std::u16string& part : columns[i].parts) {
        // A missing member, or a scalar where the path goes deeper, ends the walk and leaves the
        // field empty. With columns `a` and `b.c`, the line `{"a":"x,y"}` gives `"x,y",`.
        value = value->kind == JsonValue::Kind::Object ? value->Member(part) : nullptr;
        if (!value) break;
      }
      if (value) AppendGridField(text, JsonValueToCellText(value, 0));
    }
  }
  return text;
}

std::vector<int64_t> NdjsonGrid_TimeOpens(const std::string& path, int64_t iterations) {
  std::vector<int64_t> samples;
  for (int64_t i = 0; i < std::max<int64_t>(1, iterations); ++i) {
    const int64_t start = NowMs();
    // A fresh index in each round makes every sample include opening, sampling and closing.
    MappedLineIndex index;
    LargeFile_Buffer::Init(index);
    // One failed open discards the samples taken so far; the caller gets an empty list.
    if (!LargeFile_Buffer::Open(index, path)) return {};
    NdjsonGrid* m = BuildNdjsonGridOverIndex(index, kNdjsonSampleLines, kNdjsonSampleDepth);
    NdjsonGrid_Free(m);
    LargeFile_Buffer::Close(index);
    samples.push_back(std::max<int64_t>(0, NowMs() - start));
  }
  return samples;
}

int64_t NdjsonGrid_ScrollProbe(const std::string& path, int64_t rows, int64_t* fetched, int64_t* freezes,
                               int64_t* longest) {
  MappedLineIndex index;
  LargeFile_Buffer::Init(index);
  if (!LargeFile_Buffer::Open(index, path)) return -1;
  // Indexing in full beforehand keeps that work out of the timed reads and settles the row count
  // passed below.
  LargeFile_Buffer::GetLineCount(index);  // the whole index first
  NdjsonGrid* m = BuildNdjsonGridOverIndex(index, kNdjsonSampleLines, kNdjsonSampleDepth);
  if (!m) {
    LargeFile_Buffer::Close(index);
    return -1;
  }
  const int64_t pass = TimeSpreadRowReads(
      NdjsonGrid_RowCount(m), rows, [m](int64_t row) { NdjsonGrid_GetRowText(m, row); }, fetched, freezes, longest);
  // The model goes before the index it points to.
  NdjsonGrid_Free(m);
  LargeFile_Buffer::Close(index);
  return pass;
}
