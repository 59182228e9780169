// The table mode's per-tab state: the CSV grid with its projections, filters and cell editor, and
// the JSON, NDJSON and Parquet grids that show their records through it.
//
// The record belongs to the tabular feature; the session holds it among its features' records,
// made on a tab's first use only (a tab that never shows a table carries none), and everything
// reaches it through TableModeOf. The record grids' fields live here too: their grids are the
// table mode's grid (the view draws them, the sort, filter, SQL bar and column layout read their
// mode flags beside the CSV ones), so one record keeps one answer to "what does this tab's grid
// show". Their models stay owned by datagrids, which frees them through TableStateHooks. GUI
// thread only, as the session.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/document/session/editor_session.h"
#include "core/document/session/session_feature_state.h"

struct CsvExportJob;     // a running export (owned by the export worker until it reports)

// The field index of one grid row (kept in CsvRowCache while its text is unchanged): 1-based
// start, length (quotes included) and quoted flag of each field, in UTF-16 units of `text`.
struct CsvRowFields {
  int64_t row = 0;
  std::u16string text;
  int64_t fieldCount = 0;
  int64_t capacity = 0;
  std::vector<int32_t> starts, lengths, quoted;
};
// Projections are plain 32-bit arrays with 64-bit counts beside them; an empty vector is "not
// allocated".
using CsvRowArray = std::vector<int32_t>;
struct TableState final : SessionFeatureState {
  // Mode and delimiter.
  int64_t CsvTableMode = 0;
  int64_t CsvGridView = 1;              // the table is drawn as a grid
  int64_t CsvFreezeHeader = 1;          // the first line is the header, frozen at the top
  std::u16string CsvDelimiter;          // "" = not chosen yet (read as ",")
  void* csvCompareResult = nullptr;     // owned; freed through G_TableStateHooks.freeCsvCompare
  // The JSON, NDJSON and Parquet grids keep their own fields.
  int64_t JsonGridMode = 0;
  void* jsonGridModel = nullptr;        // owned; freed through G_TableStateHooks.freeGrids
  uint8_t jsonByte = 0;
  std::u16string jsonText;
  int64_t jsonInt = 0;
  int64_t jsonPair[2] = {1, 1};
  std::u16string jsonGridDelimiter = u",";
  // Whether the file is a JSON array of objects, remembered for the file's size and date.
  int64_t jsonHintChecked = 0;           // 1 once checked
  int64_t jsonHintIsArrayOfObjects = 0;  // the answer
  int64_t jsonHintFileSize = -1;         // bytes; -1 = not checked
  int64_t jsonHintFileDate = 0;          // modification time of the file checked
  int64_t ParquetGridMode = 0;
  void* parquetModel = nullptr;
  std::u16string parquetTexts[2];
  int64_t parquetInts[3] = {0, 0, 0};
  int64_t NdjsonGridMode = 0;
  void* ndjsonModel = nullptr;
  uint8_t ndjsonByte = 0;
  std::u16string ndjsonTexts[2];
  int64_t ndjsonInts[3] = {0, 0, 0};
  // Sort projection.
  int64_t CsvSortActive = 0;
  int64_t CsvSortColumn = -1;
  int64_t CsvSortAscending = 1;
  int64_t CsvSortNumeric = 0;
  int64_t CsvSortRowCount = 0;
  CsvRowArray CsvSortDocToView;
  int64_t CsvSortDocToViewCount = 0;
  CsvRowArray CsvSortViewToDoc;
  int64_t CsvSortViewToDocCount = 0;
  // Sort cache.
  int64_t CsvSortCacheValid = 0;
  int64_t CsvSortCacheColumn = -1;
  int64_t CsvSortCacheAscending = 1;
  int64_t CsvSortCacheNumeric = 0;
  int64_t CsvSortCacheRowCount = 0;
  int64_t CsvSortCacheRevision = -1;
  int64_t CsvSortCacheLineFilterActive = 0;
  std::u16string CsvSortCacheLineFilterText;
  int64_t CsvSortCacheLineFilterFlags = 0;
  std::u16string CsvSortCacheDelimiter;
  CsvRowArray CsvSortCacheDocToView;
  int64_t CsvSortCacheDocToViewCapacity = 0;
  CsvRowArray CsvSortCacheViewToDoc;
  int64_t CsvSortCacheViewToDocCapacity = 0;
  // 1: the cached order is the installed projection's (not copied); it moves into the two cache
  // arrays when the projection is dropped.
  int64_t CsvSortCacheShared = 0;
  // Export of the tab.
  uint8_t CsvExportRunning = 0;
  CsvExportJob* CsvRunningExportJob = nullptr;  // owned by the export worker until it reports
  // Column filter.
  int64_t CsvFilterActive = 0;
  int64_t CsvFilterRunning = 0;         // a column-filter worker runs for this session
  // The running worker's request generation and its stop flag (set by a reset, Esc or a newer
  // request of the session; the worker reads it at every 128th row).
  int64_t CsvFilterRunGeneration = 0;
  std::shared_ptr<std::atomic<int>> CsvFilterStop;
  int64_t CsvFilterRowCount = 0;
  int64_t CsvFilterRevision = -1;
  std::u16string CsvFilterDelimiter;
  std::u16string CsvFilterPattern;
  int64_t CsvFilterFlags = 0;
  CsvRowArray CsvFilterDocToView;
  int64_t CsvFilterDocToViewCount = 0;
  CsvRowArray CsvFilterViewToDoc;
  int64_t CsvFilterViewToDocCount = 0;
  // Results a worker staged for the next change pass (all zero when PendingResults is 0).
  int64_t PendingResults = 0;
  int64_t PendingResultsGeneration = 0;
  int64_t PendingSortReady = 0;
  CsvRowArray PendingSortDocToView;
  CsvRowArray PendingSortViewToDoc;
  int64_t PendingSortDocToViewCount = 0;
  int64_t PendingSortViewToDocCount = 0;
  int64_t PendingSortRowCount = 0;
  int64_t PendingSortColumn = 0;
  int64_t PendingSortAscending = 0;
  int64_t PendingSortNumeric = 0;
  int64_t PendingSortActive = 0;
  int64_t PendingFilterReady = 0;
  CsvRowArray PendingFilterDocToView;
  CsvRowArray PendingFilterViewToDoc;
  int64_t PendingFilterDocToViewCount = 0;
  int64_t PendingFilterViewToDocCount = 0;
  int64_t PendingFilterRowCount = 0;
  int64_t PendingFilterActive = 0;
  // Filter maps, by data column.
  std::map<int64_t, std::u16string> CsvFilterPatterns;
  std::map<int64_t, int64_t> CsvFilterPatternFlags;
  // In-place SQL row map.
  int64_t CsvRowMapActive = 0;
  CsvRowArray CsvRowMapViewToDoc;
  CsvRowArray CsvRowMapDocToView;
  int64_t CsvRowMapViewToDocCapacity = 0;
  int64_t CsvRowMapDocToViewCount = 0;
  int64_t CsvRowMapRowCount = 0;
  std::u16string CsvRowMapColumns;
  std::map<int64_t, int64_t> CsvRowMapSavedHidden;
  // Grid.
  int64_t CsvScrollColumn = 0;          // first visible grid column (a display position)
  int64_t CsvGridColumnCount = 1;
  int64_t CsvAnchorColumn = 0, CsvAnchorRow = 0;  // display position, document row
  int64_t CsvCursorColumn = 0, CsvCursorRow = 0;
  int64_t CsvHoverColumn = -1, CsvHoverRow = -1, CsvHoverSeparator = -1;
  // The gap (0 .. visible columns) under the pointer in the header band where hidden columns
  // lie, which the frozen header marks; -1 for none.
  int64_t CsvColumnMarkerIndex = -1;
  int64_t CsvResizeActive = 0, CsvResizeColumn = -1, CsvResizeStartX = 0, CsvResizeStartWidth = 0;
  std::vector<int64_t> CsvVisibleColumns;  // data columns in display order, hidden ones left out
  std::vector<int64_t> CsvColumnOrder;     // every data column in display order
  int64_t CsvRowCacheRevision = -1;
  std::u16string CsvRowCacheDelimiter;
  std::map<int64_t, CsvRowFields> CsvRowCache;   // by document row
  std::map<int64_t, int64_t> CsvColumnWidths;    // data column -> pixels (only widths other than 144)
  std::map<int64_t, int64_t> CsvHiddenColumns;   // data column -> 1
  int64_t CsvEditModeActive = 0;
  int64_t CsvEditRow = 0, CsvEditColumn = 0;
  int64_t CsvEditGadgetID = 0;
  std::u16string CsvEditOriginalText;
  int64_t CsvEditRefocusOnce = 0;

  static constexpr bool kMadeWithTheSession = false;
  // Closing: what the record owns outside itself goes (a running export is stopped first).
  void OnSessionEvent(EditorSession* session, SessionFeatureEvent event) override;
};

// The name of the record's kind among the session's features' records.
inline constexpr char kTableStateName[] = "tabular.table";

// The tab's table-mode record, made with its default values on first use.
inline constexpr SessionFeatureAccessor<TableState, kTableStateName> TableModeOf{};

// What the record owns outside itself is freed through these; start-up fills them (an empty slot
// frees nothing).
struct TableStateHooks {
  std::function<void(EditorSession*)> freeGrids;          // JSON (parsed JSON first), Parquet, NDJSON
  std::function<void(EditorSession*)> freeJsonGrid;       // the JSON grid model only
  std::function<void(void*)> freeCsvCompare;
  std::function<void(int64_t gadget)> freeGadget;         // the cell editor
  std::function<void(CsvExportJob*)> markExportJobCanceled;
};
inline TableStateHooks G_TableStateHooks;

int FreeSessionJsonGrid(EditorSession* session);
void ClearCsvRowCacheBuffers(EditorSession* session);
int ApplyVisibleColumnOrder(EditorSession* session);
