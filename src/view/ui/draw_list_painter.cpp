// Painting a draw list; see draw_list_painter.h.
#include "view/ui/draw_list_painter.h"

#include "platform/ui/drawing/ui_drawing.h"
#include "view/paint/draw_list.h"

// Replays the items in list order, one drawing call each, so a later item covers an earlier one
// where the two overlap.
void PaintDrawList(const DrawList& list) {
  for (const DrawItem& item : list.items) {
    switch (item.kind) {
      case DrawItem::kBox: Ui::Box(item.x, item.y, item.width, item.height, item.color); break;
      case DrawItem::kText: Ui::DrawText(item.x, item.y, item.text, item.color); break;
      case DrawItem::kLine: Ui::LineXY(item.x, item.y, item.width, item.height, item.color); break;
    }
  }
}
