// The drive selector's list and the checked creation of a folder.
//
// Drives here are places to start from: "/", the home folder and the real mounts (pseudo file
// systems such as proc, sysfs or cgroup, and mounts under /proc, /sys, /dev and /run, are left
// out), each as "<mount point> [<kind>]" with the kinds "Fixed", "Removable", "Network",
// "CD-ROM", "RAMDisk" and "Home"; then "FTP…" and one "FTP: <profile>" per saved FTP profile.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Empties the list, fills it and answers the number of texts: the drives, "FTP…", then one
// "FTP: <name>" per saved FTP profile in stored order.
int64_t ListDrives(std::vector<std::string>& drives);
// The drive entries of a mountinfo text (the format of /proc/self/mountinfo), without "/", the
// home folder and the FTP entries; split out so that odd mount tables can be checked.
std::vector<std::string> DriveEntriesFromMountInfo(std::string_view mountInfo);

// Creates parent + "/" + name. Refuses only what this system cannot name: an empty name ("Directory
// name cannot be empty"), "." and ".." ("Directory name cannot end with a dot"), and a name
// holding "/" or NUL ("Directory name contains invalid characters"); then "Directory already
// exists" when anything has that name, "Failed to create directory" when mkdir fails.
int CreateDirectoryChecked(std::string_view parent, std::string_view name, std::string* errorText = nullptr);
