// The small log of DB Builder's launch path: "dbbuilder.log" in the program's state folder
// ($XDG_STATE_HOME/quorvex). One line per call, UTF-8, ended by CR LF:
//   yyyy-mm-dd hh:ii:ss [level] message
// A log that cannot be written is skipped silently.
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

void DbbLog(int64_t level, const std::u16string& message);
std::string DbbLogPath();

}  // namespace Dbb
