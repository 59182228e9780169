// The icon pictures as tables of primitives in sixteenths; icon 29 alone draws in a loop.
#include "icons/icon_shapes.h"

#include <span>

#include "icons/icon_painter.h"

namespace {

// Holds each toolbar icon as a constant table of primitives and plays the tables back through an
// IconPainter. DrawIconShape finds the table in kPictures by icon index, scales every coordinate
// with the painter's u() and draws the entries in order, so a later one paints over an earlier
// one. Each entry's Ink selects the painter's foreground or accent colour. Icon 29 has an empty
// table and gets its rows from DrawPlayTriangle, which CountIconShapes has to add by hand. All
// data here is constant; size, colours and pen belong to the painter.
enum class Ink : char { Fg, Accent };

// One primitive in sixteenths. A disk or ring leaves d unread, and a box leaves both c and d
// unread because its side comes from AtLeastOne; the tables fill those places with 0.
struct Prim {
  IconShape shape;
  int a, b, c, d;  // line: x1 y1 x2 y2; disk and ring: cx cy r; box: x y
  // The default lets an entry stop after its four numbers; only accent-coloured entries add a
  // sixth value.
  Ink ink = Ink::Fg;
};

// One-letter names keep the tables narrow enough to compare the rows by eye.
constexpr IconShape L = IconShape::Line, D = IconShape::Disk, R = IconShape::Ring, B = IconShape::Box;

// Files, search and editing.
constexpr Prim kNew[] = {{L, 3, 2, 9, 2},   {L, 9, 2, 12, 5}, {L, 12, 5, 12, 13}, {L, 12, 13, 3, 13}, {L, 3, 13, 3, 2},
                         {L, 9, 2, 9, 5},   {L, 9, 5, 12, 5}, {L, 6, 7, 6, 11},   {L, 4, 9, 8, 9}};
constexpr Prim kOpen[] = {{L, 2, 5, 6, 5},   {L, 6, 5, 7, 3},   {L, 7, 3, 13, 3},  {L, 13, 3, 13, 5}, {L, 2, 5, 13, 5},
                          {L, 2, 5, 1, 12},  {L, 1, 12, 12, 12}, {L, 12, 12, 14, 6}, {L, 14, 6, 3, 6}};
constexpr Prim kSave[] = {{L, 2, 2, 13, 2}, {L, 13, 2, 13, 13}, {L, 13, 13, 2, 13}, {L, 2, 13, 2, 2},
                          {L, 4, 3, 10, 3}, {L, 4, 3, 4, 6},    {L, 10, 3, 10, 6},  {L, 4, 6, 10, 6},
                          {L, 5, 9, 10, 9}, {L, 5, 9, 5, 12},   {L, 10, 9, 10, 12}, {L, 5, 12, 10, 12}};
// The first handle line starts at offset 3,3 from the disk's centre, which a disk of radius 4
// still covers at 16 pixels, so handle and lens join without a gap.
constexpr Prim kFind[] = {{D, 6, 6, 4, 0}, {L, 9, 9, 13, 13}, {L, 8, 10, 12, 14}};
constexpr Prim kPalette[] = {{L, 2, 3, 13, 3}, {L, 13, 3, 13, 13}, {L, 13, 13, 2, 13}, {L, 2, 13, 2, 3},  {L, 4, 6, 8, 6},
                             {L, 8, 6, 6, 8},  {L, 8, 6, 6, 4},    {L, 9, 10, 11, 10}, {L, 9, 12, 11, 12}};
constexpr Prim kUndo[] = {{L, 11, 4, 7, 4},   {L, 7, 4, 4, 7},   {L, 4, 7, 4, 10}, {L, 4, 10, 7, 13},
                          {L, 7, 13, 11, 13}, {L, 6, 10, 4, 10}, {L, 4, 10, 4, 12}};
constexpr Prim kRedo[] = {{L, 4, 4, 8, 4},   {L, 8, 4, 11, 7},   {L, 11, 7, 11, 10}, {L, 11, 10, 8, 13},
                          {L, 8, 13, 4, 13}, {L, 9, 10, 11, 10}, {L, 11, 10, 11, 12}};
constexpr Prim kReplace[] = {{D, 5, 5, 3, 0}, {L, 7, 7, 9, 9}, {L, 9, 11, 14, 11}, {L, 12, 9, 14, 11}, {L, 12, 13, 14, 11}};

// Views, diff, macros and cancelling.
constexpr Ink A = Ink::Accent;
// Every entry names the accent, since the colour is chosen per primitive and not per icon: one
// entry without A would come out in the foreground colour.
constexpr Prim kCancel[] = {{L, 3, 3, 12, 3, A},   {L, 12, 3, 12, 12, A}, {L, 12, 12, 3, 12, A},
                            {L, 3, 12, 3, 3, A},   {L, 5, 5, 10, 10, A},  {L, 10, 5, 5, 10, A}};
constexpr Prim kEditorOnly[] = {{L, 3, 2, 10, 2},  {L, 10, 2, 12, 4}, {L, 12, 4, 12, 13}, {L, 12, 13, 3, 13},
                                {L, 3, 13, 3, 2},  {L, 5, 6, 10, 6},  {L, 5, 9, 10, 9}};
// Two closed boxes, columns 2 to 6 and 9 to 13; at 16 pixels columns 7 and 8 stay blank between
// them.
constexpr Prim kSplit[] = {{L, 2, 3, 6, 3},   {L, 6, 3, 6, 12},   {L, 6, 12, 2, 12}, {L, 2, 12, 2, 3},
                           {L, 9, 3, 13, 3},  {L, 13, 3, 13, 12}, {L, 13, 12, 9, 12}, {L, 9, 12, 9, 3}};
constexpr Prim kPreviewOnly[] = {{L, 1, 8, 7, 3}, {L, 7, 3, 14, 8}, {L, 14, 8, 7, 13}, {L, 7, 13, 1, 8}, {D, 7, 8, 2, 0}};
constexpr Prim kFilterTyping[] = {{L, 2, 3, 13, 3}, {L, 2, 3, 8, 13}, {L, 13, 3, 8, 13}, {L, 4, 6, 11, 6}, {L, 6, 9, 10, 9}};
constexpr Prim kWordWrap[] = {{L, 2, 5, 13, 5},  {L, 13, 5, 13, 9},  {L, 13, 9, 9, 9},
                              {L, 9, 9, 11, 7},  {L, 9, 9, 11, 11},  {L, 2, 11, 10, 11}};
constexpr Prim kSplitVertical[] = {{L, 2, 2, 13, 2}, {L, 13, 2, 13, 13}, {L, 13, 13, 2, 13}, {L, 2, 13, 2, 2}, {L, 7, 2, 7, 13}};
// Two overlapping squares, with a plus in the upper left one and a minus in the lower right one.
constexpr Prim kDiff[] = {{L, 2, 2, 9, 2},   {L, 9, 2, 9, 9},   {L, 9, 9, 2, 9},   {L, 2, 9, 2, 2},
                          {L, 6, 6, 13, 6},  {L, 13, 6, 13, 13}, {L, 13, 13, 6, 13}, {L, 6, 13, 6, 6},
                          {L, 4, 5, 7, 5},   {L, 5, 4, 5, 7},   {L, 9, 10, 12, 10}};
// At 16 pixels the ring lies 6 pixels from the centre and the disk reaches 3, which leaves offsets
// 4 and 5 blank along the axes. A larger disk would close that gap.
constexpr Prim kRecord[] = {{R, 8, 8, 6, 0, A}, {D, 8, 8, 3, 0, A}};
constexpr Prim kSplitHorizontal[] = {{L, 2, 2, 13, 2}, {L, 13, 2, 13, 13}, {L, 13, 13, 2, 13}, {L, 2, 13, 2, 2}, {L, 2, 7, 13, 7}};

// Tables.
constexpr Prim kCsvTable[] = {{L, 2, 2, 13, 2}, {L, 13, 2, 13, 13}, {L, 13, 13, 2, 13}, {L, 2, 13, 2, 2},
                              {L, 6, 2, 6, 13}, {L, 10, 2, 10, 13}, {L, 2, 6, 13, 6},   {L, 2, 10, 13, 10}};
constexpr Prim kFilterColumn[] = {{L, 2, 2, 2, 13}, {L, 5, 3, 13, 3}, {L, 5, 3, 9, 11}, {L, 13, 3, 9, 11}, {L, 9, 11, 9, 13}};
// The bars grow downwards, ending at 5, 8 and 11, and all stop short of the arrow shaft in column
// 12.
constexpr Prim kAscending[] = {{L, 2, 3, 5, 3},   {L, 2, 7, 8, 7},  {L, 2, 11, 11, 11},
                               {L, 12, 12, 12, 2}, {L, 10, 4, 12, 2}, {L, 14, 4, 12, 2}};
constexpr Prim kDescending[] = {{L, 2, 3, 11, 3},  {L, 2, 7, 8, 7},     {L, 2, 11, 5, 11},
                                {L, 12, 2, 12, 12}, {L, 10, 10, 12, 12}, {L, 14, 10, 12, 12}};
constexpr Prim kFreezeHeader[] = {{L, 2, 3, 13, 3}, {L, 2, 4, 13, 4}, {L, 4, 7, 12, 7}, {L, 4, 10, 12, 10}, {L, 4, 13, 12, 13}};
constexpr Prim kExportRows[] = {{L, 8, 2, 8, 10}, {L, 5, 9, 8, 12}, {L, 11, 9, 8, 12}, {L, 2, 13, 13, 13}};
constexpr Prim kSqlQuery[] = {{L, 3, 3, 13, 3},  {L, 3, 12, 13, 12}, {L, 3, 3, 3, 12},
                              {L, 13, 3, 13, 12}, {L, 3, 6, 13, 6},   {L, 3, 9, 13, 9}};
constexpr Prim kJoinFiles[] = {{L, 2, 2, 7, 2},    {L, 7, 2, 7, 13},  {L, 7, 13, 2, 13}, {L, 2, 13, 2, 2},
                               {L, 2, 6, 7, 6},    {L, 9, 2, 14, 2},  {L, 14, 2, 14, 13}, {L, 14, 13, 9, 13},
                               {L, 9, 13, 9, 2},   {L, 9, 6, 14, 6},  {L, 7, 7, 9, 7},   {L, 8, 6, 8, 8}};
constexpr Prim kClearFilter[] = {{L, 3, 3, 11, 3}, {L, 3, 3, 7, 9},    {L, 11, 3, 7, 9},
                                 {L, 7, 9, 7, 12}, {L, 10, 8, 14, 12}, {L, 14, 8, 10, 12}};

// Logs, JSON and live tail.
constexpr Prim kErrorsOnly[] = {{R, 8, 8, 6, 0}, {L, 8, 4, 8, 8}, {L, 7, 4, 9, 4}, {B, 7, 10, 0, 0}};
// Bullets are given by their top left corner. At 16 pixels a box is 2 pixels high, so the one at
// row 3 covers rows 3 and 4, and its line at row 4 meets the lower of them.
constexpr Prim kAllLevels[] = {{B, 2, 3, 0, 0},  {B, 2, 7, 0, 0},  {B, 2, 11, 0, 0},
                               {L, 5, 4, 13, 4}, {L, 5, 8, 13, 8}, {L, 5, 12, 13, 12}};
// The chevron is drawn twice, the second time one sixteenth lower, to make its stroke heavier.
constexpr Prim kNextError[] = {{L, 4, 5, 8, 10, A}, {L, 8, 10, 12, 5, A}, {L, 4, 6, 8, 11, A},
                               {L, 8, 11, 12, 6, A}, {D, 8, 13, 1, 0, A},  {D, 8, 13, 2, 0, A}};
constexpr Prim kNextWarning[] = {{L, 4, 4, 8, 9}, {L, 8, 9, 12, 4}, {L, 8, 11, 5, 14}, {L, 8, 11, 11, 14}, {L, 5, 14, 11, 14}};
constexpr Prim kLiveTail[] = {{L, 2, 3, 13, 3},  {L, 2, 6, 13, 6},  {L, 2, 9, 13, 9},
                              {L, 8, 10, 8, 14}, {L, 6, 12, 8, 14}, {L, 10, 12, 8, 14}};
// The short strokes in rows 3 to 5 form a pair of braces inside the header band, which ends at the
// line in row 6.
constexpr Prim kJsonGrid[] = {{L, 2, 2, 13, 2},  {L, 13, 2, 13, 13}, {L, 13, 13, 2, 13}, {L, 2, 13, 2, 2},
                              {L, 2, 6, 13, 6},  {L, 7, 6, 7, 13},   {L, 4, 3, 3, 3},    {L, 3, 3, 3, 5},
                              {L, 3, 4, 2, 4},   {L, 3, 5, 4, 5},    {L, 11, 3, 12, 3},  {L, 12, 3, 12, 5},
                              {L, 12, 4, 13, 4}, {L, 12, 5, 11, 5}};
// The right brace's tip at 15 is the last column of a 16-pixel icon. Coordinates must stay within
// 0 to 15, as u(16) equals the size and lies just outside the square.
constexpr Prim kFormatJson[] = {{L, 3, 3, 2, 3},   {L, 2, 3, 2, 7},   {L, 2, 7, 1, 7},   {L, 2, 7, 2, 11},
                                {L, 2, 11, 3, 11}, {L, 5, 5, 11, 5},  {L, 5, 7, 9, 7},   {L, 5, 9, 12, 9},
                                {L, 13, 3, 14, 3}, {L, 14, 3, 14, 7}, {L, 14, 7, 15, 7}, {L, 14, 7, 14, 11},
                                {L, 14, 11, 13, 11}};

// An empty span keeps slot 29 in the index order while the loops over kPictures find nothing to
// draw or count there.
constexpr std::span<const Prim> kNone{};

// By icon index; icon 29 draws in a loop and has no table.
const std::span<const Prim> kPictures[kToolbarIconCount] = {
    kNew,          kOpen,        kSave,         kFind,        kPalette,      kCancel,      kEditorOnly,
    kSplit,        kPreviewOnly, kUndo,         kRedo,        kFilterTyping, kWordWrap,    kSplitVertical,
    kCsvTable,     kFilterColumn, kAscending,   kDescending,  kFreezeHeader, kExportRows,  kErrorsOnly,
    kAllLevels,    kNextError,   kNextWarning,  kDiff,        kRecord,       kLiveTail,    kSqlQuery,
    kSplitHorizontal, kNone,     kJsonGrid,     kFormatJson,  kJoinFiles,    kReplace,     kClearFilter,
};

// Shared by the drawing loop and CountIconShapes, so that the count follows when the number of
// rows changes.
constexpr int kPlayTriangleRows = 11;

// Play Last Macro: a triangle of one-pixel rows, its right ends computed in whole sixteenths.
void DrawPlayTriangle(IconPainter& painter) {
  for (int y = 3; y < 3 + kPlayTriangleRows; ++y) {
    // The right end runs from 4 at row 3 out to 12 at row 8 and back to 4 at row 13. Whole
    // division rounds each offset down: row 4 gives 4 + 8 / 5 = 5, while its mirror row 12 gives
    // 12 - 32 / 5 = 6, so the lower half can be one unit longer.
    const int xr = y <= 8 ? 4 + ((y - 3) * 8) / 5 : 12 - ((y - 8) * 8) / 5;
    painter.DrawIconLine(painter.u(4), painter.u(y), painter.u(xr), painter.u(y), painter.foreground());
  }
}

}  // namespace

