// The form view of a DB Builder window offscreen: the default form's fields, lookups and hints,
// the record load by render type, Esc in a field, the dirty label, and rebuilds that leave
// nothing behind.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "dbbuilder/data/foundset/found_set.h"
#include "dbbuilder/data/foundset/found_set_count.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/form/edit/form_find.h"
#include "dbbuilder/ui/form/form_controls.h"
#include "dbbuilder/ui/form/form_default.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/form_state.h"
#include "dbbuilder/ui/form/form_view.h"
#include "dbbuilder/ui/launch/dbb_launch.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "dbbuilder/ui/window/dbb_commands.h"
#include "dbbuilder/ui/window/dbb_view_modes.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/ui/dbb_window_fixture.h"

namespace {

using namespace Dbb;
using DbbWindowTest::DbbWindowFixture;

std::u16string N(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

// n rows (id, name) into the table.
std::u16string Fill(const std::u16string& table, int n) {
  // The recursion starts from 1 and adds rows while i is below n, so 3 gives p1, p2 and p3. The
  // first row is there before the condition is tested, so even n = 0 inserts one. The table text
  // may carry a column list, which a table with more than two columns needs.
  return u"WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " + N(n) + u") INSERT INTO " +
         table + u" SELECT i, 'p' || i FROM k;";
}

// Fixture for the form view. OpenForm stores the session that Field and Text read from. It does
// not activate the window, so the tests that send keys do that themselves first. Pump handles what
// is already queued; PumpUntilCounted also waits for the worker that counts the rows.
class FormView : public DbbWindowFixture {
 protected:
  DbbForm* OpenForm(const std::u16string& sql) {
    session_ = OpenInWindow("form.sqlite", sql);
    EXPECT_NE(session_, nullptr);
    SetDbbViewMode(1, session_);
    EXPECT_NE(session_->form, nullptr);
    return session_->form;
  }
  // Gives a pointer into the form's field array. A rebuild replaces the fields, so look the column
  // up again after one. An unknown column records a failure and gives null.
  DbbFormField* Field(const std::u16string& column) {
    DbbForm* f = session_->form;
    for (int64_t i = 0; i < f->field_count; ++i)
      if (f->fields[size_t(i)].column_name == column) return &f->fields[size_t(i)];
    ADD_FAILURE() << "no field " << Utf16ToUtf8(column);
    return nullptr;
  }
  // What the control shows at this moment, which can differ from the value in the source and in
  // the database.
  std::u16string Text(const std::u16string& column) { return Ui::GetGadgetText(Field(column)->gadget); }
  // Flushes the toolkit so that pending work becomes events, then routes them as the application
  // would until the queue is empty. It does not wait for other threads.
  void Pump() {
    Ui::FlushToolkit();
    while (Ui::WaitWindowEvent(0)) RouteDbbWindowEvent(Ui::CurrentEvent());
  }
  // The count's event can land a few turns after the count ended: pumps until the form's row
  // count is the found set's (at most a second).
  void PumpUntilCounted(DbbForm* form) {
    // At most 500 turns of 2 ms. Both conditions are needed: counting can be over while the source
    // still has the old row count, because the event that carries the new one has not been
    // handled.
    for (int i = 0; i < 500 && (DbbTableSource_IsCounting(form->source) ||
                                DbbTableSource_RowCount(form->source) != FoundSetFoundCount(form->source->Found));
         ++i) {
      Pump();
      usleep(2000);
    }
    // One more round for events posted by the handlers of the last turn.
    Pump();
  }
  DbbSession* session_ = nullptr;
};

// The navigation bar's buttons as drawn, enabled and then disabled: every caption stands out
// from its button's face (its most frequent colour) in both states.
TEST_F(FormView, TheBarButtonsCaptionsReadEnabledAndDisabled) {
  DbbForm* form = OpenForm(u"CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT);" + Fill(u"t", 3));
  PumpUntilCounted(form);
  // The usual brightness weights for red, green and blue. They add up to 1000, so the result stays
  // between 0 and 255.
  auto luminance = [](int p) { return (Ui::RedOf(p) * 299 + Ui::GreenOf(p) * 587 + Ui::BlueOf(p) * 114) / 1000; };
  // Counts the pixels that stand out from the button's face. The face is the most frequent colour,
  // so no colour of the theme has to be known here; each pixel more than 50 brightness steps away
  // from it counts as caption.
  auto captionPixels = [&](int button) {
    const int image = Ui::GrabGadgetImage(button, Ui::Any);
    std::map<int, int> counts;
    for (int y = 0; y < Ui::ImageHeight(image); ++y)
      for (int x = 0; x < Ui::ImageWidth(image); ++x) ++counts[Ui::GetImagePixel(image, x, y) & 0xFFFFFF];
    // A tie goes to the lower colour value, since the map is walked in order and only a higher
    // count replaces the face.
    int face = 0, most = 0;
    for (const auto& [color, n] : counts)
      if (n > most) face = color, most = n;
    int caption = 0;
    for (const auto& [color, n] : counts) caption += std::abs(luminance(color) - luminance(face)) > 50 ? n : 0;
    // The grabbed image belongs to the caller and is freed on each call.
    Ui::FreeImage(image);
    return caption;
  };
  const int buttons[] = {form->prev_button, form->next_button, form->save_button, form->revert_button};
  for (const bool disabled : {false, true}) {
    for (const int button : buttons) Ui::DisableGadget(button, disabled);
    // Lets the buttons be drawn in their new state before they are grabbed; otherwise the image
    // could still show the old one.
    Pump();
    for (const int button : buttons)
      EXPECT_GT(captionPixels(button), 15) << Utf16ToUtf8(Ui::GetGadgetText(button)) << (disabled ? " disabled" : "");
  }
}

TEST_F(FormView, TheDefaultFormHasOneFieldPerVisibleColumnUpTo128InDisplayOrder) {
  std::u16string columns = u"id INTEGER PRIMARY KEY";
  // id plus c1 to c129 makes 130 columns, two more than a default form takes.
  for (int i = 1; i < 130; ++i) columns += u", c" + N(i) + u" TEXT";
  // Only c2 and c3 have a display order, given in reverse of the insert order, so the result
  // cannot come from the order of the rows. The other columns have no row here and count as order
  // 0.
  DbbForm* form = OpenForm(u"CREATE TABLE wide(" + columns + u"); INSERT INTO wide(id, c1) VALUES (1, 'x');"
                           u"INSERT INTO _dbb_fields(field_id, table_name, column_name, widget_type, display_order) "
                           u"VALUES ('f3', 'wide', 'c3', 'text', 2), ('f2', 'wide', 'c2', 'text', 1);");
  ASSERT_EQ(form->field_count, 128);
  EXPECT_EQ(form->fields[0].column_name, u"c2");
  EXPECT_EQ(form->fields[1].column_name, u"c3");
  EXPECT_EQ(form->fields[2].column_name, u"id");  // display order 0 after them, in column order
  EXPECT_EQ(form->fields[3].column_name, u"c1");
  // Fields are 32 apart, so the one at index 3 sits at 96.
  EXPECT_EQ(Ui::GadgetY(form->fields[3].gadget), 3 * 32);
  EXPECT_EQ(Ui::GetGadgetText(form->fields[3].label_gadget), u"c1:");
  EXPECT_EQ(Ui::GetGadgetText(form->fields[3].gadget), u"x");
  // Every column has its _dbb_fields row now.
  DbStatement s(G_DbbDatabase, u"SELECT count(*) FROM _dbb_fields WHERE table_name = 'wide';");
  ASSERT_TRUE(s.Row());
  EXPECT_GE(DbColumnInt(s.get(), 0), 128);
}

// The two parent tables differ by one row, 200 against 201, which pins the limit: up to 200 rows
// the key becomes a combo, above that a text field with a search button. The long CHECK on note is
// there to overflow the hint.
TEST_F(FormView, ForeignKeysBecomeCombosForSmallParentsAndTextWithALookupButtonForLarge) {
  OpenForm(u"CREATE TABLE lines(id INTEGER PRIMARY KEY, small INTEGER NOT NULL REFERENCES p200(id), "
                           u"big INTEGER REFERENCES p201(id), note TEXT CHECK (length(note) < 1000000 AND note <> "
                           u"'a very long forbidden value that goes on and on and on and on and on'));"
                           u"CREATE TABLE p200(id INTEGER PRIMARY KEY, name TEXT);"
                           u"CREATE TABLE p201(id INTEGER PRIMARY KEY, name TEXT, label TEXT);" +
                           Fill(u"p200", 200) + Fill(u"p201(id, name)", 201) +
                           u"INSERT INTO _dbb_tables(table_name, display_name) VALUES ('p201', 'label');"
                           u"INSERT INTO lines VALUES (1, 7, 9, 'n');");
  DbbFormField* small = Field(u"small");
  ASSERT_TRUE(small);
  EXPECT_EQ(Ui::GadgetKindOf(small->gadget), Ui::Gadget_ComboBox);
  EXPECT_EQ(Ui::CountGadgetItems(small->gadget), 200);
  // The record holds key 7, and the combo shows the parent's name for it.
  EXPECT_EQ(Ui::GetGadgetText(small->gadget), u"p7");  // the loaded key's item
  EXPECT_TRUE(Ui::IsGadget(small->required_marker));
  EXPECT_EQ(Ui::GetGadgetText(small->required_marker), u"*");
  DbbFormField* big = Field(u"big");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->lookup_display_column, u"label");  // the table's display name wins over "name"
  EXPECT_EQ(big->lookup_large, 1);
  EXPECT_EQ(Ui::GadgetKindOf(big->gadget), Ui::Gadget_String);
  // The text field is narrowed to 230 to make room for the button, which starts 5 pixels behind
  // it.
  EXPECT_EQ(Ui::GadgetWidth(big->gadget), 230);
  EXPECT_EQ(Ui::GetGadgetText(big->gadget), u"9");
  ASSERT_TRUE(Ui::IsGadget(big->lookup_button));
  EXPECT_EQ(Ui::GetGadgetText(big->lookup_button), u"...");
  EXPECT_EQ(Ui::GadgetX(big->lookup_button), Ui::GadgetX(big->gadget) + 235);
  // The CHECK text is longer than the hint may be, so just its two ends are compared: the prefix,
  // and the dots that mark the cut.
  const std::u16string hint = Ui::GetGadgetText(Field(u"note")->hint_gadget);
  EXPECT_EQ(hint.substr(0, 7), u"CHECK: ");
  EXPECT_EQ(hint.substr(hint.size() - 3), u"...");
  EXPECT_EQ(Ui::GadgetWidth(Field(u"note")->hint_gadget), 270);
  // A column without a rule gets no hint gadget at all, not an empty one.
  EXPECT_FALSE(Ui::IsGadget(Field(u"id")->hint_gadget));
}

// Each record holds a different spelling of the same columns, so loading them in turn also shows
// that nothing of the previous record is left in a control.
TEST_F(FormView, TheLoadShowsValuesAsTheUserWouldTypeThemByRenderType) {
  DbbForm* form = OpenForm(
      u"CREATE TABLE v(id INTEGER PRIMARY KEY, ok BOOLEAN, qty NUMERIC, amount INTEGER, code TEXT, note BLOB);"
      u"INSERT INTO v VALUES (1, 'yes', '3.50', 1234, NULL, NULL), (2, '2', '12abc', 5, 'A', NULL),"
      u" (3, 'abc', 12, NULL, 'B', NULL);"
      u"INSERT INTO _dbb_fields(field_id, table_name, column_name, widget_type) VALUES"
      u" ('fa', 'v', 'amount', 'currency'), ('fq', 'v', 'qty', 'number_real'), ('fc', 'v', 'code', 'text');"
      u"UPDATE _dbb_fields SET auto_enter_create = 'serial' WHERE field_id = 'fc';"
      u"INSERT INTO _dbb_tables(table_name, serial_next, serial_prefix) VALUES ('v', 1001, 'INV');");
  ASSERT_GE(form->field_count, 5);
  EXPECT_EQ(Ui::GetGadgetText(form->record_label), u"Record 1 of 3");
  // A text such as 'yes' counts as true; record 2 does the same with '2', and 'abc' in record 3
  // counts as false.
  EXPECT_EQ(Ui::GetGadgetState(Field(u"ok")->gadget), 1);
  // The NUMERIC column had already turned '3.50' into a number, so the trailing zero is gone.
  EXPECT_EQ(Text(u"qty"), u"3.5");
  // Currency is stored in hundredths: 1234 is shown as 12.34.
  EXPECT_EQ(Text(u"amount"), u"12.34");
  // Both forms are remembered: the text put into the control and the stored value behind it. They
  // differ for currency, so comparing the control with the stored value would take an untouched
  // field for an edited one.
  EXPECT_EQ(Field(u"amount")->control_text, u"12.34");
  EXPECT_EQ(Field(u"amount")->loaded_value, u"1234");
  // A BLOB column becomes an attachment without a widget type being given. Status 1 means that
  // this record has none.
  EXPECT_EQ(Field(u"note")->render_type, u"attachment");
  EXPECT_EQ(Field(u"note")->attachment_status, 1);
  // An empty serial field previews the next number as its placeholder.
  EXPECT_EQ(Text(u"code"), u"");
  EXPECT_EQ(Ui::GetGadgetPlaceholder(Field(u"code")->gadget), u"<INV1001>");
  EXPECT_EQ(Field(u"code")->placeholder_shown, 1);
  // 0 is success and 1 a refusal, so the return value must not be read as a boolean.
  ASSERT_EQ(DBB_Form_LoadRecord(form, 1), 0);
  EXPECT_EQ(Ui::GetGadgetState(Field(u"ok")->gadget), 1);
  // Not a number as a whole, so it is shown as it stands and not cut down to 12.
  EXPECT_EQ(Text(u"qty"), u"12abc");
  EXPECT_EQ(Text(u"code"), u"A");
  // A field with a value must drop the preview, or the hint of record 1 would come back as soon as
  // the text was deleted.
  EXPECT_EQ(Ui::GetGadgetPlaceholder(Field(u"code")->gadget), u"");
  EXPECT_EQ(Field(u"code")->placeholder_shown, 0);
  ASSERT_EQ(DBB_Form_LoadRecord(form, 2), 0);
  EXPECT_EQ(Ui::GetGadgetState(Field(u"ok")->gadget), 0);
  EXPECT_EQ(Text(u"qty"), u"12");
  // Rows count from 0 and the label from 1: row 2 is "Record 3 of 3".
  EXPECT_EQ(Ui::GetGadgetText(form->record_label), u"Record 3 of 3");
  // Past the last row nothing changes.
  EXPECT_EQ(DBB_Form_LoadRecord(form, 3), 1);
  EXPECT_EQ(form->current_row, 2);
  EXPECT_EQ(DBB_Form_LoadRecord(form, -1), 1);
  EXPECT_EQ(Ui::GetGadgetText(form->record_label), u"Record 3 of 3");
  EXPECT_EQ(DBB_Form_LoadRecord(nullptr, 0), 1);
}

// Controls the layout builder makes, placed by hand in the form's body: sets of options, a
// dropdown and a date picker.
TEST_F(FormView, ChoiceSetsAndDatesShowTheirValuesAndNoStaleDate) {
  DbbForm* form = OpenForm(u"CREATE TABLE c(id INTEGER PRIMARY KEY, colours TEXT, size TEXT, day TEXT, kind TEXT);"
                           u"INSERT INTO c VALUES (1, 'red,blue', '', '2024-05-06', 'b'), (2, '', 'M', '', 'zz');");
  const int w = Ui::GadgetWindow(form->body);
  // Replaces the plain control of a field with a container and three options inside it. The old
  // gadget is freed first, since the field keeps just one gadget number.
  auto options = [&](DbbFormField* f, const char16_t* mode, bool radio) {
    f->render_type = u"choice";
    f->display_mode = mode;
    Ui::FreeGadget(f->gadget);
    f->gadget = Ui::ContainerGadget(Ui::Any, Ui::Place{w, form->body, 180, int(f->y), 265, 70});
    const char16_t* values[] = {u"red", u"re", u"blue"};
    for (int k = 0; k < 3; ++k) {
      const Ui::Place at{w, f->gadget, 4, k * 22, 257, 20};
      f->option_gadgets.push_back(radio ? Ui::OptionGadget(Ui::Any, at, values[k]) : Ui::CheckBoxGadget(Ui::Any, at, values[k]));
      // The second radio button stands for an empty value. Record 1 has an empty size, so a plain
      // comparison would switch this button on; the load has to leave the set without a choice.
      f->option_values[N(k)] = radio && k == 1 ? u"" : values[k];
    }
  };
  options(Field(u"colours"), u"checkbox_set", false);
  options(Field(u"size"), u"radio_set", true);
  DbbFormField* day = Field(u"day");
  day->render_type = u"date_picker";
  Ui::FreeGadget(day->gadget);
  day->gadget = Ui::DateGadget(Ui::Any, Ui::Place{w, form->body, 180, int(day->y), 265, 24}, u"%yyyy-%mm-%dd");
  DbbFormField* kind = Field(u"kind");
  kind->render_type = u"choice";
  Ui::FreeGadget(kind->gadget);
  kind->gadget = Ui::ComboBoxGadget(Ui::Any, Ui::Place{w, form->body, 180, int(kind->y), 265, 24});
  for (const char16_t* item : {u"Alpha", u"Beta"}) Ui::AddGadgetItem(kind->gadget, -1, item);
  // The stored values differ from the captions, so the load must find 'b' through this map and
  // select position 1, "Beta".
  kind->option_values = {{u"0", u"a"}, {u"1", u"b"}};

  // The controls were exchanged after the form had shown its record, so it is loaded again to fill
  // the new ones.
  ASSERT_EQ(DBB_Form_LoadRecord(form, 0), 0);
  const auto& colours = Field(u"colours")->option_gadgets;
  EXPECT_EQ(Ui::GetGadgetState(colours[0]), 1);
  // The stored list is compared item by item. A search for "re" inside "red,blue" would wrongly
  // tick this box.
  EXPECT_EQ(Ui::GetGadgetState(colours[1]), 0);  // "re" is not "red"
  EXPECT_EQ(Ui::GetGadgetState(colours[2]), 1);
  for (int g : Field(u"size")->option_gadgets) EXPECT_EQ(Ui::GetGadgetState(g), 0);  // an empty value: none on
  EXPECT_EQ(Ui::GetGadgetText(day->gadget), u"2024-05-06");
  EXPECT_EQ(Ui::GetGadgetState(kind->gadget), 1);
  ASSERT_EQ(DBB_Form_LoadRecord(form, 1), 0);
  for (int g : colours) EXPECT_EQ(Ui::GetGadgetState(g), 0);
  // State 0 is the empty picker. Without setting it, record 2 would show the date of record 1, and
  // a later save could write it.
  EXPECT_EQ(Ui::GetGadgetState(day->gadget), 0);  // empty, not the previous record's date
  EXPECT_EQ(Ui::GetGadgetText(day->gadget), u"");
  EXPECT_EQ(Ui::GetGadgetState(kind->gadget), -1);  // no item has "zz"
  // Putting the choice back with a value no item has leaves no selection.
  Ui::SetGadgetState(kind->gadget, 0);
  // The form is given without a field: the revert picks the field marked as being edited, so the
  // mark is set by hand here.
  kind->editing = 1;
  DBB_Form_RevertField(form);
  // The record's value is still "zz". Keeping position 0 would show "Alpha", a choice the record
  // does not have.
  EXPECT_EQ(Ui::GetGadgetState(kind->gadget), -1);
  EXPECT_EQ(kind->editing, 0);
}

TEST_F(FormView, EscPutsBackOnlyTheFieldBeingEditedAndTheDirtyLabelFollows) {
  DbbForm* form = OpenForm(u"CREATE TABLE e(id INTEGER PRIMARY KEY, a TEXT, b TEXT); INSERT INTO e VALUES (1, 'x', 'y');");
  Ui::ActivateWindow(int(session_->window));
  EXPECT_FALSE(Ui::IsGadgetVisible(form->dirty_label));
  // Two fields are edited in turn, because Esc has to tell the edit in progress from one that has
  // been finished by leaving its field.
  const int a = Field(u"a")->gadget, b = Field(u"b")->gadget;
  // Typing in b, then leaving it: its edit is no longer the one Esc puts back.
  Ui::SetActiveGadget(b);
  Pump();
  EXPECT_EQ(form->focus_column, Field(u"b")->column_index);
  Ui::SimulateKey(int(session_->window), b, Ui::VK_End);
  Ui::SimulateKey(int(session_->window), b, 'Z', u"z");
  // Moving the focus ends the edit of b: its text is staged and its editing flag cleared. From
  // here on Esc works on a.
  Ui::SetActiveGadget(a);
  Pump();
  EXPECT_EQ(Field(u"b")->editing, 0);
  EXPECT_EQ(form->focus_column, Field(u"a")->column_index);
  Ui::SimulateKey(int(session_->window), a, Ui::VK_End);
  Ui::SimulateKey(int(session_->window), a, 'Q', u"q");
  Pump();
  EXPECT_EQ(Ui::GetGadgetText(a), u"xq");
  EXPECT_EQ(Field(u"a")->editing, 1);
  EXPECT_EQ(form->dirty, 1);
  EXPECT_TRUE(Ui::IsGadgetVisible(form->dirty_label));
  // a goes back to "x" while b keeps "yz".
  Ui::SimulateKey(int(session_->window), a, Ui::VK_Escape);
  Pump();
  EXPECT_EQ(Ui::GetGadgetText(a), u"x");
  EXPECT_EQ(Ui::GetGadgetText(b), u"yz");
  EXPECT_EQ(Field(u"a")->editing, 0);
  // b's typed text was staged when it was left: the record keeps that edit.
  EXPECT_EQ(DbbTableSource_CellValue(form->source, 0, Field(u"b")->column_index), u"yz");
  // The record stays dirty although a was put back, because the staged edit of b is still waiting.
  // The label must follow the record and not the field.
  EXPECT_EQ(form->dirty, 1);
  EXPECT_TRUE(Ui::IsGadgetVisible(form->dirty_label));
  // Tab never types a tab: it moves to the next field.
  Ui::SimulateKey(int(session_->window), a, Ui::VK_Tab, u"\t");
  Pump();
  EXPECT_EQ(Ui::GetGadgetText(a), u"x");
  EXPECT_EQ(Ui::GetActiveGadget(), b);
}

// The code column has an empty text and auto-enter serial, with 7 as the next number and "A-"
// before it.
TEST_F(FormView, AnEmptySerialFieldPreviewsItsNumberAgainWhenLeftEmpty) {
  DbbForm* form = OpenForm(u"CREATE TABLE s(id INTEGER PRIMARY KEY, code TEXT, other TEXT); INSERT INTO s VALUES (1, '', 'o');"
                           u"INSERT INTO _dbb_fields(field_id, table_name, column_name, auto_enter_create) VALUES"
                           u" ('fc', 's', 'code', 'serial');"
                           u"INSERT INTO _dbb_tables(table_name, serial_next, serial_prefix) VALUES ('s', 7, 'A-');");
  Ui::ActivateWindow(int(session_->window));
  DbbFormField* code = Field(u"code");
  ASSERT_TRUE(code);
  EXPECT_EQ(Ui::GetGadgetPlaceholder(code->gadget), u"<A-7>");
  Ui::SetActiveGadget(code->gadget);
  Pump();
  Ui::SimulateKey(int(session_->window), code->gadget, 'Q', u"q");
  Pump();
  EXPECT_EQ(Ui::GetGadgetText(code->gadget), u"q");
  // Typing ends the preview. As long as the flag is on, a read-back gives "" for the field, so it
  // has to be off once there is real text.
  EXPECT_EQ(code->placeholder_shown, 0);
  EXPECT_EQ(form->dirty, 1);
  // Takes the typed character away again. The preview returns when the focus leaves the empty
  // field.
  Ui::SimulateKey(int(session_->window), code->gadget, Ui::VK_Back);
  Ui::SetActiveGadget(Field(u"other")->gadget);
  Pump();
  EXPECT_EQ(Ui::GetGadgetText(code->gadget), u"");
  EXPECT_EQ(code->placeholder_shown, 1);
  // Still 7: showing the preview does not use up a number.
  EXPECT_EQ(Ui::GetGadgetPlaceholder(code->gadget), u"<A-7>");
}

TEST_F(FormView, AttachmentsLoadThroughTheStoreAndAMissingLinkedFileShows) {
  // Empties the slots on each way out, including an early return from a failed ASSERT, so the
  // window is not torn down later with lambdas that point into this function.
  struct Reset {
    ~Reset() { G_DbbAttachmentSlots = {}; }
  } reset;
  std::u16string attached;
  // Stands in for the attachment store: 1 says there is nothing for this record, 0 that the record
  // has been filled in. The path handed back is the one given to attachFile, which ties the two
  // stubs together.
  G_DbbAttachmentSlots.load = [&](sqlite3*, const std::u16string&, const std::u16string&, int64_t id,
                                  DbbAttachmentRecord* out) -> int64_t {
    if (attached.empty() || id != 1) return 1;
    out->file_name = u"photo.png";
    out->storage_mode = 2;
    out->rel_path = attached;
    return 0;
  };
  // Accepts just column pic of record 1 in table m, so a wrong table, column or id from the form
  // shows up as a failed attach. Here 1 is success, unlike in load.
  G_DbbAttachmentSlots.attachFile = [&](sqlite3*, const std::u16string& table, const std::u16string& column,
                                        int64_t id, const std::u16string& path) -> int64_t {
    attached = table == u"m" && column == u"pic" && id == 1 ? path : u"";
    return attached.empty() ? 0 : 1;
  };
  DbbForm* form = OpenForm(u"CREATE TABLE m(id INTEGER PRIMARY KEY, pic BLOB, later TEXT); INSERT INTO m VALUES (1, NULL, '');");
  DbbFormField* pic = Field(u"pic");
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->attachment_status, 1);
  EXPECT_EQ(Ui::GadgetY(pic->gadget), 32);
  EXPECT_EQ(Ui::GadgetHeight(pic->gadget), 80);
  // The canvas is 80 high where a text field needs one step of 32, so the next field starts at 120
  // and not at 64.
  EXPECT_EQ(Ui::GadgetY(Field(u"later")->gadget), 32 + 80 + 8);  // below the canvas, not under it
  const std::u16string file = Utf8ToUtf16(dir_ + "/photo.png");
  // The position in the form's field array, worked out from the pointer. That is what the attach
  // call takes, and it need not equal the column index.
  const int64_t index = int64_t(pic - form->fields.data());
  EXPECT_EQ(DBB_Form_AttachFile(form, index, file), 0);  // no file there yet
  { std::FILE* f = std::fopen((dir_ + "/photo.png").c_str(), "wb"); std::fputs("x", f); std::fclose(f); }
  ASSERT_EQ(DBB_Form_AttachFile(form, index, file), 1);
  EXPECT_EQ(pic->attachment_status, 0);
  EXPECT_EQ(pic->current_value, u"photo.png");
  // A second load gets the attachment from the store and not from what the attach left in the
  // field.
  ASSERT_EQ(DBB_Form_LoadRecord(form, 0), 0);
  EXPECT_EQ(pic->attachment_status, 0);
  // The store still knows the attachment, only the file is gone. The load must tell this case,
  // status 2, from a record that never had one, status 1.
  std::remove((dir_ + "/photo.png").c_str());
  ASSERT_EQ(DBB_Form_LoadRecord(form, 0), 0);
  EXPECT_EQ(pic->attachment_status, 2);  // the linked file was moved away
}

