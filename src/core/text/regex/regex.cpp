// The regular-expression wrapper over PCRE2 (16-bit, UTF, Unicode properties, JIT).
//
// Layout:
//   - The registry maps handle numbers to shared, immutable CompiledRegex records. It is guarded
//     by a reader-writer lock that is held only for the lookup or the insertion, never while
//     PCRE2 runs.
//   - Each thread keeps a small map handle -> IterState (its own match data, subject, offsets,
//     last match, substitution error) and one MatchSetup (match context with limits and a JIT
//     stack of its own: a JIT stack must never be used by two threads at once).
//   - A freed handle's entry is marked `freed`; threads that still hold it in their state see the
//     mark on their next call and drop their state. The PCRE2 code is released when the last
//     state, handle or compile-cache slot that holds the record lets go of it.
//   - Handles of one pattern compiled again share its record through a small cache of recent
//     compiles (CompileAndRegister); a record never changes once made, so sharing is safe.
//
//   - A handle asked for with the JIT matches with the interpreter until its calls have covered
//     enough subject (kJitAtOnceUnits, kJitAfterUnits); then a JIT-compiled copy of its code is
//     made once and published, and every later match uses it.
//
//   - Inside a search call (core/text/regex/regex_budget.h) a match runs first under the thread's quick
//     context (a low per-start limit); one that reaches it runs again on the handle's counting
//     form, compiled on first need, whose callouts charge the call's budget.
//
// Invariants:
//   1. Handles are counted from 1001 and never reused; 0 is never a handle.
//   2. A CompiledRegex never changes after registration (so it is safe to share).
//   3. IterState.nextOffset <= subject length + 1; a value beyond the length means "finished".
//   4. IterState.groupCount > 0 exactly when the state holds a match that the accessors may read.
#include "core/text/regex/regex.h"

#include "core/text/regex/regex_handles.h"

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 16
#endif
#include <pcre2.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "core/text/number_text.h"
#include "core/text/regex/regex_jit_safety.h"
#include "core/text/regex/regex_budget.h"
#include "core/text/text_utf.h"

namespace {

static_assert(sizeof(char16_t) == sizeof(PCRE2_UCHAR16));

// The JIT pays for its compile only over long subjects or heavy matches: a pattern asked for
// with it is interpreted until one match call covers kJitAtOnceUnits of subject, its calls
// together kJitAfterUnits, or an interpreted match backtracks past the quick step limit of a
// search (regex_budget.h). A pattern used once on a short line (a filter typed once, a fuzzer's
// input) is never compiled, and no interpreted match can run long before the JIT takes over.
constexpr int64_t kJitAtOnceUnits = 256;
constexpr int64_t kJitAfterUnits = 4096;

struct CompiledRegex {
  pcre2_code* code = nullptr;    // compiled with MATCH_INVALID_UTF: any subject is safe; never JIT-compiled
  // Without the JIT, a MATCH_INVALID_UTF pattern re-validates the rest of the subject on every
  // call, which makes iterating a big subject quadratic. For subjects that are valid UTF-16 the
  // interpreter therefore uses this second compile without it, with NO_UTF_CHECK: made at once
  // for a pattern the JIT will not take, else when the JIT compile fails.
  mutable std::atomic<pcre2_code*> strict{nullptr};
  std::u16string pattern;
  uint32_t options = 0;          // the compile options of `code`
  bool jitWanted = false;        // the JIT was asked for and may take the pattern
  bool ownLimits = false;        // `limits` replace the program-wide ones for this handle
  RegexLimits limits;
  // The JIT-compiled copy of `code`, made once the handle has matched enough text (a copy, so
  // that threads interpreting `code` meanwhile never see it change); null until then.
  mutable std::atomic<int64_t> unitsSeen{0};
  mutable std::atomic<bool> jitTried{false};
  mutable std::once_flag jitOnce;
  mutable std::atomic<pcre2_code*> jitted{nullptr};
  // The counting form (`code` with a callout before every item), made on the first match that
  // needs counting; null when it could not be made.
  mutable std::once_flag countedOnce;
  mutable pcre2_code* counted = nullptr;
  ~CompiledRegex() {
    if (code) pcre2_code_free(code);
    if (pcre2_code* s = strict.load()) pcre2_code_free(s);
    if (pcre2_code* j = jitted.load()) pcre2_code_free(j);
    if (counted) pcre2_code_free(counted);
  }

  pcre2_code* CompileStrict() const {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    auto text = reinterpret_cast<PCRE2_SPTR16>(pattern.empty() ? u"" : pattern.data());
    return pcre2_compile(text, pattern.size(), options & ~static_cast<uint32_t>(PCRE2_MATCH_INVALID_UTF), &errorCode,
                         &errorOffset, nullptr);
  }

