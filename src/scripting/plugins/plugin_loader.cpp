// Loading plugin folders; see plugin_loader.h.
#include "scripting/plugins/plugin_loader.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "core/document/document_hooks.h"
#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/text/program_version.h"
#include "core/text/text_utf.h"
#include "platform/os/folders.h"
#include "scripting/callback_table.h"
#include "scripting/file_host/host_options.h"
#include "scripting/host/js_host.h"
#include "scripting/plugins/plugin_failure_memory.h"
#include "scripting/plugins/plugin_files.h"
#include "scripting/plugins/plugin_registry.h"
#include "scripting/script_stop_text.h"

namespace {

// Turns plugin folders into running script contexts and reports the outcomes through the plugin
// registry and error texts. Reload clears the registry, collects the subfolders and calls
// LoadPlugin for each; LoadPlugin checks folder, manifest, version, entry script and remembered
// failures before it creates a context and evaluates the script. While the script runs, the
// registry's loading id tells the two host registration functions at the end whose rule or
// exporter is being added. The time limit and the slow-load notice are shared by the whole file,
// so loads depend on being run one after another.
constexpr size_t kEvalErrorBytes = 16384;
uint64_t g_loadTimeLimitMs = kPluginLoadTimeLimitMs;
PluginSlowLoadNotice g_slowLoadNotice = nullptr;  // of the reload in progress

std::string WithSlash(std::string folder) {
  // An empty name stays empty; with a slash added it would become the root folder.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string FolderName(const std::string& folder) {
  size_t end = folder.size();
  while (end > 0 && folder[end - 1] == '/') --end;
  // Trailing slashes are left out first: for "/a/b//" end is 4, the search from index 3 finds the
  // slash at 2, and the name is "b".
  const size_t slash = folder.rfind('/', end == 0 ? 0 : end - 1);
  return slash == std::string::npos ? folder.substr(0, end) : folder.substr(slash + 1, end - slash - 1);
}

// A member that is a string, trimmed; absent otherwise.
std::u16string ManifestText(const HostOptions::Options& manifest, const char* name) {
  const HostOptions::Json* value = manifest.First({name});
  // A member of another type counts as absent, so a manifest with the number 2 as its version gets
  // the default version.
  if (!value || !value->is_string()) return {};
  return std::u16string(TrimBlanks(Utf8ToUtf16(value->get<std::string>())));
}

bool ValidPluginId(const std::u16string& id) {
  // The length is counted in UTF-16 units. The ranges below are the control characters, including
  // line breaks and DEL, which would garble the messages that quote the id. An empty id passes
  // here; LoadPlugin turns it away earlier.
  if (id.size() > kPluginIdMaxLength) return false;
  for (char16_t c : id)
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
  return true;
}

int64_t VersionPart(std::u16string_view part) {
  size_t i = 0;
  bool negative = false;
  // After an optional sign, digits count up to the first other character: "3-beta" gives 3, "beta"
  // gives 0 and "-2" gives -2. The bound in the loop stops the value from growing past about
  // 10^13, so a long run of digits cannot overflow.
  if (i < part.size() && (part[i] == u'+' || part[i] == u'-')) negative = part[i++] == u'-';
  int64_t value = 0;
  for (; i < part.size() && part[i] >= u'0' && part[i] <= u'9'; ++i)
    if (value < 1'000'000'000'000) value = value * 10 + (part[i] - u'0');
  return negative ? -value : value;
}

void VersionParts(std::u16string_view text, int64_t parts[3]) {
  for (int k = 0; k < 3; ++k) {
    const size_t dot = text.find(u'.');
    parts[k] = VersionPart(text.substr(0, dot));
    text = dot == std::u16string_view::npos ? std::u16string_view() : text.substr(dot + 1);
  }
}

// Pairs the optional error text with the return value 0, so that each failing path in LoadPlugin
// is one return statement. A null error just drops the text.
struct Outcome {
  std::u16string* error;
  int Fail(std::u16string text) {
    if (error) *error = std::move(text);
    return 0;
  }
};

// The record of a folder whose manifest gave no usable id.
void RecordFolderFailure(const std::string& folder, const std::u16string& message) {
  // The folder's name stands in for the id, and the manifest's fields stay blank.
  PluginRegistry_UpsertPlugin(Utf8ToUtf16(FolderName(folder)), u"", u"", u"", u"", Utf8ToUtf16(folder), u"Failed",
                              message);
}

// While an entry script runs, the progress calls of its context (every 20 ms) pass through here:
// once it has run for a second, the slot is told that the plugin is still loading.
struct SlowLoadWatch {
  // The progress hook is a plain function pointer that carries no object, so Progress finds the
  // active watch here.
  static inline SlowLoadWatch* current = nullptr;
  std::u16string id;
  uint64_t startMs = 0;
  bool told = false;
  int (*previous)(QVCallbackTable*, JsHostContext*, uint64_t) = nullptr;

