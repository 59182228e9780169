// Start-up registration of the export writers that live outside the export code (the Parquet
// writer, the plugins' formats) and of the row snapshot a script's export takes: the command
// line's convert, sql and script write through them too.
#pragma once

void WireExportWriters();
