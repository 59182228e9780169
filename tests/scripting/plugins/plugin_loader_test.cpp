// The plugin loader: manifests and entry scripts from outside (malformed, oversized, FIFOs, paths
// leaving the folder, unsafe folders), version gating, scripts that throw, loop or allocate
// without end, and a reload that leaves old exporter references invalid.
#include "scripting/plugins/plugin_loader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/text/text_utf.h"
#include "core/work/main_thread_calls.h"
#include "platform/os/process/process_memory.h"
#include "scripting/callback_table.h"
#include "scripting/host/js_host.h"
#include "scripting/host/js_host_exporters.h"
#include "scripting/plugins/plugin_failure_memory.h"
#include "core/document/document_hooks.h"
#include "scripting/plugins/plugin_registry.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

// Builds plugin folders on disk, loads them singly through LoadPlugin or together through a
// reload, and checks the registry records, messages and counts that result. A load goes through
// the folder check, manifest, version gate and entry script, and the tests stop it at each of
// these stages. Failures are also remembered in a file outside the plugins folder, so a later load
// may skip a script instead of running it. The registry, host parameters, hooks and that file are
// shared by all tests in the process, which is why the fixture resets them on both sides.
std::string U8(const std::u16string& text) { return Utf16ToUtf8(text); }

class PluginLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainThreadCalls::SetMainThread();
    RegisterJsHostCallbacks();
    // Kept because a test lowers the memory limit; TearDown puts the old parameters back.
    saved_ = JsHostGetParams();
    root_ = QuorvexTest::TestDir() + "/plugins/";
    std::filesystem::create_directories(root_);
    // The mode is set explicitly because create_directories follows the umask, and the loader
    // refuses a folder that its group can write to.
    chmod(root_.c_str(), 0700);
    PluginRegistry_Init();
    PluginRegistry_Clear();
    // A failure remembered from an earlier test would make the loader skip a plugin with the same
    // path and unchanged files.
    std::filesystem::remove(PluginFailureMemoryPath());
  }
  void TearDown() override {
    PluginRegistry_Clear();
    PluginRegistry_SetBridgeProcs(nullptr, nullptr);
    // Zero takes back any limit a test has set, so a short one does not reach the next test.
    SetPluginLoadTimeLimit(0);
    JsHostSetParams(saved_);
    HighlightAlertRules::SetPluginRuleHooks(nullptr, nullptr);
    G_PluginReloadStatusSlot = nullptr;
    // A test's message box hook refers to that test's local variables, so it must not stay
    // installed.
    Document_Core::G_DocumentHooks = {};
    std::filesystem::remove(PluginFailureMemoryPath());
    std::filesystem::remove_all(QuorvexTest::TestDir());
  }
  // A plugin folder with a manifest and an entry script (none when empty).
  std::string Plugin(const std::string& name, const std::string& manifest, const std::string& script = "",
                     const std::string& entry = "index.js") {
    // The trailing slash matters: tests append file names directly, and the expected messages
    // contain the folder in this form.
    const std::string folder = root_ + name + "/";
    std::filesystem::create_directories(folder);
    chmod(folder.c_str(), 0755);
    // An empty manifest means no file at all, which leaves the name free for a FIFO or a sparse
    // file.
    if (!manifest.empty()) QuorvexTest::WriteBytes(folder + "manifest.json", manifest);
    if (!script.empty()) QuorvexTest::WriteBytes(folder + entry, script);
    return folder;
  }
  static std::string Manifest(const std::string& id, const std::string& extra = "") {
    // The extra text must bring its own leading comma: Manifest("ep", ",\"entryPoint\":5") gives
    // {"id":"ep","entryPoint":5}. The id goes in unescaped, so a test can pass a JSON escape
    // through it.
    return "{\"id\":\"" + id + "\"" + extra + "}";
  }
  PluginRecord RecordOf(const std::u16string& id) {
    PluginRecord r;
    // GetPlugin returns 0 past the last record, which ends the loop. An unknown id yields a
    // default record, whose empty id tells a test that nothing was recorded.
    for (int64_t i = 0; PluginRegistry_GetPlugin(i, &r); ++i)
      if (r.id == id) return r;
    return PluginRecord{};
  }
  int Load(const std::string& folder, std::u16string* error) { return LoadPlugin(folder, nullptr, error); }

  std::string root_;
  JsHostParams saved_;
};