  // The JIT code for a match over `units` of subject, compiled when this match makes it due or
  // `now` asks for it; null while the pattern is interpreted.
  const pcre2_code* JitFor(int64_t units, bool now = false) const {
    if (!jitWanted) return nullptr;
    if (const pcre2_code* j = jitted.load(std::memory_order_acquire)) return j;
    if (jitTried.load(std::memory_order_acquire)) return nullptr;
    if (!now && units < kJitAtOnceUnits &&
        unitsSeen.fetch_add(units, std::memory_order_relaxed) + units < kJitAfterUnits)
      return nullptr;
    std::call_once(jitOnce, [this] {
      pcre2_code* copy = pcre2_code_copy(code);
      if (copy && pcre2_jit_compile(copy, PCRE2_JIT_COMPLETE) == 0) {
        jitted.store(copy, std::memory_order_release);
      } else {
        // A pattern the JIT cannot take, or would run past its limit, stays with the interpreter.
        if (copy) pcre2_code_free(copy);
        strict.store(CompileStrict(), std::memory_order_release);
      }
      jitTried.store(true, std::memory_order_release);
    });
    return jitted.load(std::memory_order_acquire);
  }
};
using CompiledPtr = std::shared_ptr<CompiledRegex>;

// One handle: its compiled pattern (which handles of the same pattern may share) and its mark.
struct HandleEntry {
  CompiledPtr compiled;
  std::atomic<bool> freed{false};
};
using EntryPtr = std::shared_ptr<HandleEntry>;

std::shared_mutex g_registryLock;
std::unordered_map<int64_t, EntryPtr>& Registry() {
  static auto* map = new std::unordered_map<int64_t, EntryPtr>();  // lives for the whole run
  return *map;
}
std::atomic<int64_t> g_handleCounter{1000};

std::atomic<uint32_t> g_matchLimit{RegexLimits{}.matchLimit};
std::atomic<uint32_t> g_depthLimit{RegexLimits{}.depthLimit};
std::atomic<uint32_t> g_heapLimit{RegexLimits{}.heapLimitKiB};
std::atomic<uint64_t> g_limitsGeneration{1};

// JIT stack: starts small, may grow to this size (the JIT's recursion lives here, not on the
// thread's own stack).
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 1024 * 1024;

struct MatchSetup {
  pcre2_match_context* context = nullptr;
  pcre2_jit_stack* jitStack = nullptr;
  uint64_t generation = 0;
  // For handles with limits of their own: a second context sharing the JIT stack, whose limits
  // are set before each use (three stores, cheaper than a context per handle).
  pcre2_match_context* ownLimitsContext = nullptr;
  // Inside a search call: the quick try's context and the counting form's (with the callout).
  // The quick one's limits are set again only when the limits or the quick step limit changed.
  pcre2_match_context* quickContext = nullptr;
  uint64_t quickGeneration = 0;
  uint32_t quickSteps = 0;
  pcre2_match_context* countedContext = nullptr;
  ~MatchSetup() {
    for (pcre2_match_context* c : {context, ownLimitsContext, quickContext, countedContext})
      if (c) pcre2_match_context_free(c);
    if (jitStack) pcre2_jit_stack_free(jitStack);
  }
};

struct IterState {
  EntryPtr entry;  // the handle's entry, for its `freed` mark
  CompiledPtr compiled;
  pcre2_match_data* matchData = nullptr;  // the iteration's last match
  pcre2_match_data* rangeData = nullptr;  // scratch for RegexMatchRange, created on first use
  std::u16string owned;                   // the subject copy (empty when borrowed)
  const char16_t* subject = nullptr;
  int64_t length = 0;
  int64_t nextOffset = 0;
  int64_t matchPosition = 0;  // 1-based, 0 = none
  int64_t matchLength = 0;
  int64_t groupCount = 0;      // what pcre2_match returned for the last match, 0 = none
  bool subjectValid = false;   // the subject is well-formed UTF-16 (checked once, without JIT)
  const pcre2_code* lastCode = nullptr;  // the code object that produced the last match
  int substitutionError = 0;   // last failed substitution on this thread, kept until replaced
  IterState() = default;
  IterState(const IterState&) = delete;
  IterState& operator=(const IterState&) = delete;
  ~IterState() {
    if (matchData) pcre2_match_data_free(matchData);
    if (rangeData) pcre2_match_data_free(rangeData);
  }
};

struct ThreadRegexState {
  std::unordered_map<int64_t, std::unique_ptr<IterState>> states;
  MatchSetup setup;
  std::u16string lastError;
  RegexBudget* budget = nullptr;  // of the search this thread works for (regex_budget.h), or null
};

ThreadRegexState& ThisThread() {
  thread_local ThreadRegexState state;
  return state;
}

// This thread's match context, rebuilt when the limits changed since it was made.
pcre2_match_context* MatchContext() {
  MatchSetup& s = ThisThread().setup;
  const uint64_t gen = g_limitsGeneration.load(std::memory_order_acquire);
  if (s.context && s.generation == gen) return s.context;
  if (!s.context) {
    s.context = pcre2_match_context_create(nullptr);
    if (!s.context) return nullptr;
    s.jitStack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    if (s.jitStack) pcre2_jit_stack_assign(s.context, nullptr, s.jitStack);
  }
  pcre2_set_match_limit(s.context, g_matchLimit.load());
  pcre2_set_depth_limit(s.context, g_depthLimit.load());
  pcre2_set_heap_limit(s.context, g_heapLimit.load());
  s.generation = gen;
  return s.context;
}

// The match context for a match of `c`: the thread's own, or, for a handle with limits of its
// own, the second context set to them.
pcre2_match_context* MatchContextFor(const CompiledRegex& c) {
  pcre2_match_context* shared = MatchContext();
  if (!c.ownLimits || !shared) return shared;
  MatchSetup& s = ThisThread().setup;
  if (!s.ownLimitsContext) {
    s.ownLimitsContext = pcre2_match_context_create(nullptr);
    if (!s.ownLimitsContext) return nullptr;
    if (s.jitStack) pcre2_jit_stack_assign(s.ownLimitsContext, nullptr, s.jitStack);
  }
  pcre2_set_match_limit(s.ownLimitsContext, c.limits.matchLimit ? c.limits.matchLimit : g_matchLimit.load());
  pcre2_set_depth_limit(s.ownLimitsContext, c.limits.depthLimit ? c.limits.depthLimit : g_depthLimit.load());
  pcre2_set_heap_limit(s.ownLimitsContext, c.limits.heapLimitKiB ? c.limits.heapLimitKiB : g_heapLimit.load());
  return s.ownLimitsContext;
}

EntryPtr LookupEntry(int64_t handle) {
  if (handle <= 0) return nullptr;
  std::shared_lock lock(g_registryLock);
  auto it = Registry().find(handle);
  return it == Registry().end() ? nullptr : it->second;
}

CompiledPtr Lookup(int64_t handle) {
  EntryPtr entry = LookupEntry(handle);
  return entry ? entry->compiled : nullptr;
}

// Drops the states of handles that were freed (from any thread); keeps the map small when a
// thread touches many short-lived handles.
void SweepFreedStates(ThreadRegexState& t) {
  for (auto it = t.states.begin(); it != t.states.end();) {
    if (it->second->entry->freed.load(std::memory_order_acquire)) {
      it = t.states.erase(it);
    } else {
      ++it;
    }
  }
}

// This thread's state for a live handle, or null. `create` makes one on first use.
IterState* StateFor(int64_t handle, bool create) {
  if (handle <= 0) return nullptr;
  ThreadRegexState& t = ThisThread();
  auto it = t.states.find(handle);
  if (it != t.states.end()) {
    if (!it->second->entry->freed.load(std::memory_order_acquire)) return it->second.get();
    t.states.erase(it);
    return nullptr;  // freed: the handle is gone for good
  }
  if (!create) {
    // Accessors on a live handle that this thread never iterated answer like an empty state;
    // the caller treats null as "nothing", which is the same answer.
    return nullptr;
  }
  EntryPtr entry = LookupEntry(handle);
  if (!entry) return nullptr;
  auto state = std::make_unique<IterState>();
  state->matchData = pcre2_match_data_create_from_pattern(entry->compiled->code, nullptr);
  if (!state->matchData) return nullptr;
  state->compiled = entry->compiled;
  state->entry = std::move(entry);
  if (t.states.size() >= 16) SweepFreedStates(t);
  return t.states.emplace(handle, std::move(state)).first->second.get();
}

void SetLastError(std::u16string text) { ThisThread().lastError = std::move(text); }

std::u16string ErrorMessageOf(int code) {
  PCRE2_UCHAR16 buffer[256];
  int n = pcre2_get_error_message(code, buffer, 256);
  if (n < 0) return u"unknown error";
  std::u16string text(reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(n));
  size_t b = text.find_first_not_of(u' ');
  if (b == std::u16string::npos) return {};
  size_t e = text.find_last_not_of(u' ');
  return text.substr(b, e - b + 1);
}

void NoteMatchError(int code) {
  SetLastError(u"PCRE2 match error " + FormatIntU16(code) + u": " + ErrorMessageOf(code));
}

bool IsWellFormedUtf16(const char16_t* s, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if (c < 0xD800 || c > 0xDFFF) continue;
    if (IsLowSurrogate(c) || i + 1 >= n || !IsLowSurrogate(s[i + 1])) return false;
    ++i;
  }
  return true;
}

