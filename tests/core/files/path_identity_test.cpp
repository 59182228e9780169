// Path identity: normalised absolute paths compared exactly.
#include "core/files/path_identity.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using Document_Core::NormalizedAbsolutePath;
using Document_Core::SamePath;

TEST(PathIdentity, NormalisesLexically) {
  // A relative path is resolved against the working directory, so its expected form is built from
  // getcwd.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string here = cwd;
  // A ".." at the root stays at the root, so "/../../x" gives "/x". Surrounding blanks and a
  // trailing slash go, except for "/" itself.
  const struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"/a/b/c.txt", "/a/b/c.txt"},
      {" /a//b/./c.txt ", "/a/b/c.txt"},
      {"/a/b/../c.txt", "/a/c.txt"},
      {"/../../x", "/x"},
      {"/", "/"},
      {"/a/b/", "/a/b"},
      {"/a\\b", "/a\\b"},  // a backslash is part of the name
      {"rel.txt", NormalizedAbsolutePath(here + "/rel.txt")},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizedAbsolutePath(c.in), c.out) << c.in;
  EXPECT_TRUE(SamePath("/data/a.txt", "/data/x/../a.txt"));
  EXPECT_FALSE(SamePath("/data/a.txt", "/DATA/a.txt"));
  // An empty path names no file, so it is not even the same as itself.
  EXPECT_FALSE(SamePath("", ""));
}

}  // namespace
