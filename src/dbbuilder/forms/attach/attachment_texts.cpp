// Attachment field texts and geometry; see attachment_texts.h.
#include "dbbuilder/forms/attach/attachment_texts.h"

#include <cstdio>

namespace Dbb {

namespace {

// Turns raw attachment values into display text, a preview rectangle and file names, with no state
// kept between calls. Sizes are formatted as char text by std::to_string or snprintf, so they pass
// through Ascii, directly or by way of Fixed, to become UTF-16. The path functions work on copies
// of their UTF-16 input and leave the original as it was.
std::u16string Ascii(const char* text) {
  std::u16string out;
  for (const char* p = text; *p; ++p) out.push_back(char16_t(static_cast<unsigned char>(*p)));
  return out;
}

// printf's "%.Nf" with a "." whatever the C locale says.
std::u16string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  for (char* p = buffer; *p; ++p)
    if (*p == ',') *p = '.';
  return Ascii(buffer);
}

// Carriage return is absent because FirstDroppedPath has already removed it from the whole path
// before it trims.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f'; }

}  // namespace

std::u16string DBB_FormatByteSize(int64_t n) {
  // A negative n also lands here and is shown in plain bytes; 1536 passes on to the next line and
  // gives "1.5 KB".
  if (n < 1024) return Ascii(std::to_string(n).c_str()) + u" B";
  if (n < 1048576) return Fixed(double(n) / 1024.0, 1) + u" KB";
  if (n < 1073741824) return Fixed(double(n) / 1048576.0, 1) + u" MB";
  return Fixed(double(n) / 1073741824.0, 2) + u" GB";
}

int FitImageRect(double boxX, double boxY, double boxW, double boxH, double imageW, double imageH, double* outX,
                 double* outY, double* outW, double* outH) {
  const bool outs = outX && outY && outW && outH;
  // Written as !(x > 0) so that NaN is refused too; a test for x <= 0 would let it through.
  if (!outs || !(boxW > 0) || !(boxH > 0) || !(imageW > 0) || !(imageH > 0)) {
    if (outX) *outX = boxX;
    if (outY) *outY = boxY;
    if (outW) *outW = 0;
    if (outH) *outH = 0;
    return 0;
  }
  // A 400 by 200 image in a 100 by 100 box at the origin: the smaller of 0.25 and 0.5 gives 100 by
  // 50, placed at (0, 25).
  const double scale = boxW / imageW < boxH / imageH ? boxW / imageW : boxH / imageH;
  *outW = imageW * scale;
  *outH = imageH * scale;
  *outX = boxX + (boxW - *outW) / 2;
  *outY = boxY + (boxH - *outH) / 2;
  return 1;
}

std::u16string AttachmentCopyName(const std::u16string& storedName) {
  // A backslash separates too: a name attached on another system keeps its folders that way.
  const size_t slash = storedName.find_last_of(u"/\\");
  std::u16string name = slash == std::u16string::npos ? storedName : storedName.substr(slash + 1);
  std::u16string clean;
  for (char16_t c : name)
    if (c != u'\0') clean.push_back(c);
  if (clean.empty() || clean == u"." || clean == u"..") return u"attachment";
  return clean;
}

std::u16string FirstDroppedPath(const std::vector<std::u16string>& files) {
  if (files.empty()) return u"";
  std::u16string path;
  for (char16_t c : files.front())
    if (c != u'\r') path.push_back(c);
  size_t begin = 0, end = path.size();
  while (begin < end && IsBlank(path[begin])) ++begin;
  while (end > begin && IsBlank(path[end - 1])) --end;
  return path.substr(begin, end - begin);
}

}  // namespace Dbb
