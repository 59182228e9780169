// Exporter slots: registration through plugin.registerExporter, calls on the main thread and
// from worker threads, generations, cancellation and release.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/work/main_thread_calls.h"
#include "scripting/host/js_host.h"
#include "scripting/host/js_host_exporters.h"
#include "tests/scripting/host/fake_hosts.h"

namespace {

// Drives exporter slots from registration to release. The fixture makes an editor context over a
// recording FakeHost; Register evaluates plugin.registerExporter there and reads the slot number
// out of the host's recorded call. Single rows then go through JsHostCallExporter by slot number,
// and batches through JsHostCallExporterRows with a reference from JsHostLookupExporter, which
// also carries the slot's generation. The thread tests call from a worker while the test's own
// thread, declared the main one in SetUp, services the queue or deliberately does not.
std::atomic<int>* g_testEsc = nullptr;

class JsHostExportersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The context is given the table's address, so the table is a member that lasts past TearDown
    // and not a local of SetUp.
    table = FakeEditorTable();
    plugin = JsHostCreateEditorContext(&host, &table);
    ASSERT_NE(plugin, nullptr);
    // The worker tests depend on this: a call from another thread waits in a queue until the
    // thread named here services it.
    MainThreadCalls::SetMainThread();
  }
  void TearDown() override {
    // Tests expect their first registration to get slot 0, so no slot may survive into the next
    // test.
    JsHostFreeExporters();
    JsHostDestroyContext(plugin);
  }
  // Registers and answers the slot the host was told.
  int Register(const std::string& options) {
    // With the old calls gone, the call read below can only come from this registration.
    host.calls.clear();
    std::string result = Eval(plugin, "plugin.registerExporter(" + options + ")");
    // A script exception comes back from Eval as its text, so anything but "true" is kept in
    // lastError for the test to compare.
    if (result != "true") {
      lastError = result;
      return -1;
    }
    std::string call = host.lastCall();
    // The options JSON has commas of its own, so the slot is what follows the last one. For
    // "registerExporter({...},12)" the rest is "12)", and stoi stops at the parenthesis.
    return std::stoi(call.substr(call.rfind(',') + 1));
  }
  // Passes two headers whatever the number of values, and answers the result code. A null entry in
  // values stands for a missing value and still counts as a column.
  int Call(int slot, std::vector<const char*> values, std::string* out, std::string* err = nullptr) {
    const char* headers[] = {"name", "age"};
    char outBuffer[256], errBuffer[256];
    size_t length = 0;
    int code = JsHostCallExporter(slot, headers, 2, values.data(), values.size(), outBuffer, sizeof outBuffer, &length,
                                  errBuffer, sizeof errBuffer);
    // Both buffers start uninitialised and are read as C strings whatever the code, so the callee
    // must terminate them on failure too.
    if (out) *out = outBuffer;
    if (err) *err = errBuffer;
    return code;
  }
  FakeHost host;
  QVCallbackTable table{};
  JsHostContext* plugin = nullptr;
  std::string lastError;
};

TEST_F(JsHostExportersTest, RegistersTellsTheHostAndCallsSerializeRow) {
  int slot = Register("{ id: 'xml-records', label: 'XML', fileExtension: 'xml',"
                      "  serializeRow(values, headers) { return headers[0] + '=' + values[0] + ';' + values.length; } }");
  ASSERT_EQ(slot, 0);
  EXPECT_EQ(host.lastCall(), R"(registerExporter({"id":"xml-records","label":"XML","fileExtension":"xml"},0))");
  std::string out, err;
  // The null second value keeps its place: headers[0] is "name", values[0] is "Alice" and
  // values.length is 2, which gives "name=Alice;2".
  EXPECT_EQ(Call(slot, {"Alice", nullptr}, &out, &err), 0);
  EXPECT_EQ(out, "name=Alice;2");
  EXPECT_EQ(err, "");

  // Defaults: the id as label, "txt"; then "extension" when "fileExtension" is missing.
  EXPECT_EQ(Register("{ id: 'plain', serializeRow: () => '' }"), 1);
  EXPECT_EQ(host.lastCall(), R"(registerExporter({"id":"plain","label":"plain","fileExtension":"txt"},1))");
  // A null fileExtension counts as missing, so "extension" is used. Without an id the label cannot
  // fall back to it and becomes "Custom Exporter".
  EXPECT_EQ(Register("{ fileExtension: null, extension: 'md', serializeRow: () => '' }"), 2);
  EXPECT_EQ(host.lastCall(), R"(registerExporter({"id":"","label":"Custom Exporter","fileExtension":"md"},2))");
  JsHostExporterInfo info = JsHostGetExporterInfo(0);
  EXPECT_EQ(info.inUse, 1);
  EXPECT_EQ(info.label, "XML");
  EXPECT_EQ(info.fileExtension, "xml");
}

