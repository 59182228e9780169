// Filling a combo box with the column names of a CSV file (the join and split wizards).
#pragma once

struct CsvTableInfo;

// Removes every item of the combo box, adds the column names in header order and selects the
// first one when there is any. GUI thread.
void FillCsvColumnCombo(const CsvTableInfo* table, int gadget);
