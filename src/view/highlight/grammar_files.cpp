// Loading grammar files into the grammar map; see grammar_files.h.
#include "view/highlight/grammar_files.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/document/document_hooks.h"
#include "core/text/number_text.h"
#include "core/text/regex/regex.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/folders.h"
#include "view/highlight/highlight_languages.h"

namespace {

using Json = nlohmann::ordered_json;

// Reads a language's JSON grammar file into the Grammar entry held for it in a static map.
// LoadGrammar creates the entry, and ReadGrammarInto finds, reads and parses the file, then fills
// the keyword table and compiles the regex rules. A file that exists but can't be used, or a rule
// that doesn't compile, becomes a status sentence recorded in the set of said notices, and loading
// carries on with what is left. Compiled rules are handles that the grammar owns until
// FreeGrammarRules releases them.
std::set<std::u16string>& SaidNotices() {
  static std::set<std::u16string> said;
  return said;
}

// Each sentence once per run: a grammar is loaded once, but a slow rule may be met again.
void SayOnce(const std::u16string& sentence) {
  if (!SaidNotices().insert(sentence).second) return;
  Document_Core::ShowStatusText(sentence);
}

// How the messages name the file: where it ships, whatever folder it was read from.
std::u16string ShownGrammarPath(int64_t language) {
  return u"data/grammars/" + Utf8ToUtf16(LanguageName(language)) + u".json";
}

// Only the space character is trimmed; tabs and line breaks stay part of the text.
std::u16string Trimmed(const std::u16string& text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  return text.substr(b, e - b);
}

// Kinds are 32-bit positive integers (the tokenizer's kind array); anything else paints nothing.
int32_t UsableKind(int64_t kind) { return kind > 0 && kind <= INT32_MAX ? int32_t(kind) : 0; }

// NaN, the one value unequal to itself, becomes 0. The bounds lie just inside the 64-bit range
// (about 9.22e18), because casting a double beyond it is undefined.
int64_t SaturatedInteger(double value) {
  if (!(value == value)) return 0;
  if (value >= 9.2e18) return INT64_MAX;
  if (value <= -9.2e18) return INT64_MIN;
  return int64_t(std::trunc(value));
}

// A JSON number's integer value (a fraction cut off); `isNumber` false for other types.
int64_t JsonInteger(const Json& value, bool* isNumber) {
  *isNumber = true;
  // The library's integer test is also true for unsigned values, so these are picked out first;
  // one above INT64_MAX is capped rather than turned negative.
  if (value.is_number_integer() && value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    return u > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(u);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) return SaturatedInteger(value.get<double>());
  *isNumber = false;
  return 0;
}

// A boolean is accepted here: true gives kind 1, false gives 0, which UsableKind rejects, so the
// word is left out.
int64_t KeywordKind(const Json& value) {
  bool isNumber = false;
  const int64_t n = JsonInteger(value, &isNumber);
  if (isNumber) return n;
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_string()) return ParseTokenValue(Utf8ToUtf16(value.get_ref<const std::string&>()), 0);
  return 0;
}

// Unlike KeywordKind, this gives 0 for a boolean, so a rule whose token is true is skipped.
int64_t RuleKind(const Json& value) {
  bool isNumber = false;
  const int64_t n = JsonInteger(value, &isNumber);
  if (isNumber) return n;
  if (value.is_string()) return ParseTokenValue(Utf8ToUtf16(value.get_ref<const std::string&>()), 0);
  return 0;
}

// Presence and type are separate: a member that exists but is not a string reports present with an
// empty text.
std::u16string StringMember(const Json& object, const char* name, bool* present) {
  const auto it = object.find(name);
  *present = it != object.end();
  if (!*present || !it->is_string()) return {};
  return Utf8ToUtf16(it->get_ref<const std::string&>());
}