TEST_F(FormView, FindRequestsLookupListsAndStyleFontsComeFromTheControls) {
  DbbForm* form = OpenForm(u"CREATE TABLE f(id INTEGER PRIMARY KEY, ok BOOLEAN, t TEXT); INSERT INTO f VALUES (1, 1, 'a');"
                           u"CREATE TABLE names(id INTEGER PRIMARY KEY, name TEXT);" + Fill(u"names", 60));
  EXPECT_EQ(DBB_Form_CaptureFindRequest(form), 0);  // not in find mode: nothing
  // Find mode is switched on by hand with one empty request, because a capture writes into the
  // request at the current index.
  form->find_mode = 1;
  form->find_requests.assign(1, {});
  Ui::SetGadgetState(Field(u"ok")->gadget, 0);
  Ui::SetGadgetText(Field(u"t")->gadget, u">b");
  DBB_Form_CaptureFindRequest(form);
  auto& request = form->find_requests[0];
  EXPECT_EQ(request[u"ok"], u"");  // an unchecked box does not restrict the find
  EXPECT_EQ(request[u"t"], u">b");
  // Each criterion is stored twice, under the column's name and under its index written as text,
  // so either key finds it.
  EXPECT_EQ(request[N(Field(u"t")->column_index)], u">b");
  Ui::SetGadgetState(Field(u"ok")->gadget, 1);
  DBB_Form_CaptureFindRequest(form);
  // A ticked box asks for exactly 1. An unticked one gave "" above, since otherwise each find
  // would leave out the records with the box on.
  EXPECT_EQ(request[u"ok"], u"==1");
  form->find_mode = 0;

  const int list = Ui::ListViewGadget(Ui::Any, Ui::Place{int(session_->window), -1, 0, 0, 200, 200});
  // An empty search lists names up to a limit: 50 of the 60 rows.
  DBB_LookupSearch(G_DbbDatabase, u"names", u"id", u"name", u"", list);
  EXPECT_EQ(Ui::CountGadgetItems(list), 50);
  DBB_LookupSearch(G_DbbDatabase, u"names", u"id", u"name", u"p6", list);
  ASSERT_EQ(Ui::CountGadgetItems(list), 2);  // p6 and p60
  // An item holds the key, a line break and the display text, so the key can be taken back from
  // the chosen line.
  EXPECT_EQ(Ui::GetGadgetItemText(list, 0), u"6\np6");

  // Neither bold nor italic needs a font of its own, and -1 says so; a null form gives the same.
  EXPECT_EQ(DBB_Form_StyleFont(form, 0, 0), -1);
  const int bold = DBB_Form_StyleFont(form, 1, 0);
  EXPECT_TRUE(Ui::IsFont(bold));
  // The font is kept in the form and handed out again, so a form with many styled fields loads
  // each style once.
  EXPECT_EQ(DBB_Form_StyleFont(form, 1, 0), bold);  // loaded once
  EXPECT_NE(DBB_Form_StyleFont(form, 1, 1), bold);
  EXPECT_EQ(DBB_Form_StyleFont(nullptr, 1, 1), -1);
  DBB_FormWindow(form, session_->source);
  // The form owns these fonts, so a font number must not be kept across a rebuild.
  EXPECT_FALSE(Ui::IsFont(bold));  // a rebuild frees them
}

