// The macro's step list; see macro_step_list.h.
#include "scripting/macros/macro_step_list.h"

#include <string>
#include <utility>
#include <vector>

#include "core/text/ascii_text.h"
#include "core/text/hotkey_text.h"
#include "core/text/text_utf.h"

namespace {

// Turns the shared MacroSteps vector into numbered text and edits it in place from typed commands.
// The prompt is built from the summary, which describes the steps one by one; the answer to it is
// split at blanks and handed to the delete, duplicate or swap function, whose refusal becomes the
// error text. Step numbers are checked against the vector's present size before they become
// indexes, so a number holds only until the next edit shifts the steps.
std::u16string Number(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

// The 0 that FieldNumber gives for a missing number fails here, so a bare "del" removes nothing.
bool Exists(int64_t number) { return number >= 1 && number <= int64_t(MacroSteps.size()); }

// The blank-separated fields of the answer as typed (two blanks make an empty field).
std::vector<std::u16string_view> Fields(std::u16string_view text) {
  // The fields are views into the caller's text, which must outlive them. Since an empty field
  // keeps its place, "swap 2  3" with two blanks gives "swap", "2", "" and "3", and the second
  // number reads as 0.
  std::vector<std::u16string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t blank = text.find(u' ', start);
    fields.push_back(text.substr(start, blank == std::u16string_view::npos ? std::u16string_view::npos : blank - start));
    if (blank == std::u16string_view::npos) return fields;
    start = blank + 1;
  }
}

// The leading decimal integer of a field; 0 when there is none.
int64_t FieldNumber(const std::vector<std::u16string_view>& fields, size_t index) {
  if (index >= fields.size()) return 0;
  int64_t value = 0;
  for (char16_t c : fields[index]) {
    if (c < u'0' || c > u'9') break;
    // Once the value reaches 2^40, further digits are dropped, so a long run of digits cannot
    // overflow and still names no real step.
    if (value < (int64_t(1) << 40)) value = value * 10 + (c - u'0');
  }
  return value;
}

}  // namespace

std::u16string DescribeMacroStep(const MacroStep* step) {
  if (!step) return u"?";
  switch (step->kind) {
    case kMacroCommandStep:
      if (!step->text.empty()) return u"Menu " + Number(step->commandId) + u" (" + step->text + u")";
      return u"Menu id " + Number(step->commandId);
    case kMacroKeyStep:
      return u"Key " + std::u16string(step->ctrl ? u"Ctrl+" : u"") + (step->shift ? u"Shift+" : u"") +
             (step->alt ? u"Alt+" : u"") + KeyCodeName(step->virtualKey);
    case kMacroCharStep: {
      const int64_t code = MacroStepCharacterCode(*step);
      // Only printable ASCII is shown as itself; a control character such as code 13 would break
      // the one-line form.
      if (code >= 32 && code <= 126) return u"Text '" + std::u16string(1, char16_t(code)) + u"'";
      return u"Text code " + Number(code);
    }
    default: return u"Unknown";
  }
}

std::u16string MacroStepsSummary(int64_t maxListed) {
  const int64_t count = int64_t(MacroSteps.size());
  std::u16string out = u"Steps: " + Number(count);
  // A negative maxListed lists nothing. With 45 steps and a maximum of 40, 40 lines are followed
  // by "... (5 more)".
  const int64_t listed = maxListed < 0 ? 0 : (count < maxListed ? count : maxListed);
  for (int64_t i = 0; i < listed; ++i)
    out += u"\r\n" + Number(i + 1) + u". " + DescribeMacroStep(&MacroSteps[size_t(i)]);
  if (count > listed) out += u"\r\n... (" + Number(count - listed) + u" more)";
  return out;
}

int DeleteMacroStep(int64_t number) {
  if (!Exists(number)) return 0;
  MacroSteps.erase(MacroSteps.begin() + (number - 1));
  return 1;
}

int DuplicateMacroStep(int64_t number) {
  if (!Exists(number)) return 0;
  const MacroStep copy = MacroSteps[size_t(number - 1)];
  // Inserting at begin() + number puts the copy right behind its source: duplicating step 2 of 3
  // makes the copy step 3 and the old step 3 step 4.
  MacroSteps.insert(MacroSteps.begin() + number, copy);
  return 1;
}

int SwapMacroSteps(int64_t a, int64_t b) {
  if (a == b) return 1;
  if (!Exists(a) || !Exists(b)) return 0;
  std::swap(MacroSteps[size_t(a - 1)], MacroSteps[size_t(b - 1)]);
  return 1;
}

int SelectMacroStep(int64_t number) {
  if (!Exists(number)) return 0;
  MacroCurrentStep = number;
  return 1;
}

MacroEditOutcome ApplyMacroEditAnswer(const std::u16string& answer) {
  const std::u16string_view trimmed = TrimBlanks(answer);
  if (trimmed.empty()) return {true, {}};
  const std::u16string word = AsciiLowerCopy(trimmed.substr(0, trimmed.find(u' ')));
  const std::vector<std::u16string_view> fields = Fields(answer);
  const int64_t n = FieldNumber(fields, 1);
  if (word == u"done" || word == u"exit" || word == u"ok") return {true, {}};
  if (word == u"del") return {false, DeleteMacroStep(n) ? u"" : u"Invalid step index."};
  if (word == u"dup") return {false, DuplicateMacroStep(n) ? u"" : u"Invalid step index."};
  if (word == u"swap") return {false, SwapMacroSteps(n, FieldNumber(fields, 2)) ? u"" : u"Invalid step indexes."};
  return {false, u"Unknown command."};
}

std::u16string MacroEditPrompt() {
  return MacroStepsSummary(kMacroEditorListedSteps) + u"\r\n\r\nCommands: del N | dup N | swap A B | done";
}
