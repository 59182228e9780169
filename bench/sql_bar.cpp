// One keystroke's work in the SQL bar, offscreen: colouring a 4 KiB query in the field
// (tokenizer and colour spans), the completion candidates of a tab of 2,000 columns with the
// caret after WHERE, and ranking 1,000 candidates for the popup. Goal at most 1 ms each, so
// the field keeps up with typing inside a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/settings_record.h"
#include "core/buffer/piece_table.h"
#include "core/work/background_op.h"
#include "sql/bar/sql_completion_items.h"
#include "sql/bar/sql_completion_list.h"
#include "sql/bar/sql_tokenizer.h"
#include "sql/ui/bar/sql_bar_colors.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

std::u16string LongQuery() {
  std::u16string q = u"SELECT ";
  for (int i = 0; q.size() < 4096; ++i)
    q += u"sum(amount_" + std::u16string(1, char16_t(u'a' + i % 26)) + u") AS 'total " +
         std::u16string(1, char16_t(u'a' + i % 26)) + u"', 42.5 * count(*), ";
  q += u"1 FROM sales WHERE region = 'north' -- done";
  return q;
}

// The tokenizer alone, to tell its share from the field's re-layout.
void BM_Tokenize(benchmark::State& state) {
  InitSqlWordTables();
  const std::u16string query = LongQuery();
  std::vector<SqlToken> tokens;
  for (auto _ : state) {
    TokenizeSql(query, tokens);
    benchmark::DoNotOptimize(tokens.data());
  }
  state.SetLabel(std::to_string(tokens.size()) + " tokens");
}
BENCHMARK(BM_Tokenize)->Unit(benchmark::kMicrosecond);

void OpenField() {
  Ui::EnsureGuiContext();
  if (!Ui::IsWindow(1)) Ui::OpenWindow(1, 0, 0, 1000, 300, u"Quorvex", Ui::Window_Invisible);
  if (!Ui::IsGadget(89)) Ui::EditorGadget(89, Ui::Place{1, -1, 8, 4, 900, 24}, Ui::Editor_SingleLine);  // as in the main window
  Ui::ShowWindow(1);  // laid out at its size, as in the main window
  Ui::FlushToolkit();
  InitSqlWordTables();
}

// Letters typed into a name in the middle of a 4 KiB query and taken out again, in turns; each
// keystroke recoloured as the field does it, or (for reference) left uncoloured.
void TypeIntoLongQuery(benchmark::State& state, bool recolor) {
  OpenField();
  const std::u16string query = LongQuery();
  Ui::SetGadgetText(89, query);
  if (recolor) RecolorSqlBar(89);
  else Ui::SetEditorColorSpans(89, {}, -1);
  const int64_t at = int64_t(query.find(u"amount_m")) + 8;
  bool typed = false;
  for (auto _ : state) {
    Ui::SetEditorSelection(89, at, typed ? at + 1 : at);
    Ui::ReplaceEditorSelection(89, typed ? u"" : u"x");
    if (recolor) RecolorSqlBar(89);
    typed = !typed;
  }
}

// One keystroke as the field handles it: the edit (the field re-lays out its text), then the
// tokenizer and the new colour spans.
void BM_TokenizeRecolor(benchmark::State& state) {
  TypeIntoLongQuery(state, true);
  state.SetLabel("goal <= 1 ms, a keystroke in a 4 KiB query");
}
BENCHMARK(BM_TokenizeRecolor)->Unit(benchmark::kMicrosecond);

// The same keystroke in a field with no colours: the field's own floor.
void BM_KeystrokeUncoloured(benchmark::State& state) {
  TypeIntoLongQuery(state, false);
  state.SetLabel("for reference");
}
BENCHMARK(BM_KeystrokeUncoloured)->Unit(benchmark::kMicrosecond);

// Every unit coloured anew (a theme switch, a pasted query): the field's whole re-layout.
void BM_RecolorWhole(benchmark::State& state) {
  OpenField();
  Ui::SetGadgetText(89, LongQuery());
  int turn = 0;
  for (auto _ : state) {
    AppConfig.Theme.CommandPaletteInputTextColor = (turn++ % 2) ? 0x202020 : 0x303030;
    RecolorSqlBar(89);
  }
  state.SetLabel("every unit of a 4 KiB query, for reference");
}
BENCHMARK(BM_RecolorWhole)->Unit(benchmark::kMicrosecond);

void BM_Autocomplete(benchmark::State& state) {
  static TabContext tab;
  G_ActiveTab = &tab;
  EditorSession* s = CreateEditorSession(&tab);
  std::u16string header, row;
  for (int c = 0; c < 2000; ++c) {
    header += (c ? u"," : u"") + (u"column_" + std::u16string(1, char16_t(u'a' + c % 26))) +
              std::u16string(1, char16_t(u'0' + c % 10)) + std::u16string(1, char16_t(u'a' + c / 26 % 26));
    row += c ? u",1" : u"1";
  }
  Document_Core::InsertText(s->text, 0, header + u"\n" + row + u"\n");
  TableModeOf(s).CsvTableMode = 1;
  const std::u16string query = u"SELECT * FROM current WHERE col";
  std::vector<SqlCompletionItem> items;
  SqlCompletionWord word;
  for (auto _ : state) {
    SqlAutocomplete(s, query, int64_t(query.size()), items, word);
    benchmark::DoNotOptimize(items.data());
  }
  state.SetLabel("goal <= 1 ms, 2,000 columns, " + std::to_string(items.size()) + " candidates");
  DestroyEditorSession(s);
}
BENCHMARK(BM_Autocomplete)->Unit(benchmark::kMicrosecond);

void BM_PopupRank(benchmark::State& state) {
  SqlCompletionList list;
  for (int i = 0; i < 1000; ++i) {
    const std::u16string name = u"customer_" + std::u16string(1, char16_t(u'a' + i % 26)) + u"_field_" +
                                std::u16string(1, char16_t(u'0' + i % 10));
    list.candidates.push_back({name, name, u"Column"});
  }
  for (auto _ : state) {
    SqlAutocompleteUpdate(list, u"cusf");
    benchmark::DoNotOptimize(list.shown.data());
  }
  state.SetLabel("goal <= 1 ms, 1,000 candidates");
}
BENCHMARK(BM_PopupRank)->Unit(benchmark::kMicrosecond);

}  // namespace
