// The style of the runtime's one-line text fields: the application's own, except that a field's
// panel and frame are a plain fill and a one-pixel outline. The default style strokes an
// anti-aliased rounded rectangle for each field, which was most of the time a form of many fields
// took to paint a record. GUI thread only; made on first use, owned by the application object.
#pragma once

class QStyle;

namespace Ui::Detail {

QStyle* FlatFrameStyle();

}  // namespace Ui::Detail
