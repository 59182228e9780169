// The bulk row commands' slots; see csv_bulk_wiring.h.
#include "app/tabular/csv_bulk_wiring.h"

#include "core/work/background_op.h"
#include "shell/commands/command_services.h"
#include "tabular/editor/bulk/csv_bulk_job.h"
#include "tabular/ui/bulk/csv_bulk_prompts.h"

namespace {

void Start(EditorSession* s, int kind) {
  CsvBulkRequest r = CsvBulkRequestFor(s, kind);
  if (kind == kCsvBulkNumber) {
    r.column = -1;
    r.start = 1;
    r.step = 1;
  }
  StartCsvBulkCommand(s, r);
}

}  // namespace

void WireCsvBulkOperations() {
  CommandServiceSlots& c = G_CommandServices;
  c.deleteVisibleCsvRows = [](EditorSession* s) { Start(s, kCsvBulkDeleteVisible); };
  c.deleteHiddenCsvRows = [](EditorSession* s) { Start(s, kCsvBulkDeleteHidden); };
  c.numberVisibleCsvRows = [](EditorSession* s) { Start(s, kCsvBulkNumber); };
  c.replaceInVisibleCsvRows = PromptReplaceInVisibleRows;
  c.fillCsvColumnWithValue = PromptFillCsvColumn;
  c.copyVisibleCsvRows = StartCsvCopyVisibleCommand;
  c.extractCsvColumnToTab = [](EditorSession* s, int column) { return StartCsvExtractColumnCommand(s, column); };
  G_BackgroundStepSlots.stepCsvBulk = StepCsvBulkJob;
}
