// The settings file "settings.json": where it is, reading it at start-up into the settings state
// and writing it back.
//
// Location: "settings.json" beside the executable when something that is not a folder is there
// (a portable installation), else $XDG_CONFIG_HOME/quorvex/settings.json. The choice is made
// once and kept for the run in G_SettingsPath.
//
// What it mirrors: AppConfig (by field names, shell/settings/settings_json.h), the recent and favourite
// files, the SQL bar's history and saved queries, the highlight rule sets and the active set's
// name, and the "duckdb": {"library": ...} setting. Other members belong to other parts of the
// program (the file manager's "file_manager" and "ftp_profiles", anything unknown): a save
// re-reads the file and replaces only the members listed above, in place, so the others and the
// member order survive, also when another process rewrote them after our load.
//
// Hostile input: a file that cannot be read or parsed, whose root is not an object, or that is
// larger than 16 MiB is copied byte for byte to "settings.json.bad" (".bad.1", ... when taken)
// before anything replaces it, and the user is told once; the defaults are used. When that copy
// cannot be made, saves leave the file alone. A UTF-8 byte-order mark is accepted.
//
// Writing: the whole text goes to a temp beside the file, fsync, rename (platform/os
// file_replace.h); a new file is 0600, missing folders are made with their parents (0700). A
// save whose bytes equal the file's writes nothing. A failed save leaves the old file, answers 0
// and keeps G_ConfigDirty. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/files/settings_document.h"

// The kept path ("" until the first load, save or GetSettingsPath).
inline std::string G_SettingsPath;
// The folder whose "settings.json" counts as the portable file; "" = the executable's folder.
// Tests point it at a folder of their own.
inline std::string G_ProgramFolder;
// Files above kSettingsFileMaxBytes (core/files/settings_document.h) are not read.

// The folder of the program followed by "/settings.json" (no "/" added after one).
std::string PortableSettingsPath();
// $XDG_CONFIG_HOME/quorvex/settings.json.
std::string AppDataSettingsPath();
// The portable path when something that is not a folder exists there, else the per-user path.
std::string SettingsFilePath();
// G_SettingsPath, filled from SettingsFilePath on first use.
std::string GetSettingsPath();
// 1 when the folder part of the path exists or was created (with its parents, 0700); 0 for a
// path without a folder part or when creating failed.
int EnsureSettingsFolder(const std::string& path);

// Defaults, then the file over them, then normalisation. 1 when the file existed, parsed and had
// an object at its root. G_ConfigDirty ends 1 when the file exists and was not loaded, when its
// version (a missing one counts 0) differs from 9, or when it held the API key in clear.
int LoadConfigState();
// Normalises AppConfig and writes the settings state; 1 when the file holds it afterwards.
int SaveConfigState();

// The value of "duckdb": {"library": ...} as loaded ("" when none); the analytical engine's
// loader reads it through its setting slot (shell/wiring/settings_slots.h).
const std::string& DuckDbLibrarySetting();
// 1 when nothing is at the kept settings path (the exit save writes a missing file).
int SettingsFileMissing();

// Forgets the kept path and what the last load learnt (tests, which reset the globals they use).
void ResetSettingsFileState();
