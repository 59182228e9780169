// The export formats check (--test-export-formats): its run frame (banner, counters, a private
// scratch folder removed afterwards, the report) around cases 01 to 05. Cases 01 to 04 drive the
// export writers (files/export/), case 05 the toolbar's theme colours.
#pragma once

#include <cstdint>
#include <string>

// 1 when no check failed; the report goes to *details.
int64_t RunExportFormatsTests(std::string* details);
