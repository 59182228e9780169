// The preview's web view; see preview_window.h.
#include "view/ui/preview_window.h"

#include "core/document/session/editor_session.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "platform/ui/web/ui_webview.h"
#include "view/wiring/view_slots.h"

namespace {

// Makes the preview's web view on demand and decides where a followed link goes.
// EnsurePreviewWebView creates the gadget, hides it, turns on safe mode and then installs the
// navigation callback, which asks AllowPreviewNavigation. RegisterPreviewWindow fills the slots
// through which other view code reaches the creation and the change of address.
constexpr int kMainWindow = 1, kPreviewGadget = 19;

bool StartsWithFileScheme(const std::u16string& url) {
  if (url.size() < 5) return false;
  std::u16string head = url.substr(0, 5);
  // Only A to Z are folded, by adding 32, so "FILE:" matches too: F is 70 and becomes 102, f. The
  // size check above guarantees the five characters.
  for (char16_t& c : head)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return head == u"file:";
}

}  // namespace

bool AllowPreviewNavigation(const std::u16string& url) {
  if (StartsWithFileScheme(url)) return true;
  const int answer = Ui::MessageRequester(u"Open Link", u"Open this link with the desktop's default handler?\r\n" + url,
                                          Ui::Msg_YesNo | Ui::Msg_IconQuestion, kMainWindow);
  if (answer == Ui::Answer_Yes) Ui::OpenWithDesktop(url);
  return false;
}

void EnsurePreviewWebView() {
  if (!Ui::HasGuiContext() || !Ui::IsWindow(kMainWindow) || Ui::IsGadget(kPreviewGadget)) return;
  const int w = Ui::WindowWidth(kMainWindow);
  // A window 800 wide gives 799 here, and a width of 1 or less gives 0. Any result but the
  // gadget's own number ends the set-up.
  if (Ui::WebViewGadget(kPreviewGadget, Ui::Place{kMainWindow, -1, w > 1 ? w - 1 : 0, 0, 1, 1}) != kPreviewGadget) return;
  Ui::HideGadget(kPreviewGadget, true);
  Ui::SetWebViewSafeMode(kPreviewGadget, true);
  Ui::SetWebViewNavigationCallback(kPreviewGadget, [](int, const std::u16string& url) { return AllowPreviewNavigation(url); });
  if (G_ViewShellSlots.layoutMainWindow) G_ViewShellSlots.layoutMainWindow(GetSessionOrActive(nullptr));
}

void RegisterPreviewWindow() {
  G_ViewWindowSlots.ensurePreviewWebView = [] { EnsurePreviewWebView(); };
  G_ViewWindowSlots.setWebViewUrl = [](int64_t gadget, const std::u16string& url) {
    if (Ui::HasGuiContext() && Ui::IsGadget(int(gadget))) Ui::SetWebViewUrl(int(gadget), url);
  };
}
