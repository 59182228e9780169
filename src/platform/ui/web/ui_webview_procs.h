// The web view's entry points as the runtime reaches them. The browser engine costs tens of
// milliseconds of symbol binding at every start of a program that links it, so no program links
// it: the runtime opens libquorvex_platform_ui_web.so (this folder's library, beside the runtime's
// own) when the first web view is made and calls it through this table (ui_webview_loader.cpp).
#pragma once

#include <functional>
#include <string>

#include "platform/ui/web/ui_webview.h"

namespace Ui {

struct WebViewProcs {
  int (*gadget)(int gadget, const Place& at);
  void (*setUrl)(int gadget, const std::u16string& url);
  std::u16string (*getUrl)(int gadget);
  void (*setHtml)(int gadget, const std::u16string& html, const std::u16string& baseUrl);
  void (*runScript)(int gadget, const std::u16string& script, std::function<void(const std::u16string&)> done);
  void (*setSafeMode)(int gadget, bool on);
  void (*setNavigationCallback)(int gadget, WebNavigationCallback callback);
};

inline constexpr const char* kWebViewLibraryName = "libquorvex_platform_ui_web.so";
inline constexpr const char* kWebViewProcsSymbol = "QuorvexWebViewProcs";

}  // namespace Ui

// The web library's one exported entry point: its table (never null).
extern "C" const Ui::WebViewProcs* QuorvexWebViewProcs();
