// File masks and the filter text of a panel. Masks and the filter ignore letter case (the only
// places besides sorting that do); matching is the core's WildcardMatch on upper-cased text.
#pragma once

#include <string_view>
#include <vector>

#include "filemanager/panels/fm_entry.h"

// Folders always pass; an empty mask passes everything. Parts are split at ";" and trimmed;
// "!x" excludes x. A name matching any exclusion fails; with inclusions it must match one.
int MatchesMask(std::string_view name, std::string_view mask, bool isFolder);
// The rows of `source` that pass the mask and contain the filter text (ignoring case; folders
// too). The ".." row is always kept. `target` is emptied first.
void FilterFmEntries(const std::vector<FmEntry>& source, std::vector<FmEntry>& target, std::string_view mask,
                     std::string_view filter);
// 1 when the prefix is empty or the text begins with it, ignoring case.
int StartsWithNoCase(std::string_view text, std::string_view prefix);
