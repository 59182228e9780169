// After the program's whole start-up registration, the slots still empty are exactly those
// listed in expected_empty_slots.txt, each with the module that will fill it. Filling a slot
// means removing its line; a new slot that stays empty gets one. The inventory itself is made at
// build time from the headers (scripts/slot-inventory.py), so no slot can be missed.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/program_slots.h"
#include "scripting/callback_table.h"

std::vector<std::pair<std::string, bool>> ProgramSlotStates();

namespace {

// Empty on purpose, for good: the script bridge's fs.readFile stays unbound and two host table
// entries are reserved.
const std::set<std::string> kEmptyByDesign = {"QVCallbackTable.fsReadFile", "QVCallbackTable.reserved33",
                                              "QVCallbackTable.reserved34"};

std::string Said(const std::string& name, const char* what) {
  std::ostringstream out;
  out << name << what;
  return out.str();
}

// name -> owner, from the checked-in list ("# comments", blank lines, "<name> <owner words>").
std::map<std::string, std::string> ReadExpectedEmpty(std::vector<std::string>* problems) {
  std::map<std::string, std::string> expected;
  std::ifstream in(QUORVEX_SOURCE_DIR "/tests/app/expected_empty_slots.txt");
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name, owner, word;
    words >> name;
    while (words >> word) {
      if (!owner.empty()) owner += ' ';
      owner += word;
    }
    if (owner.empty())
      problems->push_back(Said("line " + std::to_string(number) + ": " + name, " names no module that will fill it"));
    if (!expected.emplace(name, owner).second)
      problems->push_back(Said("line " + std::to_string(number) + ": " + name, " is listed twice"));
  }
  return expected;
}

TEST(ProgramSlots, WhatStaysEmptyAfterStartUpIsExactlyTheListedSlots) {
  FillProgramSlots();
  RegisterJsHostCallbacks();
  std::vector<std::string> problems;
  const std::map<std::string, std::string> expected = ReadExpectedEmpty(&problems);
  ASSERT_FALSE(expected.empty()) << "tests/app/expected_empty_slots.txt could not be read";
  std::set<std::string> known;
  std::string missingLines;
  for (const auto& [name, filled] : ProgramSlotStates()) {
    known.insert(name);
    const bool listed = expected.count(name) != 0;
    if (kEmptyByDesign.count(name)) continue;
    if (!filled && !listed) {
      problems.push_back(Said(name, " is empty after start-up but not listed: fill it at start-up, or list it "
                                    "with the module that will fill it"));
      missingLines += Said(name, "  <module that fills it>\n");
    }
    if (filled && listed) problems.push_back(Said(name, " is filled at start-up now: remove its line from the list"));
  }
  for (const auto& [name, owner] : expected)
    if (!known.count(name)) problems.push_back(Said(name, " is listed but no such slot exists any more: remove its line"));
  std::string report;
  for (const std::string& p : problems) report += Said("  " + p, "\n");
  EXPECT_TRUE(problems.empty()) << "tests/app/expected_empty_slots.txt does not match the program:\n"
                                << report << (missingLines.empty() ? "" : "Lines to add:\n" + missingLines);
}

}  // namespace
