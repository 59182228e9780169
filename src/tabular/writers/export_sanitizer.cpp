// The export sanitizer (see export_sanitizer.h).
#include "tabular/writers/export_sanitizer.h"

#include <sodium.h>
#include <sys/random.h>

#include <chrono>
#include <cstdio>

#include "core/text/text_case.h"
#include "core/text/text_utf.h"

// Turns a rules text into one rule code per output column and rewrites cell values by that code.
// The shared state is the SanitizerContext: an Init call sets the salt and empties the rest,
// ParseSanitizeRules appends the rules, CheckSanitizeRules reports the first one that does not fit
// the data, and MapSanitizeRulesToColumns fills the codes. SanitizeValue then handles single cells
// and needs only the code and the salt. The hash and the synthetic values all start from
// SaltedHash, so equal values under one salt give equal results, while the two masks use no salt.
const char16_t* const kSyntheticFirstNames[24] = {
    u"Alex",  u"Jordan",  u"Morgan", u"Taylor", u"Casey",  u"Riley",   u"Avery", u"Quinn",
    u"Dakota", u"Reese",  u"Logan",  u"Cameron", u"Rowan", u"Finley",  u"Harper", u"Kendall",
    u"Sam",   u"Chris",   u"Pat",    u"Robin",  u"Jamie",  u"Drew",    u"Jesse", u"Dana"};
// SanitizeSyntheticName picks from both lists by hash modulo 24. Moving or replacing an entry
// changes the names an existing salt yields, and another length needs the modulus changed too.
const char16_t* const kSyntheticLastNames[24] = {
    u"Smith",  u"Johnson", u"Williams", u"Brown",  u"Jones",  u"Garcia",   u"Miller", u"Davis",
    u"Martinez", u"Hernandez", u"Lopez", u"Gonzalez", u"Wilson", u"Anderson", u"Thomas", u"Taylor",
    u"Moore",  u"Jackson", u"Martin",   u"Lee",    u"Perez",  u"Thompson", u"White",  u"Harris"};