TEST_F(JsHostExportersTest, ResultCodesAndTexts) {
  // The three failures keep apart what the script did: -2 for a result that is not a string, -1
  // for an exception. -3 below means that no script ran because the slot holds no exporter.
  int number = Register("{ id: 'n', serializeRow: () => 42 }");
  int thrower = Register("{ id: 't', serializeRow() { throw new Error('bad'); } }");
  // JavaScript refuses to convert a Symbol to a string implicitly, so this checks that the error
  // text can be built even for such a thrown value.
  int plainThrow = Register("{ id: 'p', serializeRow() { throw Symbol('odd'); } }");
  std::string out, err;
  EXPECT_EQ(Call(number, {"a", "b"}, &out, &err), -2);
  EXPECT_EQ(err, "serializeRow must return a string (returned non-string value)");
  EXPECT_EQ(Call(thrower, {"a", "b"}, &out, &err), -1);
  EXPECT_EQ(err, "serializeRow threw exception: Error: bad");
  EXPECT_EQ(Call(plainThrow, {"a", "b"}, &out, &err), -1);
  EXPECT_EQ(err, "serializeRow threw exception: Symbol(odd)");
  // Slots run from 0 to 63, so 64 is the first number past the end. Slot 40 is in range but was
  // never registered, and gets the same answer.
  EXPECT_EQ(Call(64, {"a"}, &out, &err), -3);
  EXPECT_EQ(err, "Invalid or uninitialized exporter slot 64");
  EXPECT_EQ(Call(-1, {"a"}, &out, &err), -3);
  EXPECT_EQ(Call(40, {"a"}, &out, &err), -3);
  EXPECT_EQ(err, "Invalid or uninitialized exporter slot 40");
}

TEST_F(JsHostExportersTest, OutputIsCutButTheLengthIsWhole) {
  int slot = Register("{ id: 'long', serializeRow: () => 'x'.repeat(1000) + '€' }");
  const char* values[] = {"v"};
  char out[10];
  char err[4];
  size_t length = 0;
  EXPECT_EQ(JsHostCallExporter(slot, nullptr, 0, values, 1, out, sizeof out, &length, err, sizeof err), 0);
  // The length counts UTF-8 bytes of the whole result: 1000 for the x's and 3 for the euro sign,
  // though only part of it fits the buffer.
  EXPECT_EQ(length, 1003u);
  // Ten bytes of room hold nine characters and the terminator.
  EXPECT_STREQ(out, "xxxxxxxxx");
  EXPECT_EQ(JsHostCallExporter(slot, nullptr, 0, nullptr, 0, nullptr, 0, &length, nullptr, 0), 0);
  EXPECT_EQ(length, 1003u);  // no buffer: only the length
}

TEST_F(JsHostExportersTest, RegistrationErrorsAndSlotReuse) {
  EXPECT_EQ(Register("5"), -1);
  EXPECT_EQ(lastError, "TypeError: plugin.registerExporter requires an options object");
  EXPECT_EQ(Register("{ id: 'x', serializeRow: 'no' }"), -1);
  EXPECT_EQ(lastError, "TypeError: plugin.registerExporter: 'serializeRow' must be a function");

  int first = Register("{ id: 'same', serializeRow: () => 'one' }");
  // Registering the same id again keeps the slot number but replaces the function and changes the
  // generation, so a holder of an older reference can tell that its exporter is gone.
  uint64_t oldGeneration = JsHostLookupExporter(first).generation;
  EXPECT_EQ(Register("{ id: 'same', serializeRow: () => 'two' }"), first);
  std::string out;
  EXPECT_EQ(Call(first, {"a"}, &out), 0);
  EXPECT_EQ(out, "two");
  EXPECT_NE(JsHostLookupExporter(first).generation, oldGeneration);

  // A 200-byte id is stored cut to 127 bytes; the same long id again does not match the cut
  // one and takes another slot.
  std::string longId(200, 'i');
  int a = Register("{ id: '" + longId + "', serializeRow: () => '' }");
  int b = Register("{ id: '" + longId + "', serializeRow: () => '' }");
  EXPECT_NE(a, b);
  EXPECT_EQ(JsHostGetExporterInfo(a).id, std::string(127, 'i'));

  // The host refuses: the slot is given back.
  host.status = 1;
  EXPECT_EQ(Register("{ id: 'refused', serializeRow: () => '' }"), -1);
  EXPECT_EQ(lastError, "TypeError: PluginRegistrationError: Failed to register exporter in host registry");
  host.status = 0;
  // The slots so far are 0 for "same", then a and b. The refused registration had taken b + 1; had
  // it kept that slot, this one would get b + 2.
  EXPECT_EQ(Register("{ id: 'next', serializeRow: () => '' }"), b + 1);
}