// One PCRE2 match in the context `mc`; > 0 match (group count), PCRE2_ERROR_NOMATCH, or another
// negative error. `knownValid`: the subject was checked to be well-formed UTF-16. *used names the
// code object that ran (a substitution of that match must name the same one).
// Surrogates in a subject: the two engines take a start inside a pair, or a lone surrogate, each
// their own way, so a handle asked for with the JIT meets such a subject on its JIT code (the
// answers must not depend on whether the JIT took over yet). Interpreted subjects are short.
bool HasSurrogate(const char16_t* s, int64_t n) {
  for (int64_t i = 0; i < n; ++i)
    if (s[i] >= 0xD800 && s[i] <= 0xDFFF) return true;
  return false;
}

// The JIT code for a match of `c` from `offset` of a subject of `length` units, or null while
// the handle is interpreted (see CompiledRegex::JitFor). A long subject, or one with
// surrogates, takes the JIT at once; only short ones are ever scanned for surrogates.
const pcre2_code* JitForSubject(const CompiledRegex& c, const char16_t* subject, int64_t length, int64_t offset) {
  if (!c.jitWanted) return nullptr;
  if (const pcre2_code* j = c.jitted.load(std::memory_order_acquire)) return j;
  return c.JitFor(length - offset, length >= kJitAtOnceUnits || HasSurrogate(subject, length));
}

int RunMatchIn(const CompiledRegex& c, pcre2_match_context* mc, const char16_t* subject, int64_t length,
               int64_t offset, pcre2_match_data* md, bool knownValid, const pcre2_code** used) {
  auto s = reinterpret_cast<PCRE2_SPTR16>(subject ? subject : u"");
  if (used) *used = c.code;
  const pcre2_code* jit = mc ? JitForSubject(c, subject, length, offset) : nullptr;
  if (jit) {
    // The JIT entry skips the option checks; the pattern was compiled with MATCH_INVALID_UTF,
    // so no UTF check of the subject is needed either.
    if (used) *used = jit;
    return pcre2_jit_match(jit, s, static_cast<PCRE2_SIZE>(length), static_cast<PCRE2_SIZE>(offset), 0, md, mc);
  }
  const pcre2_code* strict = c.strict.load(std::memory_order_acquire);
  if (knownValid && strict) {
    // A start inside a surrogate pair begins at the next character, as the checked road does.
    if (offset > 0 && offset < length && IsLowSurrogate(subject[offset]) && IsHighSurrogate(subject[offset - 1])) {
      ++offset;
    }
    if (used) *used = strict;
    return pcre2_match(strict, s, static_cast<PCRE2_SIZE>(length), static_cast<PCRE2_SIZE>(offset),
                       PCRE2_NO_UTF_CHECK, md, mc);
  }
  return pcre2_match(c.code, s, static_cast<PCRE2_SIZE>(length), static_cast<PCRE2_SIZE>(offset), 0, md,
                     mc);
}

