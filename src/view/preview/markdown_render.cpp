// Markdown rendering and the preview page; see markdown_render.h.
#include "view/preview/markdown_render.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Turns a UTF-8 Markdown buffer into a complete HTML page. Preview_RenderHtml counts the source's
// lines, gets the body from Markdown_RenderHtml, copies it, frees the library's buffer and has
// Preview_BuildPage wrap the copy. Extensions can be found by name only after registration, so
// rendering passes the once flag first. A failed render yields a page with a notice, not an error.
std::once_flag g_extensionsOnce;

// 1 plus the LF bytes of the buffer, no more than the anchor cap.
int64_t CountLines(const char* source, int64_t length) {
  // A final LF counts as starting one more line: "a\nb\n" gives 3. Counting stops at the cap, so
  // the rest of a long source is not scanned.
  int64_t lines = 1;
  for (int64_t i = 0; source && i < length && lines < kPreviewMaxAnchors; ++i)
    if (source[i] == '\n') ++lines;
  return lines;
}

}  // namespace

int Preview_EnsureMarkdownEngine(std::u16string_view) {
  std::call_once(g_extensionsOnce, [] { cmark_gfm_core_extensions_ensure_registered(); });
  return 1;
}

char* Markdown_RenderHtml(const char* source, int64_t byteLength, int options) {
  if (!source || byteLength <= 0) return nullptr;
  Preview_EnsureMarkdownEngine();
  cmark_parser* parser = cmark_parser_new(options);
  if (!parser) return nullptr;
  for (const char* name : {"table", "strikethrough", "autolink", "tagfilter", "tasklist"})
    if (cmark_syntax_extension* e = cmark_find_syntax_extension(name)) cmark_parser_attach_syntax_extension(parser, e);
  cmark_parser_feed(parser, source, size_t(byteLength));
  cmark_node* document = cmark_parser_finish(parser);
  // The extension list belongs to the parser, so the rendering must come before cmark_parser_free.
  // The renderer needs the list for tagfilter to act.
  char* html = document ? cmark_render_html(document, options, cmark_parser_get_syntax_extensions(parser)) : nullptr;
  if (document) cmark_node_free(document);
  cmark_parser_free(parser);
  return html;
}

void Markdown_FreeBuffer(char* buffer) {
  if (buffer) cmark_get_default_mem_allocator()->free(buffer);
}

std::string Preview_BuildPage(std::string_view body, std::string_view styleSheet, int64_t lines) {
  lines = std::clamp<int64_t>(lines, 1, kPreviewMaxAnchors);
  std::string page;
  // An anchor line with a five-digit number takes 47 bytes, so 48 for each is enough; the reserve
  // only saves reallocations.
  page.reserve(body.size() + styleSheet.size() + size_t(lines) * 48 + 1024);
  page += "<!DOCTYPE html>\n<html lang='en'>\n<head>\n  <meta charset='utf-8'>\n"
          "  <meta name='viewport' content='width=device-width,initial-scale=1'>\n  <style>\n"
          "  .qv-line-anchor-map{position:absolute;left:0;top:0;width:1px;opacity:0;pointer-events:none;}\n"
          "  .qv-line-anchor{display:block;height:1.35em;}\n";
  // The rules that follow come later in the same style element, so they win over equally specific
  // ones in the given sheet.
  page += styleSheet;
  page += "\n"
          "  html{margin:0;padding:0;overflow:hidden;width:100%;height:100%;}\n"
          "  body{margin:0;padding:0;overflow-x:auto;overflow-y:hidden;width:100%;height:100%;}\n"
          "  .qv-viewport{min-width:100%;height:100%;overflow-y:auto;position:relative;"
          "box-sizing:border-box;padding:14px 16px;}\n"
          "  </style>\n</head>\n<body>\n<div class='qv-viewport'>\n"
          "<div class='qv-line-anchor-map' aria-hidden='true'>\n";
  for (int64_t n = 1; n <= lines; ++n) {
    page += "<a id='line-";
    page += std::to_string(n);
    page += "' class='qv-line-anchor'></a>\n";
  }
  page += "</div>\n";
  // Inserted as it stands, without escaping, so the body must already be HTML.
  page += body;
  page += "\n</div>\n</body>\n</html>";
  return page;
}

std::string Preview_RenderHtml(const char* source, int64_t byteLength, std::string_view styleSheet) {
  static constexpr std::string_view kUnavailable = "<p>Preview component unavailable.</p>";
  if (byteLength < 0) byteLength = 0;
  if (byteLength > 0 && !source) return Preview_BuildPage(kUnavailable, styleSheet, 1);
  Preview_EnsureMarkdownEngine();
  const int64_t lines = CountLines(source, byteLength);
  char* html = Markdown_RenderHtml(source, byteLength, CMARK_OPT_DEFAULT);
  if (!html) return Preview_BuildPage(kUnavailable, styleSheet, 1);
  std::string body(html);
  Markdown_FreeBuffer(html);
  return Preview_BuildPage(body, styleSheet, lines);
}
