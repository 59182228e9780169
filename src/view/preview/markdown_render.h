// Markdown to a whole preview page: the bridge to cmark-gfm (GitHub-flavoured Markdown with the
// table, strikethrough, autolink, tagfilter and tasklist extensions) and the page around its
// HTML. Raw HTML in the source is never passed through (the default options), so a page holds no
// script of the document's. The page carries a column of invisible line anchors ("line-1",
// "line-2", ...) that the preview's scroll sync navigates to.
//
// Page files are UTF-8; these calls take and give UTF-8 bytes. Any thread (no shared state but
// the once-only extension registration, which is guarded).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int64_t kPreviewMaxAnchors = 20000;

// Registers cmark-gfm's core extensions once; answers 1. The argument is not used.
int Preview_EnsureMarkdownEngine(std::u16string_view unused = {});
// The HTML of a Markdown buffer, allocated by cmark-gfm (free it with Markdown_FreeBuffer), or
// null for a null or empty source or when no parser can be made.
char* Markdown_RenderHtml(const char* source, int64_t byteLength, int options);
// Releases a buffer of Markdown_RenderHtml through cmark-gfm's allocator; null is ignored.
void Markdown_FreeBuffer(char* buffer);
// The page around a rendered body: the style sheet, the viewport and `lines` anchors (clamped to
// 1..20,000), byte for byte as the preview writes it.
std::string Preview_BuildPage(std::string_view body, std::string_view styleSheet, int64_t lines);
// The whole page for a UTF-8 Markdown buffer; the unavailable page ("Preview component
// unavailable.") for an empty source, a null one of positive length, or a failed render.
std::string Preview_RenderHtml(const char* source, int64_t byteLength, std::string_view styleSheet);
