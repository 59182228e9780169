// The bulk row commands' slots; see csv_bulk_wiring.h.
#include "app/tabular/csv_bulk_wiring.h"

#include "core/work/background_op.h"
#include "tabular/editor/bulk/csv_bulk_job.h"

void WireCsvBulkOperations() {
  G_BackgroundStepSlots.stepCsvBulk = StepCsvBulkJob;
}