TEST_F(FormView, CtrlEnterCommitsTheRecordAndShiftTabGoesBack) {
  DbbForm* form = OpenForm(u"CREATE TABLE k(id INTEGER PRIMARY KEY, a TEXT, b TEXT); INSERT INTO k VALUES (1, 'x', 'y');");
  Ui::ActivateWindow(int(session_->window));
  const int a = Field(u"a")->gadget, b = Field(u"b")->gadget;
  std::u16string message;
  // Staged straight into the source, past the controls. The form does not learn of it by itself,
  // which is why UpdateDirtyState is called next.
  ASSERT_TRUE(DbbTableSource_SetCell(form->source, 0, Field(u"b")->column_index, u"staged", &message));
  DBB_Form_UpdateDirtyState(form);
  EXPECT_EQ(form->dirty, 1);
  Ui::SetActiveGadget(b);
  Pump();
  Ui::SimulateKey(int(session_->window), b, Ui::VK_Tab | Ui::KeyShift);
  Pump();
  EXPECT_EQ(Ui::GetActiveGadget(), a);
  // The focus is on a, but the staged cell belongs to b: the commit takes the whole record.
  Ui::SimulateKey(int(session_->window), a, Ui::VK_Return | Ui::KeyCtrl, u"\r");
  Pump();
  EXPECT_EQ(form->dirty, 0);
  EXPECT_EQ(Ui::GetGadgetText(a), u"x");  // no line break typed
  DbStatement s(G_DbbDatabase, u"SELECT b FROM k WHERE id = 1;");
  ASSERT_TRUE(s.Row());
  EXPECT_EQ(DbColumnText(s.get(), 0), u"staged");
  // A script's value shows as given, and is no typing.
  EXPECT_EQ(DbbFormShowFieldValue(form, Field(u"b")->column_index, u"from script"), 2);
  EXPECT_EQ(Ui::GetGadgetText(b), u"from script");
  EXPECT_EQ(Field(u"b")->control_text, u"from script");
  EXPECT_EQ(Field(u"b")->editing, 0);
  // A column the form does not have gives -1.
  EXPECT_EQ(DbbFormShowFieldValue(form, 99, u"x"), -1);
}

