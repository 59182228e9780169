// A file name's extension, as every road that picks a format or a kind by name reads it.
#pragma once

#include <string>
#include <string_view>

namespace Document_Core {

// The lower-cased (ASCII) text after the last dot of the path's last component; "" when that
// component has no dot, or only a leading one (a hidden name such as ".profile" has none).
std::string LowerExtension(std::string_view path);

}  // namespace Document_Core
