// What the test main() sets up for every test program (see test_main.cpp).
#pragma once

#include <string>

namespace QuorvexTest {
// The private folder of this test process; HOME, XDG_* and TMPDIR point inside it.
const std::string& RunDir();
// $TMPDIR of this test process: a fresh, empty folder nobody else uses.
std::string TempDir();
}  // namespace QuorvexTest