TEST_F(JsHostExportersTest, SixtyFifthIdIsRefused) {
  // Fills every slot, lowest number first. The assertion ends the test at the first wrong slot, as
  // the checks below need a full table.
  for (int i = 0; i < 64; ++i) ASSERT_EQ(Register("{ id: 'e" + std::to_string(i) + "', serializeRow: () => '' }"), i);
  EXPECT_EQ(Register("{ id: 'e64', serializeRow: () => '' }"), -1);
  EXPECT_EQ(lastError, "InternalError: Maximum registered exporters exceeded");
  EXPECT_EQ(Register("{ id: 'e7', serializeRow: () => 'again' }"), 7);  // an existing id still fits
}

TEST_F(JsHostExportersTest, ReleaseAndContextDestructionInvalidateTheSlots) {
  int slot = Register("{ id: 'gone', serializeRow: () => 'x' }");
  // Taken while "gone" is registered, so it carries that exporter's generation.
  JsHostExporterRef before = JsHostLookupExporter(slot);
  JsHostFreeExporters();
  // Generation 0 marks a slot without an exporter.
  EXPECT_EQ(JsHostLookupExporter(slot).generation, 0u);
  // The new exporter gets the same slot number, so only the generation separates it from the one
  // that "before" refers to.
  EXPECT_EQ(Register("{ id: 'other', serializeRow: () => 'y' }"), slot);
  std::vector<std::string> results;
  std::string error;
  // A reference taken before the reload does not reach the new exporter.
  EXPECT_EQ(JsHostCallExporterRows(before, {"h"}, {{"v"}}, nullptr, &results, &error), -3);
  EXPECT_EQ(error, "Invalid or uninitialized exporter slot " + std::to_string(slot));

  // Contexts share one slot table. With "other" still registered by the first context, "mine"
  // makes two slots in use, and destroying the second context gives back only its own. Its null
  // host does not stop the registration.
  JsHostContext* second = JsHostCreateEditorContext(nullptr, &table);
  EXPECT_EQ(Eval(second, "plugin.registerExporter({ id: 'mine', serializeRow: () => 'z' })"), "true");
  int inUse = 0;
  for (int i = 0; i < kJsHostExporterSlotCount; ++i) inUse += JsHostGetExporterInfo(i).inUse;
  EXPECT_EQ(inUse, 2);
  JsHostDestroyContext(second);
  inUse = 0;
  for (int i = 0; i < kJsHostExporterSlotCount; ++i) inUse += JsHostGetExporterInfo(i).inUse;
  EXPECT_EQ(inUse, 1);
}

TEST_F(JsHostExportersTest, RowsRunInOrderAndStopAtTheFirstFailure) {
  int slot = Register("{ id: 'rows', serializeRow(v) { if (v[0] === 'bad') throw new Error('row ' + v[1]); return v.join('|') + '\\n'; } }");
  JsHostExporterRef exporter = JsHostLookupExporter(slot);
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 50; ++i) rows.push_back({"r", std::to_string(i)});
  std::vector<std::string> results;
  std::string error;
  ASSERT_EQ(JsHostCallExporterRows(exporter, {"a", "b"}, rows, nullptr, &results, &error), 0);
  ASSERT_EQ(results.size(), 50u);
  EXPECT_EQ(results[0], "r|0\n");
  EXPECT_EQ(results[49], "r|49\n");

  rows[20] = {"bad", "20"};
  EXPECT_EQ(JsHostCallExporterRows(exporter, {"a", "b"}, rows, nullptr, &results, &error), -1);
  // Rows 0 to 19 succeed and row 20 throws, so 20 results remain and the later rows are not run.
  // The 50 results of the call before are replaced, not added to.
  EXPECT_EQ(results.size(), 20u);
  EXPECT_EQ(error, "serializeRow threw exception: Error: row 20");

  // The parameters belong to no context and would outlast this test, so they are put back right
  // after the one call that needs them.
  JsHostParams saved = JsHostGetParams();
  JsHostParams params = saved;
  params.exporterResultLimit = 3;
  JsHostSetParams(params);
  // The row serializes to "long|row" and a newline. A limit of 3 cuts it to "lon", and the cut is
  // not an error.
  EXPECT_EQ(JsHostCallExporterRows(exporter, {"a"}, {{"long", "row"}}, nullptr, &results, &error), 0);
  JsHostSetParams(saved);
  EXPECT_EQ(results, std::vector<std::string>{"lon"});
}

