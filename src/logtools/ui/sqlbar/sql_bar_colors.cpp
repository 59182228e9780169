// The SQL bar's colours; see sql_bar_colors.h.
#include "logtools/ui/sqlbar/sql_bar_colors.h"

#include <vector>

#include "core/document/settings_record.h"
#include "logtools/sqlbar/sql_tokenizer.h"
#include "logtools/ui/sqlbar/sql_bar_run.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_editor.h"
#include "platform/ui/ui_gadgets.h"

// Colours the query field by splitting its text into tokens and giving each one a span, with the
// theme's input text colour as the base. The spans hold colour values and text positions, so they
// are rebuilt after a theme change as well as after an edit.
void RecolorSqlBar(int gadget) {
  // Gadget 0 stands for the bar's own field.
  if (gadget == 0) gadget = SqlBarGadgets::kField;
  if (!Ui::HasGuiContext() || !Ui::IsGadget(gadget)) return;
  const ThemeConfig& theme = AppConfig.Theme;
  std::vector<SqlToken> tokens;
  TokenizeSql(Ui::GetGadgetText(gadget), tokens);
  std::vector<Ui::ColorSpan> spans;
  spans.reserve(tokens.size());
  for (const SqlToken& t : tokens) spans.push_back(Ui::ColorSpan{t.start, t.length, SqlTokenColor(t.tokenClass, theme)});
  Ui::SetEditorColorSpans(gadget, spans, int(theme.CommandPaletteInputTextColor));
}

void ApplySqlBarTheme() {
  const int field = SqlBarGadgets::kField;
  if (!Ui::HasGuiContext() || !Ui::IsGadget(field)) return;
  const ThemeConfig& theme = AppConfig.Theme;
  Ui::SetGadgetColor(field, Ui::Color_Back, int(theme.CommandPaletteInputBgColor));
  Ui::SetGadgetColor(field, Ui::Color_Front, int(theme.CommandPaletteInputTextColor));
  RecolorSqlBar(field);
}
