// The NDJSON grid: a JSON Lines file (one object per line) shown as a read-only table. The model
// is built once from a sample of the leading lines: every key path found (nested objects to
// maxDepth levels) becomes a column, every line a row, and a row is parsed only when it is
// asked for (the last one is kept).
//
// The lines come from the session (through the line hooks start-up installs) or straight from a
// mapped line index. Over a mapped index the record count follows the index while its
// background scan grows it; over loaded text it is the line count of the build.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct EditorSession;
struct JsonValue;
struct MappedLineIndex;

inline constexpr int64_t kNdjsonSampleLines = 2000;
inline constexpr int64_t kNdjsonSampleDepth = 2;
inline constexpr int64_t kNdjsonSampleChars = 8388608;
// Larger files open through the mapped line index, never loaded as text.
inline constexpr int64_t kNdjsonMappedAboveBytes = 33554431;

struct NdjsonColumn {
  std::u16string keyPath;               // the header text: the names joined with "."
  std::vector<std::u16string> parts;    // the member names from the root, as found
};

struct NdjsonGrid {
  EditorSession* session = nullptr;     // not owned; null when reading `index`
  MappedLineIndex* index = nullptr;     // not owned; the lines when there is no session
  std::vector<NdjsonColumn> columns;
  int64_t recordCount = 0;              // records at the build (the live count over an index)
  // Over a complete index: the records of that many lines, found once.
  mutable int64_t completeLines = -1;
  mutable int64_t completeRecords = 0;
  int64_t maxDepth = kNdjsonSampleDepth;
  bool headerBuilt = false;
  std::u16string header;
  int64_t cachedRow = -1;
  std::u16string cachedText;
};

// A model over the session's lines; null for a null session or a failed allocation.
NdjsonGrid* BuildNDJsonContext(EditorSession* session, int64_t maxLines, int64_t maxDepth);
// A model straight over a mapped index (benchmarks, probes); the index must outlive it.
NdjsonGrid* BuildNdjsonGridOverIndex(MappedLineIndex& index, int64_t maxLines, int64_t maxDepth);
void NdjsonGrid_Free(NdjsonGrid* model);

int64_t NdjsonGrid_RecordCount(NdjsonGrid* model);  // 0 for a null model
int64_t NdjsonGrid_RowCount(NdjsonGrid* model);     // records + the header; 1 for a null model
// Row 0 the header, row r line r-1; "" for a null model or a row outside 0..record count.
std::u16string NdjsonGrid_GetRowText(NdjsonGrid* model, int64_t row);
int64_t NdjsonGrid_ColumnCount(const NdjsonGrid* model);
// The header row of these columns, and the grid row a line of the file gives (any thread).
std::u16string NdjsonGrid_HeaderText(const std::vector<NdjsonColumn>& columns);
std::u16string NdjsonGrid_RenderLine(const std::vector<NdjsonColumn>& columns, std::u16string_view line);

void NdjsonGrid_AddColumn(NdjsonGrid* model, std::vector<std::u16string> parts);
void NdjsonGrid_CollectKeys(NdjsonGrid* model, const JsonValue& object, std::vector<std::u16string>& prefix,
                            int64_t depth, int64_t maxDepth, std::unordered_set<std::u16string>& seen);

// The session side (GUI thread).
NdjsonGrid* SessionNdjsonGrid(EditorSession* session);
void CloseNdjsonGrid(EditorSession* session);
void ToggleNdjsonGridMode(EditorSession* session);
int OpenNdjsonGrid(EditorSession* session, const std::string& path);

// Builds the model over a freshly mapped file `iterations` times (at least once): one sample in
// whole milliseconds per build, empty when the file cannot be mapped.
std::vector<int64_t> NdjsonGrid_TimeOpens(const std::string& path, int64_t iterations);
// Maps the file, waits for the whole index, then renders up to `rows` rows spread evenly over
// it (the header first), each timed: the pass time in ms, the rows fetched, how many took longer
// than 16 ms and the longest; -1 when the file cannot be mapped.
int64_t NdjsonGrid_ScrollProbe(const std::string& path, int64_t rows, int64_t* fetched, int64_t* freezes,
                               int64_t* longest);
