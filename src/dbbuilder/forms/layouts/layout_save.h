// Writing the designer's model as a layout definition and storing it in _dbb_layouts.
//
// The definition (JSON, pretty-printed, every number an integer, flags 0/1):
//   form: {"version": 1, "kind": "form", "width", "height", "widgets": [...]}   (z order)
//   list: {"version": 1, "kind": "list", "header_band"?, "body_band", "footer_band"?}, each band
//         {"height", "widgets": [...]}; the header (footer) band is written when the model has
//         one or a widget lies in it; widgets of other bands are not written.
// Each widget, the root and each band start from the object as it was read, so members the
// designer does not model survive; the modelled members are written over them.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace Dbb {

struct DbbLayoutDesigner;
struct DbbDesignerWidget;

// 1 when stored (dirty cleared, layout_exists set); 0 otherwise. No database or table: 0 without
// a message. A list layout without a body height refuses with error_text; a widget outside its
// band's height only sets warning_text.
// A store still running off the GUI thread is waited for first.
int64_t SaveLayout(DbbLayoutDesigner* designer);

// The definition SaveLayout stores, with its checks (error_text, warning_text); false when there
// is nothing to store or the layout is refused.
bool ComposeLayoutText(DbbLayoutDesigner* designer, std::u16string* text);
// What a store's outcome does to the model: stored sets layout_exists; a failure makes the model
// dirty again and gives the reason in error_text.
void ApplyLayoutStoreOutcome(DbbLayoutDesigner* designer, bool stored, const std::u16string& reason);

// Fills *target with one widget object.
void WidgetToJson(nlohmann::ordered_json* target, const DbbDesignerWidget& widget);

}  // namespace Dbb