// A context of this thread that shares its JIT stack, made on first use; null without memory.
pcre2_match_context* ExtraContext(pcre2_match_context*& slot) {
  if (!slot && MatchContext()) {
    slot = pcre2_match_context_create(nullptr);
    MatchSetup& s = ThisThread().setup;
    if (slot && s.jitStack) pcre2_jit_stack_assign(slot, nullptr, s.jitStack);
  }
  return slot;
}

// Counting: every callout of the counting form is one step; the steps are charged to the budget
// in batches, and the match is stopped with the match limit's error once it is spent.
constexpr int64_t kStepBatch = 256;

struct StepCount {
  RegexBudget* budget = nullptr;
  int64_t pending = 0;
};

int CountStep(pcre2_callout_block*, void* data) {
  auto* count = static_cast<StepCount*>(data);
  if (++count->pending < kStepBatch) return 0;
  const bool left = count->budget->Take(count->pending);
  count->pending = 0;
  return left ? 0 : PCRE2_ERROR_MATCHLIMIT;
}

const pcre2_code* CountedCode(const CompiledRegex& c) {
  std::call_once(c.countedOnce, [&c] {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    auto text = reinterpret_cast<PCRE2_SPTR16>(c.pattern.empty() ? u"" : c.pattern.data());
    c.counted = pcre2_compile(text, c.pattern.size(), c.options | PCRE2_AUTO_CALLOUT, &errorCode, &errorOffset,
                              nullptr);
    // Heavy matches come here: the JIT pays for itself at once (else the interpreter counts).
    if (c.counted && c.jitWanted) pcre2_jit_compile(c.counted, PCRE2_JIT_COMPLETE);
  });
  return c.counted;
}

// The match again on the counting form, every step charged to `budget`.
int RunCountedMatch(const CompiledRegex& c, const char16_t* subject, int64_t length, int64_t offset,
                    pcre2_match_data* md, const pcre2_code** used, RegexBudget& budget) {
  const pcre2_code* counted = CountedCode(c);
  pcre2_match_context* mc = ExtraContext(ThisThread().setup.countedContext);
  if (!counted || !mc) return PCRE2_ERROR_MATCHLIMIT;
  StepCount count{&budget, 0};
  const RegexLimits limits = RegexGetLimits();
  // PCRE2's own count of one start position cannot go past what is left either.
  const int64_t left = std::clamp<int64_t>(budget.Left(), 1, limits.matchLimit);
  pcre2_set_match_limit(mc, uint32_t(left));
  pcre2_set_depth_limit(mc, limits.depthLimit);
  pcre2_set_heap_limit(mc, limits.heapLimitKiB);
  pcre2_set_callout(mc, CountStep, &count);
  if (used) *used = counted;
  auto s = reinterpret_cast<PCRE2_SPTR16>(subject ? subject : u"");
  const int rc = pcre2_match(counted, s, static_cast<PCRE2_SIZE>(length), static_cast<PCRE2_SIZE>(offset), 0, md, mc);
  if (count.pending > 0) budget.Take(count.pending);
  if (rc == PCRE2_ERROR_MATCHLIMIT && !budget.Spent()) budget.Take(budget.Left() + 1);
  return rc;
}

// The thread's context of the quick first run inside a search call, set to the limits of the moment.
pcre2_match_context* QuickContext(MatchSetup& setup) {
  pcre2_match_context* quick = ExtraContext(setup.quickContext);
  if (!quick) return nullptr;
  const uint64_t generation = g_limitsGeneration.load(std::memory_order_acquire);
  if (setup.quickGeneration != generation || setup.quickSteps != G_RegexQuickStepLimit) {
    const RegexLimits limits = RegexGetLimits();
    pcre2_set_match_limit(quick, std::min(G_RegexQuickStepLimit, limits.matchLimit));
    pcre2_set_depth_limit(quick, limits.depthLimit);
    pcre2_set_heap_limit(quick, limits.heapLimitKiB);
    setup.quickGeneration = generation;
    setup.quickSteps = G_RegexQuickStepLimit;
  }
  return quick;
}

// One match of `c`, inside a search call charged to its budget (see regex_budget.h).
int RunMatch(const CompiledRegex& c, const char16_t* subject, int64_t length, int64_t offset,
             pcre2_match_data* md, bool knownValid = false, const pcre2_code** used = nullptr) {
  ThreadRegexState& t = ThisThread();
  RegexBudget* budget = c.ownLimits ? nullptr : t.budget;
  if (!budget) return RunMatchIn(c, MatchContextFor(c), subject, length, offset, md, knownValid, used);
  if (budget->Spent()) return PCRE2_ERROR_MATCHLIMIT;
  pcre2_match_context* quick = QuickContext(t.setup);
  if (!quick) return PCRE2_ERROR_MATCHLIMIT;
  int rc = RunMatchIn(c, quick, subject, length, offset, md, knownValid, used);
  if (rc == PCRE2_ERROR_MATCHLIMIT && c.JitFor(0) == nullptr && c.JitFor(0, true) != nullptr) {
    // A heavy match is what the JIT is for: the quick try again on its code (the JIT counts its
    // steps more coarsely, so fewer such matches need counting).
    rc = RunMatchIn(c, quick, subject, length, offset, md, knownValid, used);
  }
  if (rc != PCRE2_ERROR_MATCHLIMIT) return rc;
  if (!budget->Take(std::min(G_RegexQuickStepLimit, g_matchLimit.load()))) return rc;
  return RunCountedMatch(c, subject, length, offset, md, used, *budget);
}