  explicit SlowLoadWatch(const std::u16string& pluginId) : id(pluginId), startMs(JsHostTickNow()) {
    // Without a notice nothing is hooked. A watch made while another is active also leaves the
    // hook alone; its destructor then sees that it is not current, so the hook is restored only by
    // the watch that set it.
    if (!g_slowLoadNotice || current) return;
    current = this;
    // The old hook must be saved before it is replaced: Progress passes each call on to it, and
    // the destructor puts it back.
    previous = G_QVCallbackTable.scriptProgress;
    G_QVCallbackTable.scriptProgress = Progress;
  }
  ~SlowLoadWatch() {
    if (current != this) return;
    G_QVCallbackTable.scriptProgress = previous;
    current = nullptr;
  }
  SlowLoadWatch(const SlowLoadWatch&) = delete;
  SlowLoadWatch& operator=(const SlowLoadWatch&) = delete;

  static int Progress(QVCallbackTable* table, JsHostContext* context, uint64_t since) {
    SlowLoadWatch* w = current;
    if (w && !w->told && JsHostTickNow() - w->startMs >= kPluginSlowLoadNoticeMs && g_slowLoadNotice) {
      // Set before the notice is called, so a progress call made from inside the notice cannot
      // announce the same plugin twice.
      w->told = true;
      g_slowLoadNotice(w->id, g_loadTimeLimitMs);
    }
    // The earlier hook's answer is returned unchanged, so watching does not alter what the host is
    // told; without an earlier hook the answer is 0.
    return w && w->previous ? w->previous(table, context, since) : 0;
  }
};

std::u16string TooLarge(const char16_t* what, int64_t size) {
  return std::u16string(what) + u" is too large (" + FormatIntU16(size) + u" bytes)";
}

}  // namespace

void SetPluginLoadTimeLimit(uint64_t milliseconds) {
  // Zero brings back the default. A context gets the limit just before its script is evaluated, so
  // a change reaches the next load, not the one under way.
  g_loadTimeLimitMs = milliseconds == 0 ? kPluginLoadTimeLimitMs : milliseconds;
}

std::string GetPluginsFolder() {
  const std::string data = Platform_Folders::DataDir();
  if (data.empty()) return {};
  const std::string folder = data + "/plugins";
  // Mode 0700 gives group and others no write access, which PluginFolderIsSafe demands before
  // anything is loaded from here.
  if (!Platform_Folders::MakeDirectories(folder, 0700)) return {};
  return folder + "/";
}

int VersionAtLeast(const std::u16string& requiredIn, const std::u16string& runningIn) {
  const std::u16string_view required = TrimBlanks(requiredIn);
  std::u16string_view running = TrimBlanks(runningIn);
  // A blank running version means this program's own, and a blank requirement is always met.
  if (running.empty()) running = kProgramVersion;
  if (required.empty()) return 1;
  int64_t need[3], have[3];
  VersionParts(required, need);
  VersionParts(running, have);
  // The parts are compared as numbers, the first difference deciding: running "1.9.5" does not
  // meet "1.10", because 9 is less than 10 although the text would sort the other way.
  if (have[0] != need[0]) return have[0] > need[0] ? 1 : 0;
  if (have[1] != need[1]) return have[1] > need[1] ? 1 : 0;
  return have[2] >= need[2] ? 1 : 0;
}

