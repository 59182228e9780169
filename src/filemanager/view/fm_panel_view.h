// The panel view: the rows a panel shows, their marks, four columns, the scroll position and
// the cursor, and what mouse and keys do to them. Everything here is decided without a window:
// the window code (filemanager/ui) gives the view its canvas size in device pixels, installs
// Redraw, and paints what the view says.
//
// Sizes: column widths are stored unscaled (96 dots per inch) and kept within 40...10000; the
// canvas size, row heights, mouse positions and the layout are device pixels (FM_ScaleX).
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filemanager/panels/fm_entry.h"
#include "filemanager/panels/fm_row_list.h"
#include "filemanager/panels/fs_marks.h"

struct FmColumn {
  std::u16string Title;
  int64_t Width = 0;  // unscaled pixels
  int64_t Align = 0;  // 0 left, 1 right
};

// Canvas event kinds the view handles (the runtime's gadget event types, kept apart here).
enum FmViewEvent : int {
  FmView_LeftDown = 1,
  FmView_LeftUp,
  FmView_LeftDoubleClick,
  FmView_MouseMove,
  FmView_Wheel,    // detail = notches, positive away from the user
  FmView_KeyDown,  // detail = the runtime's virtual-key number
};

// The keys the view moves on: the runtime's virtual-key numbers.
enum FmViewKey : int {
  FmKey_Space = 0x20, FmKey_PageUp = 0x21, FmKey_PageDown = 0x22, FmKey_End = 0x23, FmKey_Home = 0x24,
  FmKey_Up = 0x26, FmKey_Down = 0x28, FmKey_Insert = 0x2D,
};

enum FmMouseShape : int { FmShape_Default = 0, FmShape_ResizeColumn = 1 };

// Per row, the first 8 bytes of its name upper-cased (ASCII) and packed, for type-ahead over a big
// folder without touching every name (fm_panel.h).
using FmTypeAheadKeys = std::shared_ptr<const std::vector<uint64_t>>;

struct FmPanelView {
  int64_t Canvas = 0;
  int64_t Window = 0;
  int64_t Font = -1;
  int64_t RowHeight = 20;
  int64_t HeaderHeight = 24;
  FmRowList Entries;  // often shared with the panel's visible rows
  FmMarks Marks;
  FmColumn Columns[4];
  int64_t TopIndex = 0;
  int64_t CursorIndex = 0;
  bool Active = false;
  int64_t ScrollBarWidth = 14;
  bool ThumbDragging = false;
  int64_t DragStartY = 0, DragStartTop = 0;
  bool ColumnResizing = false;
  int64_t ResizeColumn = 0, ResizeStartX = 0, ResizeStartWidth = 0;
  std::u16string Message;
  // The type-ahead keys of Entries as they were handed in (none: type-ahead reads the names), and
  // the rows they belong to.
  FmTypeAheadKeys TypeAheadKeys;
  const void* TypeAheadKeysOf = nullptr;
  // The canvas's size in device pixels (the window keeps it current).
  int64_t CanvasWidth = 0, CanvasHeight = 0;
  // The mouse shape the view asks for, and whether a column drag just ended (the window posts
  // its columns-resized event then).
  int MouseShape = FmShape_Default;
  std::function<void(FmPanelView&, int64_t row)> OnRowClick;
  std::function<void(FmPanelView&, int64_t row)> OnRowActivate;
  std::function<void(FmPanelView&, int64_t column)> OnHeaderClick;
  std::function<void(FmPanelView&)> OnColumnsResized;
  std::function<void(FmPanelView&)> Redraw;
};

// The defaults: columns "Name" 200, "Ext" 50, "Size" 80 (right), "Date" 130; heights measured by
// the window (RowHeight, HeaderHeight) or sy(20), sy(24); ScrollBarWidth sx(14).
void InitFilePanelView(FmPanelView& v, int64_t canvas, int64_t window);
// Row and header heights from the drawing font's height of "Mg" (device pixels).
void SetFilePanelTextHeight(FmPanelView& v, int64_t textHeight);

// The rows (shared, not copied) and the message; with a message the view shows no rows.
void FilePanelSetEntries(FmPanelView& v, const FmRowList& entries, std::u16string_view message);
// The rows in, no message; `cursorRow`, when given, answers the row the cursor goes to once the
// view holds them (the view is drawn once, with it there); `keys`, when given, are their
// type-ahead keys.
void FilePanelTakeEntries(FmPanelView& v, FmRowList entries,
                          const std::function<int64_t(const FmPanelView&)>& cursorRow = {},
                          FmTypeAheadKeys keys = nullptr);
// The view's type-ahead keys when they are those of its rows, else none.
const std::vector<uint64_t>* FilePanelTypeAheadKeys(const FmPanelView& v);
int64_t FilePanelVisibleRows(const FmPanelView& v);
void FilePanelEnsureCursorVisible(FmPanelView& v);
void FilePanelSetCursor(FmPanelView& v, int64_t row);
int FilePanelEntryAt(const FmPanelView& v, int64_t row, FmEntry* out);
int64_t FilePanelFindName(const FmPanelView& v, std::string_view name);
void FilePanelSetActive(FmPanelView& v, bool active);
void FilePanelGetColumnWidths(const FmPanelView& v, int64_t widths[4]);
void FilePanelSetColumnWidths(FmPanelView& v, const int64_t* widths, size_t count);
// Each column's x and width in device pixels.
void FilePanelColumnLayout(const FmPanelView& v, int64_t xs[4], int64_t ws[4]);

// The scroll thumb over a track of the canvas height below the header; none (false) when all
// rows fit. `lowered` keeps it inside the canvas, as drawing does.
struct FmThumb {
  int64_t y = 0, height = 0;
};
bool FilePanelThumb(const FmPanelView& v, bool lowered, FmThumb& thumb);

// One canvas event at device pixel (x, y); detail is the wheel's notches or the key.
void FilePanelHandleEvent(FmPanelView& v, int kind, int64_t x, int64_t y, int64_t detail);

// The text, or a shortened form ending in "..." that fits `maxWidth` as `measure` measures it:
// whole characters only (never half a surrogate pair), the prefix found by bisection.
// A row's name as the Name column shows it: quoted when it begins or ends with a blank, which
// would otherwise not show ("report " and "report" look alike).
std::u16string FmShownName(std::string_view name);
std::u16string FitTextToWidth(std::u16string_view text, int64_t maxWidth,
                              const std::function<int64_t(std::u16string_view)>& measure);

// The Size column's text: "" for "..", "<LINK>", "<DIR>", else the byte count.
std::u16string FmSizeText(const FmEntry& e);