TEST(PluginVersion, ComparesTheFirstThreeNumericParts) {
  struct Case {
    const char16_t* required;
    const char16_t* running;
    int expected;
  } cases[] = {{u"1.0.0", u"1.0.9", 1}, {u"1.0.9", u"1.0.9", 1},  {u"1.0.10", u"1.0.9", 0}, {u"1.1.0", u"1.0.9", 0},
               {u"2.0.0", u"1.0.9", 0}, {u"", u"1.0.9", 1},       {u"1.9.9", u"1.10.0", 1}, {u"1.2", u"", 1},
               {u"1.2.0.9", u"", 1},    {u" 1.2.1 ", u"", 0},     {u"x.y", u"0.0.0", 1},    {u"1.2.0-beta", u"", 1}};
  for (const Case& c : cases)
    EXPECT_EQ(VersionAtLeast(c.required, c.running), c.expected) << U8(c.required) << " vs " << U8(c.running);
}

TEST_F(PluginLoaderTest, ManifestFaultsAreRecordedWithTheirMessages) {
  std::u16string error;
  EXPECT_EQ(Load(Plugin("empty", "{ }"), &error), 0);
  EXPECT_EQ(U8(error), "Manifest missing required 'id' field: " + root_ + "empty/manifest.json");
  // Without a usable id the record is filed under the folder's name. It holds a short message,
  // while the error text returned to the caller also names the manifest's path.
  EXPECT_EQ(RecordOf(u"empty").state, u"Failed");
  EXPECT_EQ(RecordOf(u"empty").message, u"Missing required 'id'");
  EXPECT_EQ(Load(Plugin("numeric", "{\"id\": 7}"), &error), 0);
  EXPECT_EQ(RecordOf(u"numeric").message, u"Missing required 'id'");
  EXPECT_EQ(Load(Plugin("broken", "{ \"id\": "), &error), 0);
  EXPECT_EQ(RecordOf(u"broken").message, u"Malformed manifest.json");
  EXPECT_EQ(Load(Plugin("array", "[1]"), &error), 0);
  EXPECT_EQ(RecordOf(u"array").message, u"Manifest root must be an object");
  EXPECT_EQ(Load(Plugin("none", ""), &error), 0);
  EXPECT_EQ(U8(error), "Missing manifest.json in " + root_ + "none/");
  EXPECT_EQ(RecordOf(u"none").id, u"");  // no record
  // 129 characters is one past the longest accepted id, as the 128-character load after the loop
  // shows. The other id carries a control character, written as a JSON escape so that the manifest
  // itself still parses.
  for (const std::string& id : {std::string(129, 'a'), std::string("bad\\u0007id")}) {
    EXPECT_EQ(Load(Plugin("id" + std::to_string(id.size()), Manifest(id), "1"), &error), 0);
    EXPECT_EQ(error, u"Manifest 'id' is not a valid plugin id");
  }
  EXPECT_EQ(Load(Plugin("id128", Manifest(std::string(128, 'a')), "1"), &error), 1) << U8(error);
}

