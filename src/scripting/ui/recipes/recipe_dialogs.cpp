// The recipe commands' prompts; see recipe_dialogs.h.
#include "scripting/ui/recipes/recipe_dialogs.h"

#include "core/document/io/document_open.h"
#include "core/text/text_utf.h"
#include "platform/ui/ui_requesters.h"
#include "scripting/editor_host/editor_host.h"
#include "scripting/recipes/recipe_folders.h"
#include "scripting/recipes/recipe_run.h"
#include "scripting/recipes/recipe_template.h"

namespace {

// Strips blanks and tabs at both ends, not inside. Each loop stops at the other's bound, so a text
// of blanks only gives an empty string.
std::u16string TrimmedSpaces(const std::u16string& text) {
  size_t start = 0, end = text.size();
  while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
  while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
  return text.substr(start, end - start);
}

}  // namespace

void RunRecipeDialog(EditorSession* session) {
  const std::string project = GetRecipesFolder();
  // The test is made at each call, so a project folder created or removed meanwhile is noticed the
  // next time.
  const std::string folder = IsRecipeFolder(project) ? project : GetRecipesUserFolder();
  const std::u16string chosen =
      Ui::OpenFileRequester(u"Run Recipe Pipeline", Utf8ToUtf16(folder),
                            u"Recipe Scripts (*.recipe.js;*.js)|*.recipe.js;*.js|All Files (*.*)|*.*");
  // A cancelled requester gives an empty path, and then nothing runs.
  if (!chosen.empty()) RunRecipeFile(session, Utf16ToUtf8(chosen));
}

void NewRecipeDialog(EditorSession* session, int parentWindow) {
  const Ui::TextChoice answer = Ui::InputRequester(u"New Recipe", u"Enter a title for the new recipe:",
                                                   u"My New Recipe", false, parentWindow);
  // Trimmed before the test below, so a title of blanks counts as no title.
  const std::u16string title = TrimmedSpaces(answer.text);
  if (answer.cancelled || title.empty()) return;
  const std::string path = CreateRecipeTemplate(title, "");
  // An empty path is the only sign of failure, so the message cannot name the cause.
  if (path.empty()) {
    Ui::MessageRequester(u"Recipe Creation Error", u"Failed to create recipe template file.",
                         Ui::Msg_Ok | Ui::Msg_IconError, parentWindow);
    return;
  }
  // An editor tab, never the desktop's handler: for a .js that handler may run the file.
  Document_Core::OpenFileInNewSession(session, path);
  const size_t slash = path.rfind('/');
  // If there is no slash, npos + 1 wraps to 0 and the whole path is shown.
  EditorHostStatus(u"Created new recipe: " + Utf8ToUtf16(path.substr(slash + 1)));
}
