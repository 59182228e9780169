// Evaluation, buffers, interrupts (time limit, abort, Esc, memory), promise jobs, the clock and
// the "$" globals.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/os/process/process_memory.h"
#include "scripting/host/js_host.h"
#include "tests/scripting/host/fake_hosts.h"

namespace {

// The Esc hooks are lambdas without captures and can reach a test's local atomic only through a
// global. The pointer is good just while that test runs, which is why the test removes the hooks
// before its atomic goes away.
std::atomic<int>* g_testEsc = nullptr;

using JsHostEvalTest = EditorContextTest;

// A code of 0 means the script finished and the text is its completion value; 1 means it ended
// with an exception and the text describes that.
struct EvalCase {
  const char* source;
  int code;
  const char* text;
};

TEST_F(JsHostEvalTest, CompletionValuesAndExceptionsAsText) {
  // Symbols need care, since an ordinary string conversion of one throws; here they show as
  // Symbol(s), both as value and as exception. When the thrown object's own toString throws, the
  // inner error's text is reported in its place. Runaway recursion ends as an exception like the
  // others, in the same context that the remaining checks go on using.
  const EvalCase cases[] = {
      {"1+1", 0, "2"},
      {"var x;", 0, "undefined"},
      {"'a' + 'é'", 0, "aé"},
      {"[1, [2, 3]]", 0, "1,2,3"},
      {"({})", 0, "[object Object]"},
      {"Symbol('s')", 0, "Symbol(s)"},
      {"Promise.resolve(1)", 0, "[object Promise]"},
      {"throw new TypeError('bad thing')", 1, "TypeError: bad thing"},
      {"throw 42", 1, "42"},
      {"throw Symbol('why')", 1, "Symbol(why)"},
      {"throw Symbol()", 1, "Symbol()"},
      {"null.x", 1, "TypeError: null has no properties"},
      {"undefinedName", 1, "ReferenceError: undefinedName is not defined"},
      {"({ toString() { throw new Error('inner'); } })", 1, "Error: inner"},
      {"function f() { f(); } f()", 1, "InternalError: too much recursion"},
  };
  for (const EvalCase& c : cases) {
    // The evaluation yields 0, 1 or -1 in these tests, so a -9 left standing would show that the
    // code was not set.
    int code = -9;
    EXPECT_EQ(Eval(context, c.source, &code), c.text) << c.source;
    EXPECT_EQ(code, c.code) << c.source;
  }
  int code = -9;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // rest of the message is the engine's wording and is left open.
  EXPECT_EQ(Eval(context, "let = ;", &code).rfind("SyntaxError: ", 0), 0u);
  EXPECT_EQ(code, 1);
}

TEST_F(JsHostEvalTest, ModernSyntaxRuns) {
  const char* source = R"(
    class Shape { #sides; constructor(n) { this.#sides = n; } get sides() { return this.#sides; } static of(n) { return new Shape(n); } }
    class Square extends Shape { constructor() { super(4); } }
    const { a, b: [first, ...rest] = [] } = { a: 1, b: [2, 3, 4] };
    let total = [first, ...rest].map(v => v * a).reduce((x, y) => x + y, 0);
    const label = `${new Square().sides}:${total}:${Shape.of(3).sides}`;
    label + (null ?? '!') + ({ x: { y: 5 } }?.x?.y)
  )";
  int code = -9;
  EXPECT_EQ(Eval(context, source, &code), "4:9:3!5");
  EXPECT_EQ(code, 0);
}

TEST_F(JsHostEvalTest, BuffersAreCutAndNeverOverrun) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // The size counts the terminator: with 5, four characters and the NUL fill bytes 0 to 4, and
  // byte 5 must keep its 'x'. A cut text is no error, so the code stays 0.
  EXPECT_EQ(JsHostEval(context, "'abcdefghij'", buffer, 5), 0);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(buffer[5], 'x');

  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(JsHostEval(context, "'abc'", buffer, 1), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], 'x');

  std::memset(buffer, 'x', sizeof buffer);
  // Without room for text the script still runs and its code is still reported, whether the size
  // is 0 or the buffer is null.
  EXPECT_EQ(JsHostEval(context, "throw new Error('e')", buffer, 0), 1);
  EXPECT_EQ(JsHostEval(context, "1", nullptr, 8), 0);
  EXPECT_EQ(buffer[0], 'x');

  // A missing source or context gives -1, apart from the 1 of a script that threw, and leaves the
  // buffer as it was.
  EXPECT_EQ(JsHostEval(context, nullptr, buffer, sizeof buffer), -1);
  EXPECT_EQ(JsHostEval(nullptr, "1", buffer, sizeof buffer), -1);
  EXPECT_EQ(buffer[0], 'x');
}

