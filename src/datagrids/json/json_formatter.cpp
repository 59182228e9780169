// The JSON formatter's text pieces; see json_formatter.h.
#include "datagrids/json/json_formatter.h"

#include <algorithm>

#include "core/text/json_text.h"
#include "datagrids/json/json_validate.h"
#include "search/inspect/json_document.h"

namespace {

// Handles JSON as text: trimming, checking, printing, searching and collecting member names.
// Printing and searching run the validator first, so the printer and the parser get only text that
// passed it. The key scan skips that check and walks a cursor instead, which lets it stop early in
// a long array.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// One candidate: validated first (cheap, and it says how far it read), parsed only when valid.
struct Attempts {
  // Charged after an attempt has read, so it can drop below zero; the last attempt may overrun it.
  int64_t budget = 0;
  bool Try(std::u16string_view candidate, JsonValue& out, std::u16string* jsonText) {
    JsonValidate::Validator<char16_t> check(candidate.data(), candidate.size());
    const bool valid = check.Document();
    budget -= int64_t(check.Read());
    if (!valid || !ParseJsonDocument(candidate, out)) return false;
    if (jsonText) jsonText->assign(candidate);
    return true;
  }
};

}  // namespace

// The result is a view into the caller's text and is valid only as long as that text is.
std::u16string_view TrimJsonWhitespace(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsJsonText(std::u16string_view text, int64_t* errorAt) {
  JsonValidate::Validator<char16_t> check(text.data(), text.size());
  const bool valid = check.Document();
  if (errorAt) *errorAt = valid ? -1 : int64_t(check.ErrorAt());
  return valid;
}

std::u16string PrettyPrintJson(std::u16string_view text, int64_t* errorAt) {
  // The printer copies values as written: only text that is JSON reaches it.
  if (!IsJsonText(text, errorAt)) return {};
  std::u16string out;
  JsonCursor c = MakeJsonCursor(text, &out);
  JsonSkipWhitespace(c);
  // Output goes through the cursor into `out`; if printing fails, the partial text is dropped.
  if (!JsonPretty_Value(c, 0)) return {};
  return out;
}

bool FindJsonInText(std::u16string_view text, JsonValue& out, std::u16string* jsonText, int64_t* unitsRead,
                    int64_t* errorAt) {
  out = JsonValue{};
  const std::u16string_view s = TrimJsonWhitespace(text);
  if (unitsRead) *unitsRead = 0;
  if (errorAt) *errorAt = s.empty() ? 0 : -1;
  if (s.empty()) return false;
  // Checks the untrimmed text so that the offset fits what the caller passed. This pass is not
  // charged to the budget.
  if (errorAt) {
    IsJsonText(text, errorAt);  // where the text as a whole stops being JSON
  }
  // A trimmed text of 1000 units allows about 8000 units of reading.
  const int64_t budget = kFindJsonReadBudget * int64_t(s.size());
  Attempts attempts{budget};
  // The destructor fills unitsRead on every return below. It is declared after `attempts`, so it
  // is destroyed first and its reference is still valid.
  struct Report {
    const Attempts& a;
    int64_t budget;
    int64_t* out;
    ~Report() {
      if (out) *out = budget - a.budget;
    }
  } report{attempts, budget, unitsRead};
  // Only this attempt can accept a bare scalar such as 42; the later ones start at a brace or
  // bracket.
  if (attempts.Try(s, out, jsonText)) return true;
  const size_t lastBrace = s.rfind(u'}');
  const size_t lastBracket = s.rfind(u']');
  size_t start = 0;
  while (start < s.size() && attempts.budget > 0) {
    const size_t opener = s.find_first_of(u"{[", start);
    if (opener == std::u16string_view::npos) return false;
    // In `log [x] {"a":1}` the span `[x]` fails, then the brace at 8 pairs with the last one and
    // parses.
    const size_t closer = s[opener] == u'{' ? lastBrace : lastBracket;
    if (closer != std::u16string_view::npos && closer > opener) {
      if (attempts.Try(s.substr(opener, closer - opener + 1), out, jsonText)) return true;
      // The span to the end is the same text when the closer ends the text.
      if (closer + 1 < s.size() && attempts.budget > 0 && attempts.Try(s.substr(opener), out, jsonText)) return true;
    } else if (attempts.Try(s.substr(opener), out, jsonText)) {
      return true;
    }
    // Moves on by one unit, not past the failed span, so `[{"a":1}, x]` still yields its inner
    // object.
    start = opener + 1;
  }
  out = JsonValue{};
  return false;
}

int JsonLineOpensBlock(std::u16string_view line) {
  // Braces inside strings count too, and order does not matter: `} {` gives 0.
  const auto opens = std::count(line.begin(), line.end(), u'{');
  const auto closes = std::count(line.begin(), line.end(), u'}');
  return opens > closes ? 1 : 0;
}

int ScanJsonArrayKeys(std::unordered_set<std::u16string>* seen, std::u16string_view text, int64_t limit,
                      std::vector<std::u16string>& keys) {
  if (!seen || text.empty() || limit < 1) return 0;
  JsonCursor c = MakeJsonCursor(text);
  JsonSkipWhitespace(c);
  if (JsonPretty_Peek(c) != u"[") return 0;
  ++c.position;
  JsonSkipWhitespace(c);
  if (JsonPretty_Peek(c) == u"]") return 1;
  int64_t objects = 0;
  for (;;) {
    JsonSkipWhitespace(c);
    if (JsonPretty_Peek(c) != u"{") return 0;
    if (!JsonCollectObjectKeys(c, keys, *seen)) return 0;
    // Returns without looking past this object, so errors further on go unnoticed.
    if (++objects >= limit) return 1;
    JsonSkipWhitespace(c);
    const std::u16string_view next = JsonPretty_Peek(c);
    if (next == u"]") return 1;
    // After a comma another object must follow: `[{"a":1},]` gives 0, but `a` stays in `keys`.
    if (next != u",") return 0;
    ++c.position;
  }
}
