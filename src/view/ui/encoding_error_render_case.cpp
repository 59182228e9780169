// The encoding-error render case; see encoding_error_render_case.h.
#include "view/ui/encoding_error_render_case.h"

#include <memory>

#include "core/document/session/editor_session.h"
#include "core/document/settings_record.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/windows/ui_windows.h"
#include "view/paint/draw_list.h"
#include "view/paint/row_renderer.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/ui/draw_list_painter.h"

int RunEncodingErrorRenderCase() {
  auto s = std::make_unique<EditorSession>();
  ResetEditorSession(s.get());
  s->language.CurrentHostGrammarID = 0;
  EncodingErrorRecord error;
  error.line = 0;
  error.column = 2;
  error.length = 1;
  error.message = u"Bad byte";
  s->encodingErrors.list.push_back(error);
  s->encodingErrors.count = 1;
  const int64_t background = AppConfig.Theme.BgColor;
  const int image = Ui::CreateImage(Ui::Any, 200, 30, Ui::Rgba(Ui::RedOf(int(background)), Ui::GreenOf(int(background)),
                                                               Ui::BlueOf(int(background)), 255));
  int passed = 0;
  if (image >= 0) {
    if (Ui::StartDrawingImage(image)) {
      // The editor's font (a monospace one when the configured face is missing), as the editor
      // draws; before the window none is loaded yet.
      const bool own = G_EditorFont < 0 || !Ui::IsFont(G_EditorFont);
      const int font = own ? Ui::LoadFont(Ui::Any, AppConfig.Editor.FontName, 10, Ui::Font_Monospace) : G_EditorFont;
      if (font >= 0) Ui::DrawingFont(font);
      DrawList list;
      LayoutStyledLineText(s.get(), 0, 0, 0, u"ab\uFFFDcd", AppConfig.Theme.TextColor, list);
      PaintDrawList(list);
      Ui::StopDrawing();
      // Only a font loaded here is freed; the editor's own stays in use.
      if (own && font >= 0) Ui::FreeFont(font);
      // The middle of the marked cell: a gutter of 40 and cells 8 wide give 40 + 16 + 4 = 60.
      const int x = int(GetGutterWidthPx(s.get()) + 2 * G_CharWidth + G_CharWidth / 2);
      // The mask drops the bits above the 24 of the colour.
      passed = (Ui::GetImagePixel(image, x, 1) & 0xFFFFFF) == int(kEncodingErrorCellColor) ? 1 : 0;
    }
    Ui::FreeImage(image);
  }
  Document_Core::Free(s->text);
  return passed;
}
