// The recipe template; see recipe_template.h.
#include "scripting/recipes/recipe_template.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/folders.h"
#include "scripting/recipes/recipe_folders.h"

namespace {

// Turns a recipe title into a file name and a starter script, and writes that script to disk.
// CreateRecipeTemplate drives the rest: it settles the folder, asks RecipeFileNameForTitle for the
// name and RecipeTemplateText for the content, then creates the file exclusively. Failures after
// the folder is settled come back as an empty path, with no reason given.
bool EndsWithNoCase(const std::u16string& text, std::u16string_view end) {
  if (text.size() < end.size()) return false;
  // Only the tail of the text is lowered, so `end` has to be passed in lower case.
  return Utf16ToLower(text.substr(text.size() - end.size())) == std::u16string(end);
}

}  // namespace

std::u16string RecipeFileNameForTitle(const std::u16string& title) {
  std::u16string name;
  for (const char16_t c : title)
    if (c != u' ' && c != u'/' && c != u'\\') name.push_back(c);
  // "Clean.JS" therefore stays as it is, while "Clean" becomes "Clean.recipe.js" and an empty
  // title gives ".recipe.js".
  if (!EndsWithNoCase(name, u".recipe.js") && !EndsWithNoCase(name, u".js")) name += u".recipe.js";
  return name;
}

std::string RecipeTemplateText(const std::u16string& title) {
  const std::string t = Utf16ToUtf8(title);
  const std::string lines[] = {
      "/**",
      " * @recipe " + t,
      " * @description Custom multi-step processing pipeline.",
      " * @author Quorvex User",
      " * @version 1.0.0",
      " */",
      "",
      "/**",
      " * PORTABILITY BEST PRACTICES (Team Git Repo):",
      " * 1. Operate on the active document via document.* and csv.*, OR",
      " * 2. Use relative paths (e.g. './data/input.csv') or CLI parameters via --in/--out.",
      " * 3. NEVER hardcode machine-specific paths like 'C:\\\\Users\\\\name\\\\...'.",
      " */",
      "(() => {",
      "  const inPath = 'input.csv';",
      "  const outPath = 'output.jsonl';",
      "",
      "  // Step 1: Open or inspect the active document",
      "  const doc = app.getActiveTab();",
      "  app.setStatus(`Executing recipe: " + t + "...`);",
      "",
      "  // Step 2: Query / Transform via SQL or Filter",
      "  // const rows = csv.query('SELECT * FROM data LIMIT 100');",
      "  // csv.filter(/ERROR|WARN/i);",
      "",
      "  // Step 3: Export projection",
      "  // app.exportProjection({ format: 'jsonl', out: outPath });",
      "",
      "  app.setStatus('Recipe completed successfully.');",
      "})();",
  };
  std::string text;
  // The last line gets its CR LF too, so the file ends with a line break.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string CreateRecipeTemplate(const std::u16string& title, const std::string& folder) {
  std::string target = folder;
  if (target.empty()) {
    const std::string project = GetRecipesFolder();
    // The project folder is used only when it already exists; it is the user's folder that may be
    // created below.
    target = IsRecipeFolder(project) ? project : GetRecipesUserFolder();
  }
  if (target.back() != '/') target += '/';
  // The final slash, needed for joining the name, is taken off again for MakeDirectories.
  if (!IsRecipeFolder(target) && !Platform_Folders::MakeDirectories(target.substr(0, target.size() - 1))) return {};
  const std::u16string name = RecipeFileNameForTitle(title);
  const std::string utf8Name = Utf16ToUtf8(name);
  if (utf8Name.empty() || utf8Name == "." || utf8Name == "..") return {};
  const std::string path = target + utf8Name;
  // O_EXCL: an existing recipe of that name is never written over.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  // A name already taken ends here as well, so the caller cannot tell it from a folder that
  // refuses writing.
  if (fd < 0) return {};
  const std::string text = RecipeTemplateText(title);
  const bool ok = Platform_Files::WriteAllBytes(fd, text.data(), text.size());
  // Closed whether or not the write succeeded, and the result is kept because some file systems
  // report a failed write only at close.
  const bool closed = ::close(fd) == 0;
  // Removing the file is right because O_EXCL proves this call created it; a partial one left
  // behind would make the next try with the same title fail.
  if (!ok || !closed) {
    ::unlink(path.c_str());
    return {};
  }
  return path;
}