TEST_F(JsHostEvalTest, TimeLimitStopsAnEndlessLoopUncatchably) {
  JsHostSetTimeLimit(context, 100);
  auto start = std::chrono::steady_clock::now();
  int code = -9;
  // "seen" records which handler ran: 1 for catch, 2 for finally. It is read back by a later
  // evaluation because this one ends by the interrupt.
  EXPECT_EQ(Eval(context, "var seen = 0; try { for (;;) {} } catch (e) { seen = 1; } finally { seen = 2; }", &code),
            "InternalError: interrupted");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(code, 1);
  // With a limit of 100 ms the loop has to end between 90 ms and one second: one bound catches a
  // stop that comes too soon, the other a limit noticed too late.
  EXPECT_LE(seconds, 1.0);
  EXPECT_GE(seconds, 0.09);
  // The caller can tell the limit stopped it, and which limit.
  EXPECT_EQ(JsHostTimeLimitStop(context), 100u);
  // Neither catch nor finally ran, and the context is still usable (each outermost evaluation
  // restarts the clock).
  EXPECT_EQ(Eval(context, "seen", &code), "0");
  EXPECT_EQ(code, 0);
  // The stop reported belongs to the latest evaluation: a normal end resets 100 to 0, and the
  // ordinary exception below, despite its code of 1, reports 0 as well.
  EXPECT_EQ(JsHostTimeLimitStop(context), 0u);
  EXPECT_EQ(Eval(context, "throw new Error('x')", &code), "Error: x");
  EXPECT_EQ(JsHostTimeLimitStop(context), 0u);
  EXPECT_EQ(JsHostTimeLimitStop(nullptr), 0u);
}

TEST_F(JsHostEvalTest, AbortStaysSetForLaterEvaluations) {
  EXPECT_EQ(JsHostAbortRequested(context), 0);
  // The request comes from a second thread while this one is busy inside the evaluation. The exact
  // timing does not matter: since a request stays set, one that arrived before the loop began
  // would stop it just the same.
  std::thread aborter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    JsHostRequestAbort(context);
  });
  int code = -9;
  EXPECT_EQ(Eval(context, "for (;;) {}", &code), "InternalError: interrupted");
  aborter.join();
  EXPECT_EQ(JsHostAbortRequested(context), 1);
  EXPECT_EQ(JsHostTimeLimitStop(context), 0u) << "an abort is no time limit";
  // No new request is made for this loop; the earlier one alone has to end it.
  EXPECT_EQ(Eval(context, "for (;;) {}", &code), "InternalError: interrupted");
  EXPECT_EQ(code, 1);
  JsHostRequestAbort(nullptr);  // allowed, does nothing
}

