// Script hotkeys: binding, conflicts, unbinding, "shortcuts.json" as written and as read back
// (bad entries dropped, oversized or malformed files empty).
#include "scripting/hotkeys/script_hotkey_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "core/text/text_utf.h"
#include "scripting/runs/script_files.h"
#include "scripting/script_hotkeys.h"
#include "search/inspect/json_document.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

// Checks that the global list G_ScriptHotkeys, the hotkeys file and the answers of
// AssignScriptHotkey and the Find functions agree. SetUp points the script folders into a test
// directory, empties the list and installs a hotkeyOwnerText callback, which decides whether a key
// is already taken. An assignment that succeeds changes the list and rewrites the file, while
// LoadScriptHotkeys replaces the list with what the file holds. List, folders and callback are
// global, so TearDown resets them for the next test.
class ScriptHotkeys : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QuorvexTest::TestDir();
    SetScriptFolders(dir_ + "/Scripts", dir_ + "/bundled");
    G_ScriptHotkeys.clear();
    // The command table's part: Ctrl+N belongs to New.
    G_ScriptCommandSlots.hotkeyOwnerText = [](int64_t code, const std::u16string& path, std::u16string* owner) {
      // A key code is the key plus modifier bits: 0x20000 for Ctrl and 0x40000 for Alt, so
      // Ctrl+Alt+K is 0x20000 + 0x40000 + 'K'.
      if (code == 0x20000 + 'N') {
        *owner = u"Command: New";
        return 1;
      }
      // Bindings belong to a file name and not to a folder, so only the part after the last slash
      // is compared. A path without a slash is already the name.
      const size_t slash = path.rfind(u'/');
      const std::u16string own = slash == std::u16string::npos ? path : path.substr(slash + 1);
      // The script's own entry is passed over, or giving it the hotkey it already has would be a
      // conflict. Codes are compared, not texts, so "ctrl+alt+k" meets "Ctrl+Alt+K".
      for (const ScriptHotkey& h : G_ScriptHotkeys)
        if (h.keyCode == code && h.scriptFileName != own) {
          *owner = u"Script: " + h.scriptFileName;
          return 1;
        }
      return 0;
    };
  }
  void TearDown() override {
    G_ScriptCommandSlots = {};
    G_ScriptHotkeys.clear();
    SetScriptFolders("", "");
  }
  std::u16string Script(const char* name) { return Utf8ToUtf16(dir_ + "/Scripts/" + name); }
  std::string File() { return QuorvexTest::ReadBytes(ScriptHotkeysFilePath()); }
  std::string dir_;
};

TEST_F(ScriptHotkeys, ABindingIsStoredFoundAgainAndSurvivesALoad) {
  std::u16string error;
  ASSERT_EQ(AssignScriptHotkey(Script("custom_tool.js"), u"Ctrl+Alt+K", &error), 1) << Utf16ToUtf8(error);
  EXPECT_EQ(FindScriptHotkey(Script("custom_tool.js")), u"Ctrl+Alt+K");
  EXPECT_EQ(FindScriptHotkey(u"/elsewhere/custom_tool.js"), u"Ctrl+Alt+K");  // by file name
  EXPECT_EQ(FindScriptHotkeyCode(Script("custom_tool.js")), 0x20000 + 0x40000 + 'K');
  EXPECT_EQ(FindScriptHotkey(Script("other.js")), u"");

  JsonValue root;
  ASSERT_TRUE(ParseJsonDocument(Utf8ToUtf16(File()), root)) << File();
  ASSERT_EQ(root.kind, JsonValue::Kind::Array);
  ASSERT_EQ(root.items.size(), 1u);
  EXPECT_EQ(root.items[0].Member(u"script")->text, u"custom_tool.js");
  EXPECT_EQ(root.items[0].Member(u"hotkey")->text, u"Ctrl+Alt+K");
  EXPECT_NE(File().find('\n'), File().size() - 1);  // pretty-printed

  // With the list emptied, everything checked below must come from the file.
  G_ScriptHotkeys.clear();
  LoadScriptHotkeys();
  ASSERT_EQ(G_ScriptHotkeys.size(), 1u);
  // The file stores just the script's name, so the load builds the full path again from the
  // scripts folder.
  EXPECT_EQ(G_ScriptHotkeys[0].scriptPath, Script("custom_tool.js"));
  EXPECT_EQ(G_ScriptHotkeys[0].keyCode, 0x20000 + 0x40000 + 'K');
  EXPECT_EQ(G_ScriptHotkeys[0].ctrl, 1);
  EXPECT_EQ(G_ScriptHotkeys[0].alt, 1);
  EXPECT_EQ(G_ScriptHotkeys[0].shift, 0);
}

