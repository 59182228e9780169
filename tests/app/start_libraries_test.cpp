// The libraries the editor's executable loads before main: none of those the program opens on
// first use (the web view, media playback, libcrypto, libarchive, libtiff, giflib, libjpeg,
// libharu), so a start that needs none of them never maps them or binds their symbols.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The loader's list for `program` (what ldd prints), without running it.
std::string LoadList(const std::string& program) {
  std::string out;
  FILE* pipe = popen(("LD_TRACE_LOADED_OBJECTS=1 '" + program + "' 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST(StartLibraries, TheEditorLoadsNoneOfTheLibrariesOpenedOnFirstUse) {
  const std::string list = LoadList(QUORVEX_BIN_DIR "/quorvex");
  ASSERT_NE(list.find("libquorvex_app.so"), std::string::npos) << list;
  for (const char* late : {"libQt6WebEngine", "libQt6Multimedia", "libquorvex_platform_ui_web", "libquorvex_platform_ui_media",
                           "libcrypto.so", "libarchive.so", "libtiff.so", "libgif.so", "libjpeg.so", "libhpdf"})
    EXPECT_EQ(list.find(late), std::string::npos) << late << " is loaded at start:\n" << list;
}

}  // namespace
