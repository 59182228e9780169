// The fuzz target rows and their selection; see fuzz_target.h.
#include "selfcheck/fuzz/fuzz_target.h"

// Holds the target rows in one table that lives as long as the process and is built on the first
// call. Registration fills a row's hooks in place, and the lookups hand out pointers into the
// vector, so appending or removing a row can leave earlier pointers dangling.
std::vector<FuzzTargetEntry>& FuzzTargetTable() {
  static std::vector<FuzzTargetEntry> table = {
      {"csv", {}, "CSV", "CSV", 100, "csv", {}},
      {"json", {}, "JSON", "JSON", 100, "json", {}},
      {"timestamp", {"time"}, "Timestamp", "Time", 50, "timestamp", {}},
      {"sql", {}, "SQL", "SQL", 100, "sql", {}},
      {"syntax", {"grammar"}, "Syntax", "Syntax", 100, "syntax", {}},
  };
  return table;
}

bool FuzzRegisterTarget(std::string_view name, FuzzTargetHooks hooks) {
  for (FuzzTargetEntry& e : FuzzTargetTable()) {
    // Only the primary name matches: "timestamp" registers, "time" returns false.
    if (e.name == name) {
      // Replaces the hooks as a whole, so nothing from an earlier registration remains.
      e.hooks = std::move(hooks);
      return true;
    }
  }
  return false;
}

const FuzzTargetEntry* FuzzFindTarget(std::string_view text) {
  for (const FuzzTargetEntry& e : FuzzTargetTable()) {
    if (e.name == text) return &e;
    for (const std::string& alias : e.aliases)
      if (alias == text) return &e;
  }
  return nullptr;
}

std::vector<const FuzzTargetEntry*> FuzzSelectTargets(std::string_view text) {
  std::vector<const FuzzTargetEntry*> selected;
  // Tested before the rows, so a row named "all" could not be selected alone.
  if (text.empty() || text == "all") {
    for (const FuzzTargetEntry& e : FuzzTargetTable()) selected.push_back(&e);
  } else if (const FuzzTargetEntry* e = FuzzFindTarget(text)) {
    selected.push_back(e);
  }
  return selected;
}

std::string FuzzValidTargetNames() {
  std::string names = "all";
  for (const FuzzTargetEntry& e : FuzzTargetTable()) {
    names += "," + e.name;
    for (const std::string& alias : e.aliases) names += "," + alias;
  }
  return names;
}
