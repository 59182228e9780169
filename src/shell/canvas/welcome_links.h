// The clickable recent-file rows of the welcome page as last painted: the painter clears them and
// adds one per row it draws; a click on the editor canvas asks the hit test. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct WelcomeRecentLink {
  int x = 0, y = 0, width = 0, height = 0;  // canvas pixels
  std::string path;
};
struct WelcomeRecentLinkList {
  std::array<WelcomeRecentLink, 5> links;
  int count = 0;
};
inline WelcomeRecentLinkList WelcomeRecentLinks;

void ResetWelcomeRecentLinks();
// Appends a row; nothing once five are held.
void AddWelcomeRecentLink(int x, int y, int width, int height, const std::string& path);
// The first row (lowest index) whose rectangle holds the point, the right and bottom edges
// outside; -1 when none.
int HitTestWelcomeRecentLink(int x, int y);
// Fills the core's welcome-link hooks.
void RegisterWelcomeLinkHooks();