TEST_F(ScriptHotkeys, RefusalsSayWhyAndChangeNeitherListNorFile) {
  ASSERT_EQ(AssignScriptHotkey(Script("a.js"), u"Ctrl+Alt+K", nullptr), 1);
  // Compared after each refusal, to show that a refused assignment leaves the file's bytes as they
  // were.
  const std::string before = File();
  const struct {
    const char* script;
    const char16_t* hotkey;
    const char16_t* error;
  } cases[] = {
      {"b.js", u"Ctrl+N", u"Hotkey conflict: 'Ctrl+N' is already assigned to Command: New"},
      {"b.js", u"ctrl+alt+k", u"Hotkey conflict: 'ctrl+alt+k' is already assigned to Script: a.js"},
      {"b.js", u"Ctrl+Nope", u"Invalid hotkey format: 'Ctrl+Nope'."},
      {"", u"Ctrl+J", u"Invalid script path."},
  };
  for (const auto& c : cases) {
    std::u16string error;
    // An empty name gives the folder path with its closing slash, a path that has no file name.
    const std::u16string path = *c.script ? Script(c.script) : Utf8ToUtf16(dir_ + "/Scripts/");
    EXPECT_EQ(AssignScriptHotkey(path, c.hotkey, &error), 0) << Utf16ToUtf8(c.hotkey);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(G_ScriptHotkeys.size(), 1u);
    EXPECT_EQ(File(), before);
  }
  // A script keeps its own hotkey without a conflict, under another spelling too.
  EXPECT_EQ(AssignScriptHotkey(Script("a.js"), u"Ctrl+Alt+K", nullptr), 1);
  // The order and case of the words do not matter to the key code, so this is the script's own
  // hotkey again. The one entry is updated and keeps the text as it was typed.
  EXPECT_EQ(AssignScriptHotkey(Script("a.js"), u"alt+ctrl+k", nullptr), 1);
  ASSERT_EQ(G_ScriptHotkeys.size(), 1u);
  EXPECT_EQ(G_ScriptHotkeys[0].hotkeyText, u"alt+ctrl+k");
}

TEST_F(ScriptHotkeys, SpacesUnbindAndRewriteTheFile) {
  ASSERT_EQ(AssignScriptHotkey(Script("a.js"), u"Ctrl+Alt+K", nullptr), 1);
  ASSERT_EQ(AssignScriptHotkey(Script("b.js"), u"Ctrl+Alt+J", nullptr), 1);
  // A hotkey of blanks counts as empty and removes the binding.
  EXPECT_EQ(AssignScriptHotkey(Script("a.js"), u"   ", nullptr), 1);
  EXPECT_EQ(FindScriptHotkey(Script("a.js")), u"");
  EXPECT_EQ(File().find("a.js"), std::string::npos);
  ASSERT_NE(File().find("b.js"), std::string::npos);
  // With the file gone, the next assignment must write it anew from the list, even though it
  // changes no binding.
  unlink(ScriptHotkeysFilePath().c_str());
  EXPECT_EQ(AssignScriptHotkey(Script("none.js"), u"", nullptr), 1);  // nothing bound, still written
  EXPECT_NE(File().find("b.js"), std::string::npos);
}

TEST_F(ScriptHotkeys, LoadingDropsBadEntriesAndRefusesBadFiles) {
  GetScriptsFolder();
  // Of seven entries two are usable. The others lack a member, have a hotkey that cannot be
  // parsed, are no object or hold a number as the hotkey; each is dropped alone and the order of
  // the rest stays.
  QuorvexTest::WriteBytes(ScriptHotkeysFilePath(),
                          R"([{"script":"ok.js","hotkey":"Ctrl+Alt+O"},{"script":"nokey.js"},)"
                          R"({"hotkey":"Ctrl+Alt+P"},{"script":"bad.js","hotkey":"Ctrl+"},7,)"
                          R"({"script":"num.js","hotkey":5},{"script":"two.js","hotkey":"Shift+F5"}])");
  LoadScriptHotkeys();
  ASSERT_EQ(G_ScriptHotkeys.size(), 2u);
  EXPECT_EQ(G_ScriptHotkeys[0].scriptFileName, u"ok.js");
  EXPECT_EQ(G_ScriptHotkeys[1].scriptFileName, u"two.js");

  // The blanks alone fill the limit, so the two brackets put the file two bytes over it.
  const std::string huge = "[" + std::string(kScriptHotkeysFileMaxBytes, ' ') + "]";
  for (const std::string& text : {std::string("{\"script\":\"a.js\"}"), std::string("[{"), std::string(""), huge}) {
    QuorvexTest::WriteBytes(ScriptHotkeysFilePath(), text);
    // The entry put in first shows that a refused file empties the list and does not leave the old
    // one standing.
    G_ScriptHotkeys.push_back({});
    LoadScriptHotkeys();
    EXPECT_TRUE(G_ScriptHotkeys.empty()) << text.substr(0, 20);
  }
  // A missing file has the same effect as a malformed one.
  unlink(ScriptHotkeysFilePath().c_str());
  G_ScriptHotkeys.push_back({});
  LoadScriptHotkeys();
  EXPECT_TRUE(G_ScriptHotkeys.empty());
}

}  // namespace
