// What the test main() sets up for every test program (see test_main.cpp).
#pragma once

#include <string>
#include <vector>

namespace QuorvexTest {
// The private folder of this test process; HOME, XDG_* and TMPDIR point inside it.
const std::string& RunDir();
// $TMPDIR of this test process: a folder no other process uses, shared by the tests of this one.
std::string TempDir();
// A folder of the running test alone, made empty on the call: TempDir() + "/<suite>.<test>".
std::string TestDir();
// ThreadSanitizer takes SIGBUS over for itself, so the mapped-read guard (which turns the
// SIGBUS of a truncated mapped file into a read error) cannot be tested under it.
#if defined(__SANITIZE_THREAD__)
#define QUORVEX_SKIP_WITHOUT_SIGBUS_GUARD() GTEST_SKIP() << "ThreadSanitizer owns SIGBUS in this build"
#else
#define QUORVEX_SKIP_WITHOUT_SIGBUS_GUARD() (void)0
#endif
// ThreadSanitizer ends a forked child of a threaded process that starts a thread of its own, so a
// test whose child runs a worker (and is killed mid-work) cannot run under it.
#if defined(__SANITIZE_THREAD__)
#define QUORVEX_SKIP_WITHOUT_THREADS_AFTER_FORK() GTEST_SKIP() << "ThreadSanitizer ends threads started after fork"
#else
#define QUORVEX_SKIP_WITHOUT_THREADS_AFTER_FORK() (void)0
#endif
// The names in a folder (not "." and ".."), sorted; empty when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& dir);
}  // namespace QuorvexTest
