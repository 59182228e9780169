// The web view's calls (platform/ui/web/ui_webview.h) for every program: the browser engine's
// library is opened on the first call and reached through its table of procedures
// (ui_webview_procs.h), so a program that never shows a web page never binds the engine. The
// library is looked for beside this runtime's own library, then by the loader's search. When it
// cannot be opened, web views are not made (WebViewGadget answers -1, the rest do nothing) and
// the reason is written once to stderr. GUI thread only.
#include <cstdio>
#include <string>
#include <utility>

#include "platform/ui/modules/ui_runtime_module.h"
#include "platform/ui/web/ui_webview.h"
#include "platform/ui/web/ui_webview_procs.h"

namespace Ui {

namespace {

const WebViewProcs* LoadProcs() {
  using ProcsFn = const WebViewProcs* (*)();
  std::string why;
  auto procs = reinterpret_cast<ProcsFn>(OpenRuntimeModuleSymbol(kWebViewLibraryName, kWebViewProcsSymbol, &why));
  if (!procs) {
    std::fprintf(stderr, "The web view is not available: %s\n", why.c_str());
    return nullptr;
  }
  return procs();
}

// Opened once; a library that failed to open is not tried again.
const WebViewProcs* Procs() {
  static const WebViewProcs* procs = LoadProcs();
  return procs;
}

}  // namespace

int WebViewGadget(int gadget, const Place& at) {
  const WebViewProcs* p = Procs();
  return p ? p->gadget(gadget, at) : -1;
}

void SetWebViewUrl(int gadget, const std::u16string& url) {
  if (const WebViewProcs* p = Procs()) p->setUrl(gadget, url);
}

std::u16string GetWebViewUrl(int gadget) {
  const WebViewProcs* p = Procs();
  return p ? p->getUrl(gadget) : std::u16string();
}

void SetWebViewHtml(int gadget, const std::u16string& html, const std::u16string& baseUrl) {
  if (const WebViewProcs* p = Procs()) p->setHtml(gadget, html, baseUrl);
}

void RunWebViewScript(int gadget, const std::u16string& script, std::function<void(const std::u16string&)> done) {
  if (const WebViewProcs* p = Procs()) p->runScript(gadget, script, std::move(done));
}

void SetWebViewSafeMode(int gadget, bool on) {
  if (const WebViewProcs* p = Procs()) p->setSafeMode(gadget, on);
}

void SetWebViewNavigationCallback(int gadget, WebNavigationCallback callback) {
  if (const WebViewProcs* p = Procs()) p->setNavigationCallback(gadget, std::move(callback));
}

}  // namespace Ui