// Adds up the matching entries of all tables. Lines start at 11 for the rows of icon 29, which no
// table holds; rings, for example, give 2, one each from kRecord and kErrorsOnly.
int CountIconShapes(IconShape kind) {
  int n = kind == IconShape::Line ? kPlayTriangleRows : 0;
  for (const auto& picture : kPictures)
    for (const Prim& p : picture) n += p.shape == kind;
  return n;
}

void DrawIconShape(IconPainter& painter, int index) {
  // Guards the lookup in kPictures; an index outside the table draws nothing.
  if (index < 0 || index >= kToolbarIconCount) return;
  // No return is needed here, because the table of icon 29 is empty and the loop below ends at
  // once.
  if (index == 29) DrawPlayTriangle(painter);
  for (const Prim& p : kPictures[index]) {
    const int64_t color = p.ink == Ink::Accent ? painter.accent() : painter.foreground();
    switch (p.shape) {
      case IconShape::Line:
        // Each coordinate is scaled by itself, so equal design values land on the same pixel and
        // lines that share an end point stay joined. At size 24, u(5) is 120 / 16 = 7 and u(13) is
        // 312 / 16 = 19.
        painter.DrawIconLine(painter.u(p.a), painter.u(p.b), painter.u(p.c), painter.u(p.d), color);
        break;
      case IconShape::Disk:
        painter.FillCircle(painter.u(p.a), painter.u(p.b), painter.u(p.c), color);
        // The radius is truncated like a coordinate: 3 becomes 72 / 16 = 4 at size 24.
        break;
      case IconShape::Ring:
        painter.DrawIconRing(painter.u(p.a), painter.u(p.b), painter.u(p.c), color);
        break;
      case IconShape::Box: {
        // A box is always square with a side of two sixteenths: 2 pixels at size 16, 3 at size 24.
        const int side = AtLeastOne(painter.size(), 2);
        painter.FillBox(painter.u(p.a), painter.u(p.b), side, side, color);
        break;
      }
    }
  }
}
