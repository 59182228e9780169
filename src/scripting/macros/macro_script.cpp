// Turning the macro into a script; see macro_script.h.
#include "scripting/macros/macro_script.h"

#include <string>

#include "core/text/hotkey_text.h"
#include "core/text/json_text.h"
#include "core/text/text_utf.h"

namespace {

constexpr char16_t kEol[] = u"\r\n";

// Looks at the neighbours as well as the character: a surrogate passes raw when its other half is
// beside it, and is escaped when it stands alone.
bool NeedsUnicodeEscape(std::u16string_view text, size_t i) {
  const char16_t c = text[i];
  if ((c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) return true;
  if (IsHighSurrogate(c)) return i + 1 >= text.size() || !IsLowSurrogate(text[i + 1]);
  if (IsLowSurrogate(c)) return i == 0 || !IsHighSurrogate(text[i - 1]);
  return false;
}

// Builds the script line by line. Typed text is held back in pending_ so that a run of characters
// becomes one insert; it has to be flushed before any other line is written, or the script would
// act in a different order than the macro.
class ScriptWriter {
 public:
  void Line(std::u16string_view line) {
    out_ += line;
    out_ += kEol;
  }
  void AddTyped(std::u16string_view text) { pending_ += text; }
  // With nothing pending no line is written, so callers may flush freely before each step.
  void Flush() {
    if (pending_.empty()) return;
    Line(u"  document.insert(curLine, curCol, " + ScriptStringLiteral(pending_) + u");");
    // The size is in UTF-16 units, as JavaScript counts string lengths: "ab" followed by U+1F600
    // advances the caret by 4, not 3.
    Line(u"  curCol += " + Utf8ToUtf16(std::to_string(pending_.size())) + u";");
    pending_.clear();
  }
  void Key(const MacroStep& step);
  // Ctrl+Left and Ctrl+Right: a block that walks the caret's line with the two loops given.
  void WordJump(std::u16string_view firstLoop, std::u16string_view secondLoop) {
    // The wrapping function gives each jump its own scope; without it a second jump would declare
    // line and p again and the script would not parse.
    Line(u"  (() => {");
    // The fallback makes a line that gives no text count as empty, so the loops end at once
    // instead of failing.
    Line(u"    const line = document.getLine(curLine) || '';");
    Line(u"    let p = curCol;");
    Line(firstLoop);
    Line(secondLoop);
    Line(u"    curCol = p;");
    Line(u"  })();");
  }
  // Moves the text out, so it is called once, after the last Flush; text still pending is not
  // included.
  std::u16string Take() { return std::move(out_); }

 private:
  std::u16string out_, pending_;
};

void ScriptWriter::Key(const MacroStep& step) {
  // Ctrl is the one modifier read here. Shift and Alt leave no trace in the script, so a recorded
  // Shift+Left becomes a plain caret move.
  const bool ctrl = step.ctrl != 0;
  switch (step.virtualKey) {
    case 13:
      Line(u"  document.insert(curLine, curCol, '\\n');");
      Line(u"  curLine += 1; curCol = 0;");
      return;
    case 9:
      Line(u"  document.insert(curLine, curCol, '\\t');");
      Line(u"  curCol += 1;");
      return;
    case 8:
      // The test is written into the script because the caret's column is known just when the
      // script runs, not while it is generated.
      Line(u"  if (curCol > 0) {");
      Line(u"    document.deleteRange(curLine, curCol - 1, curLine, curCol);");
      Line(u"    curCol -= 1;");
      Line(u"  }");
      return;
    case 46: Line(u"  document.deleteRange(curLine, curCol, curLine, curCol + 1);"); return;
    case 37:
      // Going left, blanks are crossed first and then the word: in "foo bar " from column 8 the
      // first loop stops at 7 and the second at 4, the start of "bar".
      if (ctrl)
        WordJump(u"    while (p > 0 && /\\s/.test(line[p - 1])) p--;",
                 u"    while (p > 0 && !/\\s/.test(line[p - 1])) p--;");
      else Line(u"  if (curCol > 0) curCol -= 1;");
      return;
    case 39:
      // Going right the order is reversed: in "foo bar" from column 0 the word ends at 3 and the
      // blank after it takes the caret to 4.
      if (ctrl)
        WordJump(u"    while (p < line.length && !/\\s/.test(line[p])) p++;",
                 u"    while (p < line.length && /\\s/.test(line[p])) p++;");
      else Line(u"  curCol += 1;");
      return;
    case 38: Line(u"  if (curLine > 0) curLine -= 1;"); return;
    case 40: Line(u"  curLine += 1;"); return;
    case 36: Line(ctrl ? u"  curLine = 0; curCol = 0;" : u"  curCol = 0;"); return;
    case 35:
      if (ctrl)
        Line(u"  curLine = (document.getLineCount() > 0 ? document.getLineCount() - 1 : 0); curCol = "
             u"(document.getLine(curLine) || '').length;");
      else
        Line(u"  curCol = (document.getLine(curLine) || '').length;");
      return;
    // A key without a script form stays visible as a comment and moves nothing, so the steps after
    // it continue from the same caret.
    default: Line(u"  // Key action: " + KeyCodeName(step.virtualKey)); return;
  }
}

}  // namespace

std::u16string ScriptStringLiteral(std::u16string_view text) {
  // The JSON escapes, then what JSON allows raw but a script literal does not take (or the
  // engine's UTF-8 bridge would mangle).
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  const std::u16string json = JsonEscapeString(text);
  std::u16string out = u"\"";
  out.reserve(json.size() + 2);
  for (size_t i = 0; i < json.size(); ++i) {
    const char16_t c = json[i];
    // Checks the text after JSON escaping. Those escapes are plain ASCII, so they pass through
    // unchanged and are not escaped twice.
    if (!NeedsUnicodeEscape(json, i)) {
      out += c;
      continue;
    }
    out += u"\\u";
    // Four hex digits, highest first: 0x2028 yields 2, 0, 2 and 8 from the shifts 12, 8, 4 and 0.
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 15];
  }
  out += u"\"";
  return out;
}