// A numeric entryPoint counts as absent and keeps "main" from being consulted.
TEST_F(PluginLoaderTest, EntryPointDefaultsAndVersionGate) {
  std::u16string error, id;
  // The folder holds index.js but no other.js, so the load succeeds only if "main" is left alone.
  const std::string folder = Plugin("ep", Manifest("ep", ",\"entryPoint\":5,\"main\":\"other.js\""), "var a = 1;");
  ASSERT_EQ(LoadPlugin(folder, &id, &error), 1) << U8(error);
  EXPECT_EQ(id, u"ep");
  EXPECT_EQ(RecordOf(u"ep").entryPoint, u"index.js");
  // With neither given in the manifest, the name falls back to the id and the version to 1.0.0.
  EXPECT_EQ(RecordOf(u"ep").name, u"ep");
  EXPECT_EQ(RecordOf(u"ep").version, u"1.0.0");
  EXPECT_EQ(RecordOf(u"ep").state, u"Loaded");

  // The counter runs on through both loops, so the folders are v0 to v2 and then x3 to x5.
  int n = 0;
  for (const char* version : {"1.2", "1.2.0", "1.2.0.9"}) {
    const std::string name = "v" + std::to_string(n++);
    EXPECT_EQ(Load(Plugin(name, Manifest(name, std::string(",\"minQuorvexVersion\":\"") + version + "\""), "1"), &error),
              1)
        << version;
  }
  for (const char* version : {"1.2.1", "1.3.0", "2.0.0"}) {
    const std::string name = "x" + std::to_string(n++);
    EXPECT_EQ(Load(Plugin(name, Manifest(name, std::string(",\"minQuorvexVersion\":\"") + version + "\""), "1"), &error),
              0);
    EXPECT_EQ(U8(error), "Plugin '" + name + "' requires Quorvex >= " + version + ", but running version is 1.2.0");
    // A plugin that asks for a newer program is marked Skipped, which keeps it apart from the
    // Failed ones.
    EXPECT_EQ(RecordOf(Utf8ToUtf16(name)).state, u"Skipped");
  }
}

