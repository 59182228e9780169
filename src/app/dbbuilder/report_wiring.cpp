// The report windows at start-up; see report_wiring.h.
#include "app/dbbuilder/report_wiring.h"

#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/reports/json/report_json_reader.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/ui/debugger/script_debugger_window.h"
#include "dbbuilder/reports/ui/designer/report_designer_window.h"
#include "dbbuilder/reports/ui/labels/label_designer_window.h"
#include "dbbuilder/reports/ui/preview/preview_window.h"
#include "dbbuilder/reports/ui/preview/report_window_slots.h"
#include "dbbuilder/reports/ui/vscript/script_builder_window.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"

void WireReportWindows() {
  Dbb::RegisterReportWindowSlots();
  Dbb::InstallScriptDebugger();
  Dbb::G_DbbReportWindowSlots.openScriptDebugger = [](int64_t owner, const std::u16string& script) {
    Dbb::RunScriptDebuggerFromMenu(owner, script);
  };
  Dbb::G_DbbReportWindowSlots.scriptBuilderDialog = [](int64_t owner, sqlite3* db, const std::u16string& script) {
    Dbb::DBB_ScriptBuilderDialog(owner, db, script);
  };
  // The Label Designer: on the stored sheet (startNew 0), or the New Label Layout command (1), which
  // asks first when the table has a label layout.
  Dbb::G_DbbReportWindowSlots.labelDesigner = [](int64_t owner, sqlite3* db, const std::u16string& table,
                                                 const std::u16string& name, int64_t startNew) {
    if (startNew)
      Dbb::DBB_LabelDesigner_NewLabelLayout(owner, db, table);
    else
      Dbb::DBB_LabelDesigner(owner, db, table, name, 0);
  };
  // Report Designer: the Label Designer instead when the table's stored report is a label sheet
  // and that window is there; else this designer (whose Save asks before replacing the sheet).
  Dbb::G_DbbReportWindowSlots.reportDesigner = [](int64_t owner, sqlite3* db, const std::u16string& table,
                                                  const std::u16string& name) {
    if (Dbb::G_DbbReportWindowSlots.labelDesigner) {
      Dbb::ReportDefinition stored;
      const std::u16string text = Dbb::GetLayoutJson(db, table, u"report");
      if (!text.empty() && Dbb::ParseReportJson(text, &stored, nullptr) && stored.label_grid.enabled) {
        Dbb::G_DbbReportWindowSlots.labelDesigner(owner, db, table, name, 0);
        return;
      }
    }
    Dbb::DBB_ReportDesigner(owner, db, table, name);
  };
  // Report Viewer: the table's stored report, or a plain one over its records, saying why when
  // the stored one is refused.
  Dbb::G_DbbReportWindowSlots.reportViewer = [](int64_t owner, sqlite3* db, Dbb::DbbTableSource* source) {
    Dbb::OpenTableReportViewer(owner, db, source);
  };
}