void ClearMatch(IterState& st) {
  st.matchPosition = 0;
  st.matchLength = 0;
  st.groupCount = 0;
}

int BeginIteration(int64_t handle, std::u16string_view subject, int64_t start, bool copy) {
  IterState* st = StateFor(handle, true);
  if (!st) return 0;
  if (copy) {
    st->owned.assign(subject);
    st->subject = st->owned.data();
  } else {
    st->owned.clear();
    st->owned.shrink_to_fit();
    st->subject = subject.data();
  }
  st->length = static_cast<int64_t>(subject.size());
  // Only the strict interpreter form needs to know (see CompiledRegex::strict).
  const CompiledRegex& c = *st->compiled;
  st->subjectValid = !c.jitted.load(std::memory_order_acquire) && c.strict.load(std::memory_order_acquire) &&
                     IsWellFormedUtf16(st->subject, st->length);
  st->nextOffset = start < 0 ? 0 : (start > st->length ? st->length : start);
  ClearMatch(*st);
  return 1;
}

// Start and end of group g of the state's last match, or false.
bool GroupSpan(const IterState* st, int64_t group, PCRE2_SIZE* start, PCRE2_SIZE* end) {
  if (!st || group < 0 || group >= st->groupCount) return false;
  PCRE2_SIZE* ov = pcre2_get_ovector_pointer(st->matchData);
  *start = ov[2 * group];
  *end = ov[2 * group + 1];
  return *start != PCRE2_UNSET;
}

int64_t SubstituteWith(const pcre2_code* code, std::u16string_view subject, std::u16string_view replacement,
                       uint32_t options, pcre2_match_data* matchData, pcre2_match_context* mc, std::u16string* out,
                       size_t expectedLength) {
  auto subj = reinterpret_cast<PCRE2_SPTR16>(subject.empty() ? u"" : subject.data());
  auto repl = reinterpret_cast<PCRE2_SPTR16>(replacement.empty() ? u"" : replacement.data());
  size_t capacity = 2 * (expectedLength + replacement.size() + 256);
  if (capacity < 1024) capacity = 1024;
  std::u16string buffer(capacity, u'\0');
  PCRE2_SIZE outLength = capacity;
  int rc = pcre2_substitute(code, subj, subject.size(), 0, options | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH,
                            matchData, mc, repl, replacement.size(),
                            reinterpret_cast<PCRE2_UCHAR16*>(buffer.data()), &outLength);
  if (rc == PCRE2_ERROR_NOMEMORY || (rc >= 0 && outLength > capacity)) {
    capacity = outLength + 32;
    buffer.assign(capacity, u'\0');
    outLength = capacity;
    rc = pcre2_substitute(code, subj, subject.size(), 0, options, matchData, mc, repl, replacement.size(),
                          reinterpret_cast<PCRE2_UCHAR16*>(buffer.data()), &outLength);
  }
  if (rc < 0) return rc;
  buffer.resize(outLength);
  *out = std::move(buffer);
  return rc;
}

// The matches a substitution of `subject` makes, run one by one and charged to the thread's
// budget: false when one fails (the budget spent among them).
bool ChargeSubstitutionMatches(const CompiledRegex& c, std::u16string_view subject, uint32_t options) {
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(c.code, nullptr);
  if (!md) return false;
  const auto length = static_cast<int64_t>(subject.size());
  bool ok = true;
  for (int64_t offset = 0; offset <= length;) {
    const int rc = RunMatch(c, subject.empty() ? u"" : subject.data(), length, offset, md);
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc < 0) {
      ok = false;
      break;
    }
    if (!(options & PCRE2_SUBSTITUTE_GLOBAL)) break;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    offset = std::max(offset + 1, static_cast<int64_t>(ov[1] > ov[0] ? ov[1] : ov[1] + 1));
  }
  pcre2_match_data_free(md);
  return ok;
}

int64_t SubstituteInto(const CompiledRegex& c, const pcre2_code* code, std::u16string_view subject,
                       std::u16string_view replacement, uint32_t options, pcre2_match_data* matchData,
                       std::u16string* out, size_t expectedLength) {
  pcre2_match_context* mc = MatchContextFor(c);
  // Inside a search call a substitution is bounded as its matches are (regex_budget.h): it runs
  // under the quick per-start limit first, and one that reaches it is made with the full limits
  // only once its matches, run again one by one, were charged within what the budget has left.
  RegexBudget* budget = c.ownLimits ? nullptr : ThisThread().budget;
  const bool searchesAgain = !(options & PCRE2_SUBSTITUTE_MATCHED);
  if (budget && searchesAgain) {
    if (budget->Spent()) return PCRE2_ERROR_MATCHLIMIT;
    if (pcre2_match_context* quick = QuickContext(ThisThread().setup)) {
      const int64_t rc = SubstituteWith(code, subject, replacement, options, matchData, quick, out, expectedLength);
      if (rc != PCRE2_ERROR_MATCHLIMIT) return rc;
    }
    if (!ChargeSubstitutionMatches(c, subject, options)) return PCRE2_ERROR_MATCHLIMIT;
  }
  return SubstituteWith(code, subject, replacement, options, matchData, mc, out, expectedLength);
}

}  // namespace

