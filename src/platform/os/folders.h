// Where the program keeps its files on this machine (XDG base directories).
//
//   ExecutableDir   the folder of the running executable (data/, libduckdb.so, a settings.json
//                   placed beside the program)
//   ConfigDir       $XDG_CONFIG_HOME/quorvex, else ~/.config/quorvex      (settings)
//   DataDir         $XDG_DATA_HOME/quorvex, else ~/.local/share/quorvex   (plugins, scripts,
//                   recipes, the file-operation journal)
//   StateDir        $XDG_STATE_HOME/quorvex, else ~/.local/state/quorvex  (what must survive a
//                   crash and a reboot: recovery records, logs)
//   CacheDir        $XDG_CACHE_HOME/quorvex, else ~/.cache/quorvex        (what can be made
//                   again and is kept only to start faster: the script engine's built-in code)
//   PrivateTempDir  $TMPDIR (else /tmp)/quorvex-<uid>, mode 0700, owned by us (undo snapshots,
//                   preview pages, decompressed copies, engine temp files, benchmark logs)
// Paths are returned without a trailing "/". The *Dir functions only compute; the Ensure*
// functions also create the folder (and its parents) and answer "" when that fails.
#pragma once

#include <string>

namespace Platform_Folders {

std::string ExecutablePath();
std::string ExecutableDir();
std::string HomeDir();
std::string ConfigDir();
std::string DataDir();
// $XDG_DATA_HOME itself (else ~/.local/share): the folder of the desktop's shared data (the Trash).
std::string DataHomeDir();
std::string StateDir();
std::string CacheDir();
std::string SystemTempDir();

std::string EnsureConfigDir();
std::string EnsureDataDir();
std::string EnsureStateDir();
std::string EnsureCacheDir();
// Creates (or checks) the private temp folder: a real folder, not a link, owned by this user,
// mode 0700. Answers "" when an existing entry of that name fails those checks.
std::string EnsurePrivateTempDir();

// mkdir -p with the given mode for folders it creates; true when the folder exists afterwards.
bool MakeDirectories(const std::string& path, unsigned mode = 0700);

}  // namespace Platform_Folders