TEST_F(JsHostExportersTest, WorkerCallsRunOnTheMainThread) {
  // getLineCount is there to make the script call the host, which records the thread it was called
  // on.
  int slot = Register("{ id: 'where', serializeRow(v) { document.getLineCount(); return 'row ' + v[0]; } }");
  JsHostExporterRef exporter = JsHostLookupExporter(slot);
  std::atomic<bool> finished{false};
  // The calls expected here never answer -9, so a code the worker failed to set shows up as a
  // failure.
  int singleCode = -9, rowsCode = -9;
  std::string single;
  std::vector<std::string> results;
  std::thread worker([&] {
    const char* values[] = {"1"};
    char out[64], err[64];
    size_t length = 0;
    singleCode = JsHostCallExporter(slot, nullptr, 0, values, 1, out, sizeof out, &length, err, sizeof err);
    single = out;
    std::string error;
    std::vector<std::vector<std::string>> rows(300, std::vector<std::string>{"x"});
    rowsCode = JsHostCallExporterRows(exporter, {}, rows, nullptr, &results, &error);
    // Set last, when all results are written, because it tells the main thread that it can stop
    // servicing.
    finished = true;
  });
  // A plain join would hang: the worker waits for the main thread to run its calls, while the main
  // thread would wait for the worker.
  MainThreadCalls::JoinWhileServicing(worker, finished);
  EXPECT_EQ(singleCode, 0);
  EXPECT_EQ(single, "row 1");
  EXPECT_EQ(rowsCode, 0);
  EXPECT_EQ(results.size(), 300u);
  EXPECT_EQ(host.lastThread, std::this_thread::get_id());  // the host saw the main thread
}

TEST_F(JsHostExportersTest, EscStopsARunawayExporterWithoutDisablingIt) {
  // Only the value "loop" spins, so the same slot can be called again after the interrupt.
  int slot = Register("{ id: 'spin', serializeRow(v) { if (v[0] === 'loop') for (;;) {} return 'ok'; } }");
  std::atomic<int> esc{0};
  g_testEsc = &esc;
  // The two functions capture nothing, so they reach this test's local flag through the global
  // pointer. The first reads the press, the second clears it.
  JsHostSetEscFlag([] { return g_testEsc->load() != 0; }, [] { g_testEsc->store(0); });
  std::atomic<bool> finished{false};
  std::string error;
  int code = -9;
  std::thread worker([&] {
    const char* values[] = {"loop"};
    char out[16], err[128];
    size_t length = 0;
    code = JsHostCallExporter(slot, nullptr, 0, values, 1, out, sizeof out, &length, err, sizeof err);
    error = err;
    finished = true;
  });
  // Pressed until the call ends: a press before the call has started (a busy machine can hold the
  // worker back that long) is cleared by the call's start, as a stale press should be.
  std::thread presser([&] {
    while (!finished) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      esc = 1;
    }
  });
  MainThreadCalls::JoinWhileServicing(worker, finished);
  // The presser ends once the worker has set finished. It must be joined before esc goes out of
  // scope.
  presser.join();
  JsHostSetEscFlag(nullptr, nullptr);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(error, "serializeRow threw exception: InternalError: interrupted");
  std::string out;
  // The interrupt ended one call and not the exporter, so the same slot still answers.
  EXPECT_EQ(Call(slot, {"fine"}, &out), 0);
  EXPECT_EQ(out, "ok");
}

TEST_F(JsHostExportersTest, CancelingTheJobEndsTheWorkersWait) {
  int slot = Register("{ id: 'slow', serializeRow: () => 'never' }");
  JsHostExporterRef exporter = JsHostLookupExporter(slot);
  std::atomic<int> cancel{0};
  std::atomic<bool> finished{false};
  int code = -9;
  std::string error;
  std::thread worker([&] {
    std::vector<std::string> results;
    code = JsHostCallExporterRows(exporter, {}, {{"a"}}, &cancel, &results, &error);
    finished = true;
  });
  // The main thread does not service; the worker waits until its job is canceled.
  while (MainThreadCalls::PendingCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  cancel = 1;
  // A plain join is enough here, since the cancel and not the main thread ends the worker's wait.
  worker.join();
  EXPECT_EQ(code, kJsHostExporterCanceled);
  EXPECT_EQ(error, "Exporter call canceled");
  EXPECT_EQ(MainThreadCalls::PendingCount(), 0);  // withdrawn, never runs
  EXPECT_EQ(MainThreadCalls::Service(), 0);
}

}  // namespace
