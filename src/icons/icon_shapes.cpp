// The icon pictures as tables of primitives in sixteenths; icon 29 alone draws in a loop.
#include "icons/icon_shapes.h"

#include <span>

#include "icons/icon_painter.h"

namespace {

enum class Ink : char { Fg, Accent };

struct Prim {
  IconShape shape;
  int a, b, c, d;  // line: x1 y1 x2 y2; disk and ring: cx cy r; box: x y
  Ink ink = Ink::Fg;
};

constexpr IconShape L = IconShape::Line, D = IconShape::Disk, R = IconShape::Ring, B = IconShape::Box;

// Files, search and editing.
constexpr Prim kNew[] = {{L, 3, 2, 9, 2},   {L, 9, 2, 12, 5}, {L, 12, 5, 12, 13}, {L, 12, 13, 3, 13}, {L, 3, 13, 3, 2},
                         {L, 9, 2, 9, 5},   {L, 9, 5, 12, 5}, {L, 6, 7, 6, 11},   {L, 4, 9, 8, 9}};
constexpr Prim kOpen[] = {{L, 2, 5, 6, 5},   {L, 6, 5, 7, 3},   {L, 7, 3, 13, 3},  {L, 13, 3, 13, 5}, {L, 2, 5, 13, 5},
                          {L, 2, 5, 1, 12},  {L, 1, 12, 12, 12}, {L, 12, 12, 14, 6}, {L, 14, 6, 3, 6}};
constexpr Prim kSave[] = {{L, 2, 2, 13, 2}, {L, 13, 2, 13, 13}, {L, 13, 13, 2, 13}, {L, 2, 13, 2, 2},
                          {L, 4, 3, 10, 3}, {L, 4, 3, 4, 6},    {L, 10, 3, 10, 6},  {L, 4, 6, 10, 6},
                          {L, 5, 9, 10, 9}, {L, 5, 9, 5, 12},   {L, 10, 9, 10, 12}, {L, 5, 12, 10, 12}};
constexpr Prim kFind[] = {{D, 6, 6, 4, 0}, {L, 9, 9, 13, 13}, {L, 8, 10, 12, 14}};
constexpr Prim kPalette[] = {{L, 2, 3, 13, 3}, {L, 13, 3, 13, 13}, {L, 13, 13, 2, 13}, {L, 2, 13, 2, 3},  {L, 4, 6, 8, 6},
                             {L, 8, 6, 6, 8},  {L, 8, 6, 6, 4},    {L, 9, 10, 11, 10}, {L, 9, 12, 11, 12}};
constexpr Prim kUndo[] = {{L, 11, 4, 7, 4},   {L, 7, 4, 4, 7},   {L, 4, 7, 4, 10}, {L, 4, 10, 7, 13},
                          {L, 7, 13, 11, 13}, {L, 6, 10, 4, 10}, {L, 4, 10, 4, 12}};
constexpr Prim kRedo[] = {{L, 4, 4, 8, 4},   {L, 8, 4, 11, 7},   {L, 11, 7, 11, 10}, {L, 11, 10, 8, 13},
                          {L, 8, 13, 4, 13}, {L, 9, 10, 11, 10}, {L, 11, 10, 11, 12}};
constexpr Prim kReplace[] = {{D, 5, 5, 3, 0}, {L, 7, 7, 9, 9}, {L, 9, 11, 14, 11}, {L, 12, 9, 14, 11}, {L, 12, 13, 14, 11}};

constexpr std::span<const Prim> kNone{};

const std::span<const Prim> kPictures[kToolbarIconCount] = {
    kNew,  kOpen, kSave,  kFind,  kPalette, kNone, kNone, kNone, kNone, kUndo,  kRedo, kNone,
    kNone, kNone, kNone,  kNone,  kNone,    kNone, kNone, kNone, kNone, kNone,  kNone, kNone,
    kNone, kNone, kNone,  kNone,  kNone,    kNone, kNone, kNone, kNone, kReplace, kNone,
};

}  // namespace

int CountIconShapes(IconShape kind) {
  int n = 0;
  for (const auto& picture : kPictures)
    for (const Prim& p : picture) n += p.shape == kind;
  return n;
}

void DrawIconShape(IconPainter& painter, int index) {
  if (index < 0 || index >= kToolbarIconCount) return;
  for (const Prim& p : kPictures[index]) {
    const int64_t color = p.ink == Ink::Accent ? painter.accent() : painter.foreground();
    switch (p.shape) {
      case IconShape::Line:
        painter.DrawIconLine(painter.u(p.a), painter.u(p.b), painter.u(p.c), painter.u(p.d), color);
        break;
      case IconShape::Disk:
        painter.FillCircle(painter.u(p.a), painter.u(p.b), painter.u(p.c), color);
        break;
      case IconShape::Ring:
        painter.DrawIconRing(painter.u(p.a), painter.u(p.b), painter.u(p.c), color);
        break;
      case IconShape::Box: {
        const int side = AtLeastOne(painter.size(), 2);
        painter.FillBox(painter.u(p.a), painter.u(p.b), side, side, color);
        break;
      }
    }
  }
}