TEST_F(JsHostEvalTest, EscStopsAScriptWithoutLimitAndLatchesTheAbort) {
  std::atomic<int> esc{1};  // a press from before the script is not meant for it
  g_testEsc = &esc;
  // The first hook reads the flag and the second clears it, which lets the host take a press so
  // that it counts once.
  JsHostSetEscFlag([] { return g_testEsc->load() != 0; }, [] { g_testEsc->store(0); });
  std::thread presser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    esc.store(1);
  });
  int code = -9;
  EXPECT_EQ(Eval(context, "var n = 0; for (;;) { n++; }", &code), "InternalError: interrupted");
  presser.join();
  // This also proves that the stale press was discarded. Had it stopped the loop at once, the
  // presser's later store would have remained and this would read 1.
  EXPECT_EQ(esc.load(), 0);  // taken
  EXPECT_EQ(JsHostAbortRequested(context), 1);
  // The flag is clear by now, so this loop is stopped by the latched abort and not by a second
  // press.
  EXPECT_EQ(Eval(context, "for (;;) {}", &code), "InternalError: interrupted");
  JsHostSetEscFlag(nullptr, nullptr);
}

TEST_F(JsHostEvalTest, SoftMemoryLimitStopsAGrowingScript) {
  // The parameters belong to no context, so a small limit left in place would carry over to
  // whatever runs next; the saved copy is put back before the test ends.
  JsHostParams saved = JsHostGetParams();
  JsHostParams params = saved;
  params.softMemoryLimit = 64ull << 20;
  JsHostSetParams(params);
  int code = -9;
  EXPECT_EQ(Eval(context, "var keep = []; for (;;) keep.push({ a: [1, 2, 3], b: 'x' + keep.length });", &code),
            "InternalError: out of memory");
  EXPECT_EQ(code, 1);
  // The heap is the context's: once it goes, scripts run again.
  JsHostDestroyContext(context);
  context = JsHostCreateEditorContext(&host, &table);
  JsHostSetParams(saved);
  EXPECT_EQ(Eval(context, "6*7", &code), "42");
}

// Typed arrays and string characters live outside the GC heap: the run is also bounded by how far
// the process's resident memory grew, and once the leaking context stops, others run again even
// while it still holds its memory.
TEST_F(JsHostEvalTest, MemoryOutsideTheHeapIsBoundedToo) {
  if (!Platform_Process::ResidentSetIsMeaningful()) GTEST_SKIP() << "a sanitizer inflates the resident set";
  JsHostParams saved = JsHostGetParams();
  JsHostParams params = saved;
  params.softMemoryLimit = 128ull << 20;
  JsHostSetParams(params);
  // The baseline is taken once for both scripts, so memory still held from the first leak would
  // count against the second.
  const int64_t before = Platform_Process::GetProcessMemoryUsage();
  // The fill(1) matters: untouched pages would not count as resident and the array loop would not
  // grow the measured figure. At 16 MiB apiece, eight arrays already reach the 128 MiB limit.
  const char* leaks[] = {
      "var keep = []; for (;;) keep.push(new Uint8Array(16 << 20).fill(1));",
      "var strs = []; for (;;) strs.push('x'.repeat(4 << 20) + strs.length);",
  };
  for (const char* source : leaks) {
    int code = -9;
    EXPECT_EQ(Eval(context, source, &code), "InternalError: out of memory") << source;
    EXPECT_EQ(code, 1);
    // The limit may be overshot, because growth is noticed only after it has happened; 256 MiB are
    // allowed on top, 384 MiB in all.
    EXPECT_LT(Platform_Process::GetProcessMemoryUsage() - before, int64_t((128 + 256) << 20)) << source;
    JsHostContext* other = JsHostCreateEditorContext(&host, &table);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Eval(other, "2+2", &code), "4");
    JsHostDestroyContext(other);
    JsHostDestroyContext(context);
    context = JsHostCreateEditorContext(&host, &table);
  }
  JsHostSetParams(saved);
}

