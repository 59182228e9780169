// The welcome page's recent-file rows; see welcome_links.h.
#include "shell/canvas/welcome_links.h"

#include "core/document/document_hooks.h"

// Keeps the rows of the last painted welcome page in one shared list and answers clicks from it
// through two core hooks. A repaint must reset the list before adding rows, or old rows would stay
// clickable.
void ResetWelcomeRecentLinks() { WelcomeRecentLinks = WelcomeRecentLinkList{}; }

void AddWelcomeRecentLink(int x, int y, int width, int height, const std::string& path) {
  if (WelcomeRecentLinks.count >= int(WelcomeRecentLinks.links.size())) return;
  WelcomeRecentLinks.links[size_t(WelcomeRecentLinks.count++)] = {x, y, width, height, path};
}

int HitTestWelcomeRecentLink(int x, int y) {
  for (int i = 0; i < WelcomeRecentLinks.count; ++i) {
    const WelcomeRecentLink& r = WelcomeRecentLinks.links[size_t(i)];
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return i;
  }
  return -1;
}

void RegisterWelcomeLinkHooks() {
  Document_Core::G_DocumentHooks.welcomeLinkAtPoint = [](int x, int y) { return int64_t(HitTestWelcomeRecentLink(x, y)); };
  // The range test also covers the -1 of a missed hit test, which yields an empty path.
  Document_Core::G_DocumentHooks.welcomeLinkPath = [](int64_t index) {
    return index >= 0 && index < WelcomeRecentLinks.count ? WelcomeRecentLinks.links[size_t(index)].path : std::string();
  };
}