namespace {

// A documentation domain (reserved by RFC 2606) for synthetic addresses without a domain.
constexpr char16_t kPlaceholderDomain[] = u"example.com";

// The result is a view into the caller's text and is valid only as long as that text. A text of
// spaces alone gives an empty view.
std::u16string_view Trim(std::u16string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.substr(first, last - first);
}

std::u16string TrimLower(std::u16string_view text) { return Utf16ToLower(Trim(text)); }

bool Contains(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

// Takes lower-case hex digits only, as Sha256Hex writes them, and checks nothing; more than 16
// digits would overflow. "1a" gives 1 * 16 + 10 = 26.
uint64_t HexValue(std::string_view hex) {
  uint64_t v = 0;
  for (char c : hex) v = v * 16 + uint64_t(c <= '9' ? c - '0' : c - 'a' + 10);
  return v;
}

// H: SHA-256 of the value's UTF-8 bytes followed by the salt's, as lower-case hex.
std::string SaltedHash(std::u16string_view value, std::u16string_view salt) {
  std::string bytes = Utf16ToUtf8(value);
  AppendUtf16AsUtf8(bytes, salt);
  return Sha256Hex(bytes);
}

// Fills from the right, so short numbers get leading zeros and digits beyond the width are
// dropped: 7 in width 2 is "07", 123 would be "23". Callers reduce the value first so that nothing
// is lost.
std::u16string Digits(uint64_t value, int width) {
  std::u16string out(size_t(width), u'0');
  for (int i = width - 1; i >= 0; --i) {
    out[size_t(i)] = char16_t(u'0' + value % 10);
    value /= 10;
  }
  return out;
}

// The first or last whole character of a text (a surrogate pair stays together).
std::u16string_view FirstChar(std::u16string_view t) {
  return t.substr(0, t.size() >= 2 && IsHighSurrogate(t[0]) && IsLowSurrogate(t[1]) ? 2 : 1);
}
// The text must not be empty: with n = 0 the start n - 1 wraps around and substr throws.
// SanitizeMaskEmail calls it only for more than three code units.
std::u16string_view LastChar(std::u16string_view t) {
  const size_t n = t.size();
  return n >= 2 && IsLowSurrogate(t[n - 1]) && IsHighSurrogate(t[n - 2]) ? t.substr(n - 2) : t.substr(n - 1);
}

uint32_t RandomBelow2Pow31() {
  uint32_t v = 0;
  if (::getrandom(&v, sizeof v, 0) != ssize_t(sizeof v)) {
    // No kernel randomness (never seen in practice): the clock still makes salts differ.
    v = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  // Clearing the top bit keeps the result within 0 to 2147483647, whichever source filled it.
  return v & 0x7FFFFFFFu;
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  static const bool ready = sodium_init() >= 0;  // once, thread-safe; the hash works either way
  (void)ready;
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (unsigned char b : digest) {
    // High half first, so the byte 0xA7 becomes "a7"; 32 digest bytes make the 64 digits reserved
    // above.
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

// Returns 0 both for the names that keep a column and for unknown ones. CheckSanitizeRules tells
// the two apart through IsKeepRuleName, so a caller that skips the check treats a misspelled rule
// as no rule.
int64_t SanitizeRuleFromName(std::u16string_view name) {
  static const struct {
    const char16_t* spelling;
    int64_t code;
  } kSpellings[] = {
      {u"hash", 1},           {u"sha256", 1},          {u"hash_sha256", 1},     {u"hashsha256", 1},
      {u"sha-256", 1},        {u"mask_email", 2},      {u"email", 2},           {u"maskemail", 2},
      {u"email_mask", 2},     {u"mask_card", 3},       {u"card", 3},            {u"maskcard", 3},
      {u"card_mask", 3},      {u"credit_card", 3},     {u"creditcard", 3},      {u"synthetic_name", 4},
      {u"synth_name", 4},     {u"syntheticname", 4},   {u"fake_name", 4},       {u"synthetic_email", 5},
      {u"synth_email", 5},    {u"syntheticemail", 5},  {u"fake_email", 5},      {u"synthetic_phone", 6},
      {u"synth_phone", 6},    {u"syntheticphone", 6},  {u"fake_phone", 6},      {u"phone", 6},
      {u"synthetic_card", 7}, {u"synth_card", 7},      {u"syntheticcard", 7},   {u"fake_card", 7},
  };
  const std::u16string key = TrimLower(name);
  for (const auto& s : kSpellings)
    if (key == s.spelling) return s.code;
  return 0;
}

namespace {

// The spellings of the rule that keeps a column as it is; any other name outside the table
// above names no rule.
bool IsKeepRuleName(std::u16string_view name) {
  const std::u16string key = TrimLower(name);
  return key == u"none" || key == u"off" || key == u"false" || key == u"0";
}

}  // namespace

// The table is indexed by rule code and must stay in the order of SanitizeRuleCode. Several
// spellings share a code, so "sha256" read by SanitizeRuleFromName comes back as "hash"; a code
// outside 1 to 7 gives "none".
std::u16string SanitizeRuleName(int64_t code) {
  static const char16_t* const kNames[] = {u"none",          u"hash",           u"mask_email",      u"mask_card",
                                           u"synthetic_name", u"synthetic_email", u"synthetic_phone", u"synthetic_card"};
  return code >= 1 && code <= 7 ? kNames[code] : u"none";
}

// The parts are looked for anywhere in the lower-cased name and the first group that matches wins,
// so the order of the tests matters. "customer_email" also holds "customer", but the mail test
// comes first and it gets the e-mail mask.
int64_t SuggestSanitizeRule(std::u16string_view columnName) {
  const std::u16string n = TrimLower(columnName);
  if (n.empty()) return 0;
  auto any = [&](std::initializer_list<const char16_t*> parts) {
    for (const char16_t* p : parts)
      if (Contains(n, p)) return true;
    return false;
  };
  if (any({u"email", u"mail"})) return kSanitizeMaskEmail;
  if (any({u"card", u"pan", u"credit", u"ccn", u"cc_"})) return kSanitizeMaskCard;
  if (any({u"phone", u"mobile", u"tel"})) return kSanitizeSyntheticPhone;
  if (any({u"ssn", u"secret", u"token", u"password", u"user_id", u"guid"})) return kSanitizeHash;
  // The second list keeps names of things and keys out: "file_name" and "customer_id" get no
  // suggestion. "user_id" never comes this far, because the hash test above takes it.
  if (any({u"name", u"customer", u"user", u"author"}) && !any({u"file", u"id"})) return kSanitizeSyntheticName;
  return 0;
}

// Clears the rules and codes of an earlier use along with setting the salt. ParseSanitizeRules
// appends, so a reused context that skipped this step would carry its old rules on. An empty salt
// is taken as it is here; only InitSanitizer replaces it.
void InitSanitizerWithSalt(SanitizerContext* context, std::u16string_view salt) {
  if (!context) return;
  context->salt.assign(salt);
  context->rules.clear();
  context->firstMalformed.clear();
  context->ruleCodes.clear();
  context->ruleCodeCount = 0;
}

void InitSanitizer(SanitizerContext* context, std::u16string_view salt) {
  if (!context) return;
  if (salt.empty()) {
    InitSanitizerWithSalt(context, GenerateExportSalt());
  } else {
    InitSanitizerWithSalt(context, salt);
  }
}

// Returns 0 only for a null context. Malformed items and unknown rule names still give 1 and are
// left for CheckSanitizeRules to report.
int ParseSanitizeRules(std::u16string_view rulesText, SanitizerContext* context) {
  if (!context) return 0;
  const std::u16string_view text = Trim(rulesText);
  size_t pos = 0;
  // The position may equal the size after a trailing comma: "a:hash," leaves pos at 7 of 7, which
  // yields one empty item that is skipped before the loop ends.
  while (pos <= text.size() && !text.empty()) {
    size_t comma = text.find(u',', pos);
    if (comma == std::u16string_view::npos) comma = text.size();
    const std::u16string_view item = Trim(text.substr(pos, comma - pos));
    pos = comma + 1;
    // The first colon separates, so a column name cannot contain one: "a:b:hash" gives column "a"
    // and the unknown rule "b:hash".
    const size_t colon = item.find(u':');
    if (!item.empty() && colon == std::u16string_view::npos) {
      if (context->firstMalformed.empty()) context->firstMalformed.assign(item);
    } else if (!item.empty()) {
      SanitizeRuleItem rule;
      const std::u16string_view column = Trim(item.substr(0, colon));
      rule.ruleCode = SanitizeRuleFromName(item.substr(colon + 1));
      rule.ruleName.assign(Trim(item.substr(colon + 1)));
      // A column written in digits alone is an index, even when a header has the same text:
      // "2024:hash" means column 2024. An empty column part is no index and keeps -1.
      bool allDigits = !column.empty();
      for (char16_t c : column) allDigits = allDigits && c >= u'0' && c <= u'9';
      if (allDigits) {
        int64_t index = 0;
        // Stops growing once the index is above 100000000, so a long run of digits ends at
        // 1000000009 at most instead of overflowing. Such an index is still reported as out of
        // range for a smaller table.
        for (char16_t c : column) index = index > 100000000 ? index : index * 10 + (c - u'0');
        rule.columnIndex = index;
      }
      rule.columnName.assign(column);
      context->rules.push_back(std::move(rule));
    }
    if (comma == text.size()) break;
  }
  return 1;
}

// Starts from code 0 for every column and applies the rules in text order, so the last rule for a
// column wins: "0:hash, 0:none" leaves column 0 unchanged. With no columns it returns 0 and leaves
// the context as it was.
int MapSanitizeRulesToColumns(SanitizerContext* context, int64_t columnCount,
                              const std::vector<std::u16string>& headerNames) {
  if (!context || columnCount < 1) return 0;
  context->ruleCodes.assign(size_t(columnCount), 0);
  context->ruleCodeCount = columnCount;
  // Columns beyond the header list get an empty key. No rule can match it, since rules with an
  // empty name are passed over below.
  std::vector<std::u16string> keys;
  for (int64_t i = 0; i < columnCount; ++i)
    keys.push_back(size_t(i) < headerNames.size() ? TrimLower(headerNames[size_t(i)]) : std::u16string());
  for (const auto& rule : context->rules) {
    // An index past the last column is skipped without a word here; CheckSanitizeRules is the one
    // that reports it.
    if (rule.columnIndex >= 0 && rule.columnIndex < columnCount) {
      context->ruleCodes[size_t(rule.columnIndex)] = int32_t(rule.ruleCode);
    } else if (rule.columnIndex < 0 && !rule.columnName.empty()) {
      // A name goes to every column that bears it, so duplicate headers all receive the rule.
      const std::u16string name = TrimLower(rule.columnName);
      for (int64_t i = 0; i < columnCount; ++i)
        if (keys[size_t(i)] == name) context->ruleCodes[size_t(i)] = int32_t(rule.ruleCode);
    }
  }
  return 1;
}

std::u16string CheckSanitizeRules(const SanitizerContext& context, int64_t columnCount,
                                  const std::vector<std::u16string>& headerNames) {
  if (!context.firstMalformed.empty())
    return u"The sanitization rule '" + context.firstMalformed + u"' is not of the form column:rule.";
  for (const SanitizeRuleItem& rule : context.rules) {
    // Code 0 alone does not show a mistake: "none" passes here, while a misspelled "hsah" stops
    // the export with this message.
    if (rule.ruleCode == 0 && !IsKeepRuleName(rule.ruleName))
      return u"Unknown sanitization rule '" + rule.ruleName + u"' for column '" + rule.columnName +
             u"' (rules: none, hash, mask_email, mask_card, synthetic_name, synthetic_email, synthetic_phone, "
             u"synthetic_card).";
    if (rule.columnIndex >= 0) {
      if (rule.columnIndex < columnCount) continue;
      return u"The sanitization rule for column " + rule.columnName + u" names no column of the data (it has " +
             AsciiToUtf16(std::to_string(columnCount)) + u" columns, counted from 0).";
    }
    const std::u16string name = TrimLower(rule.columnName);
    bool found = false;
    for (int64_t i = 0; i < columnCount && !found; ++i)
      found = size_t(i) < headerNames.size() && TrimLower(headerNames[size_t(i)]) == name;
    if (!found) return u"The sanitization rule names no column of the data: '" + rule.columnName + u"'.";
  }
  return {};
}

// The codes and their count are reset together, so that nobody reads a count without codes behind
// it. Calling it twice does no harm.
void FreeSanitizer(SanitizerContext* context) {
  if (!context) return;
  context->ruleCodes.clear();
  context->ruleCodes.shrink_to_fit();
  context->ruleCodeCount = 0;
  context->rules.clear();
  context->firstMalformed.clear();
}

// The value is hashed untrimmed, unlike in the two masks: "a" and "a " give different hashes and
// would not join.
std::u16string SanitizeHash(std::u16string_view value, std::u16string_view salt) {
  if (value.empty()) return {};
  return AsciiToUtf16(SaltedHash(value, salt));
}

// Everything after the first "@" is kept, so "a@b" becomes "user_***@b" and "@b" becomes "***@b".
// Without an "@" only the outer characters stay: "abcdef" gives "a***f". Up to three code units
// give "***", since the outer characters would show nearly all of the text.
std::u16string SanitizeMaskEmail(std::u16string_view value) {
  if (value.empty()) return {};
  const std::u16string_view v = Trim(value);
  const size_t at = v.find(u'@');
  if (at == std::u16string_view::npos) {
    if (v.size() <= 3) return u"***";
    std::u16string out(FirstChar(v));
    out += u"***";
    out += LastChar(v);
    return out;
  }
  std::u16string out = at == 0 ? u"***@" : u"user_***@";
  out += v.substr(at + 1);
  return out;
}

// Separators and letters are dropped before counting, so "12-34 5678" gives "****-****-****-5678".
// The shape is the same for any card length, and fewer than four digits show nothing at all.
std::u16string SanitizeMaskCard(std::u16string_view value) {
  if (value.empty()) return {};
  std::u16string digits;
  for (char16_t c : Trim(value))
    if (c >= u'0' && c <= u'9') digits.push_back(c);
  if (digits.size() < 4) return u"****";
  return u"****-****-****-" + digits.substr(digits.size() - 4);
}

std::u16string SanitizeSyntheticName(std::u16string_view value, std::u16string_view salt) {
  if (value.empty()) return {};
  // Hex digits 0 to 5 choose the first name and 6 to 11 the last one: "00001a" is 26, and 26 % 24
  // picks entry 2. There are 24 * 24 = 576 names, so different values can share one and the result
  // does not serve as a key.
  const std::string h = SaltedHash(value, salt);
  const uint64_t a = HexValue(std::string_view(h).substr(0, 6));
  const uint64_t b = HexValue(std::string_view(h).substr(6, 6));
  std::u16string out = kSyntheticFirstNames[(a & 0x7FFFFFFF) % 24];
  out += u' ';
  out += kSyntheticLastNames[(b & 0x7FFFFFFF) % 24];
  return out;
}

std::u16string SanitizeSyntheticEmail(std::u16string_view value, std::u16string_view salt) {
  if (value.empty()) return {};
  const std::string h = SaltedHash(value, salt);
  std::u16string out = u"user_" + AsciiToUtf16(h.substr(0, 8)) + u"@";
  const size_t at = value.find(u'@');
  // The domain of the value is kept. An "@" at the very end has nothing after it, so it takes the
  // placeholder domain like a value without one.
  if (at != std::u16string_view::npos && at + 1 < value.size()) {
    out += value.substr(at + 1);
  } else {
    out += kPlaceholderDomain;
  }
  return out;
}

std::u16string SanitizeSyntheticPhone(std::u16string_view value, std::u16string_view salt) {
  if (value.empty()) return {};
  const std::string h = SaltedHash(value, salt);
  // Four hex digits reduced to two decimals: "01f7" is 503, which ends the number in 03. Only 100
  // results exist, so repeats are normal in a larger column.
  return u"+1-555-01" + Digits(HexValue(std::string_view(h).substr(0, 4)) % 100, 2);
}

std::u16string SanitizeSyntheticCard(std::u16string_view value, std::u16string_view salt) {
  if (value.empty()) return {};
  const std::string h = SaltedHash(value, salt);
  // Four hex digits are at most 65535, and the remainder gives the last group: "ffff" ends in
  // 5535. At most 10000 different numbers come out.
  return u"4000-1234-5678-" + Digits(HexValue(std::string_view(h).substr(0, 4)) % 10000, 4);
}

// Code 0 and any unknown code return the value unchanged, so a column without a rule may pass
// through here as well.
std::u16string SanitizeValue(std::u16string_view value, int64_t code, std::u16string_view salt) {
  switch (code) {
    case kSanitizeHash: return SanitizeHash(value, salt);
    case kSanitizeMaskEmail: return SanitizeMaskEmail(value);
    case kSanitizeMaskCard: return SanitizeMaskCard(value);
    case kSanitizeSyntheticName: return SanitizeSyntheticName(value, salt);
    case kSanitizeSyntheticEmail: return SanitizeSyntheticEmail(value, salt);
    case kSanitizeSyntheticPhone: return SanitizeSyntheticPhone(value, salt);
    case kSanitizeSyntheticCard: return SanitizeSyntheticCard(value, salt);
    default: return std::u16string(value);
  }
}

std::u16string GenerateExportSalt() {
  using namespace std::chrono;
  const int64_t ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  const int64_t seconds = duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch()).count();
  char seed[128];
  // The longest seed is 59 characters (two numbers of up to 20, two of up to 8 and three
  // separators), so the buffer never cuts it.
  std::snprintf(seed, sizeof seed, "%lld_%lld_%X_%X", static_cast<long long>(ms), static_cast<long long>(seconds),
                RandomBelow2Pow31(), RandomBelow2Pow31());
  return AsciiToUtf16(Sha256Hex(seed));
}
