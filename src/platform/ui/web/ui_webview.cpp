// The web view (see ui_webview.h) on the toolkit's web engine, handed to the runtime as one table
// of procedures (ui_webview_procs.h). A page subclass routes link clicks through the navigation
// callback; programmatic loads always proceed.
#include <QFileInfo>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <cstdlib>
#include <unistd.h>

#include "platform/ui/ui_context.h"
#include "platform/ui/ui_private.h"
#include "platform/ui/web/ui_webview.h"
#include "platform/ui/web/ui_webview_procs.h"

namespace Ui::Detail {

// Binds gadget numbers to browser engine views without keeping a table of its own. MakeWebView
// claims the number, gives the view a page that remembers it, and reports each finished load as a
// gadget event. The other procedures look the view up again through ViewOf and do nothing, or
// answer an empty string, when the number is not a web view. Link clicks come back through the
// callback stored on the page, while safe mode sits on that page as settings plus a request
// filter.
class WebPage : public QWebEnginePage {
 public:
  WebPage(int number, QObject* parent) : QWebEnginePage(parent), number_(number) {}
  int number_;
  WebNavigationCallback navigate_;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    // Only a clicked link in the main frame is put to the callback; a link inside a subframe, a
    // form, a reload or a redirect passes unasked, as does everything while no callback is set.
    if (type == NavigationTypeLinkClicked && isMainFrame && navigate_)
      return navigate_(number_, FromQ(url.toString()));
    return true;
  }
};

// Safe mode's request filter: only file: and data: requests go out; everything else (http,
// https, ftp, ...) is blocked before the engine opens a connection.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString scheme = info.requestUrl().scheme();
    if (scheme != QLatin1String("file") && scheme != QLatin1String("data")) info.block(true);
  }
};

}  // namespace Ui::Detail

namespace Ui {

using namespace Detail;

namespace {

QWebEngineView* ViewOf(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  // The kind is checked before the cast, since a static_cast would not notice the widget of
  // another kind of gadget.
  return g && g->kind == Gadget_WebView ? static_cast<QWebEngineView*>(g->widget.data()) : nullptr;
}

// A leading slash means a file path: in "/tmp/a#1.html" the # stays part of the file name, where
// parsing the text as a URL would split it off as a fragment.
QUrl UrlFrom(const std::u16string& text) {
  const QString t = ToQ(text);
  if (t.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(t);
  return QUrl(t);
}

int MakeWebView(int gadget, const Place& at) {
  if (::geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX")) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  if (!EnsureGuiContext()) return -1;
  const int n = ClaimGadgetNumber(gadget);
  if (n < 0 || !ParentWidget(at)) return -1;
  auto* view = new QWebEngineView;
  // With the view as its parent the page dies with the view. SetNavigationCallback casts the page
  // back to WebPage, so the view must keep a page of this class.
  view->setPage(new WebPage(n, view));
  QObject::connect(view, &QWebEngineView::loadFinished, view, [n](bool ok) {
    UiEvent ev;
    ev.type = TypeChange;
    ev.data = ok ? 1 : 0;
    EmitGadgetEvent(n, std::move(ev));
  });
  return RegisterGadget(n, at, Gadget_WebView, view);
}

void SetUrl(int gadget, const std::u16string& url) {
  if (QWebEngineView* v = ViewOf(gadget)) v->setUrl(UrlFrom(url));
}

std::u16string GetUrl(int gadget) {
  QWebEngineView* v = ViewOf(gadget);
  return v ? FromQ(v->url().toString()) : std::u16string();
}

void SetHtml(int gadget, const std::u16string& html, const std::u16string& baseUrl) {
  if (QWebEngineView* v = ViewOf(gadget)) v->setHtml(ToQ(html), baseUrl.empty() ? QUrl() : UrlFrom(baseUrl));
}

void RunScript(int gadget, const std::u16string& script, std::function<void(const std::u16string&)> done) {
  QWebEngineView* v = ViewOf(gadget);
  if (!v) return;
  if (!done) {
    v->page()->runJavaScript(ToQ(script));
    return;
  }
  // The callback is copied into the closure because the result arrives after RunScript has
  // returned. A number such as 42 arrives as "42"; an object or array has no text form and arrives
  // empty.
  v->page()->runJavaScript(ToQ(script), [done](const QVariant& result) {
    done(result.isValid() ? FromQ(result.toString()) : std::u16string());
  });
}

void SetSafeMode(int gadget, bool on) {
  QWebEngineView* v = ViewOf(gadget);
  if (!v) return;
  QWebEngineSettings* settings = v->page()->settings();
  settings->setAttribute(QWebEngineSettings::JavascriptEnabled, !on);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, !on);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  // The filter belongs to the page, and passing null takes it off again.
  v->page()->setUrlRequestInterceptor(on ? new LocalOnlyInterceptor(v->page()) : nullptr);
}

void SetNavigationCallback(int gadget, WebNavigationCallback callback) {
  if (QWebEngineView* v = ViewOf(gadget)) static_cast<WebPage*>(v->page())->navigate_ = std::move(callback);
}

}  // namespace

}  // namespace Ui

extern "C" const Ui::WebViewProcs* QuorvexWebViewProcs() {
  static const Ui::WebViewProcs procs = {Ui::MakeWebView, Ui::SetUrl,      Ui::GetUrl, Ui::SetHtml, Ui::RunScript,
                                         Ui::SetSafeMode, Ui::SetNavigationCallback};
  return &procs;
}
