// The layout designer in a DB Builder window: its canvases in the designer container (one for a
// form layout, one per band for a list layout), the designer settings, the mouse and keys of the
// canvases, adapting the view to a new container size, and freeing it all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct sqlite3;

namespace Dbb {

struct DbbLayoutDesigner;

// A designer in the container, or null when the container is not a gadget. The table's stored
// layout of the kind is loaded, else its default layout built (both only with a database).
// after_event runs after every canvas event the designer handled (the window's menu follows it).
DbbLayoutDesigner* OpenLayoutDesigner(int64_t container, int64_t owner, sqlite3* db, const std::u16string& table,
                                      const std::u16string& kind, std::function<void()> after_event = {});
// Reads "designer.grid_spacing", "designer.grid_visible" and "designer.snap_enabled"; nothing
// without a database.
void ApplyDesignerSettings(DbbLayoutDesigner* designer);
// Makes the designer edit the table's layout of that kind ("list", else "form"): a dirty model
// is stored first as the kind it was made as, the kind's canvases are shown and its stored layout
// (else the default one) is read. Nothing when the kind is already that.
void SetDesignerKind(DbbLayoutDesigner* designer, const std::u16string& kind);
// Switches to the band canvases of a list layout: 1, or 0 without a designer or container.
int64_t CreateBandCanvases(DbbLayoutDesigner* designer);
void LayoutBandCanvases(DbbLayoutDesigner* designer);
// The container's new size becomes the canvas size. A form layout's widgets follow their anchors
// (both sides stretch, at least 20 wide and 16 high; the far side alone moves; neither moves by
// half); the change is stored by the next save, the resize itself neither saves nor sets dirty.
void ResizeDesigner(DbbLayoutDesigner* designer, int64_t width, int64_t height);
void FreeLayoutDesigner(DbbLayoutDesigner* designer);
int64_t MaxOf(int64_t a, int64_t b);

}  // namespace Dbb