// Each hostile folder fails with its sentence; the good plugin beside them still loads.
TEST_F(PluginLoaderTest, HostileFoldersFailAndTheOthersLoad) {
  Plugin("good", Manifest("good"), "plugin.registerHighlightRule({ id: 'r', pattern: 'GOOD' });");
  Plugin("up", Manifest("up", ",\"entryPoint\":\"../../x.js\""));
  Plugin("abs", Manifest("abs", ",\"entryPoint\":\"/x.js\""));
  const std::string link = Plugin("link", Manifest("link", ",\"entryPoint\":\"passwd.js\""));
  // The entry name looks local and has no "..", so the loader must follow the link to notice that
  // the target is outside the folder.
  ASSERT_EQ(symlink("/etc/passwd", (link + "passwd.js").c_str()), 0);
  const std::string fifo = Plugin("fifo", "");
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here; the time
  // check after the reload would catch such a wait.
  ASSERT_EQ(mkfifo((fifo + "manifest.json").c_str(), 0600), 0);
  const std::string sparse = Plugin("sparse", "");
  {
    const int fd = open((sparse + "manifest.json").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // The file gets a size of 2147483648 bytes without any data being written, so the test stays
    // quick and the loader must judge by size before reading.
    ASSERT_EQ(ftruncate(fd, 2ll << 30), 0);
    close(fd);
  }
  const std::string open = Plugin("open", Manifest("open"), "1");
  // This has to follow Plugin, which sets the mode to 0755. The folder's manifest and script are
  // fine, so its mode is the sole reason to refuse it.
  chmod(open.c_str(), 0777);
  const std::string big = Plugin("big", Manifest("big"), "");
  {
    // The string named open above hides the system call in this scope, hence the leading colons.
    const int fd = ::open((big + "index.js").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // One byte over 16 MiB: 16 * 1048576 + 1 = 16777217, the number in the expected message.
    ASSERT_EQ(ftruncate(fd, (16ll << 20) + 1), 0);
    close(fd);
  }

  int64_t loaded = 0, failed = 0;
  std::u16string summary;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PluginLoader_ReloadPlugins(root_, &loaded, &failed, &summary), 1);
  // A loader that waited on the FIFO or read the 2 GiB file would not finish within this second.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(loaded, 1);
  // All but "good" fail: up, abs, link, fifo, sparse, open and big.
  EXPECT_EQ(failed, 7);
  const std::string text = U8(summary);
  for (const std::string& sentence :
       {std::string("Entry script is outside the plugin folder: ../../x.js"),
        std::string("Entry script is outside the plugin folder: /x.js"),
        std::string("Entry script is outside the plugin folder: passwd.js"),
        "Cannot open manifest.json: " + fifo + "manifest.json", std::string("manifest.json is too large (2147483648 bytes)"),
        "Plugin folder is not safe to load (another owner or writable by others): " + open,
        std::string("Entry script is too large (16777217 bytes)")})
    EXPECT_NE(text.find(sentence), std::string::npos) << sentence << "\n" << text;
  EXPECT_EQ(RecordOf(u"open").state, u"Failed");
  EXPECT_EQ(RecordOf(u"good").state, u"Loaded");
  EXPECT_EQ(PluginRegistry_HighlightRuleCount(), 1);

  // An unsafe plugins folder loads nothing at all.
  chmod(root_.c_str(), 0770);
  // Group write permission on the parent is enough to refuse the whole reload. Even "good" is not
  // loaded, and the reason goes into the summary because no single plugin is at fault.
  EXPECT_EQ(PluginLoader_ReloadPlugins(root_, &loaded, &failed, &summary), 0);
  EXPECT_EQ(U8(summary), "0 loaded (0 rules) (Plugin folder is not safe to load (another owner or writable by others): " +
                             root_ + ")");
  chmod(root_.c_str(), 0700);
}

TEST_F(PluginLoaderTest, ScriptsThatThrowLoopOrAllocateFailOnlyThemselves) {
  // The endless loop runs until this limit, so a short one keeps the test quick; its value comes
  // back in the error message.
  SetPluginLoadTimeLimit(300);
  Plugin("syntax", Manifest("syntax"), "const = ;");
  Plugin("loop", Manifest("loop"), "for(;;){}");
  Plugin("ok", Manifest("ok"), "plugin.registerHighlightRule({ pattern: 'x' });");
  std::u16string error;
  EXPECT_EQ(Load(root_ + "loop", &error), 0);
  EXPECT_EQ(error, u"Plugin 'loop' script error: InternalError: interrupted. The script was stopped: it ran longer "
                   u"than the 300-millisecond limit.");
  EXPECT_EQ(Load(root_ + "syntax", &error), 0);
  EXPECT_EQ(U8(error).rfind("Plugin 'syntax' script error: SyntaxError", 0), 0u) << U8(error);
  // Loading after both failures shows that neither left the script host unusable.
  EXPECT_EQ(Load(root_ + "ok", &error), 1);

  // The memory limit, not the (short) time limit, must stop this one, whatever the load.
  SetPluginLoadTimeLimit(0);
  JsHostParams params = JsHostGetParams();
  // 64 MiB, that is 67108864 bytes.
  params.softMemoryLimit = 64ull << 20;
  JsHostSetParams(params);
  // Adding the array's length makes each string different, and the array keeps them all, so
  // nothing can be collected and memory grows until the limit.
  Plugin("hog", Manifest("hog"), "var a = []; for (;;) a.push('x'.repeat(1000) + a.length);");
  const int64_t before = Platform_Process::GetProcessMemoryUsage();
  EXPECT_EQ(Load(root_ + "hog", &error), 0);
  EXPECT_EQ(error, u"Plugin 'hog' script error: InternalError: out of memory");
  const int64_t after = Platform_Process::GetProcessMemoryUsage();
  // A reading of 0 or less gives no figure to compare, so the check is left out then.
  if (before > 0 && after > 0) {
    EXPECT_LT(after - before, 64ll << 20);  // the failed context's memory went with it
  }
  EXPECT_EQ(RecordOf(u"hog").state, u"Failed");
  EXPECT_EQ(RecordOf(u"ok").state, u"Loaded");
}

// An exporter registered by a script that then fails is withdrawn with the context; a reload makes
// a worker's old reference answer -3 instead of calling into another context.
TEST_F(PluginLoaderTest, ExportersOfFailedLoadsAndOldLoadsCannotBeCalled) {
  // The exporter is registered before the throw, so a slot was really taken and has to be given
  // back.
  Plugin("half", Manifest("half"),
         "plugin.registerExporter({ id: 'h', serializeRow() { return 'h'; } }); throw new Error('after');");
  Plugin("xml", Manifest("format.custom-xml"),
         "plugin.registerExporter({ id: 'xml-records', fileExtension: 'xml', serializeRow(v) { return v[0]; } });");
  std::u16string error;
  EXPECT_EQ(Load(root_ + "half", &error), 0);
  EXPECT_EQ(error, u"Plugin 'half' script error: Error: after");
  EXPECT_EQ(PluginRegistry_FindExporter(u"h", nullptr), 0);
  EXPECT_EQ(RecordOf(u"half").exporterCount, 0);
  // Looking at each slot catches one that stayed in use although the registry no longer lists its
  // exporter.
  for (int slot = 0; slot < kJsHostExporterSlotCount; ++slot) EXPECT_EQ(JsHostGetExporterInfo(slot).inUse, 0);

  // The reload returns 1 although "half" fails, and it accepts null for the counts and the
  // summary.
  ASSERT_EQ(PluginLoader_ReloadPlugins(root_, nullptr, nullptr, nullptr), 1);
  PluginExporterInfo info;
  // The lookup goes by the file extension "xml"; the exporter's id is "xml-records".
  ASSERT_EQ(PluginRegistry_FindExporter(u"xml", &info), 1);
  EXPECT_EQ(RecordOf(u"format.custom-xml").exporterCount, 1);
  // Taken before the next reload, as a worker would hold it, so that it refers to the context
  // about to be replaced.
  const JsHostExporterRef old = JsHostLookupExporter(int(info.bridgeSlot));
  std::vector<std::string> results;
  std::string rowError;
  ASSERT_EQ(JsHostCallExporterRows(old, {"a"}, {{"v"}}, nullptr, &results, &rowError), 0) << rowError;
  // One row with the single value "v" comes back as v[0], which shows that the reference works
  // before the reload.
  EXPECT_EQ(results, std::vector<std::string>{"v"});
  std::u16string summary;
  ASSERT_EQ(ReloadPluginsCommand(root_, &summary), 1);
  // The earlier failure of "half" is remembered, so this reload does not run it and quotes the old
  // error inside the new reason.
  EXPECT_EQ(U8(summary).rfind("1 loaded (0 rules, 1 exporters), 1 failed (Plugin 'half' was not loaded: it failed when "
                              "last loaded and has not changed since (Plugin 'half' script error: Error: after))",
                              0),
            0u)
      << U8(summary);
  // The same plugin is loaded again and the call is the same, yet the reference belongs to the
  // earlier load and is turned away.
  EXPECT_EQ(JsHostCallExporterRows(old, {"a"}, {{"v"}}, nullptr, &results, &rowError), -3);
}

// An entry script that loops or throws costs its time limit once: later starts and reloads skip
// it, saying why, until the script or its manifest changes. Reload Plugins names the failures.
TEST_F(PluginLoaderTest, AFailedPluginIsSkippedUntilItChanges) {
  SetPluginLoadTimeLimit(300);
  struct Case {
    const char* id;
    const char* script;
    const char* error;
    bool touchManifest;  // the change that makes it load again: the manifest, else the script
  } cases[] = {{"loop", "for(;;){}",
                "InternalError: interrupted. The script was stopped: it ran longer than the 300-millisecond limit.", false},
               {"throws", "throw new Error('no config');", "Error: no config", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Starting each case from an empty folder keeps the counts to two plugins: the failing one and
    // "ok".
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    chmod(root_.c_str(), 0700);
    const std::string folder = Plugin(c.id, Manifest(c.id), c.script);
    Plugin("ok", Manifest("ok"), "1");
    const std::string firstError = std::string("Plugin '") + c.id + "' script error: " + c.error;
    std::u16string summary;
    int64_t loaded = 0, failed = 0;
    ASSERT_EQ(PluginLoader_ReloadPlugins(root_, &loaded, &failed, &summary), 1);
    // The first reload runs the script, so the record holds the script's own error without the
    // sentence about skipping.
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(U8(RecordOf(Utf8ToUtf16(c.id)).message), firstError);

    // The next start (a process reads the list back from the state folder) and Reload Plugins.
    const std::string skipped = std::string("Plugin '") + c.id +
                                "' was not loaded: it failed when last loaded and has not changed since (" + firstError +
                                ")";
    // Reading the file shows that the failure was written to disk, under the path of the entry
    // script.
    std::string memory = QuorvexTest::ReadBytes(PluginFailureMemoryPath());
    EXPECT_NE(memory.find(folder + "index.js"), std::string::npos) << memory;
    // Static, so the lambda in the status slot can reach it without a capture.
    static std::u16string status;
    status.clear();
    G_PluginReloadStatusSlot = [](const std::u16string& text) { status = text; };
    ASSERT_EQ(ReloadPluginsCommand(root_, &summary), 1);
    // A plugin passed over for an earlier failure still counts as Failed; its message is what
    // shows that the script did not run.
    EXPECT_EQ(U8(RecordOf(Utf8ToUtf16(c.id)).state), "Failed");
    EXPECT_EQ(U8(RecordOf(Utf8ToUtf16(c.id)).message), skipped);
    EXPECT_EQ(U8(RecordOf(u"ok").state), "Loaded");
    EXPECT_EQ(U8(status), "Plugins reloaded: 1 loaded (0 rules), 1 failed (why is shown in the message box)");

    // Changed, it runs again: a touched manifest with the same script fails again with the
    // script's own error; a fixed script loads and is forgotten.
    const std::string changed = folder + (c.touchManifest ? "manifest.json" : "index.js");
    if (!c.touchManifest) QuorvexTest::WriteBytes(changed, "plugin.registerHighlightRule({ pattern: 'fixed' });");
    // Two writes in quick succession could carry the same time, so it is moved forward by two
    // seconds. For the manifest, whose content stays the same, the time alone marks the change.
    std::filesystem::last_write_time(changed, std::filesystem::last_write_time(changed) + std::chrono::seconds(2));
    PluginLoader_ReloadPlugins(root_, &loaded, &failed, &summary);
    if (c.touchManifest) {
      // The bare script error, without "was not loaded", proves that the script ran again and
      // threw again.
      EXPECT_EQ(U8(RecordOf(Utf8ToUtf16(c.id)).message), firstError);
      continue;
    }
    EXPECT_EQ(loaded, 2) << U8(summary);
    EXPECT_EQ(failed, 0);
    // A successful load takes the entry out of the list, so the plugin is no longer held back by
    // its old failure.
    memory = QuorvexTest::ReadBytes(PluginFailureMemoryPath());
    EXPECT_EQ(memory.find(folder + "index.js"), std::string::npos) << memory;
  }
}

// The list comes from a file anyone could have written: what cannot be read is no list at all.
// Reload Plugins: the status line counts and points to the box, which holds every reason whole
// (a status line would cut them at the window's edge and drop them after 2.5 s).
TEST_F(PluginLoaderTest, ReloadPluginsShowsEveryReasonInFullInItsBox) {
  static std::u16string status, box;
  status.clear();
  box.clear();
  G_PluginReloadStatusSlot = [](const std::u16string& text) { status = text; };
  int boxes = 0;
  // The hook answers OK in place of a real dialog and counts its calls, so the test can also tell
  // when no box appeared.
  Document_Core::G_DocumentHooks.messageBox = [&boxes](const std::u16string& title, const std::u16string& text, int flags) {
    EXPECT_EQ(title, u"Reload Plugins");
    EXPECT_EQ(flags, Document_Core::kMsgOk | Document_Core::kMsgIconWarning);
    box = text;
    ++boxes;
    return Document_Core::kAnswerOk;
  };
  Plugin("ok", Manifest("ok"), "1");
  Plugin("broken", "{\"id\": ");
  // Long enough that a shortened reason would show up in the comparisons below.
  const std::string longReason(300, 'r');
  Plugin("throws", Manifest("throws"), "throw new Error('" + longReason + "');");
  // The command accepts a null summary; the reasons reach the user through the status slot and the
  // box.
  ReloadPluginsCommand(root_, nullptr);
  const std::string malformed = "Malformed JSON in manifest.json: " + root_ + "broken/manifest.json";
  const std::string thrown = "Plugin 'throws' script error: Error: " + longReason;
  EXPECT_EQ(U8(status).rfind("Plugins reloaded: 1 loaded", 0), 0u) << U8(status);
  EXPECT_NE(U8(status).find("(why is shown in the message box)"), std::string::npos) << U8(status);
  EXPECT_EQ(U8(status).find(longReason), std::string::npos) << "the reasons are the box's";
  const std::string text = U8(box);
  EXPECT_EQ(text.rfind("These 2 plugins did not load:\r\n\r\n", 0), 0u) << text;
  EXPECT_NE(text.find(malformed), std::string::npos) << text;
  EXPECT_NE(text.find(thrown), std::string::npos) << text;
  // The sizes add up exactly: the heading, both reasons and four characters between them. Anything
  // cut or added would change the sum.
  EXPECT_EQ(text.size(), std::string("These 2 plugins did not load:\r\n\r\n").size() + malformed.size() + 4 + thrown.size());

  // One that fails alone; all loading shows no box.
  std::filesystem::remove_all(root_ + "broken");
  box.clear();
  ReloadPluginsCommand(root_, nullptr);
  // "throws" has not changed since the first reload, so the box now gives the skip reason with the
  // first error inside it. The heading switches to the singular.
  EXPECT_EQ(U8(box), "This plugin did not load:\r\n\r\nPlugin 'throws' was not loaded: it failed when last loaded and "
                     "has not changed since (" + thrown + ")");
  std::filesystem::remove_all(root_ + "throws");
  box.clear();
  ReloadPluginsCommand(root_, nullptr);
  EXPECT_EQ(box, u"");
  // Two reloads had failures and the third had none, so the count stays at two while the status
  // line is still updated.
  EXPECT_EQ(boxes, 2);
  EXPECT_EQ(U8(status), "Plugins reloaded: 1 loaded (0 rules)");
}

// An entry script still running after a second is told once, with its id and the limit; a quick
// one is not, and a reload without a notice tells nothing.
TEST_F(PluginLoaderTest, ASlowEntryScriptIsToldOnceWhileItRuns) {
  static std::vector<std::pair<std::u16string, uint64_t>> told;
  told.clear();
  // The limit has to lie well above the one second after which the notice comes, or the script
  // would be stopped first.
  SetPluginLoadTimeLimit(2500);
  // Remembered so that the test can see whether the reload swaps the procedure back when it is
  // done.
  const auto progress = G_QVCallbackTable.scriptProgress;
  Plugin("slow", Manifest("slow"), "for (;;) {}");
  Plugin("quick", Manifest("quick"), "1");
  int64_t loaded = 0, failed = 0;
  PluginLoader_ReloadPlugins(root_, &loaded, &failed, nullptr, nullptr,
                             [](const std::u16string& id, uint64_t limit) { told.emplace_back(id, limit); });
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(failed, 1);
  // The script runs on for about 1.5 seconds after the notice, so a notice repeated at each
  // progress call would show here.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].first, u"slow");
  EXPECT_EQ(told[0].second, 2500u);
  EXPECT_EQ(G_QVCallbackTable.scriptProgress, progress) << "the progress procedure is put back";
  told.clear();
  std::filesystem::remove(PluginFailureMemoryPath());  // so that the slow one runs again
  // Without a notice argument the slow script still runs into its limit, but nothing may be added
  // to the list.
  PluginLoader_ReloadPlugins(root_, &loaded, &failed, nullptr);
  EXPECT_TRUE(told.empty());
}

TEST_F(PluginLoaderTest, ABrokenFailureListLoadsEveryPlugin) {
  const std::string folder = Plugin("ok", Manifest("ok"), "1");
  // Nothing has failed yet in this test, so the folder for the list may not exist.
  std::filesystem::create_directories(std::filesystem::path(PluginFailureMemoryPath()).parent_path());
  const std::string entry = folder + "index.js";
  // The texts go from no JSON at all, through valid JSON of the wrong shape, to an entry that
  // names this very script with a string for its size, and end with an empty file. Each must leave
  // the plugin free to load.
  for (const std::string& text :
       {std::string("not json"), std::string("{\"plugins\": 5}"), std::string("[1,2]"),
        "{\"plugins\": [{\"entry\": \"" + entry + "\", \"entry_size\": \"1\"}, 7, null]}", std::string()}) {
    QuorvexTest::WriteBytes(PluginFailureMemoryPath(), text);
    std::u16string error;
    EXPECT_EQ(Load(folder, &error), 1) << text << ": " << U8(error);
  }
}

// The window's events are pumped while an entry script runs; Reload Plugins chosen then is ignored
// instead of destroying the context being evaluated.
TEST_F(PluginLoaderTest, AReloadDuringALoadIsIgnored) {
  Plugin("slow", Manifest("slow"),
         "var t = Date.now(); while (Date.now() - t < 150) {} plugin.registerHighlightRule({ pattern: 'S' });");
  // Static because the pump lambda captures nothing. Both are set again below, so a repeated run
  // of the test starts clean of old values.
  static std::string folder;
  static int nested = 0;
  folder = root_;
  nested = 0;
  JsHostSetEventPump([] {
    // Returning 0 means that the nested reload was turned away; its null outputs show that it has
    // nothing to report.
    if (PluginLoader_ReloadPlugins(folder, nullptr, nullptr, nullptr) == 0) ++nested;
  });
  EXPECT_EQ(PluginLoader_ReloadPlugins(root_, nullptr, nullptr, nullptr), 1);
  // The pump is global and TearDown does not clear it, so it is taken out here.
  JsHostSetEventPump(nullptr);
  // How often events are pumped during the 150 ms depends on the machine, so any number above zero
  // will do.
  EXPECT_GT(nested, 0);
  EXPECT_EQ(RecordOf(u"slow").state, u"Loaded");
  // The rule is registered after the busy loop, so it exists only if the script's context outlived
  // the nested reloads.
  EXPECT_EQ(PluginRegistry_HighlightRuleCount(), 1);
}

TEST_F(PluginLoaderTest, AMissingFolderLoadsNothing) {
  std::u16string summary;
  EXPECT_EQ(PluginLoader_ReloadPlugins(root_ + "nowhere", nullptr, nullptr, &summary), 0);
  // Unlike a refused folder, a missing one adds no reason to the summary.
  EXPECT_EQ(summary, u"0 loaded (0 rules)");
  // Start-up with no plugins folder makes none.
  const char* saved = getenv("XDG_DATA_HOME");
  // Copied at once, because the pointer from getenv may no longer be valid after setenv.
  const std::string savedValue = saved ? saved : "";
  setenv("XDG_DATA_HOME", (QuorvexTest::TestDir() + "/data").c_str(), 1);
  EXPECT_EQ(LoadStartupPlugins(), 0);
  // This check must come before GetPluginsFolder is called, since that call creates the folder.
  EXPECT_FALSE(std::filesystem::exists(QuorvexTest::TestDir() + "/data"));
  EXPECT_EQ(GetPluginsFolder(), QuorvexTest::TestDir() + "/data/quorvex/plugins/");
  struct stat st {};
  ASSERT_EQ(stat(GetPluginsFolder().c_str(), &st), 0);
  // The new folder is open to its owner alone, so it passes the loader's own check on folder
  // modes.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The environment belongs to the whole process; a variable that was not set before is removed
  // rather than left empty.
  if (saved) setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

}  // namespace
