// The data profiler's record of one tab: its last profile of the tab's own file. Usable while the
// path, the text revision and the file's size and modification time are those it was made for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/document/session/editor_session.h"

struct SessionProfileCache : SessionFeatureState {
  int64_t valid = 0;
  int64_t revision = 0;
  std::string path;
  std::string json;  // as DataProfileToJson writes it
  int64_t fileSize = -1;
  int64_t fileModifiedNs = 0;
  // Most tabs are never profiled.
  static constexpr bool kMadeWithTheSession = false;
};

inline constexpr char kProfileCacheStateName[] = "sql.profile";
inline constexpr SessionFeatureAccessor<SessionProfileCache, kProfileCacheStateName> SessionProfileCacheOf{};
