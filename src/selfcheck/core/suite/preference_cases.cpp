// The preferences case of the core editing suite: committing the Preferences draft and trimming
// trailing whitespace on save. The settings file it writes (twice) is the run folder's own; the
// user's settings path and every value the case changes are put back on every path.
#include <fstream>
#include <iterator>
#include <memory>

#include "core/buffer/piece_table.h"
#include "core/document/io/document_save.h"
#include "core/document/session/editor_session.h"
#include "core/document/recent_files.h"
#include "core/document/settings_record.h"
#include "selfcheck/core/suite/core_suite.h"
#include "selfcheck/core/suite/core_suite_sections.h"
#include "shell/settings/preferences_window.h"
#include "shell/settings/settings_file.h"

namespace DC = Document_Core;

namespace {

// What the case changes, put back when it goes out of scope.
struct PreferenceState {
  std::string settingsPath = G_SettingsPath;
  ConfigState app = AppConfig, draft = G_PreferencesDraft, committed = G_CommittedConfig;
  int changed = G_PreferencesChanged, committedDirty = G_CommittedConfigDirty, dirty = DC::G_ConfigDirty;
  ~PreferenceState() {
    AppConfig = app;
    G_PreferencesDraft = draft;
    G_CommittedConfig = committed;
    G_PreferencesChanged = changed;
    G_CommittedConfigDirty = committedDirty;
    DC::G_ConfigDirty = dirty;
    G_SettingsPath = settingsPath;
  }
};

void TrimOnSave(CoreSuiteRun& r) {
  auto session = std::make_unique<EditorSession>();  // P: private, never in the session list
  EditorSession* p = session.get();
  ResetEditorSession(p);
  DC::SetText(p->text, std::u16string(u"Line 1   \nLine 2\t\t\n"), std::string(), 1);
  const std::string path = r.Path("scratch/test_trim_save.txt");
  if (!DC::SaveDocumentToPath(p, path)) {
    r.Fail("Preferences test: SaveDocumentToPath failed: " + path);
  } else {
    std::ifstream in(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open()) r.Fail("Preferences test: SaveDocumentToPath failed: " + path);
    else if (content != "Line 1\nLine 2\n" && content != "Line 1\r\nLine 2\r\n")
      r.Fail("Preferences test: SaveDocumentToPath with TrimTrailingWhitespaceOnSave failed: " + content);
    ::remove(path.c_str());
  }
  DC::Free(p->text);
  ResetEditorSession(p);
}

}  // namespace

void RunPreferenceCases(CoreSuiteRun& r) {
  const PreferenceState kept;
  G_SettingsPath = r.Path("settings.json");
  G_PreferencesDraft = AppConfig;
  G_PreferencesDraft.Editor.TrimTrailingWhitespaceOnSave = 1;
  G_PreferencesDraft.Editor.ShowIndentGuides = 1;
  G_PreferencesChanged = 1;
  CommitPreferencesDraft();
  r.Check(AppConfig.Editor.TrimTrailingWhitespaceOnSave == 1 && AppConfig.Editor.ShowIndentGuides == 1,
          "Preferences test: CommitPreferencesDraft failed to update AppConfig");
  TrimOnSave(r);
  AppConfig.Editor.TrimTrailingWhitespaceOnSave = kept.app.Editor.TrimTrailingWhitespaceOnSave;
  AppConfig.Editor.ShowIndentGuides = kept.app.Editor.ShowIndentGuides;
  G_PreferencesDraft = AppConfig;
  G_CommittedConfig = AppConfig;
  SaveConfigState();
}
