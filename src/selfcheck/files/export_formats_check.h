// The export formats check (--test-export-formats): its run frame (banner, counters, a private
// scratch folder removed afterwards, the report) around cases 01 to 05. Cases 01 to 04 drive the
// export writers; until those cases are built each reports one failed check that says so.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CaseTally;

// Cases 01, 01B, 02, 03 and 04, run in the scratch folder; empty until the export suite fills it.
inline std::function<void(CaseTally& tally, const std::string& scratchFolder)> G_ExportFormatCasesSlot;

// 1 when no check failed; the report goes to *details.
int64_t RunExportFormatsTests(std::string* details);
