// Start-up registration of the CSV grid: table mode, the field index, the column layout, the
// geometry and pointer, the sidecar, the row projections and the selection statistics fill the
// slots of the view, the shell, the document core and the worker events.
#pragma once

void WireCsvGrid();
