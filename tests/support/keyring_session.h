// A real desktop keyring for a test: the test program runs itself again, with the tests of
// `filter`, inside a private session bus (dbus-run-session) where gnome-keyring's secrets
// component runs unlocked, with its own home, config, data, state and runtime folders under
// `home`. The child sees QUORVEX_KEYRING_CHILD and QUORVEX_KEYRING_HOME.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace QuorvexTest {

inline bool OnPath(const char* program) {
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Why a keyring cannot run here; "" when it can.
inline std::string KeyringUnavailableReason() {
  if (!OnPath("dbus-run-session") || !OnPath("gnome-keyring-daemon"))
    return "dbus-run-session or gnome-keyring-daemon is not installed";
  return {};
}

// True inside the child that RunInPrivateKeyring started.
inline bool InKeyringChild() { return std::getenv("QUORVEX_KEYRING_CHILD") != nullptr; }

// Runs the child and answers its exit status and output.
inline int RunInPrivateKeyring(const std::string& home, const std::string& filter, std::string& output) {
  namespace fs = std::filesystem;
  for (const char* sub : {"", "/config", "/data", "/state", "/run", "/.cache"}) fs::create_directories(home + sub);
  fs::permissions(home + "/run", fs::perms::owner_all);
  const std::string self = fs::read_symlink("/proc/self/exe");
  const std::string command =
      "env -u DBUS_SESSION_BUS_ADDRESS HOME='" + home + "' XDG_CONFIG_HOME='" + home + "/config' XDG_DATA_HOME='" +
      home + "/data' XDG_STATE_HOME='" + home + "/state' XDG_RUNTIME_DIR='" + home +
      "/run' QUORVEX_KEYRING_CHILD=1 QUORVEX_KEYRING_HOME='" + home + "' QUORVEX_TEST_ROOT='" + home +
      "/runs' timeout 120 dbus-run-session -- sh -c \"printf quorvex | gnome-keyring-daemon --unlock "
      "--components=secrets >/dev/null 2>&1; exec '" +
      self + "' --gtest_filter=" + filter + "\" 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  output.clear();
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  return pclose(pipe);
}

}  // namespace QuorvexTest