TEST_F(FormView, RecordsLoadedWithoutAFrameBetweenReadBackTypeAndSaveAsTheLastOne) {
  DbbForm* form = OpenForm(u"CREATE TABLE k(id INTEGER PRIMARY KEY, a TEXT, b INTEGER);"
                           u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 20)"
                           u" INSERT INTO k SELECT i, 'a' || i, i * 7 FROM c;");
  Ui::ActivateWindow(int(session_->window));
  Pump();
  // No event is pumped inside this loop, so anything the controls report about their new texts
  // piles up behind the last load. The values are read back at once and must already be those of
  // the current row.
  for (int64_t row = 0; row < 20; ++row) {
    ASSERT_EQ(DBB_Form_LoadRecord(form, row), 0);
    EXPECT_EQ(Text(u"a"), u"a" + N(row + 1));
    EXPECT_EQ(Text(u"b"), N((row + 1) * 7));
  }
  // The piled-up events are handled now. They come from loads, so the form must stay clean.
  Pump();
  EXPECT_EQ(form->dirty, 0) << "no load counts as typing";
  const int a = Field(u"a")->gadget;
  Ui::SetActiveGadget(a);
  Pump();
  // No End key is sent first, so the character shows where the load left the caret: behind "a20".
  Ui::SimulateKey(int(session_->window), a, 'Z', u"Z");
  Pump();
  EXPECT_EQ(Text(u"a"), u"a20Z") << "typed after the loaded value";
  EXPECT_EQ(form->dirty, 1);
  Ui::SimulateKey(int(session_->window), a, Ui::VK_Return | Ui::KeyCtrl, u"\r");
  Pump();
  EXPECT_EQ(form->dirty, 0);
  DbStatement s(G_DbbDatabase, u"SELECT a, b FROM k WHERE id = 20;");
  ASSERT_TRUE(s.Row());
  EXPECT_EQ(DbColumnText(s.get(), 0), u"a20Z");
  // 20 * 7 = 140. Saving a must leave the untouched number as it was.
  EXPECT_EQ(DbColumnInt(s.get(), 1), 140);
}