namespace {

// Recently compiled patterns, for a program that compiles the same ones again and again (a
// filter typed again, a fuzzer's fixed recipes): a new handle of one of them shares its compiled
// code, which never changes, instead of compiling it again. A compile error is kept with its
// text. Handles with limits of their own are compiled each time.
struct CachedCompile {
  std::u16string pattern;
  uint32_t flags = 0;
  int useJit = 0;
  CompiledPtr compiled;   // null for a pattern that does not compile
  std::u16string error;   // then its error text
};
constexpr size_t kCompileCacheSize = 32;
std::mutex g_compileCacheLock;
std::deque<CachedCompile>& CompileCache() {
  static auto* cache = new std::deque<CachedCompile>();  // lives for the whole run
  return *cache;
}

// The cached compile of the pattern, moved to the front; false when there is none.
bool FindCachedCompile(std::u16string_view pattern, uint32_t flags, int useJit, CachedCompile& out) {
  std::lock_guard lock(g_compileCacheLock);
  auto& cache = CompileCache();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->flags != flags || it->useJit != useJit || it->pattern != pattern) continue;
    out = *it;
    if (it != cache.begin()) {
      CachedCompile hit = std::move(*it);
      cache.erase(it);
      cache.push_front(std::move(hit));
    }
    return true;
  }
  return false;
}

void RememberCompile(CachedCompile entry) {
  std::lock_guard lock(g_compileCacheLock);
  auto& cache = CompileCache();
  cache.push_front(std::move(entry));
  if (cache.size() > kCompileCacheSize) cache.pop_back();
}

int64_t Register(CompiledPtr compiled) {
  auto entry = std::make_shared<HandleEntry>();
  entry->compiled = std::move(compiled);
  const int64_t handle = g_handleCounter.fetch_add(1) + 1;
  std::unique_lock lock(g_registryLock);
  Registry().emplace(handle, std::move(entry));
  return handle;
}

int64_t CompileAndRegister(std::u16string_view pattern, uint32_t flags, int useJit, const RegexLimits* limits) {
  useJit = useJit ? 1 : 0;
  if (!limits) {
    CachedCompile cached;
    if (FindCachedCompile(pattern, flags, useJit, cached)) {
      if (cached.compiled) return Register(std::move(cached.compiled));
      SetLastError(std::move(cached.error));
      return 0;
    }
  }
  // Untrusted text may hold lone surrogates: they must not turn every match into an error.
  const uint32_t options = flags | PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  auto text = reinterpret_cast<PCRE2_SPTR16>(pattern.empty() ? u"" : pattern.data());
  pcre2_code* code = pcre2_compile(text, pattern.size(), options, &errorCode, &errorOffset, nullptr);
  if (!code) {
    std::u16string error = u"PCRE2 compile error " + FormatIntU16(errorCode) + u" at offset " +
                           FormatIntU16(static_cast<int64_t>(errorOffset)) + u": " + ErrorMessageOf(errorCode);
    // Only what the pattern itself causes is kept (not running out of memory).
    if (!limits && errorCode != PCRE2_ERROR_HEAPLIMIT && errorCode != PCRE2_ERROR_NOMEMORY)
      RememberCompile({std::u16string(pattern), flags, useJit, nullptr, error});
    SetLastError(std::move(error));
    return 0;
  }
  auto compiled = std::make_shared<CompiledRegex>();
  compiled->code = code;
  compiled->pattern.assign(pattern);
  compiled->options = options;
  if (limits) {
    compiled->ownLimits = true;
    compiled->limits = *limits;
  }
  // A quantified assertion is matched by the interpreter: the JIT does not charge that
  // backtracking to the match limit. Other patterns get the JIT once they match enough text.
  compiled->jitWanted = useJit && RegexJitAvailable() && !QuantifiesAnAssertion(pattern);
  if (!compiled->jitWanted) compiled->strict.store(compiled->CompileStrict());
  // Creating match data here tells an allocation failure at once, as the caller expects.
  pcre2_match_data* probe = pcre2_match_data_create_from_pattern(code, nullptr);
  if (!probe) {
    SetLastError(u"PCRE2 failed to allocate match_data");
    return 0;
  }
  pcre2_match_data_free(probe);
  if (!limits) RememberCompile({std::u16string(pattern), flags, useJit, compiled, {}});
  return Register(std::move(compiled));
}

}  // namespace

int64_t RegexCompile(std::u16string_view pattern, uint32_t flags, int useJit) {
  return CompileAndRegister(pattern, flags, useJit, nullptr);
}

int64_t RegexCompileWithLimits(std::u16string_view pattern, uint32_t flags, int useJit, const RegexLimits& limits) {
  return CompileAndRegister(pattern, flags, useJit, &limits);
}

void RegexFree(int64_t handle) {
  if (handle <= 0) return;
  EntryPtr entry;
  {
    std::unique_lock lock(g_registryLock);
    auto it = Registry().find(handle);
    if (it == Registry().end()) return;
    entry = std::move(it->second);
    Registry().erase(it);
  }
  entry->freed.store(true, std::memory_order_release);
  ThisThread().states.erase(handle);
}

int64_t RegexLiveHandleCount() {
  std::shared_lock lock(g_registryLock);
  return int64_t(Registry().size());
}

