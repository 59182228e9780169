// The SQL bar's colours; see sql_bar_colors.h.
#include "sql/ui/bar/sql_bar_colors.h"

#include <string>
#include <vector>

#include "core/document/settings_record.h"
#include "sql/bar/sql_tokenizer.h"
#include "sql/ui/bar/sql_bar_run.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace {

// The text last coloured and its tokens: a keystroke rescans only around what it changed.
struct LastColoured {
  int gadget = 0;
  std::u16string text;
  std::vector<SqlToken> tokens;
};
LastColoured g_last;

}  // namespace

void RecolorSqlBar(int gadget) {
  if (gadget == 0) gadget = SqlBarGadgets::kField;
  if (!Ui::HasGuiContext() || !Ui::IsGadget(gadget)) return;
  const ThemeConfig& theme = AppConfig.Theme;
  std::u16string text = Ui::GetGadgetText(gadget);
  std::vector<SqlToken>& tokens = g_last.tokens;
  if (g_last.gadget == gadget) {
    RetokenizeSql(g_last.text, text, tokens);
  } else {
    TokenizeSql(text, tokens);
    g_last.gadget = gadget;
  }
  g_last.text = std::move(text);
  // Names and punctuation keep the field's own colour: they need no span, and every span makes
  // the field's re-layout at each keystroke longer.
  const int plain = int(theme.CommandPaletteInputTextColor);
  std::vector<Ui::ColorSpan> spans;
  spans.reserve(tokens.size());
  for (const SqlToken& t : tokens)
    if (const int color = SqlTokenColor(t.tokenClass, theme); color != plain)
      spans.push_back(Ui::ColorSpan{t.start, t.length, color});
  Ui::SetEditorColorSpans(gadget, spans, plain);
}

void ApplySqlBarTheme() {
  const int field = SqlBarGadgets::kField;
  if (!Ui::HasGuiContext() || !Ui::IsGadget(field)) return;
  const ThemeConfig& theme = AppConfig.Theme;
  Ui::SetGadgetColor(field, Ui::Color_Back, int(theme.CommandPaletteInputBgColor));
  Ui::SetGadgetColor(field, Ui::Color_Front, int(theme.CommandPaletteInputTextColor));
  RecolorSqlBar(field);
}
