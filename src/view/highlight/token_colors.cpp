// Token colours; see token_colors.h.
#include "view/highlight/token_colors.h"

#include "core/document/settings_record.h"
#include "view/paint/draw_list.h"

namespace {

// The base colour of a kind, or -1 for a kind without one.
int64_t BaseColor(int64_t kind) {
  // Read afresh on each call, so a changed log colour shows at the next lookup.
  const LogColorConfig& log = AppConfig.LogColors;
  switch (kind) {
    case 101: return ConfigRgb(198, 120, 221);
    case 104: return ConfigRgb(111, 180, 255);
    case 201: return ConfigRgb(152, 195, 121);
    case 202: return ConfigRgb(229, 192, 123);
    case 203: return ConfigRgb(127, 132, 142);
    case 204: return ConfigRgb(86, 182, 194);
    case 301: return ConfigRgb(224, 175, 104);
    case 302: return ConfigRgb(198, 120, 221);
    case 303: return ConfigRgb(86, 182, 194);
    case 304: return ConfigRgb(224, 108, 117);
    case 305: return ConfigRgb(209, 154, 102);
    case 306: return ConfigRgb(224, 108, 117);
    case 307: return ConfigRgb(97, 175, 239);
    case 308: return ConfigRgb(152, 195, 121);
    case 401: return ConfigRgb(97, 175, 239);
    // Kinds 402 to 407 follow the settings, while 401 keeps a fixed colour.
    case 402: return log.log_color_trace;
    case 403: return log.log_color_debug;
    case 404: return log.log_color_info;
    case 405: return log.log_color_warn;
    case 406: return log.log_color_error;
    case 407: return log.log_color_fatal_fg;
    // Negative, so that it can't be confused with black, which is 0 in each channel.
    default: return -1;
  }
}

}  // namespace

int64_t GetTokenColor(int64_t tokenKind, int64_t defaultColor) {
  const int64_t base = BaseColor(tokenKind);
  // With 30 in a channel of the default and 198 in the base, the result is (30 + 2 x 198) / 3 =
  // 142. The test is for below zero, so a log colour stored as a negative number also leaves the
  // default unmixed.
  return base < 0 ? defaultColor : MixColors(defaultColor, 1, base, 2);
}