// The file as text, at most kGrammarFileByteLimit bytes. A missing file (or one that is not a
// regular file) is silent: `reason` stays empty. Other failures put the reason in `reason`.
std::string ReadGrammarFile(const std::string& path, std::u16string& reason) {
  // O_NONBLOCK: a FIFO planted under the name must not hang the paint that loads the grammar.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A path that doesn't exist is the normal case for a language without a grammar, so these two
    // errors leave the reason empty.
    if (errno != ENOENT && errno != ENOTDIR) reason = Utf8ToUtf16(std::strerror(errno));
    return {};
  }
  std::string text;
  struct stat info {};
  // The check is made on the open descriptor, so type and size belong to the very file that is
  // read. Anything but a regular file falls through with empty text and no reason.
  if (fstat(fd, &info) != 0) {
    reason = Utf8ToUtf16(std::strerror(errno));
  } else if (S_ISREG(info.st_mode)) {
    // Checked before the buffer is sized, so the limit also bounds the memory requested.
    if (info.st_size > kGrammarFileByteLimit) {
      reason = u"it is larger than 1 MiB";
    } else if (info.st_size > 0) {
      text.resize(size_t(info.st_size));
      if (!Platform_Files::ReadAllBytes(fd, text.data(), text.size())) {
        reason = u"it could not be read to its end";
        text.clear();
      }
    }
  }
  close(fd);
  return text;
}

void LoadKeywords(Grammar& grammar, const Json& keywords) {
  if (!keywords.is_object()) return;
  for (auto it = keywords.begin(); it != keywords.end(); ++it) {
    // Keys are stored trimmed and in lower case, so a lookup must use the lowered word.
    const std::u16string word = Utf16ToLower(Trimmed(Utf8ToUtf16(it.key())));
    if (word.empty()) continue;
    const int32_t kind = UsableKind(KeywordKind(it.value()));
    if (kind == 0) continue;
    // Keys that become equal after lowering share one entry, and the later in the file wins, since
    // the ordered JSON type keeps file order. keywordCount still counts both: "If" and "if" give 2
    // for one entry.
    grammar.keywords[word] = kind;
    ++grammar.keywordCount;
  }
}

void LoadGrammarRegexRules(Grammar& grammar, const Json& rules) {
  if (!rules.is_array()) return;
  const RegexLimits limits{kGrammarRuleMatchLimit, kGrammarRuleDepthLimit, kGrammarRuleHeapLimitKiB};
  int64_t number = 0;
  for (const Json& element : rules) {
    // Counted before any check, so skipped elements are included and the number in a message is
    // the rule's place in the file, starting at 1.
    ++number;
    if (!element.is_object()) continue;
    const auto token = element.find("token");
    bool hasPattern = false;
    const std::u16string pattern = StringMember(element, "pattern", &hasPattern);
    // An incomplete rule is passed over without a message; only a failed compile is reported.
    if (!hasPattern || token == element.end() || pattern.empty()) continue;
    const int32_t kind = UsableKind(RuleKind(*token));
    if (kind == 0) continue;
    bool hasFlags = false, hasOptions = false;
    std::u16string letters = StringMember(element, "flags", &hasFlags);
    // "options" is read only when "flags" is absent. A "flags" member of the wrong type still
    // counts as present and gives no flags.
    if (!hasFlags) letters = StringMember(element, "options", &hasOptions);
    const int64_t handle = RegexCompileWithLimits(pattern, ParseRegexFlagLetters(letters), 1, limits);
    if (handle <= 0) {
      SayOnce(u"The grammar " + ShownGrammarPath(grammar.language) + u" rule " + FormatIntU16(number) +
              u" was skipped: " + RegexLastError() + u".");
      continue;
    }
    GrammarRule rule;
    rule.handle = handle;
    rule.kind = kind;
    rule.ruleNumber = number;
    grammar.rules.push_back(rule);
    ++grammar.ruleCount;
  }
}

void ReadGrammarInto(Grammar& grammar) {
  const std::string name = LanguageName(grammar.language);
  if (name.empty()) return;
  std::u16string reason;
  const std::string text = ReadGrammarFile(GrammarFolder() + "/" + name + ".json", reason);
  Json root;
  // An empty text skips parsing and leaves root null, so an empty file is treated like a missing
  // one instead of as invalid JSON.
  if (reason.empty() && !text.empty()) {
    try {
      root = Json::parse(text);
      if (!root.is_object()) reason = u"its top level is not an object";
    } catch (const Json::parse_error& e) {
      reason = u"it is not valid JSON near byte " + FormatIntU16(int64_t(e.byte));
    } catch (const std::exception&) {
      reason = u"it is not valid JSON";
    }
  }
  if (!reason.empty()) {
    SayOnce(u"The grammar " + ShownGrammarPath(grammar.language) + u" could not be read (" + reason + u"); " +
            Utf8ToUtf16(name) + u" files are shown without colours.");
    return;
  }
  if (!root.is_object()) return;  // empty or missing: silently no rules
  // Either section may be absent. Keywords go first, so they are kept if memory runs out while the
  // rules are being built.
  if (const auto keywords = root.find("keywords"); keywords != root.end()) LoadKeywords(grammar, *keywords);
  if (const auto rules = root.find("regex"); rules != root.end()) LoadGrammarRegexRules(grammar, *rules);
}

}  // namespace