int RegexBeginMatch(int64_t handle, std::u16string_view subject, int64_t start) {
  return BeginIteration(handle, subject, start, true);
}

int RegexBeginMatchBorrowed(int64_t handle, std::u16string_view subject, int64_t start) {
  return BeginIteration(handle, subject, start, false);
}

int RegexNextMatch(int64_t handle) {
  IterState* st = StateFor(handle, false);
  if (!st) return 0;
  if (st->nextOffset > st->length) return 0;
  const int rc = RunMatch(*st->compiled, st->subject, st->length, st->nextOffset, st->matchData, st->subjectValid,
                          &st->lastCode);
  if (rc > 0) {
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(st->matchData);
    const auto s = static_cast<int64_t>(ov[0]);
    const auto e = static_cast<int64_t>(ov[1]);
    st->matchPosition = s + 1;
    st->matchLength = e > s ? e - s : 0;
    st->groupCount = rc;
    if (e > s) {
      st->nextOffset = e;
    } else {
      // Empty match: one code point on, never into the middle of a surrogate pair.
      int64_t next = e + 1;
      if (e + 1 < st->length && IsHighSurrogate(st->subject[e]) && IsLowSurrogate(st->subject[e + 1])) {
        next = e + 2;
      }
      st->nextOffset = next;
    }
    return 1;
  }
  ClearMatch(*st);
  st->nextOffset = st->length + 1;
  if (rc == PCRE2_ERROR_NOMATCH || rc == 0) return 0;
  NoteMatchError(rc);
  return -1;
}

int64_t RegexMatchPosition(int64_t handle) {
  const IterState* st = StateFor(handle, false);
  return st ? st->matchPosition : 0;
}

int64_t RegexMatchLength(int64_t handle) {
  const IterState* st = StateFor(handle, false);
  return st ? st->matchLength : 0;
}

std::u16string RegexMatchText(int64_t handle) {
  const IterState* st = StateFor(handle, false);
  if (!st || st->matchPosition == 0 || st->matchLength == 0) return {};
  return std::u16string(st->subject + st->matchPosition - 1, static_cast<size_t>(st->matchLength));
}

int64_t RegexGroupPosition(int64_t handle, int64_t group) {
  PCRE2_SIZE s = 0, e = 0;
  return GroupSpan(StateFor(handle, false), group, &s, &e) ? static_cast<int64_t>(s) + 1 : 0;
}

int64_t RegexGroupLength(int64_t handle, int64_t group) {
  PCRE2_SIZE s = 0, e = 0;
  if (!GroupSpan(StateFor(handle, false), group, &s, &e) || e < s) return 0;
  return static_cast<int64_t>(e - s);
}

std::u16string RegexGroupText(int64_t handle, int64_t group) {
  const IterState* st = StateFor(handle, false);
  PCRE2_SIZE s = 0, e = 0;
  if (!GroupSpan(st, group, &s, &e) || e <= s) return {};
  return std::u16string(st->subject + s, e - s);
}

int64_t RegexGroupNumber(int64_t handle, std::u16string_view name) {
  CompiledPtr c = Lookup(handle);
  if (!c) return -1;
  std::u16string zname(name);  // PCRE2 wants a zero-terminated name
  return pcre2_substring_number_from_name(c->code, reinterpret_cast<PCRE2_SPTR16>(zname.c_str()));
}

int64_t RegexCaptureCount(int64_t handle) {
  CompiledPtr c = Lookup(handle);
  if (!c) return -1;
  uint32_t count = 0;
  pcre2_pattern_info(c->code, PCRE2_INFO_CAPTURECOUNT, &count);
  return count;
}

int RegexMatchRange(int64_t handle, std::u16string_view subject, int64_t start, int64_t* position,
                    int64_t* length) {
  IterState* st = StateFor(handle, true);
  if (!st) return 0;
  if (!st->rangeData) {
    st->rangeData = pcre2_match_data_create_from_pattern(st->compiled->code, nullptr);
    if (!st->rangeData) return 0;
  }
  const auto n = static_cast<int64_t>(subject.size());
  const int64_t offset = start < 0 ? 0 : (start > n ? n : start);
  const int rc = RunMatch(*st->compiled, subject.data(), n, offset, st->rangeData);
  if (rc > 0) {
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(st->rangeData);
    if (position) *position = static_cast<int64_t>(ov[0]) + 1;
    if (length) *length = ov[1] > ov[0] ? static_cast<int64_t>(ov[1] - ov[0]) : 0;
    return 1;
  }
  if (rc == PCRE2_ERROR_NOMATCH || rc == 0) return 0;
  NoteMatchError(rc);
  return -1;
}

int64_t RegexReplaceEx(int64_t handle, std::u16string_view subject, std::u16string_view replacement,
                       uint32_t options, std::u16string* out) {
  CompiledPtr c = Lookup(handle);
  if (!c) {
    if (out) out->assign(subject);
    return -1;
  }
  std::u16string result;
  const pcre2_code* code = c->code;
  if (const pcre2_code* jit = JitForSubject(*c, subject.data(), int64_t(subject.size()), 0)) {
    code = jit;  // pcre2_substitute matches with the JIT code it carries
  } else if (const pcre2_code* strict = c->strict.load(std::memory_order_acquire);
             strict && IsWellFormedUtf16(subject.data(), static_cast<int64_t>(subject.size()))) {
    code = strict;  // see CompiledRegex::strict
    options |= PCRE2_NO_UTF_CHECK;
  }
  // No match data: PCRE2 makes its own for the substitution.
  const int64_t rc = SubstituteInto(*c, code, subject, replacement, options, nullptr, &result, subject.size());
  if (rc < 0) {
    if (IterState* st = StateFor(handle, true)) st->substitutionError = static_cast<int>(rc);
    if (out) out->assign(subject);
    return rc;
  }
  if (out) *out = std::move(result);
  return rc;
}

