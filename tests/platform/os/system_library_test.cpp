// Opening system libraries on first use: the folders searched, a library found and bound, the
// sentences for a missing library and a missing entry point, and the editor's executable, which
// loads none of the libraries the program opens on first use (the web view, media playback,
// libcrypto, libarchive, libtiff, giflib, libjpeg, libharu) before main.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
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

// What a shell command prints (its errors too); *ok tells whether it ran and exited 0.
std::string CommandOutput(const std::string& command, bool* ok = nullptr) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (ok) *ok = false;
  if (!pipe) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  if (ok) *ok = status == 0;
  return out;
}

// The loader's list for `program` (what ldd prints), without running it.
std::string LoadList(const std::string& program) { return CommandOutput("LD_TRACE_LOADED_OBJECTS=1 '" + program + "'"); }

TEST(SystemLibrary, TheEditorLoadsNoneOfTheLibrariesOpenedOnFirstUse) {
  const std::string list = LoadList(QUORVEX_BIN_DIR "/quorvex-app");
  ASSERT_NE(list.find("libQt6Core.so"), std::string::npos) << list;
  for (const char* late : {"libQt6WebEngine", "libQt6Multimedia", "libquorvex_platform_ui_web", "libquorvex_platform_ui_media",
                           "libcrypto.so", "libarchive.so", "libtiff.so", "libgif.so", "libjpeg.so", "libhpdf",
                           "libsecret-1.so", "libgio-2.0.so"})
    EXPECT_EQ(list.find(late), std::string::npos) << late << " is loaded at start:\n" << list;
}

// Our own code is inside the executable: none of the folders' shared libraries is mapped and
// relocated at its start (the runtime's modules come later, on first use).
TEST(SystemLibrary, TheEditorHoldsOurOwnLibrariesInsideItself) {
  const std::string list = LoadList(QUORVEX_BIN_DIR "/quorvex-app");
  ASSERT_NE(list.find("libQt6Core.so"), std::string::npos) << list;
#if defined(QUORVEX_SANITIZED)
  GTEST_SKIP() << "sanitizer builds link the shared libraries";
#endif
  EXPECT_EQ(list.find("libquorvex_"), std::string::npos) << list;
}

// The command line's program (quorvex) runs the headless commands without the window toolkit:
// any of its code that reached a window would bring the toolkit's libraries in at every start.
TEST(SystemLibrary, TheCommandLineLoadsNoToolkit) {
  const std::string list = LoadList(QUORVEX_BIN_DIR "/quorvex");
  ASSERT_NE(list.find("libc.so"), std::string::npos) << list;
#if defined(QUORVEX_SANITIZED)
  GTEST_SKIP() << "sanitizer builds link the shared libraries";
#endif
  for (const char* toolkit : {"libQt6", "libX11", "libxcb", "libEGL", "libfontconfig", "libquorvex_"})
    EXPECT_EQ(list.find(toolkit), std::string::npos) << toolkit << " is loaded at start:\n" << list;
}

// The analytical engine binds first to the libraries of its lookup scope (sql/enginescope):
// sound only while the executable keeps no copies of those libraries' data (copy relocations,
// e.g. of std::cout), which the engine would then see unconstructed.
TEST(SystemLibrary, TheEditorKeepsNoCopiesOfLibraryData) {
  for (const char* program : {QUORVEX_BIN_DIR "/quorvex-app", QUORVEX_BIN_DIR "/quorvex"}) {
    bool ran = false;
    const std::string relocations = CommandOutput(std::string("readelf -W -r '") + program + "'", &ran);
    if (!ran || relocations.find("R_X86_64") == std::string::npos) GTEST_SKIP() << "no readelf here";
    EXPECT_EQ(relocations.find("R_X86_64_COPY"), std::string::npos) << program;
  }
}

}  // namespace
