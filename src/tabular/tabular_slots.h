// Late-bound slots: the services of other subsystems that tabular code calls before those
// subsystems exist in the build. Start-up fills them; until then each answers its neutral value
// (no exporter, no main window, no key arrays), so tabular code runs headless and in tests
// without pretending that the missing service worked.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct EditorSession;
struct CsvSortItem;

// The plugin registry's exporter lookup by id or file extension: 1 when one is registered.
inline int (*G_PluginRegistryFindExporterSlot)(const std::u16string& idOrExtension) = nullptr;

// The JSON array grid's switch (the log tools own it): leaves the grid when it is shown.
inline void (*G_ToggleJsonGridModeSlot)(EditorSession* session) = nullptr;

// The session's delimiter changed (the editor's table tools own it): drops the column filter,
// the sort and the grid state that the old delimiter made.
inline void (*G_CsvDelimiterChangedSlot)(EditorSession* session) = nullptr;

// 1 while the main window and its editor canvas exist (pumping events is only useful then).
inline int (*G_HasMainEditorCanvasSlot)() = nullptr;

// The program-wide CSV sort state and the key arrays that the mapped-file key collection fills
// for the benchmark sorts. Owned by the sort worker; null arrays mean "not allocated".
struct CsvSortKeyArrays {
  const CsvSortItem* items = nullptr;
  int64_t* order = nullptr;
  int64_t orderCount = 0;                   // entries of `order`
  const char* const* keyBytes = nullptr;    // per item: address of its key in the mapped bytes
  const int64_t* keyLengths = nullptr;      // per item: key length in bytes
  const int64_t* keyQuoted = nullptr;       // per item: quoted flag
  int64_t inBufferKeys = 0;                 // 1 when the keys are the byte ranges above
  const std::atomic<int64_t>* cancelFlag = nullptr;  // the sort's cancel flag
};
inline CsvSortKeyArrays (*G_CsvSortKeyArraysSlot)() = nullptr;
