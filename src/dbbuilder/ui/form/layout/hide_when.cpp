// Hide-When and the per-record look of a form's widgets; declared in form_later.h.
//
// One expression context per pass, bound to the current record with the globals copied in;
// every expression was compiled when the form was built, so this only evaluates. A problem is
// logged once per widget and build (the widget stays visible), not once per record.
#include <utility>

#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/expr/expr_eval.h"
#include "dbbuilder/data/expr/expr_template.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_state.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace Dbb {

namespace {

constexpr int kFieldFront = Ui::Rgb(225, 225, 225);
constexpr int kFieldBack = Ui::Rgb(38, 38, 38);
constexpr int kPlaceholderFront = Ui::Rgb(128, 128, 128);
constexpr int kStaticFront = Ui::Rgb(200, 200, 200);
constexpr int kStaticBack = Ui::Rgb(30, 30, 30);

// The control's style font is marked on it, so that a pass resets only the fonts a format set.
constexpr char kStyledProp[] = "DBB_StyleFont";

// Setting a colour rebuilds the control's palette: only a change is set.
void SetColour(int gadget, int kind, int colour) {
  if (Ui::GetGadgetColor(gadget, kind) != colour) Ui::SetGadgetColor(gadget, kind, colour);
}

void SetFont(int gadget, int font) {
  const bool styled = font > 0;
  if (!styled && !Ui::HasGadgetProperty(gadget, kStyledProp)) return;
  if (styled && Ui::GetGadgetProperty(gadget, kStyledProp) == font) return;
  Ui::SetGadgetFont(gadget, styled ? font : -1);
  if (styled)
    Ui::SetGadgetProperty(gadget, kStyledProp, font);
  else
    Ui::RemoveGadgetProperty(gadget, kStyledProp);
}

void Show(int gadget, bool hidden) {
  if (Ui::IsGadget(gadget) && Ui::IsGadgetVisible(gadget) == hidden) Ui::HideGadget(gadget, hidden);
}

void LogOnce(DbbLogOnce& logged, const std::u16string& message) {
  if (logged.First(message)) DbbLog(1, message);
}

bool Truth(const ExprValue& v) {
  switch (v.kind) {
    case Value_Boolean:
    case Value_Integer:
      return v.intValue != 0;
    case Value_Real:
      return v.realValue != 0.0;
    case Value_Text:
      return !v.text.empty() && v.text != u"0";
    default:
      return false;
  }
}

// The widget a Hide-When message names: a field by its column, else a static widget.
std::u16string Subject(const std::u16string* fieldColumn) {
  return fieldColumn ? u"field '" + *fieldColumn + u"'" : u"static widget";
}

// Whether the widget is hidden for this record; problems show it and are logged once. The
// message is built only when there is one: this runs for every widget on every record.
bool Hidden(const std::u16string& text, const Expression* compiled, const ExprContext* c, DbbLogOnce& logged,
            const std::u16string* fieldColumn) {
  if (!compiled) {
    LogOnce(logged, u"Hide-When syntax error on " + Subject(fieldColumn) + u": " + text);
    return false;
  }
  ExprValue v;
  if (!ExprEvaluate(compiled, c, &v)) {
    LogOnce(logged, u"Hide-When evaluation error on " + Subject(fieldColumn) + u": " + v.errorMessage);
    return false;
  }
  return Truth(v);
}

// What a control shows this record: its base look, then the matching format's changes. -1 leaves
// a colour as it is; font -1 is the default font.
struct Look {
  int back = -1, front = -1, font = -1;
};

void Format(DbbForm* form, const DbbFormatRuleList& rules, const ExprContext* c, DbbLogOnce& logged, Look* look) {
  if (rules.empty()) return;
  DbbFormatResult r;
  if (!EvalConditionalFormat(&rules, c, &r, &logged) || !r.matched) return;
  if (r.fill_color != -1) look->back = int(r.fill_color);
  if (r.text_color != -1) look->front = int(r.text_color);
  if (r.bold || r.italic) {
    const int font = DBB_Form_StyleFont(form, int(r.bold), int(r.italic));
    if (font > 0 && Ui::IsFont(font)) look->font = font;
  }
}

// Only what changed is set: a colour rebuilds the control's palette.
void Apply(int gadget, const Look& look) {
  if (!Ui::IsGadget(gadget)) return;
  if (look.back != -1) SetColour(gadget, Ui::Color_Back, look.back);
  if (look.front != -1) SetColour(gadget, Ui::Color_Front, look.front);
  SetFont(gadget, look.font);
}

void Tooltip(int gadget, const std::u16string& templ, std::u16string* resolved, const ExprContext* c) {
  if (templ.empty()) return;
  std::u16string text = ExprMergeTemplate(templ, c);
  if (Ui::IsGadget(gadget) && text != *resolved) Ui::SetGadgetToolTip(gadget, text);
  *resolved = std::move(text);
}

void ShowField(DbbFormField& f, bool hidden) {
  for (int g : {f.gadget, f.label_gadget, f.required_marker, f.hint_gadget, f.lookup_button}) Show(g, hidden);
}

void EvaluateField(DbbForm* form, DbbFormField& f, const ExprContext* c) {
  if (!f.hide_when_text.empty()) {
    bool hidden = Hidden(f.hide_when_text, f.hide_when, c, f.logged, &f.column_name);
    if (f.editing) hidden = false;  // the control being typed in stays until it was read back
    ShowField(f, hidden);
  }
  Tooltip(f.gadget, f.tooltip_template, &f.tooltip_text, c);
  if (!Ui::IsGadget(f.gadget)) return;
  Look look;
  look.back = kFieldBack;
  look.front = f.placeholder_shown ? kPlaceholderFront : kFieldFront;
  const int italic = f.placeholder_shown ? DBB_Form_StyleFont(form, 0, 1) : -1;
  if (italic > 0 && Ui::IsFont(italic)) look.font = italic;
  Format(form, f.format_rules, c, f.logged, &look);
  Apply(f.gadget, look);
}

void EvaluateStatic(DbbForm* form, DbbFormStatic& s, const ExprContext* c) {
  if (!s.hide_when_text.empty()) {
    const bool hidden = Hidden(s.hide_when_text, s.hide_when, c, s.logged, nullptr);
    Show(s.gadget, hidden);
  }
  if (!s.template_text.empty() && s.type == u"static_text" && Ui::IsGadget(s.gadget)) {
    const std::u16string text = ExprMergeTemplate(s.template_text, c);
    if (Ui::GetGadgetText(s.gadget) != text) Ui::SetGadgetText(s.gadget, text);
  }
  Tooltip(s.gadget, s.tooltip_template, &s.tooltip_text, c);
  if (!Ui::IsGadget(s.gadget)) return;
  Look look;
  if (s.type == u"static_text") {
    look.back = kStaticBack;
    look.front = kStaticFront;
  }
  Format(form, s.format_rules, c, s.logged, &look);
  Apply(s.gadget, look);
}

}  // namespace

int DBB_Form_EvaluateHideWhen(DbbForm* form) {
  if (!form || !form->source) return 1;
  ExprContext* c = ExprNewContext();
  if (!c) return 0;
  if (form->current_row >= 0) {
    ExprContextSetRecord(c, form->source, form->current_row);
    ExprContextSetRecordNumber(c, form->current_row + 1);
  }
  // The persistent globals were loaded when the database became current; a pass only reads
  // them, so a value a script set and has not committed yet is not reloaded over.
  if (G_DbbGlobalsSlots.resolveGlobalForExpr) G_DbbGlobalsSlots.resolveGlobalForExpr(c);
  for (int64_t i = 0; i < form->field_count && i < int64_t(form->fields.size()); ++i)
    EvaluateField(form, form->fields[size_t(i)], c);
  for (DbbFormStatic& s : form->statics) EvaluateStatic(form, s, c);
  ExprFreeContext(c);
  return 0;
}

}  // namespace Dbb
