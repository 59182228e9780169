// Reading the stored layout definition of the designer's table and kind into its model.
#pragma once

#include <cstdint>

namespace Dbb {

struct DbbLayoutDesigner;

// 1 when loaded. 0 without a database or table (no message), or when the stored text is empty,
// is refused (too large, nested too deeply, not JSON, no object root: the model is left as it
// was and error_text says why), or when a list layout has no usable body band (error_text; the
// widget list is then empty). The stored kind wins over the designer's. Widgets read without
// an id, or with the id of an earlier widget, get the next free "w_" + n.
int64_t LoadLayoutJson(DbbLayoutDesigner* designer);

}  // namespace Dbb
