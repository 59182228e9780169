// The action catalog (see script_builder_catalog.h).
#include "dbbuilder/reports/scripts/builder/script_builder_catalog.h"

#include "core/text/ascii_text.h"

namespace Dbb {

namespace {

// Flattens the nested table into the list's rows: each category gives a title row with an empty
// type, followed by its items in table order. The order here is therefore the order of the rows,
// and a new step type needs just one more label and type pair under its category.
std::vector<ScriptCatalogRow> BuildCatalog() {
  struct Item {
    const char16_t* label;
    const char16_t* type;
  };
  struct Category {
    const char16_t* title;
    std::vector<Item> items;
  };
  const Category categories[] = {
      {u"[FLOW CONTROL]",
       {{u"If", u"if"},
        {u"Else If", u"elseif"},
        {u"Else", u"else"},
        {u"End If", u"endif"},
        {u"Loop", u"loop"},
        {u"Exit Loop", u"exit_loop"},
        {u"End Loop", u"end_loop"},
        {u"Exit Script", u"exit_script"}}},
      {u"[VARIABLES & LOGIC]",
       {{u"Set Variable ($local)", u"set_variable"},
        {u"Perform Script", u"perform_script"},
        {u"Get Last Error", u"last_error"},
        {u"Run JavaScript", u"run_javascript"}}},
      {u"[NAVIGATION & RECORDS]",
       {{u"Go to Record", u"go_to_record"},
        {u"New Record", u"new_record"},
        {u"New Child Record", u"new_child_record"},
        {u"Duplicate Record", u"duplicate_record"},
        {u"Delete Record", u"delete_record"}}},
      {u"[FIELDS & DATA]",
       {{u"Set Field", u"set_field"},
        {u"Clear Field", u"clear_field"},
        {u"Find Records", u"find"},
        {u"Show All Records", u"show_all"},
        {u"Sort Records", u"sort"}}},
      {u"[UI & DIALOGS]",
       {{u"Go to Layout", u"goto_layout"},
        {u"Show Message", u"show_message"},
        {u"Confirm Dialog", u"confirm"},
        {u"Export Records", u"export"}}},
  };
  std::vector<ScriptCatalogRow> rows;
  for (const Category& category : categories) {
    rows.push_back({category.title, u""});
    // The two blanks are part of the row text; ScriptBuilder_CatalogType trims them off again when
    // it compares.
    for (const Item& item : category.items) rows.push_back({u"  " + std::u16string(item.label), item.type});
  }
  return rows;
}

}  // namespace

const std::vector<ScriptCatalogRow>& ScriptBuilder_Catalog() {
  // Built on the first call and kept for the life of the program, so callers may hold on to the
  // reference.
  static const std::vector<ScriptCatalogRow> rows = BuildCatalog();
  return rows;
}

// Works from the shown text and not from a row index: "  Set Field" is trimmed to "Set Field",
// matches that row and gives "set_field". The comparison is case-sensitive, and labels must stay
// unique because the first match wins.
std::u16string ScriptBuilder_CatalogType(std::u16string_view rowText) {
  const std::u16string_view label = TrimBlanks(rowText);
  // An item label must not begin with "[", since it would be turned away here as a category.
  if (label.empty() || label.front() == u'[') return u"";
  for (const ScriptCatalogRow& row : ScriptBuilder_Catalog())
    if (!row.type.empty() && TrimBlanks(row.text) == label) return row.type;
  return u"";
}

}  // namespace Dbb