TEST_F(FormView, ACountEndingWhileAFindRequestIsTypedLeavesItsCriteriaAlone) {
  DbbForm* form = OpenForm(u"CREATE TABLE q(id INTEGER PRIMARY KEY, t TEXT, n INTEGER);"
                           u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 100)"
                           u" INSERT INTO q SELECT i, 't' || i, i % 10 FROM c;");
  Ui::ActivateWindow(int(session_->window));
  Pump();
  // A count that has ended, its event still on the way while the find request is typed.
  DbbTableSource_ShowAll(form->source);
  FoundSetCountState& state = *form->source->Found->CountState();
  for (int i = 0; i < 5000; ++i) {
    {
      // The worker changes this state under the same mutex. The inner block gives the lock back
      // before the sleep, or the worker would be held up by the wait.
      std::lock_guard<std::mutex> guard(state.countMutex);
      if (!state.countPending && state.threads == 0) break;
    }
    usleep(1000);
  }
  ASSERT_FALSE(DbbTableSource_IsCounting(form->source));
  ASSERT_EQ(DBB_Form_EnterFindMode(form, 0), 1);
  Ui::SetGadgetText(Field(u"n")->gadget, u"==7");
  // The waiting event arrives here, in find mode. Outside it such an event may load a record,
  // which would now overwrite the criteria.
  Pump();
  EXPECT_EQ(Text(u"id"), u"") << "no record loaded into the find request";
  EXPECT_EQ(Text(u"t"), u"");
  EXPECT_EQ(Text(u"n"), u"==7");
  // Ends find mode by running the find. n is i % 10, so 7, 17 and so on up to 97 match: ten
  // records, with t7 first.
  ASSERT_EQ(DBB_Form_EndFind(form, 1), 1);
  PumpUntilCounted(form);
  EXPECT_EQ(DbbTableSource_RowCount(form->source), 10);
  EXPECT_EQ(Text(u"t"), u"t7");
}

