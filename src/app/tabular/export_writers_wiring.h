// Start-up registration of the export writers that live outside the export code (the Parquet
// writer, the plugins' formats): the command line's convert and sql write through them too.
#pragma once

void WireExportWriters();
