// What the "Batch Convert Encoding & EOL" window does when a run starts, apart from the window:
// the encodings its lists offer, the checks that refuse a run, the options record a worker run
// takes, the conversion of open tabs (on the GUI thread, through the save road; a dry run writes
// nothing), and the texts of the result rows and summaries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/files/file_reencode.h"

// The encodings of both drop-down lists after their first item, in list order.
const std::vector<TextEncodingId>& BatchEncodingIds();

// The window's controls as they stand when a run starts.
struct BatchDialogChoices {
  int scope = 0;                     // 0 specific files, 1 all open tabs, 2 folder
  std::vector<std::string> files;
  std::string directory;
  std::u16string mask = u"*.txt;*.csv;*.log;*.json;*.pb;*.xml";
  int recursive = 1;
  int targetItem = 1;                // 0 "Keep Unchanged (No encoding change)", else BatchEncodingIds()[item - 1]
  int sourceItem = 0;                // 0 auto-detect
  int lineEndingItem = 0;            // LineEndingChoice 0..3
  int allowLossy = 0;
  int dryRunBox = 1;
  int startConversion = 0;           // 1 "Start Conversion", 0 "Dry Run Preview"
};

struct BatchRunPlan {
  std::u16string warning;            // non-empty: refused, nothing starts
  int openTabs = 0;                  // scope 1: convert the open tabs at once
  int realRun = 0;
  TextEncodingId targetEncoding = 0, sourceEncoding = 0;
  LineEndingChoice targetLineEnding = 0;
  int allowLossy = 0;
  std::unique_ptr<BatchConvertOptions> options;  // scopes 0 and 2 (token still 0)
};
BatchRunPlan PlanBatchRun(const BatchDialogChoices& choices);

// One row of the result list: file, status, source and target encodings, line ending, lost
// characters, warnings and details.
using BatchResultRow = std::vector<std::u16string>;
BatchResultRow WorkerResultRow(const BatchConvertFileResult& result);
std::u16string WorkerRunSummary(const BatchConvertTotals& totals);

struct OpenTabsOutcome {
  std::vector<BatchResultRow> rows;
  int64_t converted = 0, unchanged = 0, failed = 0;
  std::u16string summary;
};
OpenTabsOutcome ConvertOpenTabs(const BatchRunPlan& plan);
