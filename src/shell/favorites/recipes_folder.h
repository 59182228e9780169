// "Open Recipes Directory...": the project's "recipes/" of the current folder when it is a
// folder, else the user's (made when missing), opened with the desktop's folder handler. The
// folders themselves are the recipes engine's (scripting/recipes/recipe_folders.h). GUI thread.
#pragma once

#include "scripting/recipes/recipe_folders.h"

// Nothing is reported when the desktop cannot open the folder.
void OpenRecipesFolder();
