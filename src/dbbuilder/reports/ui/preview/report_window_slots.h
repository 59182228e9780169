// What the report windows fill at start-up: the save-file question of PDF export.
#pragma once

namespace Dbb {

void RegisterReportWindowSlots();

}  // namespace Dbb
