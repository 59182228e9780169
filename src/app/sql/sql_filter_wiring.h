// Start-up registration of the SQL bar's in-place filter: the view reads its row map, and the
// filter reaches the CSV grid's row-map clearing, grid reset and record-grid row counts.
#pragma once

void WireInPlaceSqlFilter();
