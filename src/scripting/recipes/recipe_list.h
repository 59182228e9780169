// Recipes: the JavaScript files of the three recipe folders, each with the header that names it
// (tags "@recipe ", "@name ", "@description ", "@author ", "@version " in the comment lines of
// its first 60 lines, the header ending at a line that begins with "*/").
//
// A file of a recipe folder (not a subfolder) is a recipe when its lower-cased extension is
// "js" or "qvrecipe", or its lower-cased name contains ".recipe.js". Texts are UTF-16.
#pragma once

#include <string>
#include <vector>

struct RecipeInfo {
  std::u16string path;      // the full path
  std::u16string fileName;  // with its extension
  std::u16string title = u"";
  std::u16string description = u"No description provided.";
  std::u16string author = u"Unknown";
  std::u16string version = u"1.0.0";
  std::u16string scope;  // "Project", "Global" or "Bundled"
};

inline constexpr int kRecipeHeaderLines = 60;

// 1 when the file name makes a recipe of a file in a recipe folder.
int IsRecipeFileName(const std::string& name);
// Fills path, file name, title (the name without its last extension) and the header's fields;
// 1 when the file exists, is not empty and opens for reading, else 0. Reads at most 60 lines.
int ParseRecipeHeader(const std::string& path, RecipeInfo* info);
// Appends the recipes of one folder (a final "/" expected) with the scope given, in the order of
// the folder's listing; the number appended, 0 when it is not a folder.
int ScanRecipeFolder(const std::string& folder, const std::u16string& scope, std::vector<RecipeInfo>* list);
// Clears the list and fills it: "Project", then "Global", then "Bundled", a folder that is also
// an earlier scope's (compared as normalised absolute paths) scanned only for that scope. The size.
int ListRecipes(std::vector<RecipeInfo>* list);
