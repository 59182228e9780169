// The About box; see about_box.h.
#include "shell/help/about_box.h"

#include <cmark-gfm.h>
#include <zlib.h>
#include <zstd.h>

#include <vector>

#include "core/text/regex/regex.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_api.h"
#include "platform/os/folders.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/windows/ui_windows.h"
#include "scripting/host/js_host.h"
#include "shell/window/control_numbers.h"
#include "shell/help/help_docs.h"
#include "shell/help/product_links.h"

namespace {

// Collects the product's details and the versions its libraries report at run time, and shows them
// in a modal box or as text to copy. The components row and the copied text come from the same
// list, so they agree. ShowAboutBox opens the window, fills it, runs the modal loop, whose handler
// serves the buttons, and then frees its fonts. If the window cannot be opened, the copy text
// appears in a message box instead. A null version text is shown as "?".
std::u16string Ascii(const char* text) { return text ? Utf8ToUtf16(text) : std::u16string(u"?"); }

// The first word of the regex engine's version text ("10.46 2025-08-27" -> "10.46").
std::u16string RegexVersion() {
  std::u16string v = RegexEngineVersion();
  const size_t blank = v.find(u' ');
  return blank == std::u16string::npos ? v : v.substr(0, blank);
}

std::u16string EngineVersion() {
  // The entry is a function pointer that is null until the engine is loaded, so it is tested
  // before the call. An empty result makes Components write "not loaded".
  if (!G_DuckDbApi.duckdb_library_version) return {};
  return Ascii(G_DuckDbApi.duckdb_library_version());
}

// The copied text shows both parts; the row in the box shows only the name, which includes the
// version.
struct Component {
  std::u16string use, name;
};
// Built anew on each call, so an engine loaded since the last call appears with its version.
std::vector<Component> Components() {
  std::vector<Component> list = {
      {u"Markdown parser", u"cmark-gfm " + Ascii(cmark_version_string())},
      {u"Regular expressions", u"PCRE2-16 " + RegexVersion()},
      {u"JavaScript engine", u"SpiderMonkey " + Ascii(JsHostEngineVersion())},
      {u"Archive decompression", u"zlib " + Ascii(zlibVersion()) + u" + minizip"},
      {u"Zstandard decompression", u"libzstd " + Ascii(ZSTD_versionString())},
  };
  const std::u16string engine = EngineVersion();
  list.push_back({u"Parquet & SQL engine", engine.empty() ? u"DuckDB (not loaded)" : u"DuckDB " + engine});
  return list;
}

std::string ProgramDir() {
  std::string dir = Platform_Folders::ExecutableDir();
  // The licence search appends file names directly, so the folder has to end in a slash.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// A negative font or colour keeps the gadget's default, so a font that failed to load costs only
// the look of the label.
int Label(int gadget, int x, int y, int w, int h, const std::u16string& text, int window, int font, int color,
          int flags = 0) {
  const int g = Ui::TextGadget(gadget, Ui::Place{window, -1, x, y, w, h}, text, flags);
  if (g >= 0 && font >= 0) Ui::SetGadgetFont(g, font);
  if (g >= 0 && color >= 0) Ui::SetGadgetColor(g, Ui::Color_Front, color);
  return g;
}

// Red is in the lowest byte: Rgb(92, 92, 92) is 92 + 23552 + 6029312 = 6052956.
constexpr int Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

}  // namespace

std::u16string AboutComponentsLine() {
  std::u16string line;
  for (const Component& c : Components()) {
    if (!line.empty()) line += u", ";
    line += c.name;
  }
  return line;
}

std::u16string AboutCopyText() {
  std::u16string text = u"Quorvex\r\n" + std::u16string(kProductTagline) + u"\r\nVersion: " + kProductVersion +
                        u"\r\nWebsite: " + kProductWebsiteUrl;
  // The components follow the fixed lines, each starting with its own line break, so the text has
  // none at its end.
  for (const Component& c : Components()) text += u"\r\n" + c.use + u": " + c.name;
  return text;
}

std::string FindThirdPartyLicensesFile(const std::string& programDir) {
  return FirstNonEmptyFile({programDir + "THIRD_PARTY_LICENSES.txt", programDir + "data/third_party/THIRD_PARTY_LICENSES.txt",
                            programDir + "../data/third_party/THIRD_PARTY_LICENSES.txt"});
}

void OpenThirdPartyLicenses() {
  const std::string path = FindThirdPartyLicensesFile(ProgramDir());
  // Two failures are told apart: no licence file in the searched places, and a file the desktop
  // would not open.
  if (path.empty()) {
    Ui::MessageRequester(u"Quorvex Licenses",
                         u"THIRD_PARTY_LICENSES.txt was not found.\r\nSearched in application and third_party directories.",
                         Ui::Msg_Ok | Ui::Msg_IconWarning);
    return;
  }
  if (!Ui::OpenWithDesktop(Utf8ToUtf16(path)))
    Ui::MessageRequester(u"Quorvex Licenses", u"Could not open license file:\r\n" + Utf8ToUtf16(path),
                         Ui::Msg_Ok | Ui::Msg_IconError);
}

void ShowAboutBox() {
  const int owner = Ui::IsWindow(kMainWindow) ? kMainWindow : -1;
  int x = 0, y = 0;
  if (owner > 0) {
    // Centres the box over its owner: for an owner at x 100 that is 1000 wide, x is 100 + (1000 -
    // 520) / 2 = 340.
    x = Ui::WindowX(owner) + (Ui::WindowWidth(owner) - 520) / 2;
    y = Ui::WindowY(owner) + (Ui::WindowHeight(owner) - 340) / 2;
  }
  // Without an owner x and y stay 0 and the flag centres the box on the screen instead.
  const int flags = Ui::Window_Tool | (owner > 0 ? 0 : Ui::Window_ScreenCentered);
  const int window = Ui::OpenWindow(Ui::Any, x, y, 520, 340, u"About Quorvex", flags, owner);
  // No fonts are loaded yet at this point, so returning leaves nothing to free.
  if (window < 0) {
    Ui::MessageRequester(u"About Quorvex", AboutCopyText(), Ui::Msg_Ok | Ui::Msg_IconInfo);
    return;
  }
  const int titleFont = Ui::LoadFont(Ui::Any, u"Segoe UI", 16, Ui::Font_Bold);
  const int textFont = Ui::LoadFont(Ui::Any, u"Segoe UI", 9);
  const int buttonFont = Ui::LoadFont(Ui::Any, u"Segoe UI", 8);
  const int grey = Rgb(92, 92, 92);
  // The labels take any free number, since nothing refers to them later.
  Label(Ui::Any, 24, 22, 58, 52, u"QV", window, titleFont, -1, Ui::Text_Center | Ui::Text_Border);
  Label(Ui::Any, 98, 20, 380, 28, u"Quorvex", window, titleFont, Rgb(88, 88, 88));
  Label(Ui::Any, 100, 50, 380, 22, kProductTagline, window, textFont, grey);
  Label(Ui::Any, 24, 86, 472, 150, u"", window, -1, -1, Ui::Text_Border);  // the frame of the rows
  Label(Ui::Any, 36, 96, 200, 20, u"Product information", window, textFont, -1);
  // The rows have to stay inside the frame, which ends at 86 + 150 = 236; the last row ends at 182
  // + 42 = 224.
  const struct {
    int y, h;
    std::u16string label, value;
    int flags;
  } rows[] = {{134, 20, u"Version", kProductVersion, 0},
              {158, 20, u"Website", kProductWebsiteUrl, 0},
              // The components line is longer than the box is wide: it wraps in its two rows.
              {182, 42, u"Components", AboutComponentsLine(), Ui::Text_Wrap}};
  for (const auto& r : rows) {
    Label(Ui::Any, 48, r.y, 95, 20, r.label, window, textFont, -1);
    Label(Ui::Any, 150, r.y, 330, r.h, r.value, window, textFont, grey, r.flags);
  }
  // The buttons have fixed numbers because the event handler tells them apart by these.
  const struct {
    int gadget, x, w;
    const char16_t* text;
  } buttons[] = {{About_Website, 24, 86, u"Website"},
                 {About_Licenses, 116, 150, u"Third-Party Licenses..."},
                 {About_CopyInfo, 272, 90, u"Copy Info"},
                 {About_Close, 410, 86, u"Close"}};
  for (const auto& b : buttons) {
    Ui::ButtonGadget(b.gadget, Ui::Place{window, -1, b.x, 296, b.w, 28}, b.text);
    if (buttonFont >= 0) Ui::SetGadgetFont(b.gadget, buttonFont);
  }
  Ui::SetActiveGadget(About_Close);
  // Worker events meant for other windows are put back once the box closes; the rest (timers,
  // input of the owner) is of no use while the box is up.
  Ui::ModalDialog dialog;
  dialog.window = window;
  dialog.owner = owner;
  dialog.onShown = [window] {
    // The hook is tested first, as calling an empty std::function throws.
    if (G_AboutBoxOpenedForTest) G_AboutBoxOpenedForTest(window);
  };
  dialog.onEvent = [](const Ui::UiEvent& ev) {
    // The window's own close control ends the loop just as the Close button does.
    if (ev.kind == Ui::Ev_CloseWindow) return int(Ui::Modal_End);
    // Buttons act on a left click or on an event without a type; other events are passed over and
    // the box stays open.
    if (ev.kind != Ui::Ev_Gadget || (ev.type != Ui::TypeLeftClick && ev.type != Ui::TypeNone)) return int(Ui::Modal_Continue);
    // Apart from Close, the buttons leave the box open, so several can be used in turn.
    switch (ev.gadget) {
      case About_Website: Ui::OpenWithDesktop(kProductWebsiteUrl); break;
      case About_CopyInfo: Ui::SetClipboardText(AboutCopyText()); break;
      case About_Licenses: OpenThirdPartyLicenses(); break;
      case About_Close: return int(Ui::Modal_End);
      default: break;
    }
    return int(Ui::Modal_Continue);
  };
  // Returns once the box is closed. The callbacks and the gadgets' fonts are in use until then, so
  // the fonts are freed only afterwards.
  Ui::RunModalDialog(dialog);
  for (int font : {titleFont, textFont, buttonFont})
    if (font >= 0) Ui::FreeFont(font);
  // Gives the keyboard focus back to the editor, if its canvas exists.
  if (Ui::IsGadget(Gadget_EditorCanvas)) Ui::SetActiveGadget(Gadget_EditorCanvas);
}