// One buffer larger than the budget is refused where it is asked for (its pages, untouched, would
// cost nothing until some later fill); the constructors otherwise behave as before.
TEST_F(JsHostEvalTest, OneAllocationOverTheBudgetThrowsARangeErrorAtOnce) {
  int code = -9;
  // The size is reached by different routes: a plain length, an array-like's length, a numeric
  // string, a subclass, Reflect.construct and a proxy. It is bytes that count, not elements: 2**31
  // doubles make 16 GiB.
  const char* refused[] = {
      "new ArrayBuffer(8 * 2**30)", "new Float64Array(2**31)", "new Uint8Array({length: 2**40})",
      "new ArrayBuffer('8589934592')", "class Big extends Uint8Array {}; new Big(2**33)",
      "Reflect.construct(Float32Array, [2**40])", "new Uint8Array(1e10, 0)",
      "new Int16Array(new Proxy([], {get: (t, k) => (k === 'length' ? 2**40 : undefined)}))",
  };
  for (const char* source : refused) {
    const std::string text = Eval(context, source, &code);
    EXPECT_EQ(text.rfind("RangeError: ", 0), 0u) << source << " -> " << text;
    EXPECT_EQ(code, 1) << source;
  }
  // The check must not show in ordinary use: identity, name, length, subclassing, a foreign
  // new.target and the usual RangeError and TypeError all stay as the language has them. In the
  // message 2**40 elements of one byte are 1099511627776 bytes.
  const std::pair<const char*, const char*> kept[] = {
      {"new Uint8Array(1024).length", "1024"},
      {"new Uint16Array([1, 2, 3])[2]", "3"},
      {"new ArrayBuffer(8).constructor === ArrayBuffer", "true"},
      {"new Int32Array(new ArrayBuffer(16), 4, 2).length", "2"},
      {"class Mine extends Uint8Array {}; const m = new Mine(4); m instanceof Mine && m instanceof Uint8Array", "true"},
      {"ArrayBuffer.isView(new DataView(new ArrayBuffer(2)))", "true"},
      {"try { new ArrayBuffer(-1) } catch (e) { e.name }", "RangeError"},
      {"try { new Uint8Array(2**40) } catch (e) { e instanceof RangeError && e.constructor === RangeError }", "true"},
      {"try { new Uint8Array(2**40) } catch (e) { e.message }",
       "Uint8Array: 1099511627776 bytes are more than a script may allocate at once"},
      {"Reflect.construct(Uint8Array, [4], Array).constructor === Array", "true"},
      {"Uint8Array.from([5, 6]).constructor === Uint8Array", "true"},
      {"new BigInt64Array([1n, 2n])[1]", "2"},
      {"try { new BigInt64Array(2n) } catch (e) { e.name }", "TypeError"},
      {"try { new Uint8Array(Symbol()) } catch (e) { e.name }", "TypeError"},
      {"typeof Uint8Array + ' ' + Uint8Array.name + ' ' + Uint8Array.length", "function Uint8Array 3"},
  };
  for (const auto& [source, expected] : kept) EXPECT_EQ(Eval(context, source, &code), expected) << source;
}

// The standard classes of a new global are made as a script names them; before that they are
// already there for anything that lists or tests the global's names.
TEST_F(JsHostEvalTest, EveryStandardClassIsThereBeforeItIsUsed) {
  const std::pair<const char*, const char*> names[] = {
      {"Array", "function"}, {"Date", "function"},   {"Intl", "object"},     {"JSON", "object"},
      {"Map", "function"},   {"Math", "object"},     {"Promise", "function"}, {"Proxy", "function"},
      {"Reflect", "object"}, {"RegExp", "function"}, {"WeakMap", "function"}, {"BigInt", "function"},
      {"DataView", "function"}, {"Uint8Array", "function"},
  };
  int code = -9;
  for (const auto& [name, type] : names) {
    JsHostDestroyContext(context);  // a fresh global for each: nothing named before
    context = JsHostCreateEditorContext(&host, &table);
    ASSERT_NE(context, nullptr);
    const std::string quoted = std::string("'") + name + "'";
    // The order of the tests matters: listing and "in" come before the property is read, since
    // reading it could itself create the class. If either fails, the result is "false" and not the
    // type.
    EXPECT_EQ(Eval(context, "Object.getOwnPropertyNames(globalThis).includes(" + quoted + ") && (" + quoted +
                                " in globalThis) && typeof globalThis[" + quoted + "]",
                   &code),
              type)
        << name;
  }
  EXPECT_EQ(Eval(context, "new Intl.NumberFormat('en-US').format(1234.5) + ' ' + new Date(0).toISOString()", &code),
            "1,234.5 1970-01-01T00:00:00.000Z");
}

