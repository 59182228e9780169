// Start-up registration of the grid's export: Export Filtered Rows (commands 63 and 567), the
// export worker's session and event hooks.
#pragma once

void WireCsvExport();
