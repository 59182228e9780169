// The Parquet export's direct road: when a tab shows its file unchanged (ExportJob's
// unchangedSourcePath) and the file is in the plain form both the grid and the engine read alike
// (csv_source_scan.h), the engine reads the file itself rather than an intermediate CSV that
// re-encodes every cell. The whole view reads the file in place; a filtered, sorted or otherwise
// mapped view copies the bytes of its rows, in the view's order, into a temp CSV the engine reads.
// The view's columns are picked in its order by position, under the names the intermediate road
// would give them, so both roads write the same Parquet.
//
// Not taken (the intermediate road runs) for sanitized or type-inferring exports, a file changed
// since the snapshot or outside the plain form, rows the file does not hold, and whenever the
// engine refuses the file (invalid UTF-8, say).
#pragma once

struct ExportJob;

// 1 done, 2 canceled, 0 failed (the target as it was); -1 when the road is not taken (nothing
// written, the job untouched but for its progress).
int WriteParquetFromSourceFile(ExportJob* job);