TEST_F(JsHostEvalTest, PromiseJobsNeverRun) {
  int code = -9;
  // An async function runs at once up to its first await, so "before" is recorded while "after"
  // and the then callback are queued jobs. Reading the list again in a second evaluation shows
  // that the queue is not drained between evaluations either.
  EXPECT_EQ(Eval(context, "var ran = []; Promise.resolve().then(() => ran.push('then'));"
                          "(async () => { ran.push('before'); await 0; ran.push('after'); })();"
                          "ran.join()", &code),
            "before");
  EXPECT_EQ(Eval(context, "ran.join()", &code), "before");
}

TEST_F(JsHostEvalTest, ProgressCallsAreSpacedAndCarryTheGap) {
  // A clock that moves 3 ms at every reading: progress must wait for 20 ms between calls.
  static std::atomic<uint64_t> fake{1000};
  // The clock is replaced before the new context is created, so nothing in that context has been
  // timed by the real one.
  JsHostSetTickSource([] { return fake.fetch_add(3); });
  JsHostDestroyContext(context);
  context = JsHostCreateEditorContext(&host, &table);
  host.stopAfterProgressCalls = 4;
  int code = -9;
  EXPECT_EQ(Eval(context, "while (!app.confirm('t', 'm')) {} 'done'", &code), "done");
  JsHostSetTickSource(nullptr);
  ASSERT_GE(host.progress.size(), 4u);
  // The readings are multiples of 3 ms apart, so the shortest gap that satisfies the spacing is
  // 21, seven readings, and not exactly 20.
  for (uint64_t gap : host.progress) EXPECT_GE(gap, 20u);
}

TEST_F(JsHostEvalTest, PauseAndResumeTheClock) {
  static std::atomic<uint64_t> now{5000};
  JsHostSetTickSource([] { return now.load(); });
  JsHostSetTimeLimit(context, 300);
  // The limit's clock runs from the moment it was set, with no evaluation needed: 5000 to 5120 is
  // the 120 reported below.
  now += 120;
  uint64_t elapsed = 0, limit = 0;
  JsHostPauseClock(context, &elapsed, &limit);
  EXPECT_EQ(elapsed, 120u);
  EXPECT_EQ(limit, 300u);
  now += 10000;  // paused: no limit
  // The caller keeps the elapsed time and the limit during the pause and hands them back. The
  // second pause must again report 120; counting the paused time would give 10120, far past the
  // limit of 300.
  JsHostResumeClock(context, elapsed, limit);
  JsHostPauseClock(context, &elapsed, &limit);
  EXPECT_EQ(elapsed, 120u);
  EXPECT_EQ(limit, 300u);
  JsHostSetTickSource(nullptr);
}

