// What the cases of the CSV join self-check share: the report, the fixtures and the checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tabular/fields/csv_table_info.h"
#include "tabular/join/csv_hash_join.h"

namespace CsvJoinCheck {

struct Suite {
  std::string report = "mode=test-csv-join\r\n";
  std::string failures;
  int64_t allPassed = 1;
  CsvTableInfo left, right;
  CsvJoinResult result;
  std::string leftPath, rightPath;
};

// One case: a passed flag and the detail of the first failing check.
struct Case {
  bool passed = true;
  std::string detail;
  // Fails the case with the detail when ok is false; answers ok.
  bool Check(bool ok, const std::string& failure) {
    if (!ok) passed = false, detail = failure;
    return ok;
  }
};

// Writes both fixtures (with a byte-order mark unless plain) and peeks them into the suite's
// infos; false with "peek failed" in the case.
bool Fixtures(Suite& s, Case& c, const char* leftName, const char16_t* leftText, const char* rightName,
              const char16_t* rightText, bool plain);
bool PeekBoth(Suite& s, Case& c, CsvTableInfo& left, CsvTableInfo& right);
// The join of the suite's infos into its result: 1 when ok.
bool Join(Suite& s, int64_t kind, int64_t leftKey = 0, int64_t rightKey = 0, int64_t cap = kCsvJoinMaxRows,
          CsvJoinCancelCallback cancel = nullptr);
std::string NotOk(const CsvJoinResult& r);
std::string Text(const CsvJoinResult& r);  // UTF-8
std::string Header(const CsvJoinResult& r);
bool Contains(const std::string& text, const char* what);
std::string Tail(const std::u16string& text, size_t count);
void Report(Suite& s, const char* name, const Case& c);
std::string N(int64_t n);

// The cases that save the result, compare the roads and read an open tab's text (9 to 14).
void SaveAndRoadCases(Suite& s);

}  // namespace CsvJoinCheck
