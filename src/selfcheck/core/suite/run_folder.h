// The private folder of one self-check run and the fixtures written into it.
#pragma once

#include <string>

// A new folder "core-tests-XXXXXX" (mode 0700) inside the private temp folder; "" when none
// could be made.
std::string MakeRunFolder();

// Removes the folder and everything in it (links are removed, never followed).
void RemoveRunFolder(const std::string& folder);

enum class FixtureWrite { Written, CreateFailed, WriteFailed };
// Creates the file (it must not exist yet: O_EXCL, mode 0600) and writes every byte.
FixtureWrite WriteNewFixture(const std::string& path, const std::string& bytes);