TEST_F(FormView, AQuickFindShowsTheFirstFoundRecordAndTheCounterFollowsTheForm) {
  DbbForm* form = OpenForm(u"CREATE TABLE q(id INTEGER PRIMARY KEY, t TEXT);"
                           u"INSERT INTO q VALUES (1, 'apple'), (2, 'berry'), (3, 'bean'), (4, 'corn');");
  // Starts on the last row, so the jump to the first found record can be told from staying put.
  DBB_Form_LoadRecord(form, 3);
  UpdateDbbCounter(session_);
  EXPECT_EQ(Ui::GetGadgetText(int(session_->counter_label)), u"4 of 4");
  // "be" matches berry and bean, but not apple or corn.
  DbbQuickFind(u"be", session_);
  PumpUntilCounted(form);
  EXPECT_EQ(Text(u"t"), u"berry");
  EXPECT_EQ(Ui::GetGadgetText(form->record_label), u"Record 1 of 2");
  // With a found set the counter shows the position in it, its size and the size of the table. It
  // has to follow the form without another UpdateDbbCounter call.
  EXPECT_EQ(Ui::GetGadgetText(int(session_->counter_label)), u"1 of 2 (found) / 4 (total)");
}

TEST_F(FormView, NextAndPrevWalkTheRecordsWithinBounds) {
  DbbForm* form = OpenForm(u"CREATE TABLE r(id INTEGER PRIMARY KEY, t TEXT); INSERT INTO r VALUES (1, 'a'), (2, 'b');");
  Ui::SimulateMouse(form->next_button, Ui::Mouse_Click, 5, 5);
  Pump();
  EXPECT_EQ(Ui::GetGadgetText(form->record_label), u"Record 2 of 2");
  EXPECT_EQ(Text(u"t"), u"b");
  // Already on the last record: the click is ignored and does not wrap to the first.
  Ui::SimulateMouse(form->next_button, Ui::Mouse_Click, 5, 5);
  Pump();
  EXPECT_EQ(form->current_row, 1);
  Ui::SimulateMouse(form->prev_button, Ui::Mouse_Click, 5, 5);
  Pump();
  EXPECT_EQ(Text(u"t"), u"a");
  // The grid of the same window has moved along with the form, so switching views keeps the
  // record.
  EXPECT_EQ(session_->grid->CurRow, 0);
}

