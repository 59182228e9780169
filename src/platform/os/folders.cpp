// XDG folders of the program; see folders.h.
#include "platform/os/folders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform_Folders {
namespace {

// Works out the program's folders from the XDG variables, with the home folder as fallback, and
// creates them on request. The plain functions only build strings; the Ensure functions pass those
// strings to MakeDirectories and turn a failure into an empty string. The private temp folder
// takes its own route, since it may lie in a folder shared with other users and its owner and mode
// have to be checked.
const char kAppFolder[] = "quorvex";

std::string EnvPath(const char* name) {
  const char* v = std::getenv(name);
  // The XDG rules ignore relative values.
  if (v && v[0] == '/') return v;
  return {};
}

// Stops at one character, so "/" stays "/" instead of becoming empty.
std::string StripTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// With the variable set to /data/cfg/ the result is /data/cfg/quorvex; unset, empty or relative,
// it is the fallback under the home folder plus /quorvex.
std::string XdgDir(const char* var, const char* fallbackUnderHome) {
  std::string base = EnvPath(var);
  if (base.empty()) base = HomeDir() + "/" + fallbackUnderHome;
  return StripTrailingSlash(base) + "/" + kAppFolder;
}

std::string Ensure(const std::string& dir) { return MakeDirectories(dir) ? dir : std::string(); }

}  // namespace

std::string ExecutablePath() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero, so the length it returns bounds the string.
  return std::string(buf, size_t(n));
}

std::string ExecutableDir() {
  std::string p = ExecutablePath();
  const size_t slash = p.rfind('/');
  // An unreadable executable path gives ".", which callers can tell from a real answer by its
  // missing leading slash.
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

std::string HomeDir() {
  std::string home = EnvPath("HOME");
  if (!home.empty()) return StripTrailingSlash(home);
  // The account database is asked only when HOME is unset or not absolute.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return StripTrailingSlash(pw->pw_dir);
  return "/tmp";
}

std::string ConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config"); }
std::string DataDir() { return XdgDir("XDG_DATA_HOME", ".local/share"); }
std::string DataHomeDir() {
  const std::string base = EnvPath("XDG_DATA_HOME");
  return base.empty() ? HomeDir() + "/.local/share" : StripTrailingSlash(base);
}
std::string StateDir() { return XdgDir("XDG_STATE_HOME", ".local/state"); }
std::string CacheDir() { return XdgDir("XDG_CACHE_HOME", ".cache"); }

std::string SystemTempDir() {
  std::string t = EnvPath("TMPDIR");
  return t.empty() ? std::string("/tmp") : StripTrailingSlash(t);
}

std::string EnsureConfigDir() { return Ensure(ConfigDir()); }
std::string EnsureDataDir() { return Ensure(DataDir()); }
std::string EnsureStateDir() { return Ensure(StateDir()); }
std::string EnsureCacheDir() { return Ensure(CacheDir()); }

std::string EnsurePrivateTempDir() {
  const std::string dir = SystemTempDir() + "/quorvex-" + std::to_string(getuid());
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    // The first mkdir also fails when the temp folder itself is missing, so that folder is made
    // and the mkdir tried once more.
    if (!MakeDirectories(SystemTempDir(), 0755) || (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)) return {};
  }
  // A shared temp folder lets anyone create our name first: trust only our own real folder.
  struct stat st {};
  // lstat rather than stat, so that a link under our name is refused instead of being judged by
  // its target.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
  if ((st.st_mode & 0777) != 0700 && chmod(dir.c_str(), 0700) != 0) return {};
  return dir;
}

bool MakeDirectories(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = path.find_last_of('/');
  // Parents are made first, by recursion, until one exists. The slash > 0 test ends it below the
  // root: for /a the only slash is at 0 and no parent is asked for.
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash), mode)) return false;
  if (mkdir(path.c_str(), mode) == 0) return true;
  // EEXIST can mean that another process made the folder in between, or that the path ends in a
  // slash: for a/b/ the recursion has already made a/b. Either way it counts only if a folder is
  // there.
  return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace Platform_Folders