int LoadPlugin(const std::string& folderIn, std::u16string* pluginId, std::u16string* error) {
  Outcome out{error};
  const std::string folder = WithSlash(folderIn);
  const std::u16string folder16 = Utf8ToUtf16(folder);
  if (!PluginFolderIsSafe(folder)) {
    const std::u16string text = u"Plugin folder is not safe to load (another owner or writable by others): " + folder16;
    RecordFolderFailure(folder, text);
    return out.Fail(text);
  }
  const std::string manifestPath = folder + "manifest.json";
  const std::u16string manifest16 = Utf8ToUtf16(manifestPath);
  std::string manifestBytes;
  int64_t size = 0;
  switch (ReadPluginFile(manifestPath, kManifestByteLimit, &manifestBytes, &size)) {
    case PluginFileRead::kOk: break;
    // A folder without a manifest is reported to the caller but gets no registry record, and the
    // same goes for a manifest that cannot be opened.
    case PluginFileRead::kMissing: return out.Fail(u"Missing manifest.json in " + folder16);
    case PluginFileRead::kTooLarge: {
      const std::u16string text = TooLarge(u"manifest.json", size);
      RecordFolderFailure(folder, text);
      return out.Fail(text + u": " + manifest16);
    }
    default: return out.Fail(u"Cannot open manifest.json: " + manifest16);
  }

  std::u16string id, name, version, minVersion, entry;
  bool entryMemberPresent = false;
  {
    // The parsed tree lives only in this block. ManifestText returns copies, so the strings taken
    // from it stay valid afterwards.
    const HostOptions::Options manifest = HostOptions::Parse(manifestBytes.c_str());
    if (!manifest.parsed) {
      RecordFolderFailure(folder, u"Malformed manifest.json");
      return out.Fail(u"Malformed JSON in manifest.json: " + manifest16);
    }
    if (!manifest.IsObject()) {
      RecordFolderFailure(folder, u"Manifest root must be an object");
      return out.Fail(u"Manifest root must be an object: " + manifest16);
    }
    id = ManifestText(manifest, "id");
    name = ManifestText(manifest, "name");
    version = ManifestText(manifest, "version");
    minVersion = ManifestText(manifest, "minQuorvexVersion");
    entryMemberPresent = manifest.First({"entryPoint"}) != nullptr;
    // A present "entryPoint" rules out "main" even when it is not a string: with the number 5
    // there and "main" set to "a.js", the entry is empty and becomes index.js below.
    entry = entryMemberPresent ? ManifestText(manifest, "entryPoint") : ManifestText(manifest, "main");
  }
  if (id.empty()) {
    // The manifest did parse, so its name, versions and entry are recorded along with the folder's
    // name, which RecordFolderFailure would leave blank.
    PluginRegistry_UpsertPlugin(Utf8ToUtf16(FolderName(folder)), name, version, minVersion, entry, folder16, u"Failed",
                                u"Missing required 'id'");
    return out.Fail(u"Manifest missing required 'id' field: " + manifest16);
  }
  if (!ValidPluginId(id)) {
    const std::u16string text = u"Manifest 'id' is not a valid plugin id";
    RecordFolderFailure(folder, text);
    return out.Fail(text);
  }
  // From here on the caller learns the id even if the load fails; the failures above leave
  // *pluginId untouched.
  if (pluginId) *pluginId = id;
  if (name.empty()) name = id;
  if (version.empty()) version = u"1.0.0";
  if (entry.empty()) entry = u"index.js";
  // The captures are references, and the defaults are filled in above, so every record made from
  // here on carries the same completed fields.
  auto record = [&](const char16_t* state, const std::u16string& message) {
    PluginRegistry_UpsertPlugin(id, name, version, minVersion, entry, folder16, state, message);
  };
  if (!minVersion.empty() && !VersionAtLeast(minVersion, kProgramVersion)) {
    // Reload looks for the words "requires Quorvex >=" in this text to tell a skipped plugin from
    // a failed one, so the wording must change in both places or in neither.
    const std::u16string text = u"Plugin '" + id + u"' requires Quorvex >= " + minVersion +
                                u", but running version is " + kProgramVersion;
    record(u"Skipped", text);
    return out.Fail(text);
  }

  std::string entryPath;
  if (!PluginEntryInsideFolder(folder, Utf16ToUtf8(entry), &entryPath)) {
    const std::u16string text = u"Entry script is outside the plugin folder: " + entry;
    record(u"Failed", text);
    return out.Fail(text);
  }
  const std::u16string entry16 = Utf8ToUtf16(entryPath);
  std::string script;
  switch (ReadPluginFile(entryPath, kEntryScriptByteLimit, &script, &size)) {
    case PluginFileRead::kOk: break;
    case PluginFileRead::kMissing: {
      const std::u16string text = u"Entry script not found: " + entry16;
      record(u"Failed", text);
      return out.Fail(text);
    }
    case PluginFileRead::kTooLarge: {
      const std::u16string text = TooLarge(u"Entry script", size);
      record(u"Failed", text);
      return out.Fail(text + u": " + entry16);
    }
    default:
      record(u"Failed", u"Cannot read entry script");
      return out.Fail(u"Cannot read entry script: " + entry16);
  }

  // A script that timed out or threw is not run again on every start until it changes.
  if (std::u16string earlier; PluginFailureMemory_Recall(entryPath, manifestPath, &earlier)) {
    // The earlier message is quoted but this longer text is not remembered; storing it would wrap
    // the message once more at every start.
    const std::u16string text = u"Plugin '" + id + u"' was not loaded: it failed when last loaded and has not " +
                                u"changed since (" + earlier + u")";
    record(u"Failed", text);
    return out.Fail(text);
  }

  // Each way out from here replaces this state with "Failed" or "Loaded".
  record(u"Loading", u"");
  JsHostContext* context = JsHostCreateEditorContext(nullptr, &G_QVCallbackTable);
  if (!context) {
    const std::u16string text = u"Plugin '" + id + u"' failed to initialize SpiderMonkey runtime";
    record(u"Failed", text);
    return out.Fail(text);
  }
  JsHostSetTimeLimit(context, g_loadTimeLimitMs);
  // Both calls must come before the evaluation: what the script registers while it runs is filed
  // under this id, and PluginRegistry_BeginLoad is matched by one PluginRegistry_EndLoad on the
  // failing path and one on the successful path.
  PluginRegistry_SetLoadingPluginId(id);
  PluginRegistry_BeginLoad();
  // Filled with zeros, so it reads as an empty string if the evaluation writes no message.
  std::vector<char> message(kEvalErrorBytes, '\0');
  int evaluated = 0;
  {
    // The block ends the watch as soon as the evaluation returns, so the previous progress hook is
    // back before the result is handled.
    const SlowLoadWatch watch(id);
    evaluated = JsHostEval(context, script.c_str(), message.data(), message.size());
  }
  // Cleared on success and failure alike; otherwise a later registration would be credited to this
  // plugin.
  PluginRegistry_SetLoadingPluginId(u"");
  if (evaluated != 0) {
    // ExplainScriptStop needs the context, so the text is made before PluginRegistry_EndLoad is
    // given that context.
    const std::u16string text = u"Plugin '" + id + u"' script error: " + Utf8ToUtf16(ExplainScriptStop(context, message.data()));
    // Its exporters go with the context, so no export can call into a destroyed context.
    PluginRegistry_EndLoad(context);
    JsHostCollectGarbage();  // a script stopped at the memory limit leaves no heap behind
    record(u"Failed", text);
    // Only a failed evaluation is remembered. A missing script, an unmet version or a context that
    // could not be made is cheap to find out and is tried afresh each time.
    PluginFailureMemory_Remember(entryPath, manifestPath, text);
    return out.Fail(text);
  }
  // A record can still be there although Recall found no match, namely one whose stamps are from
  // before the files changed.
  PluginFailureMemory_Forget(entryPath);
  PluginRegistry_EndLoad(nullptr);
  // The limit was meant for the load; the context lives on and is given a new value for the
  // plugin's later calls.
  JsHostSetTimeLimit(context, 0);
  record(u"Loaded", u"");
  // The registry receives the context here, and LoadPlugin keeps no pointer of its own to it.
  PluginRegistry_SetPluginContext(id, context);
  return 1;
}