TEST_F(FormView, RebuildsTableSwitchesListKindAndCloseLeaveNothingBehind) {
  DbbForm* form = OpenForm(u"CREATE TABLE a(id INTEGER PRIMARY KEY, x TEXT); CREATE TABLE b(id INTEGER PRIMARY KEY, y TEXT);"
                           u"INSERT INTO a VALUES (1, 'ax'); INSERT INTO b VALUES (1, 'by');");
  const int window = int(session_->window);
  // The number of gadgets before the rebuilds. A single label or marker forgotten per rebuild
  // would be ten too many afterwards.
  const size_t gadgets = Ui::WindowGadgets(window).size();
  std::vector<int> old;
  for (int i = 0; i < 10; ++i) {
    // Noted before each rebuild, because the field entry holds the new gadget afterwards.
    old.push_back(Field(u"x")->gadget);
    DBB_FormWindow(form, session_->source);
  }
  EXPECT_EQ(Ui::WindowGadgets(window).size(), gadgets);
  for (int g : old) EXPECT_FALSE(Ui::IsGadget(g));
  // Container and body carry the form's address and their previous event handler as properties. A
  // rebuild must leave them pointing at the live form.
  for (int g : {form->container, form->body}) {
    EXPECT_EQ(Ui::GetGadgetProperty(g, "DBB_Form"), reinterpret_cast<intptr_t>(form));
    EXPECT_TRUE(Ui::HasGadgetProperty(g, "DBB_OldProc"));
  }
  EXPECT_TRUE(Ui::HasGadgetProperty(Field(u"x")->gadget, "DBB_FieldCol"));

  // The window keeps its form object when the table changes and rebuilds it in place, so the
  // pointer stays valid while the fields are those of b.
  SwitchDbbTable(u"b", session_);
  ASSERT_EQ(form->field_count, 2);
  EXPECT_EQ(form->fields[1].column_name, u"y");
  for (int g : Ui::WindowGadgets(window)) EXPECT_NE(Ui::GetGadgetText(g), u"ax");

  // The list kind has no fields of its own, but the bar with its label and buttons is still built.
  form->kind = u"list";
  DBB_FormWindow(form, session_->source);
  EXPECT_EQ(form->field_count, 0);
  EXPECT_TRUE(Ui::IsGadget(form->record_label));
  EXPECT_TRUE(Ui::IsGadget(form->next_button));
  form->kind = u"form";

  // Clearing also has to take the properties off the container, which would otherwise go on
  // leading to the form.
  DBB_Form_Clear(form);
  for (int g : {form->container}) {
    EXPECT_FALSE(Ui::HasGadgetProperty(g, "DBB_Form"));
    EXPECT_FALSE(Ui::HasGadgetProperty(g, "DBB_OldProc"));
  }
  // Built once more, so that the close has gadgets and properties to remove.
  DBB_FormWindow(form, session_->source);
  // The form object is still read after this. What goes are its source, its fields and its
  // gadgets, so the pointer to the closed source must be null.
  EXPECT_TRUE(CloseDbbSessionDatabase());
  EXPECT_EQ(form->source, nullptr);
  EXPECT_EQ(form->field_count, 0);
  EXPECT_FALSE(Ui::IsGadget(form->record_label));
  EXPECT_FALSE(Ui::IsGadget(form->body));
  EXPECT_FALSE(Ui::HasGadgetProperty(form->container, "DBB_Form"));
}

}  // namespace
