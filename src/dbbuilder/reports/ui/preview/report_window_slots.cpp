// The report windows' slots; see report_window_slots.h.
#include "dbbuilder/reports/ui/preview/report_window_slots.h"

#include "dbbuilder/reports/pdf/report_pdf.h"
#include "platform/ui/ui_requesters.h"

namespace Dbb {

// Gives the save-file slot a function that drops its first argument and passes title, file and
// filter, in that order, to the platform's save-file requester.
void RegisterReportWindowSlots() {
  G_ReportSaveRequester = [](int64_t, const std::u16string& title, const std::u16string& file,
                             const std::u16string& filter) { return Ui::SaveFileRequester(title, file, filter); };
}

}  // namespace Dbb
