// The CSV diff sanity suite: ten named cases of the keyed CSV compare behind the Compare CSV
// Files wizard over small fixtures in the private temporary folder — ordinal pairing of duplicate
// keys, the schema warning and its column lists, a bad key column, the row and cell statuses,
// and the grid's lookup (also freed and rebuilt). Prints nothing; the CSV join self-check folds
// its report into its own.
#pragma once

#include <cstdint>
#include <string>

// 1 when all ten cases passed. The report ("mode=test-csv-diff-sanity" CR LF, a line per case,
// the status), a blank line and the failure list go to *details when given.
int64_t RunCsvDiffSanityTests(std::string* details);