std::u16string MacroToScript(const std::vector<MacroStep>& steps) {
  ScriptWriter w;
  const std::u16string rule = u"// " + std::u16string(74, u'=');
  w.Line(rule);
  w.Line(u"// Quorvex Generated Macro Script");
  w.Line(u"// Conforms to Quorvex Scripting API v1.0 (SpiderMonkey ES2020)");
  w.Line(rule);
  // The body is one function called at once, which keeps sel, curLine and curCol out of the global
  // scope.
  w.Line(u"(() => {");
  w.Line(u"  const sel = selection.getRange();");
  w.Line(u"  let curLine = sel.startLine || 0;");
  w.Line(u"  let curCol = sel.startCol || 0;");
  w.Line(u"");
  for (const MacroStep& step : steps) {
    switch (step.kind) {
      case kMacroCharStep:
        // The stored text is preferred; a step holding just a code is converted here. An invalid
        // code converts to nothing and adds nothing.
        if (!step.text.empty()) w.AddTyped(step.text);
        else if (step.character > 0) w.AddTyped(MacroCharacterText(step.character));
        break;
      case kMacroCommandStep:
        // Flushed first so that the comment lands after the typing that came before the command.
        w.Flush();
        w.Line(u"  // Menu command: " + Utf8ToUtf16(std::to_string(step.commandId)));
        break;
      case kMacroKeyStep:
        w.Flush();
        w.Key(step);
        break;
      default: break;
    }
  }
  // Writes the typing a macro ends with, since no later step is there to flush it.
  w.Flush();
  w.Line(u"");
  w.Line(u"  app.setStatus('Macro script executed successfully.');");
  w.Line(u"})();");
  return w.Take();
}
