// The plugin exporter writer over the host's exporter slots: the results written as they come,
// a throwing exporter or a result over 65,535 bytes failing the export with the target kept.
#include "scripting/exporters/plugin_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/work/main_thread_calls.h"
#include "scripting/callback_table.h"
#include "scripting/host/js_host.h"
#include "scripting/host/js_host_exporters.h"
#include "scripting/plugins/plugin_loader.h"
#include "scripting/plugins/plugin_registry.h"
#include "tabular/export/export_job.h"
#include "tests/support/test_env.h"

namespace {

// Runs scripts that register exporters, then exports a fixed two-row job and checks the file and
// the error text. The context's callback table sends registerExporter to HostRegisterExporter.
// Export then runs WritePluginExport and keeps its error in error_. The registry, the exporter
// slots and the host params are not fixture members, so TearDown has to reset them for the next
// test.
class PluginExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainThreadCalls::SetMainThread();
    // Taken before a test can change the params. TearDown puts them back, so a short time limit
    // does not reach later tests.
    saved_ = JsHostGetParams();
    // Registrations go to the plugin registry (filed under "anonymous": no plugin is loading).
    table_.registerExporter = HostRegisterExporter;
    PreparePluginExportResultLimit();
    context_ = JsHostCreateEditorContext(nullptr, &table_);
    ASSERT_NE(context_, nullptr);
    dir_ = QuorvexTest::TestDir();
  }
  void TearDown() override {
    // The registry entries and exporter slots go first, while the context whose script registered
    // them still exists.
    PluginRegistry_Clear();
    JsHostFreeExporters();
    JsHostDestroyContext(context_);
    JsHostSetParams(saved_);
    std::filesystem::remove_all(dir_);
  }
  std::string Eval(const std::string& source) {
    // Zero-filled, so a buffer that JsHostEval leaves untouched reads as an empty string.
    char out[512] = {};
    JsHostEval(context_, source.c_str(), out, sizeof out);
    return out;
  }
  // Binary mode keeps line ends as stored. A file that cannot be opened reads as an empty string.
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  int Export(const std::string& target, const char16_t* exporter) {
    ExportJob job;
    // Two records; the quoted comma belongs to the second field, so the second row has the values
    // 2 and b,c.
    job.sourceText = u"1,a\n2,\"b,c\"";
    job.headerLine = u"n,s";
    job.headerFlag = 1;
    job.targetPath = target;
    job.format = kExportPlugin;
    job.exporterName = exporter;
    const int r = WritePluginExport(&job);
    // Replaced on each call, so error_ describes only the latest export.
    error_ = job.errorText;
    return r;
  }
  QVCallbackTable table_{};
  JsHostContext* context_ = nullptr;
  JsHostParams saved_;
  std::string dir_;
  std::u16string error_;
};

TEST_F(PluginExportTest, ResultsAreWrittenAsTheyCome) {
  Eval("plugin.registerExporter({ id: 'joined', label: 'Joined', fileExtension: 'jcsv',"
       "  serializeRow(values, headers) { return values.join(',') + '\\n'; } })");
  ASSERT_GE(FindPluginExporterSlot(u"joined"), 0) << Eval("1");
  // An extension finds the same slot as the id, even with a leading dot and in upper case.
  EXPECT_EQ(FindPluginExporterSlot(u".JCSV"), FindPluginExporterSlot(u"joined"));
  const std::string target = dir_ + "/out.jcsv";
  // The job names no exporter; its target ends in the registered extension.
  ASSERT_EQ(Export(target, u""), 1) << std::string(error_.begin(), error_.end());
  EXPECT_EQ(Read(target), "1,a\n2,b,c\n");  // no header line, nothing added
  ASSERT_EQ(ListPluginExporters().size(), 1u);
  EXPECT_EQ(ListPluginExporters()[0].label, u"Joined");
}

TEST_F(PluginExportTest, FailuresKeepTheTarget) {
  Eval("plugin.registerExporter({ id: 'thrower', serializeRow() { throw new Error('bad row'); } })");
  Eval("plugin.registerExporter({ id: 'huge', serializeRow() { return 'x'.repeat(65536); } })");
  Eval("plugin.registerExporter({ id: 'fits', serializeRow() { return 'x'.repeat(65535); } })");
  const std::string target = dir_ + "/keep.txt";
  // The limit is inclusive: 65,536 bytes fail in huge, while 65,535 pass in fits below.
  struct Case {
    const char16_t* exporter;
    int result;
    const char16_t* error;
  } cases[] = {{u"thrower", 0, u"serializeRow threw exception: Error: bad row"},
               {u"huge", 0, u"serializeRow result of row 1 exceeds 65,535 bytes."},
               {u"missing", 0, u"Registered plugin exporter not found: missing"}};
  // The target is refilled in a block of its own, so the stream is closed before the export
  // starts.
  for (const Case& c : cases) {
    { std::ofstream(target) << "precious"; }
    EXPECT_EQ(Export(target, c.exporter), c.result);
    // Only the start is compared; text after the expected message is accepted.
    EXPECT_EQ(error_.substr(0, std::u16string(c.error).size()), c.error);
    EXPECT_EQ(Read(target), "precious");
  }
  ASSERT_EQ(Export(target, u"fits"), 1);
  EXPECT_EQ(std::filesystem::file_size(target), 2u * 65535u);
  // One entry, keep.txt, is left after four exports, so neither failures nor success leave a
  // second file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

// A serializeRow that never returns ends its export at the batch time limit, and the exporter
// works again for the next export.
TEST_F(PluginExportTest, ALoopingExporterFailsItsExportAtTheTimeLimit) {
  JsHostParams params = JsHostGetParams();
  params.exporterTimeLimitMs = 300;
  JsHostSetParams(params);
  // The counter is 0 only on the first call, so that call loops. It is already 1 when the second
  // export starts, and each row then returns 'ok'.
  Eval("var calls = 0; plugin.registerExporter({ id: 'spin', serializeRow() { if (calls++ == 0) for (;;) {} return 'ok'; } })");
  const std::string target = dir_ + "/spin.txt";
  EXPECT_EQ(Export(target, u"spin"), 0);
  EXPECT_EQ(error_, u"serializeRow threw exception: InternalError: interrupted. The script was stopped: it ran longer "
                    u"than the 300-millisecond limit.");
  // No target existed beforehand, and the failed export must not create one.
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(Export(target, u"spin"), 1) << std::string(error_.begin(), error_.end());
}

// Two scripts registering the same exporter id keep a slot each.
TEST_F(PluginExportTest, SameIdFromAnotherContextTakesItsOwnSlot) {
  Eval("plugin.registerExporter({ id: 'dup', serializeRow() { return 'first'; } })");
  JsHostContext* other = JsHostCreateEditorContext(nullptr, &table_);
  ASSERT_NE(other, nullptr);
  char out[256] = {};
  JsHostEval(other, "plugin.registerExporter({ id: 'dup', serializeRow() { return 'second'; } })", out, sizeof out);
  // Slots 0 and 1 are expected, which relies on earlier tests having freed theirs.
  EXPECT_NE(JsHostGetExporterInfo(0).inUse, 0);
  EXPECT_NE(JsHostGetExporterInfo(1).inUse, 0);
  const std::string target = dir_ + "/dup.txt";
  ASSERT_EQ(Export(target, u"dup"), 1);
  EXPECT_EQ(Read(target), "secondsecond");  // the registry's entry points at the later slot
  PluginRegistry_Clear();
  JsHostDestroyContext(other);
  EXPECT_EQ(JsHostGetExporterInfo(1).inUse, 0);
}

}  // namespace
