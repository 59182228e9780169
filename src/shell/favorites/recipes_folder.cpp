// Opening the recipes folder; see recipes_folder.h.
#include "shell/favorites/recipes_folder.h"

#include "core/text/text_utf.h"
#include "platform/ui/ui_desktop.h"

// Asks for the user's folder only when the project's is not a recipe folder.
void OpenRecipesFolder() {
  const std::string project = GetRecipesFolder();
  Ui::OpenWithDesktop(Utf8ToUtf16(IsRecipeFolder(project) ? project : GetRecipesUserFolder()));
}
