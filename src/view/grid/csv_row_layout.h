// The layouts of a table row in CSV table mode: the grid (per-column widths, hidden columns,
// the cell cursor's row, the cell selection, compare colours, the sort arrow, resize feedback),
// which also shows the JSON, Parquet and NDJSON grids, and the plain table of equal columns.
// Both lay one G_LineHeight row at y across the width; fields come from the data tools' slots
// (view_slots.h), so while those are empty a row shows only its background and number.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct DrawList;
struct EditorSession;

// 18 x G_CharWidth, at least 48 pixels.
int64_t GetDefaultCsvColumnWidthPx();

void LayoutCsvGridRow(EditorSession* session, int64_t row, int64_t y, int64_t width, int64_t line,
                      const std::u16string& text, DrawList& list);
void LayoutCsvTableRow(EditorSession* session, const std::u16string& text, int64_t y, int64_t width, int64_t line,
                       DrawList& list);
