// The DB Builder label map: user-interface texts by dotted key. It holds one text today,
// "app.title" = "DB Builder", the default title of a DB Builder window. Filled once on first
// use and never emptied. GUI thread only.
#pragma once

#include <string>

namespace Dbb {

void DBB_InitLabelMap();
// The key's text; else the default when it is not empty; else the key itself.
std::u16string DBB_GetLabelText(const std::u16string& key, const std::u16string& defaultText);

}  // namespace Dbb