namespace {

std::u16string Joined(const std::vector<std::u16string>& texts, const char16_t* between) {
  std::u16string out;
  for (const std::u16string& text : texts) out += (out.empty() ? u"" : between) + text;
  return out;
}

// The reload; *errors gets the loader's messages of the plugins that failed or were skipped, in
// the order the folders were visited.
int64_t Reload(const std::string& folderIn, int64_t* loadedOut, int64_t* failedOut,
               std::vector<std::u16string>* errorsOut) {
  // An entry script pumps the window's events while it runs, so Reload Plugins can be chosen
  // during a reload: that second one would destroy the context being evaluated. It is ignored.
  static bool reloading = false;
  if (reloading) {
    // The outputs are reset so that the caller of an ignored reload does not read old numbers or
    // errors as its result.
    if (loadedOut) *loadedOut = 0;
    if (failedOut) *failedOut = 0;
    if (errorsOut) errorsOut->clear();
    return 0;
  }
  // The destructor clears the flag on every way out, exceptions included; a flag left set would
  // make all later reloads be ignored.
  struct Reloading {
    Reloading() { reloading = true; }
    ~Reloading() { reloading = false; }
  } guard;
  PluginRegistry_Init();
  // Clearing comes before the scan, so plugins whose folders are gone do not stay listed. If the
  // folder cannot be read, the registry stays empty.
  PluginRegistry_Clear();
  // An empty argument means the default folder, which is created if needed. If that fails too, the
  // name is empty, the scan is skipped and the counts are 0.
  const std::string folder = folderIn.empty() ? GetPluginsFolder() : WithSlash(folderIn);
  int64_t loaded = 0, failed = 0;
  std::vector<std::u16string> errors;
  auto addError = [&](const std::u16string& text) { errors.push_back(text); };
  struct stat st {};
  if (!folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    // The parent folder has to pass the same check as each plugin's own. A refusal counts as one
    // failure, and no subfolder is visited.
    if (!PluginFolderIsSafe(folder)) {
      ++failed;
      addError(u"Plugin folder is not safe to load (another owner or writable by others): " + Utf8ToUtf16(folder));
    } else if (DIR* dir = ::opendir(folder.c_str())) {
      // The names are gathered and the directory closed before any plugin runs, so a script that
      // adds or removes folders does not disturb the scan.
      std::vector<std::string> names;
      while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat entry {};
        // stat follows links, so a link to a folder counts as a plugin folder, while plain files
        // are passed over.
        if (::stat((folder + name).c_str(), &entry) == 0 && S_ISDIR(entry.st_mode)) names.push_back(name);
      }
      ::closedir(dir);
      // readdir promises no sorted order, so plugins must not rely on being loaded by name.
      for (const std::string& name : names) {
        std::u16string error;
        if (LoadPlugin(folder + name + "/", nullptr, &error)) {
          ++loaded;
          continue;
        }
        // A skipped plugin is listed in the errors but not counted as failed: of five folders with
        // three loaded, one needing a newer version and one that threw, loaded is 3, failed is 1
        // and there are two errors.
        if (error.find(u"requires Quorvex >=") == std::u16string::npos) ++failed;
        addError(error);
      }
    }
  }
  if (loadedOut) *loadedOut = loaded;
  if (failedOut) *failedOut = failed;
  if (errorsOut) *errorsOut = std::move(errors);
  return loaded;
}

}  // namespace

