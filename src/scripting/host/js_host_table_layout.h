// The bridge's view of the two host tables, and the comparison the start-up guards run.
//
// The probes answer what the bridge was compiled with: the table size, the offsets of the first
// slot, of a slot in the middle and of the last slot. The program compares them with its own
// declaration (CheckCallbackTableABI for the editor table, the DB Builder script host for its
// own); with one shared declaration they always agree, and the guard stays as a check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

uint64_t JsHostQvTableSize();
uint64_t JsHostQvTableFirstOffset();
uint64_t JsHostQvTableMidOffset();   // slot 26
uint64_t JsHostQvTableLastOffset();  // slot 37
uint64_t JsHostDbbTableSize();
uint64_t JsHostDbbTableFirstOffset();
uint64_t JsHostDbbTableMidOffset();   // slot 14
uint64_t JsHostDbbTableLastOffset();  // slot 29

struct JsHostTableLayout {
  uint64_t size = 0;
  uint64_t firstOffset = 0;
  uint64_t midOffset = 0;
  uint64_t lastOffset = 0;
};

JsHostTableLayout JsHostQvTableLayout();
JsHostTableLayout JsHostDbbTableLayout();

// Compares the four values in the order size, first, mid, last, all of them even after a
// mismatch, and appends one line per mismatch to *lines:
//   "ABI GUARD FAILURE: <table> size mismatch: bridge=<b> program=<p> (...hint...)"
// Answers 1 when all four agree, else 0.
int CompareCallbackTableLayout(const char* tableName, const JsHostTableLayout& bridge,
                               const JsHostTableLayout& program, std::vector<std::string>* lines);
