// Patterns over UTF-8 bytes through PCRE2's 8-bit library; see regex_bytes.h.
//
// This file alone speaks to the 8-bit library: the program-wide PCRE2_CODE_UNIT_WIDTH (16, for
// the wrapper) is replaced before pcre2.h is read.
#include "core/text/regex/regex_bytes.h"

#undef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <string>

#include "core/text/regex/regex.h"
#include "core/text/regex/regex_budget.h"
#include "core/text/text_utf.h"

namespace {

// The JIT stack starts small and may grow to this size, as the wrapper's does.
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 1024 * 1024;

// What one thread needs to match: a match data with room for the whole match only (groups are not
// read here), a match context with the program-wide limits, and a JIT stack of its own. Inside a
// search call (core/text/regex/regex_budget.h) the match limit is the quick one: a match that reaches it
// answers -1, and the wrapper, which counts such matches, redoes it.
struct ThreadMatchSetup {
  pcre2_match_data* data = nullptr;
  pcre2_match_context* context = nullptr;
  pcre2_jit_stack* stack = nullptr;
  RegexLimits limits{0, 0, 0};
  uint32_t matchLimit = 0;  // what the context holds: limits.matchLimit, or the quick limit
  ThreadMatchSetup() {
    data = pcre2_match_data_create(1, nullptr);
    context = pcre2_match_context_create(nullptr);
    stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    if (context && stack) pcre2_jit_stack_assign(context, nullptr, stack);
  }
  ~ThreadMatchSetup() {
    if (data) pcre2_match_data_free(data);
    if (context) pcre2_match_context_free(context);
    if (stack) pcre2_jit_stack_free(stack);
  }
  bool Ready() {
    if (!data || !context || !stack) return false;
    const RegexLimits now = RegexGetLimits();
    if (now.depthLimit != limits.depthLimit || now.heapLimitKiB != limits.heapLimitKiB) {
      pcre2_set_depth_limit(context, now.depthLimit);
      pcre2_set_heap_limit(context, now.heapLimitKiB);
    }
    limits = now;
    const RegexBudget* budget = CurrentRegexBudget();
    if (budget && budget->Spent()) return false;
    const uint32_t wanted = budget ? std::min(G_RegexQuickStepLimit, now.matchLimit) : now.matchLimit;
    if (wanted != matchLimit) {
      pcre2_set_match_limit(context, wanted);
      matchLimit = wanted;
    }
    return true;
  }
};

ThreadMatchSetup& ThisThread() {
  thread_local ThreadMatchSetup setup;
  return setup;
}

pcre2_code* CompileJit(const std::string& pattern, uint32_t options) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error,
                                   &offset, nullptr);
  if (!code) return nullptr;
  if (pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) {
    pcre2_code_free(code);  // without the JIT the 16-bit road is as fast: not worth a second engine
    return nullptr;
  }
  return code;
}

int RunMatch(const pcre2_code* code, const unsigned char* subject, int64_t length, int64_t start, int64_t* s,
             int64_t* e) {
  ThreadMatchSetup& t = ThisThread();
  if (!code || !t.Ready()) return -1;
  const int rc = pcre2_jit_match(code, reinterpret_cast<PCRE2_SPTR>(subject ? subject : reinterpret_cast<const unsigned char*>("")),
                                 PCRE2_SIZE(length), PCRE2_SIZE(start), 0, t.data, t.context);
  if (rc >= 0) {  // 0: the one-pair vector was too small for the groups, the whole match is there
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(t.data);
    *s = int64_t(ov[0]);
    *e = int64_t(ov[1]);
    return 1;
  }
  return rc == PCRE2_ERROR_NOMATCH ? 0 : -1;
}

}  // namespace

struct ByteRegex::Code {
  pcre2_code* line = nullptr;
  pcre2_code* block = nullptr;
  ~Code() {
    if (line) pcre2_code_free(line);
    if (block) pcre2_code_free(block);
  }
};

ByteRegex::ByteRegex() = default;
ByteRegex::~ByteRegex() = default;

bool PatternFitsByteRegex(std::u16string_view pattern) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char16_t c = pattern[i];
    if (IsHighSurrogate(c) && i + 1 < pattern.size() && IsLowSurrogate(pattern[i + 1])) {
      ++i;
      continue;
    }
    if (IsHighSurrogate(c) || IsLowSurrogate(c)) return false;  // no UTF-8 form: the wrapper answers
    if (c == u'\\' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == u'C') return false;  // one code unit: a byte here, a UTF-16 unit there
      ++i;
    }
  }
  return true;
}

bool ByteRegex::Compile(std::u16string_view pattern, uint32_t flags, bool lineBlocks) {
  code_.reset();
  if (!PatternFitsByteRegex(pattern)) return false;
  auto code = std::make_unique<Code>();
  const uint32_t options = flags | PCRE2_UTF | PCRE2_UCP;
  const std::string utf8 = Utf16ToUtf8(pattern);
  code->line = CompileJit(utf8, options);
  if (!code->line) return false;
  if (lineBlocks) code->block = CompileJit("(*ANYCRLF)" + utf8, options | PCRE2_MULTILINE);
  code_ = std::move(code);
  return true;
}

bool ByteRegex::HasBlockForm() const { return code_ && code_->block; }

int ByteRegex::Match(const unsigned char* subject, int64_t length, int64_t start, int64_t* s, int64_t* e) const {
  return code_ ? RunMatch(code_->line, subject, length, start, s, e) : -1;
}

int ByteRegex::MatchBlock(const unsigned char* subject, int64_t length, int64_t start, int64_t* s, int64_t* e) const {
  return HasBlockForm() ? RunMatch(code_->block, subject, length, start, s, e) : -1;
}
