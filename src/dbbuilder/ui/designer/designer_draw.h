// Drawing the layout designer's canvases: background, grid dots, band captions, the widgets in
// stacking order, the selection outlines and handles, the marquee, the alignment guides.
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

struct DbbLayoutDesigner;

// "Segoe UI" at the size, at least 8 points; the runtime's font number or -1.
int64_t LoadDesignerFont(int64_t points);
// Draws one canvas; band is "form" for the form canvas, else "header", "body" or "footer".
void DrawDesignerCanvas(DbbLayoutDesigner* designer, int64_t canvas, const std::u16string& band);
// The form canvas, or each present band canvas.
void DrawDesignerCanvases(DbbLayoutDesigner* designer);

}  // namespace Dbb
