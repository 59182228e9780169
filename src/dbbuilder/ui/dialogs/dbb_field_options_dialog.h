// The Field Options dialog: the auto-enter, default and validation options of one column of the
// window's table, kept in _dbb_fields through the table source.
//
// Stored values are recognised without regard to case, aliases included ("timestamp",
// "creation_timestamp", "range", "member_of_list", ...), and saved in their canonical form; a
// timing other than "exit" is saved as "commit". A save that fails keeps the dialog open with
// the source's error text. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Dbb {

class DbbTableSource;

// The items of the three option combos after "(None)", in order: the canonical stored values.
const std::vector<std::u16string>& FieldOptionsCreateItems();
const std::vector<std::u16string>& FieldOptionsModifyItems();
const std::vector<std::u16string>& FieldOptionsRuleItems();
// The combo position a stored value selects (0 = "(None)"); the timing's: 1 for "exit".
int FieldOptionsCreateIndex(const std::u16string& stored);
int FieldOptionsModifyIndex(const std::u16string& stored);
int FieldOptionsRuleIndex(const std::u16string& stored);
int FieldOptionsTimingIndex(const std::u16string& stored);

// 1 when the options were saved (the caller reloads the source), 0 otherwise: cancelled, closed,
// or no dialog (no parent window, no source, a column out of range).
int DBB_FieldOptionsDialog(int64_t parent, DbbTableSource* source, int64_t column);

}  // namespace Dbb
