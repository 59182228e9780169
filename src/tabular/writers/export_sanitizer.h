// The export sanitizer: per-column hashing, masking and synthetic values, so that an exported
// data set can leave the machine without its personal data.
//
// A rules text ("email:mask_email, 0:hash") names a rule per column, by 0-based output index or
// by header name (compared trimmed and lower-cased). The writers turn it into one rule code per
// output column and pass every cell of a ruled column through SanitizeValue. Hashing and the
// synthetic values depend only on the value and the salt: files sanitized with one salt can
// still be joined on such a column. The salt travels with the export job; it is never logged or
// stored in the settings.
//
// Text is UTF-16; "trim" removes spaces (code 32) only. An empty value stays empty under every
// rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum SanitizeRuleCode : int64_t {
  kSanitizeNone = 0,
  kSanitizeHash = 1,
  kSanitizeMaskEmail = 2,
  kSanitizeMaskCard = 3,
  kSanitizeSyntheticName = 4,
  kSanitizeSyntheticEmail = 5,
  kSanitizeSyntheticPhone = 6,
  kSanitizeSyntheticCard = 7,
};

struct SanitizeRuleItem {
  int64_t columnIndex = -1;  // 0-based output column, -1 when given by name
  std::u16string columnName;
  int64_t ruleCode = 0;
  std::u16string ruleName;   // as written (trimmed)
};

struct SanitizerContext {
  std::u16string salt;
  std::vector<SanitizeRuleItem> rules;  // in the order of the rules text
  std::u16string firstMalformed;        // the first item without a ":", skipped ("" when none)
  std::vector<int32_t> ruleCodes;       // one per output column; empty when none was made
  int64_t ruleCodeCount = 0;
};

// The synthetic-name lists (24 each), fixed for the program's life.
extern const char16_t* const kSyntheticFirstNames[24];
extern const char16_t* const kSyntheticLastNames[24];

int64_t SanitizeRuleFromName(std::u16string_view name);
std::u16string SanitizeRuleName(int64_t code);
int64_t SuggestSanitizeRule(std::u16string_view columnName);

void InitSanitizer(SanitizerContext* context, std::u16string_view salt);  // empty salt: a new one
void InitSanitizerWithSalt(SanitizerContext* context, std::u16string_view salt);
int ParseSanitizeRules(std::u16string_view rulesText, SanitizerContext* context);
int MapSanitizeRulesToColumns(SanitizerContext* context, int64_t columnCount,
                              const std::vector<std::u16string>& headerNames);
void FreeSanitizer(SanitizerContext* context);
// "" when every parsed rule names a known rule (none, which keeps its column, among them) and a
// column of the data; else one sentence for the first that does not (a rules text that changes
// nothing by mistake is an error, not a silent export).
std::u16string CheckSanitizeRules(const SanitizerContext& context, int64_t columnCount,
                                  const std::vector<std::u16string>& headerNames);

std::u16string SanitizeValue(std::u16string_view value, int64_t code, std::u16string_view salt);
std::u16string SanitizeHash(std::u16string_view value, std::u16string_view salt);
std::u16string SanitizeMaskEmail(std::u16string_view value);
std::u16string SanitizeMaskCard(std::u16string_view value);
std::u16string SanitizeSyntheticName(std::u16string_view value, std::u16string_view salt);
std::u16string SanitizeSyntheticEmail(std::u16string_view value, std::u16string_view salt);
std::u16string SanitizeSyntheticPhone(std::u16string_view value, std::u16string_view salt);
std::u16string SanitizeSyntheticCard(std::u16string_view value, std::u16string_view salt);

// A new salt: SHA-256 (64 lower-case hex digits) of a seed made of the millisecond clock, the
// time of day and two random numbers from the kernel's generator.
std::u16string GenerateExportSalt();

// SHA-256 of bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);
