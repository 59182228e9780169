// Grid cell texts of JSON values; see json_cell_text.h.
#include "datagrids/json/json_cell_text.h"

#include "core/text/json_text.h"
#include "search/inspect/json_document.h"
#include "tabular/fields/csv_fields.h"

namespace {

// Renders a parsed JSON value as one line of cell text by recursion: a container appends each
// child's finished text to its own string, then checks its length. Depth separates the cell's own
// value, shown bare, from the values below it, which keep their JSON spelling.
void AppendQuoted(std::u16string& out, std::u16string_view text) {
  out += u'"';
  out += JsonEscapeString(text);
  out += u'"';
}

// After each member or element: a text past the limit is cut and the container ends there.
bool CutWhenLong(std::u16string& out) {
  // A text of 512 units stays; one of 513 becomes 509 plus three dots. With its closer a cut
  // container is 513 units long, so a parent holding it is cut as well and loses that inner
  // closer.
  if (out.size() <= kJsonCellContainerLimit) return false;
  out.resize(kJsonCellContainerKeep);
  out += u"...";
  return true;
}

}  // namespace

std::u16string JsonValueToCellText(const JsonValue* v, int64_t depth) {
  if (!v) return {};
  // Tested before the kind, so even a number at depth 9 shows as dots, and the recursion is
  // bounded.
  if (depth > kJsonCellMaxDepth) return u"...";
  switch (v->kind) {
    case JsonValue::Kind::String: {
      if (depth == 0) return v->text;
      std::u16string out;
      AppendQuoted(out, v->text);
      return out;
    }
    case JsonValue::Kind::Number: return JsonFormatNumber(v->number);
    case JsonValue::Kind::Boolean: return v->boolean ? u"true" : u"false";
    // At the top a null leaves the cell as empty as a missing member does.
    case JsonValue::Kind::Null: return depth == 0 ? u"" : u"null";
    case JsonValue::Kind::Object: {
      std::u16string out = u"{";
      bool first = true;
      for (const auto& [name, member] : v->members) {
        if (!first) out += u',';
        first = false;
        AppendQuoted(out, name);
        out += u':';
        out += JsonValueToCellText(&member, depth + 1);
        if (CutWhenLong(out)) break;
      }
      out += u'}';
      return out;
    }
    case JsonValue::Kind::Array: {
      std::u16string out = u"[";
      bool first = true;
      for (const JsonValue& item : v->items) {
        if (!first) out += u',';
        first = false;
        out += JsonValueToCellText(&item, depth + 1);
        if (CutWhenLong(out)) break;
      }
      out += u']';
      return out;
    }
  }
  return {};
}

std::u16string NdjsonGrid_FormatNumber(double value) { return JsonFormatNumber(value); }

std::u16string NdjsonGrid_QuoteField(std::u16string_view text) {
  std::u16string out;
  AppendGridField(out, text);
  return out;
}

void AppendGridField(std::u16string& row, std::u16string_view text) { AppendCsvQuotedField(row, text, u','); }