std::u16string RegexReplace(int64_t handle, std::u16string_view subject, std::u16string_view replacement,
                            uint32_t options) {
  std::u16string out;
  RegexReplaceEx(handle, subject, replacement, options, &out);
  return out;
}

int RegexExpandLastMatch(int64_t handle, std::u16string_view replacement, uint32_t options,
                         std::u16string* out) {
  IterState* st = StateFor(handle, false);
  if (!st || st->groupCount <= 0) return 0;
  // MATCHED: use the match we hold; REPLACEMENT_ONLY: give back only the expanded replacement.
  const uint32_t opts = (options & ~static_cast<uint32_t>(PCRE2_SUBSTITUTE_GLOBAL)) | PCRE2_SUBSTITUTE_MATCHED |
                        PCRE2_SUBSTITUTE_REPLACEMENT_ONLY;
  std::u16string result;
  const int64_t rc = SubstituteInto(*st->compiled, st->lastCode ? st->lastCode : st->compiled->code,
                                    std::u16string_view(st->subject, static_cast<size_t>(st->length)),
                                    replacement, opts, st->matchData, &result,
                                    static_cast<size_t>(st->matchLength));
  if (rc < 0) {
    st->substitutionError = static_cast<int>(rc);
    return static_cast<int>(rc);
  }
  if (out) *out = std::move(result);
  return 1;
}

std::u16string QuickSubstitute(std::u16string_view pattern, std::u16string_view subject,
                               std::u16string_view replacement, uint32_t flags, uint32_t options) {
  const int64_t handle = RegexCompile(pattern, flags, 1);
  if (!handle) return std::u16string(subject);
  std::u16string result = RegexReplace(handle, subject, replacement, options);
  RegexFree(handle);
  return result;
}

std::u16string RegexErrorText(int64_t handle) {
  const IterState* st = StateFor(handle, false);
  if (st && st->substitutionError != 0) {
    return u"Error " + FormatIntU16(st->substitutionError) + u": " + ErrorMessageOf(st->substitutionError);
  }
  return ThisThread().lastError;
}

std::u16string RegexLastError() { return ThisThread().lastError; }

// The budget scopes keep the thread's budget beside the wrapper's other per-thread state, so
// that a match looks both up at once.
RegexBudgetScope::RegexBudgetScope() : previous_(ThisThread().budget) {
  if (previous_) return;  // part of a search that has one
  own_.emplace();
  ThisThread().budget = &*own_;
}

RegexBudgetScope::RegexBudgetScope(RegexBudget* shared) : previous_(ThisThread().budget) {
  ThisThread().budget = shared;
}

RegexBudgetScope::~RegexBudgetScope() { ThisThread().budget = previous_; }

RegexBudget* CurrentRegexBudget() { return ThisThread().budget; }

std::u16string RegexErrorMessage(int code) { return ErrorMessageOf(code); }

int ParsePatternAndFlags(std::u16string_view text, std::u16string* pattern, uint32_t* flags) {
  if (flags) *flags = 0;
  size_t b = text.find_first_not_of(u' ');
  size_t e = text.find_last_not_of(u' ');
  std::u16string_view t = b == std::u16string_view::npos ? std::u16string_view() : text.substr(b, e - b + 1);
  if (t.size() >= 2 && t[0] == u'/') {
    // The closing slash is the last one not preceded by a backslash (0-based index >= 1).
    for (size_t p = t.size() - 1; p >= 1; --p) {
      if (t[p] == u'/' && (p == 1 || t[p - 1] != u'\\')) {
        uint32_t f = 0;
        for (char16_t ch : t.substr(p + 1)) {
          switch (ch) {
            case u'i': case u'I': f |= Regex_NoCase; break;
            case u'm': case u'M': f |= Regex_MultiLine; break;
            case u's': case u'S': f |= Regex_DotAll; break;
            case u'x': case u'X': f |= Regex_Extended; break;
            case u'u': case u'U': f |= Regex_Ungreedy; break;
            default: break;  // g and anything else: accepted, no option
          }
        }
        if (pattern) pattern->assign(t.substr(1, p - 1));
        if (flags) *flags = f;
        return 1;
      }
    }
  }
  if (pattern) pattern->assign(text);
  return 0;
}

void RegexSetLimits(const RegexLimits& limits) {
  g_matchLimit.store(limits.matchLimit);
  g_depthLimit.store(limits.depthLimit);
  g_heapLimit.store(limits.heapLimitKiB);
  g_limitsGeneration.fetch_add(1, std::memory_order_release);
}

RegexLimits RegexGetLimits() {
  return RegexLimits{g_matchLimit.load(), g_depthLimit.load(), g_heapLimit.load()};
}

std::u16string RegexEngineVersion() {
  PCRE2_UCHAR16 buffer[64];
  int n = pcre2_config(PCRE2_CONFIG_VERSION, buffer);
  if (n <= 1) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(n - 1));
}

void RegexReleaseUnusedMemory() { pcre2_jit_free_unused_memory(nullptr); }

int RegexJitAvailable() {
  uint32_t jit = 0;
  pcre2_config(PCRE2_CONFIG_JIT, &jit);
  return jit ? 1 : 0;
}
