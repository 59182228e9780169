// The two confirmations of an Edit Schema Apply: the layouts and value lists that refer to a
// column the batch drops or renames (go on or not), and the stored values that will not convert
// to a column's new type (abort, store NULL or keep the text). Each is modal over its owner.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/data/schema/impact_checks.h"

namespace Dbb {

inline constexpr int kConversionListLimit = 50;

// True to proceed (also when the owner is not an open window or the dialog does not open).
bool DBB_LayoutReferencesDialog(int64_t owner, const std::vector<DbbSchemaReference>& references);
// 0 abort (also without an owner window), 1 failing values to NULL, 2 keep them as text.
int DBB_ConversionFailuresDialog(int64_t owner, const std::u16string& table,
                                 const std::vector<DbbConversionIssue>& issues);

}  // namespace Dbb
