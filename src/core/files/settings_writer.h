// The settings file's background writer: a window hands it a member to store and goes on, the
// write (re-read, replace the member, temp + fsync + rename, see settings_document.h) happens on
// one writer thread, so no window step waits on the disk.
//
// Writes are made one at a time, in the order they were queued. A member queued again before its
// earlier value was written replaces that value in its place in the queue: only the latest state
// reaches the file, and a quick run of changes costs one write. FlushSettingsWrites waits until
// everything queued so far is in the file (a window calls it when it closes; the program's exit
// does too). Every write holds SettingsFileLock, so it never races another write of the file.
//
// `notify` runs on the writer thread: it must not touch a window (post an event instead).
// Any thread may queue and flush.
#pragma once

#include <string>

#include "core/files/settings_document.h"

void QueueSettingsMember(const std::string& path, const char* member, OrderedJson value, SettingsNotify notify);
void FlushSettingsWrites();
// Writes queued and not yet written (tests).
int PendingSettingsWrites();