TEST_F(JsHostEvalTest, DumpsDollarGlobalsAsJson) {
  char out[256];
  Eval(context, "$a=1;$$b=2;c=3");
  ASSERT_EQ(JsHostDumpGlobalsJson(context, out, sizeof out), 0);
  EXPECT_STREQ(out, R"({"$a":1})");

  // What counts is a property of the global object whose name starts with a single "$". "$" alone
  // and the non-enumerable $quiet are included; $$b and c are not, nor is $hidden, as a let
  // binding is no property. $f and $u drop out because JSON has no form for functions or
  // undefined.
  Eval(context, "$a = 1; $$b = 2; c = 3; let $hidden = 4; $ = [true];"
                "Object.defineProperty(globalThis, '$quiet', { value: null, enumerable: false });"
                "$f = function () {}; $u = undefined;");
  ASSERT_EQ(JsHostDumpGlobalsJson(context, out, sizeof out), 0);
  EXPECT_STREQ(out, R"({"$a":1,"$":[true],"$quiet":null})");

  std::strcpy(out, "keep");
  EXPECT_EQ(JsHostDumpGlobalsJson(context, out, 0), -1);
  EXPECT_STREQ(out, "keep");
  EXPECT_EQ(JsHostDumpGlobalsJson(nullptr, out, sizeof out), -1);
  EXPECT_STREQ(out, "keep");

  // A BigInt cannot be written as JSON, so the dump fails as a whole. Unlike the refused calls
  // above, which leave the buffer alone, this failure empties it.
  Eval(context, "$big = 10n;");
  EXPECT_EQ(JsHostDumpGlobalsJson(context, out, sizeof out), -1);
  EXPECT_STREQ(out, "");
}

TEST_F(JsHostEvalTest, ReadsOneGlobalAsText) {
  char out[64];
  Eval(context, "var answer = 42; var name = 'Zoë';");
  EXPECT_EQ(JsHostGetGlobalText(context, "answer", out, sizeof out), 0);
  EXPECT_STREQ(out, "42");
  EXPECT_EQ(JsHostGetGlobalText(context, "name", out, sizeof out), 0);
  EXPECT_STREQ(out, "Zoë");
  // A global that does not exist empties the buffer, while a null name or a size of 0 leaves it
  // untouched; the code is -1 in each case.
  EXPECT_EQ(JsHostGetGlobalText(context, "missing", out, sizeof out), -1);
  EXPECT_STREQ(out, "");
  std::strcpy(out, "keep");
  EXPECT_EQ(JsHostGetGlobalText(context, nullptr, out, sizeof out), -1);
  EXPECT_EQ(JsHostGetGlobalText(context, "answer", out, 0), -1);
  EXPECT_STREQ(out, "keep");
}

TEST_F(JsHostEvalTest, ContextsAreSeparateAndSeeOnlyTheirApi) {
  DBBCallbackTable dbb = FakeDbbTable();
  // Both contexts are alive at once and share one host handle, so what keeps them apart is their
  // own global objects.
  JsHostContext* other = JsHostCreateDbbContext(&host, &dbb);
  ASSERT_NE(other, nullptr);
  Eval(context, "var shared = 'editor';");
  EXPECT_EQ(Eval(other, "typeof shared"), "undefined");
  // Keys come in creation order, so this fixes the order in which the API objects are installed,
  // with the script's own variable last.
  EXPECT_EQ(Eval(context, "Object.keys(globalThis).join()"), "document,selection,csv,log,app,fs,plugin,dbb_debug,shared");
  EXPECT_EQ(Eval(other, "Object.keys(globalThis).join()"), "db,app,globals,record,form,dbb_debug");
  EXPECT_EQ(Eval(context, "typeof console + typeof print + typeof require"), "undefinedundefinedundefined");
  JsHostDestroyContext(other);
  JsHostDestroyContext(nullptr);
  EXPECT_EQ(JsHostCreateEditorContext(&host, nullptr), nullptr);
  EXPECT_EQ(JsHostCreateDbbContext(&host, nullptr), nullptr);
}

TEST_F(JsHostEvalTest, OffTheEngineThreadNothingRuns) {
  // Starting from 0 makes the final -1 proof that the call itself returned it. Unlike an abort
  // request, which works from another thread, evaluating and creating a context are refused there,
  // and the output buffer keeps its text.
  int code = 0;
  std::thread([&] {
    char out[16] = "keep";
    code = JsHostEval(context, "1", out, sizeof out);
    EXPECT_STREQ(out, "keep");
    EXPECT_EQ(JsHostCreateEditorContext(&host, &table), nullptr);
  }).join();
  EXPECT_EQ(code, -1);
}

}  // namespace
