// The export writers' cases of the export formats check (--test-export-formats), run in the
// frame's scratch folder (its path ends in "/"), every check printing one "  [PASS] " or
// "  [FAIL] " line and counted in the tally.
#pragma once

#include <string>

class CaseTally;

// Case 01: one projection of a CSV tab in all seven formats, read back; case 01B: the row
// snapshot writes the header once and no row for a final line break, also under a column
// filter and a sort.
void RunExportProjectionCases(CaseTally& tally, const std::string& scratch);

// Case 02: Parquet keeps text as text (or infers types on request) and the row order, XLSX
// refuses more rows than a sheet holds before writing; case 03: a cancel set before the start
// leaves no file in any format; case 04: a script's app.exportProjection writes Parquet and XLSX.
void RunExportLimitCases(CaseTally& tally, const std::string& scratch);
