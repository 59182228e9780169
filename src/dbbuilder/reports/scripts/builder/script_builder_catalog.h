// The Visual Script Builder's action catalog: category rows ("[FLOW CONTROL]", …) that insert
// nothing, and item rows, indented by two blanks, each inserting a step of one type.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Dbb {

struct ScriptCatalogRow {
  std::u16string text;  // as the catalog list shows it
  std::u16string type;  // the step type an item inserts; empty for a category
};

const std::vector<ScriptCatalogRow>& ScriptBuilder_Catalog();
// The type a catalog row's text inserts: empty for a category (its text, blanks removed, starts
// with "[") and for a text the catalog does not hold.
std::u16string ScriptBuilder_CatalogType(std::u16string_view rowText);

}  // namespace Dbb
