// A DB Builder window whose table has a stored form layout written by the test, shown in the form
// view; the script runner a recorder and the action-tree compiler a stub that turns "[...]" into
// a marker text. Each test starts without a DB Builder log.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/form_view.h"
#include "dbbuilder/ui/launch/dbb_launch.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "dbbuilder/data/script_trust.h"
#include "dbbuilder/ui/window/dbb_toolbar_row.h"
#include "dbbuilder/ui/window/dbb_commands.h"
#include "dbbuilder/ui/window/dbb_view_modes.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/dbb_log_lines.h"
#include "tests/dbbuilder/ui/dbb_window_fixture.h"

namespace LayoutFormTest {

// One call of the recording runner.
struct RunnerCall {
  std::u16string script, arg;
};

class LayoutForm : public DbbWindowTest::DbbWindowFixture {
 protected:
  void SetUp() override {
    DbbWindowFixture::SetUp();
    std::filesystem::remove(Dbb::DbbLogPath());
  }
  void TearDown() override {
    Dbb::G_DbbScriptSlots.formScriptRunner = {};
    Dbb::G_DbbScriptSlots.compileActionTreeToJS = {};
    DbbWindowFixture::TearDown();
    std::filesystem::remove(Dbb::DbbLogPath());
  }

  // Runner: records and answers `answer_`. Compiler: "[x]" compiles to "tree:[x]", anything
  // else fails with "not a tree".
  void InstallScripts() {
    Dbb::G_DbbScriptSlots.formScriptRunner = [this](Dbb::DbbForm*, const std::u16string& script,
                                                    const std::u16string& arg) {
      runs_.push_back({script, arg});
      return int64_t(answer_);
    };
    Dbb::G_DbbScriptSlots.compileActionTreeToJS = [](const std::u16string& json, std::u16string* js,
                                                     std::u16string* error, int64_t, int64_t*) {
      const std::u16string_view t = TrimBlanks(json);
      if (!t.empty() && t.front() == u'[') {
        *js = u"tree:" + std::u16string(t);
        return int64_t(1);
      }
      *error = u"not a tree";
      return int64_t(0);
    };
  }

  static std::u16string Quoted(const std::u16string& text) {
    std::u16string out = u"'";
    for (char16_t c : text) {
      if (c == u'\'') out += u'\'';
      out += c;
    }
    return out + u"'";
  }

  // The database with the SQL and the form layout of `table`, open in a window showing that
  // table's form. Scripts of the database are allowed unless `ask` (then the question comes).
  Dbb::DbbForm* OpenLayout(const std::u16string& sql, const std::u16string& table, const std::u16string& layout,
                           bool ask = false) {
    session_ = OpenInWindow("layout.sqlite", sql +
                                                 u"; INSERT INTO _dbb_layouts(layout_id, table_name, layout_name, "
                                                 u"kind, layout_def_json) VALUES ('L1', " +
                                                 Quoted(table) + u", 'Main', 'form', " + Quoted(layout) + u");");
    EXPECT_NE(session_, nullptr);
    if (!ask) Dbb::DbbScriptTrustAllow(Dbb::G_DbbDatabase);
    Dbb::SwitchDbbTable(table, session_);
    Dbb::SetDbbViewMode(1, session_);
    EXPECT_NE(session_->form, nullptr);
    return session_->form;
  }

  void Pump() {
    Ui::FlushToolkit();
    while (Ui::WaitWindowEvent(0)) Dbb::RouteDbbWindowEvent(Ui::CurrentEvent());
  }

  // The stored layout replaced and the form built again as the window builds it.
  Dbb::DbbForm* Rebuild(const std::u16string& layout) {
    Dbb::DbStatement update(Dbb::G_DbbDatabase, u"UPDATE _dbb_layouts SET layout_def_json = ? WHERE layout_id = 'L1';",
                            {layout});
    EXPECT_TRUE(update.Run());
    Dbb::DBB_FormWindow(session_->form, session_->form->source);
    return session_->form;
  }

  // OpenLayout's form shown on the record at `row`, the focus given to the control of field
  // `field` and the window's events for it handled.
  Dbb::DbbForm* ShowWithFocus(const std::u16string& sql, const std::u16string& table, const std::u16string& layout,
                              int64_t row, size_t field) {
    Dbb::DbbForm* form = OpenLayout(sql, table, layout);
    Ui::ShowWindow(int(session_->window));
    Pump();
    Dbb::DBB_Form_LoadRecord(form, row);
    Ui::SetActiveGadget(form->fields[field].gadget);
    Pump();
    EXPECT_EQ(form->focus_column, form->fields[field].column_index);
    return form;
  }

  Dbb::DbbFormField* Field(const std::u16string& column) {
    Dbb::DbbForm* f = session_->form;
    for (int64_t i = 0; i < f->field_count; ++i)
      if (f->fields[size_t(i)].column_name == column) return &f->fields[size_t(i)];
    ADD_FAILURE() << "no field " << Utf16ToUtf8(column);
    return nullptr;
  }

  // The log lines that contain the text.
  static std::vector<std::string> LogWith(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : DbbTest::DbbLogLines())
      if (line.find(text) != std::string::npos) out.push_back(line);
    return out;
  }

  Dbb::DbbSession* session_ = nullptr;
  std::vector<RunnerCall> runs_;
  int answer_ = 1;
};

}  // namespace LayoutFormTest
