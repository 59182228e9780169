// The web view gadget (an embedded browser engine), for the Markdown/HTML preview and help.
// Loading is asynchronous: when a page has loaded the gadget sends TypeChange with data 1 (0 when
// loading failed). Links the user follows can be vetted by a navigation callback.
//
// The browser engine refuses to run as root with its sandbox on: for a root process the sandbox
// is switched off before the first web view is made (QTWEBENGINE_DISABLE_SANDBOX).
//
// The calls are the runtime's: it opens the engine's library on the first one
// (ui_webview_procs.h), so programs link only the runtime and pay for the engine when they show a
// page. Needs the GUI context and creates it (ui_context.h). GUI thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/gadgets/ui_gadgets.h"

namespace Ui {

int WebViewGadget(int gadget, const Place& at);
void SetWebViewUrl(int gadget, const std::u16string& url);   // a URL or an absolute file path
std::u16string GetWebViewUrl(int gadget);
// Shows HTML directly; relative links resolve against baseUrl ("" = none).
void SetWebViewHtml(int gadget, const std::u16string& html, const std::u16string& baseUrl = u"");
// Runs JavaScript in the page; the result (as text, "" for none) arrives later on the GUI thread.
void RunWebViewScript(int gadget, const std::u16string& script,
                      std::function<void(const std::u16string& result)> done = {});
// Safe mode: no JavaScript of the page runs, and only file: and data: requests are made (an http
// image or frame of a local page is never fetched). Scripts run by RunWebViewScript still run.
void SetWebViewSafeMode(int gadget, bool on);
// Called when the user follows a link: answer true to let the view navigate there itself.
using WebNavigationCallback = std::function<bool(int gadget, const std::u16string& url)>;
void SetWebViewNavigationCallback(int gadget, WebNavigationCallback callback);

}  // namespace Ui
