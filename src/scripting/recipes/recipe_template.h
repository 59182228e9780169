// New recipes: the file name made from a title and the 30-line template written to it.
#pragma once

#include <string>

// The title without spaces, "/" and "\", with ".recipe.js" appended unless it already ends in
// ".recipe.js" or ".js" (letter case ignored). "Daily Report / EU" gives "DailyReportEU.recipe.js".
std::u16string RecipeFileNameForTitle(const std::u16string& title);
// The template for a title: UTF-8 without a byte-order mark, every line ended by CR LF.
std::string RecipeTemplateText(const std::u16string& title);
// Writes the template as a new file in the folder (empty: the project recipes folder when it is
// a folder, else the user's), making the folder when missing. A file of that name is never
// replaced. The full path written, or empty when nothing was written.
std::string CreateRecipeTemplate(const std::u16string& title, const std::string& folder);
