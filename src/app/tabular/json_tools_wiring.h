// Start-up registration of the JSON tools: the JSON array grid, the NDJSON and Parquet grids and
// the JSON formatter fill the slots of the document core, the session, the view, the CSV grid, the
// commands and the benchmark probes.
#pragma once

void WireJsonTools();