// Map nodes don't move when other languages are added, so a Grammar reference or pointer stays
// valid until its entry is erased or the map is cleared.
std::map<int64_t, Grammar>& GrammarMap() {
  static std::map<int64_t, Grammar> map;
  return map;
}

Grammar* FindGrammar(int64_t language) {
  auto it = GrammarMap().find(language);
  return it == GrammarMap().end() ? nullptr : &it->second;
}

// The configured folder wins unchecked, then the one beside the executable, then the one under the
// current directory. If neither of the last two exists, the path beside the executable is returned
// anyway, and opening a file there fails as missing.
std::string GrammarFolder() {
  if (!G_GrammarFolder.empty()) return G_GrammarFolder;
  const std::string beside = Platform_Folders::ExecutableDir() + "/data/grammars";
  struct stat info {};
  if (stat(beside.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return beside;
  char current[PATH_MAX];
  if (!getcwd(current, sizeof current)) return beside;
  const std::string here = std::string(current) + "/data/grammars";
  return stat(here.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? here : beside;
}

void LoadGrammar(int64_t language) {
  if (language < 1) return;
  auto [it, added] = GrammarMap().try_emplace(language);
  Grammar& grammar = it->second;
  if (added) {
    // The id is narrowed to 8 bits, so language numbers have to stay at 127 or below.
    grammar.language = int8_t(language);
    grammar.builtin = uint8_t(IsBuiltinTokenizerLanguage(language));
    grammar.builtinTokenizer = grammar.builtin ? uint8_t(BuiltinTokenizerFor(language)) : 0;
  }
  if (grammar.loaded) return;
  // An entry may exist without being loaded; emptying it first releases old handles and keeps
  // rules from being added twice.
  grammar.keywords.clear();
  grammar.keywordCount = 0;
  FreeGrammarRules(grammar);
  try {
    ReadGrammarInto(grammar);
  } catch (const std::exception&) {
    // Out of memory while building the tables: the grammar keeps what it has.
  }
  // Set after a failure too, so a missing or broken file is not read again on the next call.
  grammar.loaded = 1;
}

// Unknown letters are ignored and repeats change nothing: "iig" gives just Regex_NoCase.
uint32_t ParseRegexFlagLetters(const std::u16string& text) {
  uint32_t bits = 0;
  for (char16_t c : text) {
    switch (c) {
      case u'i': bits |= Regex_NoCase; break;
      case u'm': bits |= Regex_MultiLine; break;
      case u's': bits |= Regex_DotAll; break;
      case u'x': bits |= Regex_Extended; break;
      default: break;
    }
  }
  return bits;
}

// A "0x" prefix is rewritten as "$" before LeadingInt sees it. The fallback is used only for blank
// text, not for text that holds no number.
int64_t ParseTokenValue(const std::u16string& text, int64_t fallback) {
  const std::u16string t = Trimmed(text);
  if (t.empty()) return fallback;
  if (t.size() >= 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X')) return LeadingInt(u"$" + t.substr(2));
  return LeadingInt(t);
}

void FreeGrammarRules(Grammar& grammar) {
  for (const GrammarRule& rule : grammar.rules)
    if (rule.handle > 0) RegexFree(rule.handle);
  // Clearing the list along with the handles keeps a second call from freeing them again.
  grammar.rules.clear();
  grammar.ruleCount = 0;
}

void NoteSlowGrammarRule(const Grammar& grammar, GrammarRule& rule) {
  if (rule.switchedOff) return;
  // The count rises before the comparison, so the slow line that reaches the limit is the one that
  // switches the rule off. The rule stays in the list with its handle, and whoever runs the rules
  // has to check switchedOff.
  if (++rule.slowLines < kGrammarRuleSlowLineLimit) return;
  rule.switchedOff = true;
  SayOnce(u"The grammar " + ShownGrammarPath(grammar.language) + u" rule " + FormatIntU16(rule.ruleNumber) +
          u" is too slow and was switched off.");
}

void ResetGrammarsForTests() {
  // Handles are released while the entries that hold them still exist. Forgetting the said notices
  // lets the next test see the same sentence again.
  for (auto& [language, grammar] : GrammarMap()) FreeGrammarRules(grammar);
  GrammarMap().clear();
  SaidNotices().clear();
}