int64_t PluginLoader_ReloadPlugins(const std::string& folder, int64_t* loaded, int64_t* failed,
                                   std::u16string* summary, std::vector<std::u16string>* errorsOut,
                                   PluginSlowLoadNotice slowLoad) {
  std::vector<std::u16string> errors;
  // The earlier notice is put back afterwards. A call made while a script is loading returns from
  // Reload at once, but without this it would leave the outer reload without its own notice.
  const PluginSlowLoadNotice outer = g_slowLoadNotice;
  g_slowLoadNotice = slowLoad;
  const int64_t count = Reload(folder, loaded, failed, &errors);
  g_slowLoadNotice = outer;
  if (summary) {
    *summary = PluginRegistry_Summary();
    if (!errors.empty()) *summary += u" (" + Joined(errors, u"; ") + u")";
  }
  // Moved out last, because the summary above still reads the errors.
  if (errorsOut) *errorsOut = std::move(errors);
  return count;
}

int64_t LoadStartupPlugins(std::vector<std::u16string>* errors, PluginSlowLoadNotice slowLoad) {
  const std::string data = Platform_Folders::DataDir();
  struct stat st {};
  // Unlike GetPluginsFolder, this does not create the folder: a start without one returns before
  // the registry is set up and leaves *errors as it was.
  if (data.empty() || ::stat((data + "/plugins").c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  return PluginLoader_ReloadPlugins(data + "/plugins/", nullptr, nullptr, nullptr, errors, slowLoad);
}

int64_t ReloadPluginsCommand(const std::string& folder, std::u16string* summary) {
  std::vector<std::u16string> errors;
  // Calls Reload directly, so no slow-load notice is set for this command.
  const int64_t loaded = Reload(folder, nullptr, nullptr, &errors);
  const std::u16string counts = PluginRegistry_Summary();
  if (summary) *summary = errors.empty() ? counts : counts + u" (" + Joined(errors, u"; ") + u")";
  // The status line says how many; which plugins did not load, and why, is read in full in the box.
  if (G_PluginReloadStatusSlot)
    G_PluginReloadStatusSlot(u"Plugins reloaded: " + counts + (errors.empty() ? u"" : u" (why is shown in the message box)"));
  // A reload that was ignored because another is running has no errors, so it shows no box, though
  // the status line still gives the registry's present counts.
  if (!errors.empty()) {
    Document_Core::ShowMessage(u"Reload Plugins",
                               errors.size() == 1 ? u"This plugin did not load:\r\n\r\n" + errors[0]
                                                  : u"These " + FormatIntU16(int64_t(errors.size())) +
                                                        u" plugins did not load:\r\n\r\n" + Joined(errors, u"\r\n\r\n"),
                               Document_Core::kMsgOk | Document_Core::kMsgIconWarning);
  }
  return loaded;
}

int HostRegisterHighlightRule(void* /*host*/, const char* optionsJson) {
  // The host functions return 0 for success and 1 for failure, the reverse of the loader's own
  // functions.
  if (!optionsJson) return 1;
  const std::u16string loading = PluginRegistry_GetLoadingPluginId();
  // The loading id is empty outside a load, for example when a plugin registers a rule from a
  // later callback; the rule then goes to the anonymous id.
  return RegisterHighlightRuleFromJson(loading.empty() ? kAnonymousPluginId : loading, optionsJson, nullptr) ? 0 : 1;
}

int HostRegisterExporter(void* /*host*/, const char* optionsJson, int bridgeSlot) {
  if (!optionsJson) return 1;
  // The owner is found as for rules. An exporter registered by a script that then fails is dropped
  // when LoadPlugin ends the load with that context.
  const std::u16string loading = PluginRegistry_GetLoadingPluginId();
  return RegisterExporterFromJson(loading.empty() ? kAnonymousPluginId : loading, optionsJson, bridgeSlot, nullptr) ? 0
                                                                                                                     : 1;
}
