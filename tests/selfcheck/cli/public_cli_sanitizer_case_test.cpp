// Case 26 of the public command-line contract check with the program's export writers and the
// build's analytical engine: every sub-check passes, the scripted sanitized export included, and
// the case counts once.
#include <gtest/gtest.h>

#include "cli/console/cli_console.h"
#include "datagrids/parquetexport/parquet_export.h"
#include "selfcheck/cli/public_cli_frame.h"
#include "tabular/editor/export/csv_export_snapshot.h"
#include "tabular/export/export_job.h"
#include "tests/sql/engine_test_support.h"

namespace {

// Runs the sanitizer case with the real export writers plugged into two global slots and captures
// what it prints. Counting the PASS and FAIL tags shows the sub-checks, while the frame's counters
// show the case as a whole. The exported file is then read back as well.
int Count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST(PublicCliSanitizerCase, EverySubCheckPassesTheScriptedExportIncluded) {
  EngineTest::UseBuiltLibrary();
  G_WriteParquetExportSlot = ConvertCsvToParquet;
  G_SnapshotCsvExportRowsSlot = SnapshotCsvExportRows;
  PublicCliCheck::Frame frame;
  frame.dir = EngineTest::TestFolder();
  std::string lines;
  {
    // The capture lives only in this block, so its text is copied out before the block ends.
    CliOutputCapture out;
    PublicCliCheck::SanitizerCase(frame);
    lines = out.lines;
  }
  G_WriteParquetExportSlot = nullptr;
  G_SnapshotCsvExportRowsSlot = nullptr;
  // Seven sub-checks pass, yet the frame counts a single passed case further down.
  EXPECT_EQ(Count(lines, "  [PASS] "), 7) << lines;
  EXPECT_EQ(Count(lines, "  [FAIL] "), 0) << lines;
  EXPECT_NE(lines.find("  [PASS] SpiderMonkey app.exportProjection with sanitize options verified."), std::string::npos);
  const std::string scripted = frame.Content(frame.Temp("script_sanitized.csv"));
  EXPECT_EQ(scripted.find("john.doe@"), std::string::npos) << "the address is masked: " << scripted;
  EXPECT_EQ(scripted.find("4111-2222-3333-4444"), std::string::npos) << scripted;
  EXPECT_EQ(frame.passed, 1);
  EXPECT_EQ(frame.failed, 0);
}

}  // namespace
