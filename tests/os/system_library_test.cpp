// Opening system libraries on first use: the folders searched, a library found and bound, and
// the sentences for a missing library and a missing entry point.
#include <gtest/gtest.h>

#include <zlib.h>

#include <set>
#include <string>

#include "platform/os/libraries/system_library.h"

namespace {

TEST(SystemLibrary, FoldersAreAbsoluteDistinctAndStartWithTheCLibrarys) {
  const std::vector<std::string> folders = Platform_Libraries::SystemLibraryFolders();
  ASSERT_FALSE(folders.empty());
  std::set<std::string> seen;
  for (const std::string& f : folders) {
    EXPECT_EQ(f.front(), '/') << f;
    EXPECT_TRUE(seen.insert(f).second) << f << " is listed twice";
  }
  EXPECT_NE(seen.count("/usr/lib/x86_64-linux-gnu") + seen.count("/usr/lib64") + seen.count("/usr/lib"), 0u);
}

// zlib stands in for any library the program opens late: it is installed wherever the program
// builds. A bound slot calls the library's own function.
TEST(SystemLibrary, AnInstalledLibraryOpensAndItsEntryPointsBind) {
  std::string why;
  void* library = Platform_Libraries::OpenSystemLibrary("libz.so.1", &why);
  ASSERT_NE(library, nullptr) << why;
  decltype(&::zlibVersion) version = nullptr;
  ASSERT_TRUE(Platform_Libraries::BindSymbol(library, "libz.so.1", "zlibVersion", version, &why)) << why;
  EXPECT_STREQ(version(), ZLIB_VERSION);

  decltype(&::zlibVersion) missing = version;
  EXPECT_FALSE(Platform_Libraries::BindSymbol(library, "libz.so.1", "QuorvexNoSuchCall", missing, &why));
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(why, "libz.so.1 has no entry point QuorvexNoSuchCall.");
}

TEST(SystemLibrary, MissingLibrariesAndNamesOutsideTheFoldersAreRefused) {
  struct Case {
    const char* fileName;
    std::string why;
  };
  const Case cases[] = {
      {"libquorvex-no-such-library.so.9", "libquorvex-no-such-library.so.9 is not installed in the system's library folders."},
      // Never a path of the caller's choosing: the name is looked up inside the folders only.
      {"../../../../tmp/libz.so.1", "A system library is named by its file name alone, not by a path."},
      {"/usr/lib/x86_64-linux-gnu/libz.so.1", "A system library is named by its file name alone, not by a path."},
      {"", "A system library is named by its file name alone, not by a path."},
  };
  for (const Case& c : cases) {
    std::string why;
    void* library = Platform_Libraries::OpenSystemLibrary(c.fileName, &why);
    EXPECT_EQ(library, nullptr) << c.fileName;
    EXPECT_EQ(why, c.why);
  }
  EXPECT_EQ(Platform_Libraries::LibrarySymbol(nullptr, "zlibVersion"), nullptr);
}

}  // namespace
