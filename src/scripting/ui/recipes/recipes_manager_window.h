// The Recipes Manager (window 125): every recipe of the three scopes in one list, with Run,
// New, Edit, Copy CLI Command, Open Folder, Delete and Close. The window has its own loop and
// returns once closed; a recipe chosen with Run Recipe runs after that, on the session given.
// GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "scripting/recipes/recipe_list.h"

struct EditorSession;

inline constexpr int kRecipesManagerWindow = 125;

// The window's gadgets while it is open (-1 otherwise), for tests and self-checks.
struct RecipesManagerControls {
  int window = -1;
  int list = -1, heading = -1, description = -1, path = -1;
  int run = -1, newRecipe = -1, edit = -1, copyCli = -1, openFolder = -1, remove = -1, close = -1;
};
const RecipesManagerControls& RecipesManagerGadgets();
// The recipes the open window lists, row i showing element i.
const std::vector<RecipeInfo>& RecipesManagerList();

// "quorvex --recipe " + the path quoted for a POSIX shell.
std::u16string RecipeCliCommand(const std::u16string& path);

void RecipesManagerWindow(EditorSession* session);
