// The self-check of the CSV join (test-csv-join): seventeen named cases over small fixtures in
// the private temporary folder — the four join kinds, duplicate keys, the type warning, the row
// cap, a clean cancel, UTF-8 text, the wizard's and the core's collision suffixes, saving the
// result, the file and prepared-lines roads, and an open tab's unsaved text both directly and on
// the worker thread. The CSV diff sanity suite's report is folded in after them. Pre-window:
// the worker's events are taken from the worker-event queue.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A cancel callback that asks to cancel at once.
int64_t CsvJoinTestCancelCallback(int64_t leftRow);

int64_t RunCsvJoinTests(std::string* detail);
