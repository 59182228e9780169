// The CSV bulk operations benchmark (bench-csv-bulk): one large CSV file mapped into a private
// session, an in-place SQL filter (region = 'us-east-1', else score > 50) making part of its rows
// visible, and each bulk operation timed with the Undo that reverts it: copy visible, replace in
// visible, number visible, fill column, delete visible, delete hidden (the selector's words, e.g.
// "op4" or "fill_column", pick some). Progress lines are printed as they come; the key=value
// report goes to `report`. 1 whenever the file could be opened, whatever the operations did.
#pragma once

#include <cstdint>
#include <string>

int64_t RunBenchCsvBulk(const std::string& path, const std::string& selector, std::string* report);

// The view reads the in-place filter's row map through two slots; a run before start-up fills
// them (the self-checks) gets them here. Filled slots stay as they are.
void EnsureInPlaceRowMapSlots();
