// The PDF surface on libharu: see pdf_surface.h.
#include "dbbuilder/reports/pdf/pdf_surface.h"

#include <fontconfig/fontconfig.h>
#include <hpdf.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "core/text/text_utf.h"
#include "dbbuilder/reports/render/image_bytes.h"
#include "platform/os/libraries/system_library.h"
#include "tabular/writers/export_sanitizer.h"

namespace Dbb {

namespace {

// libharu is opened on the first PDF made (platform/os/libraries), so the editor's start never
// loads it; without it no PDF is made and the surface's error says why.
#define QUORVEX_HPDF_CALLS(X) \
  X(HPDF_AddPage) X(HPDF_Font_GetAscent) X(HPDF_Free) X(HPDF_GetFont) X(HPDF_Image_AddSMask) \
  X(HPDF_Image_GetHeight) X(HPDF_Image_GetWidth) X(HPDF_LoadJpegImageFromMem) \
  X(HPDF_LoadPngImageFromMem) X(HPDF_LoadRawImageFromMem) X(HPDF_LoadTTFontFromFile) X(HPDF_New) \
  X(HPDF_Page_BeginText) X(HPDF_Page_DrawImage) X(HPDF_Page_EndText) X(HPDF_Page_LineTo) \
  X(HPDF_Page_MoveTo) X(HPDF_Page_SetFontAndSize) X(HPDF_Page_SetHeight) X(HPDF_Page_SetLineWidth) \
  X(HPDF_Page_SetRGBFill) X(HPDF_Page_SetRGBStroke) X(HPDF_Page_SetWidth) X(HPDF_Page_Stroke) \
  X(HPDF_Page_TextOut) X(HPDF_ReadFromStream) X(HPDF_ResetError) X(HPDF_SaveToStream) \
  X(HPDF_SetCompressionMode) X(HPDF_SetCurrentEncoder) X(HPDF_UseUTFEncodings)

// Binds libharu at run time and turns the calls of a report surface into PDF page content. Lines
// and moves collect in State until Stroke sends them to the page, while text and images are drawn
// at once at the current point that MoveTo or LineTo left. The library reports errors through
// RecordError into State, and the drawing methods do nothing once ok() is false, so a caller may
// check only now and then. The constructor makes the first page, NewPage adds the later ones, and
// Finish comes last to serialise the document.
QUORVEX_LIBRARY_TABLE(HpdfLibrary, QUORVEX_HPDF_CALLS);
using HpdfCalls = HpdfLibrary::Calls;

#ifndef QUORVEX_HPDF_FILE
#define QUORVEX_HPDF_FILE "libhpdf-2.3.0.so"
#endif

// Kept apart from Hpdf() so that PdfLibraryProblemFor can try another file name without touching
// the table the surfaces share.
HpdfLibrary BindHpdf(const char* file) { return QUORVEX_BIND_LIBRARY(HpdfLibrary, file, QUORVEX_HPDF_CALLS); }

// Bound once, on the first call from any thread.
const HpdfLibrary& Hpdf() {
  static const HpdfLibrary loaded = BindHpdf(QUORVEX_HPDF_FILE);
  return loaded;
}
#undef QUORVEX_HPDF_CALLS

std::string ProblemOf(const HpdfLibrary& library) {
  return library.bound ? std::string() : "PDF export is not available: " + library.why;
}

// The bound calls; only once a surface has its document (which needs the library bound).
const HpdfCalls& Pdf() { return Hpdf().calls; }

// Compares the last four characters without regard to case, so "ARIAL.TTF" passes and ".ttc" or
// ".otf" does not. The cast to unsigned char is needed because tolower is undefined for negative
// values.
bool EndsWithTtf(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".ttf";
}

// Fontconfig answers with its nearest match, so the file may belong to another family than the one
// asked for. Empty when the name cannot be parsed or nothing matches.
std::string FontconfigFile(const char* family) {
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pattern) return file;
  // Both substitutions must run before FcFontMatch: the first applies the configured aliases, the
  // second fills in the properties still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* path = nullptr;
    // The path belongs to the match, so it is copied into the string before the pattern is
    // destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace

std::string PdfLibraryProblem() { return ProblemOf(Hpdf()); }

std::string PdfLibraryProblemFor(const char* fileName) { return ProblemOf(BindHpdf(fileName)); }

// The search runs once per process and its answer is kept, even an empty one; a font installed
// later is seen only after a restart.
std::string ReportFontFile() {
  static const std::string file = [] {
    // The library embeds TrueType only: a CFF/OTF match is passed over.
    const std::string arial = FontconfigFile("Arial");
    if (EndsWithTtf(arial) && access(arial.c_str(), R_OK) == 0) return arial;
    // Fixed places are tried before DejaVu Sans, for systems where fontconfig gives no usable
    // TrueType file for Arial.
    for (const char* path : {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                             "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}) {
      if (access(path, R_OK) == 0) return std::string(path);
    }
    const std::string dejavu = FontconfigFile("DejaVu Sans");
    if (EndsWithTtf(dejavu) && access(dejavu.c_str(), R_OK) == 0) return dejavu;
    const char* fallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return access(fallback, R_OK) == 0 ? std::string(fallback) : std::string();
  }();
  return file;
}

struct PdfSurface::State {
  // The document owns the page, the font and the images; these are plain handles that die with
  // HPDF_Free.
  HPDF_Doc doc = nullptr;
  HPDF_Page page = nullptr;
  HPDF_Font font = nullptr;
  double width = 0, height = 0;
  double points = 10;
  double ascent = 0;  // of the face at `points`, in points
  double x = 0, y = 0;
  uint32_t color = 0xFF000000u;
  std::vector<double> path;  // moves (tag 0) and lines (tag 1): tag, x, y
  // A handle given to callers is the index here plus one, which leaves 0 free to mean no image.
  // Entries are never removed, so handles stay valid for the life of the surface.
  std::vector<HPDF_Image> images;
  std::map<std::string, int64_t> imageByDigest;  // one copy of an image in the file
  // The first error and its detail are kept; later ones are often only its consequences.
  HPDF_STATUS error = HPDF_OK;
  HPDF_STATUS detail = 0;
  // The fill colour and font size the page's graphics state holds: both outlive a text object,
  // so a text in the same style as the one before sets neither again.
  bool pageFillSet = false;
  uint32_t pageFill = 0;
  // -1 matches no real font size, so the first text on a page sets the font.
  double pagePoints = -1;

  // Turns a distance from the top into PDF's distance from the bottom: on a page 842 high, 100
  // becomes 742.
  double Y(double top) const { return height - top; }
  bool Ok() const { return doc && error == HPDF_OK; }
  // A new page starts with a fresh graphics state, so what is remembered of the last page's fill
  // colour and font is dropped. Otherwise DrawText would skip settings this page has never had.
  void AddPage() {
    page = Pdf().HPDF_AddPage(doc);
    pageFillSet = false;
    pagePoints = -1;
    if (!page) return;
    Pdf().HPDF_Page_SetWidth(page, HPDF_REAL(width));
    Pdf().HPDF_Page_SetHeight(page, HPDF_REAL(height));
  }
};

namespace {

// Called by libharu in the middle of its own functions; it only notes the error and returns, and
// the failed call then returns to the surface.
void RecordError(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
  auto* s = static_cast<PdfSurface::State*>(user);
  if (s->error == HPDF_OK) {
    s->error = error;
    s->detail = detail;
  }
}

}  // namespace

// Each early return leaves the document, the font or the page null or an error recorded, so ok()
// is false and the other methods stay harmless. State sits on the heap because libharu keeps its
// address for RecordError.
PdfSurface::PdfSurface(double pageWidth, double pageHeight) : s_(std::make_unique<State>()) {
  s_->width = pageWidth;
  s_->height = pageHeight;
  if (!Hpdf().bound) return;
  s_->doc = Pdf().HPDF_New(RecordError, s_.get());
  if (!s_->doc) return;
  Pdf().HPDF_SetCompressionMode(s_->doc, HPDF_COMP_ALL);
  // The UTF encodings have to be registered before "UTF-8" can be named as an encoder here or in
  // HPDF_GetFont.
  Pdf().HPDF_UseUTFEncodings(s_->doc);
  Pdf().HPDF_SetCurrentEncoder(s_->doc, "UTF-8");
  const std::string face = ReportFontFile();
  if (face.empty()) {
    // No library call has failed at this point, so an error code is recorded by hand to give
    // error() something to report.
    RecordError(HPDF_FONT_INVALID_WIDTHS_TABLE, 0, s_.get());
    return;
  }
  if (const char* name = Pdf().HPDF_LoadTTFontFromFile(s_->doc, face.c_str(), HPDF_TRUE))
    s_->font = Pdf().HPDF_GetFont(s_->doc, name, "UTF-8");
  if (!s_->font) return;
  s_->AddPage();
  SelectFont(10);
}

// The document is freed while State still exists, since s_ is destroyed only after this body has
// run.
PdfSurface::~PdfSurface() {
  if (s_->doc) Pdf().HPDF_Free(s_->doc);
}

bool PdfSurface::ok() const { return s_->Ok() && s_->font && s_->page; }

std::string PdfSurface::error() const {
  if (ok()) return {};
  if (!Hpdf().bound) return Hpdf().why;
  char text[64];
  std::snprintf(text, sizeof text, "PDF library error 0x%04X (detail %u)", unsigned(s_->error), unsigned(s_->detail));
  return text;
}

// Only notes the size; DrawText sends it to the page when it differs from the page's own. The
// ascent comes in thousandths of the font size: 905 at 10 points gives 9.05.
void PdfSurface::SelectFont(double points) {
  s_->points = points;
  if (s_->font) s_->ascent = Pdf().HPDF_Font_GetAscent(s_->font) * points / 1000.0;
}

void PdfSurface::SetColor(uint32_t rgba) { s_->color = rgba; }

// Also sets the point where the next DrawText or DrawImage puts its top left corner, so a move is
// useful without any line after it.
void PdfSurface::MoveTo(double x, double y) {
  s_->x = x;
  s_->y = y;
  s_->path.insert(s_->path.end(), {0, x, y});
}

void PdfSurface::LineTo(double x, double y) {
  s_->x = x;
  s_->y = y;
  s_->path.insert(s_->path.end(), {1, x, y});
}

// The closing move starts a new subpath at the top left corner, so a line added later is not
// joined to the outline. Stroke drops it when nothing follows.
void PdfSurface::AddRect(double x, double y, double w, double h) {
  MoveTo(x, y);
  LineTo(x + w, y);
  LineTo(x + w, y + h);
  LineTo(x, y + h);
  LineTo(x, y);
  MoveTo(x, y);
}

void PdfSurface::Stroke(double width) {
  // The path is taken out before any check, so it is used up even when nothing can be drawn and
  // never leaks into the next stroke.
  std::vector<double> path = std::move(s_->path);
  s_->path.clear();
  if (!ok() || path.empty()) return;
  HPDF_Page page = s_->page;
  const uint32_t c = s_->color;
  // Red is the lowest byte: 0xFF0000FF gives 1, 0, 0. The top byte is not used.
  Pdf().HPDF_Page_SetRGBStroke(page, HPDF_REAL((c & 255) / 255.0), HPDF_REAL(((c >> 8) & 255) / 255.0),
                         HPDF_REAL(((c >> 16) & 255) / 255.0));
  Pdf().HPDF_Page_SetLineWidth(page, HPDF_REAL(width));
  bool drew = false;
  for (size_t i = 0; i + 2 < path.size(); i += 3) {
    // A move only matters when a line follows it.
    const bool line = path[i] != 0;
    // The next entry starts at i + 3 and must be complete. A rectangle has six entries, 18
    // numbers; its last move is at 15, and 20 is beyond the end, so it is skipped.
    if (!line && !(i + 5 < path.size() && path[i + 3] != 0)) continue;
    if (line) {
      Pdf().HPDF_Page_LineTo(page, HPDF_REAL(path[i + 1]), HPDF_REAL(s_->Y(path[i + 2])));
      drew = true;
    } else {
      Pdf().HPDF_Page_MoveTo(page, HPDF_REAL(path[i + 1]), HPDF_REAL(s_->Y(path[i + 2])));
    }
  }
  // Every move sent has a line after it, so drew is true whenever a path was opened. A path left
  // open would make libharu refuse the text calls that follow.
  if (drew) Pdf().HPDF_Page_Stroke(page);
}

void PdfSurface::DrawText(std::u16string_view text) {
  if (!ok() || text.empty()) return;
  s_->path.clear();
  const std::string utf8 = Utf16ToUtf8(text);
  HPDF_Page page = s_->page;
  // The alpha byte is masked off, so two colours that differ only in alpha do not cause another
  // fill setting.
  const uint32_t c = s_->color & 0xFFFFFFu;
  if (!s_->pageFillSet || s_->pageFill != c) {
    Pdf().HPDF_Page_SetRGBFill(page, HPDF_REAL((c & 255) / 255.0), HPDF_REAL(((c >> 8) & 255) / 255.0),
                         HPDF_REAL(((c >> 16) & 255) / 255.0));
    s_->pageFillSet = true;
    s_->pageFill = c;
  }
  Pdf().HPDF_Page_BeginText(page);
  if (s_->pagePoints != s_->points) {
    Pdf().HPDF_Page_SetFontAndSize(page, s_->font, HPDF_REAL(s_->points));
    s_->pagePoints = s_->points;
  }
  // The current point is the top of the text, while PDF places the baseline: with height 842, y
  // 100 and ascent 9 the baseline lands at 733.
  Pdf().HPDF_Page_TextOut(page, HPDF_REAL(s_->x), HPDF_REAL(s_->Y(s_->y + s_->ascent)), utf8.c_str());
  Pdf().HPDF_Page_EndText(page);
}

// Returns a handle from 1 upwards, or 0 for a picture that cannot be used. The same bytes give the
// same handle again; a refused picture is not remembered and is tried anew each time.
int64_t PdfSurface::LoadImage(std::string_view bytes, int64_t* width, int64_t* height) {
  if (!ok() || bytes.empty()) return 0;
  const std::string digest = Sha256Hex(bytes);
  auto known = s_->imageByDigest.find(digest);
  if (known != s_->imageByDigest.end()) {
    HPDF_Image image = s_->images[size_t(known->second - 1)];
    *width = Pdf().HPDF_Image_GetWidth(image);
    *height = Pdf().HPDF_Image_GetHeight(image);
    return known->second;
  }
  int64_t w = 0, h = 0;
  HPDF_Image image = nullptr;
  const auto* data = reinterpret_cast<const HPDF_BYTE*>(bytes.data());
  // A picture the library refuses must not fail the document: its error is taken back.
  const HPDF_STATUS before = s_->error;
  const int format = SniffImageBytes(bytes, &w, &h);
  // The size read from the header is checked before any decoding, so a small file that claims huge
  // dimensions costs no memory.
  if (format != ImageFormat_Unknown && ReportImageTooLarge(w, h)) return 0;
  switch (format) {
    case ImageFormat_Png:
      if (!PngSoundForEmbedding(bytes)) return 0;
      image = Pdf().HPDF_LoadPngImageFromMem(s_->doc, data, HPDF_UINT(bytes.size()));
      break;
    case ImageFormat_Jpeg:
      if (!JpegSoundForEmbedding(bytes)) return 0;
      image = Pdf().HPDF_LoadJpegImageFromMem(s_->doc, data, HPDF_UINT(bytes.size()));
      break;
    default: {
      std::string rgba;
      // An unknown format had no size check above, so the decoder's dimensions are checked here.
      // The length must be exactly four bytes per pixel, as the loop below indexes by it.
      if (!DecodeReportImage(bytes, &w, &h, &rgba) || w < 1 || h < 1 ||
          ReportImageTooLarge(w, h) || rgba.size() != size_t(w) * size_t(h) * 4)
        return 0;
      // PDF keeps transparency in a separate grey image, so the colours and the alpha are split:
      // pixel 2 moves from bytes 8 to 11 into rgb 6 to 8 and alpha 2.
      std::string rgb(size_t(w * h) * 3, '\0'), alpha(size_t(w * h), '\0');
      for (size_t i = 0; i < size_t(w * h); ++i) {
        rgb[i * 3] = rgba[i * 4];
        rgb[i * 3 + 1] = rgba[i * 4 + 1];
        rgb[i * 3 + 2] = rgba[i * 4 + 2];
        alpha[i] = rgba[i * 4 + 3];
      }
      image = Pdf().HPDF_LoadRawImageFromMem(s_->doc, reinterpret_cast<const HPDF_BYTE*>(rgb.data()), HPDF_UINT(w),
                                       HPDF_UINT(h), HPDF_CS_DEVICE_RGB, 8);
      HPDF_Image mask = image ? Pdf().HPDF_LoadRawImageFromMem(s_->doc, reinterpret_cast<const HPDF_BYTE*>(alpha.data()),
                                                         HPDF_UINT(w), HPDF_UINT(h), HPDF_CS_DEVICE_GRAY, 8)
                              : nullptr;
      if (mask) Pdf().HPDF_Image_AddSMask(image, mask);
      break;
    }
  }
  // A mask that fails also lands here, so a picture is not shown without its transparency. The
  // library holds an error state of its own, which must be reset as well or its later calls would
  // fail.
  if (!image || s_->error != before) {
    s_->error = before;
    Pdf().HPDF_ResetError(s_->doc);
    return 0;
  }
  s_->images.push_back(image);
  const int64_t handle = int64_t(s_->images.size());
  s_->imageByDigest.emplace(digest, handle);
  *width = Pdf().HPDF_Image_GetWidth(image);
  *height = Pdf().HPDF_Image_GetHeight(image);
  return handle;
}

void PdfSurface::DrawImage(int64_t image, double width, double height) {
  s_->path.clear();
  if (!ok() || image < 1 || size_t(image) > s_->images.size()) return;
  // PDF anchors an image at its lower left corner: with page height 842, y 100 and image height 50
  // that is 692.
  Pdf().HPDF_Page_DrawImage(s_->page, s_->images[size_t(image - 1)], HPDF_REAL(s_->x), HPDF_REAL(s_->Y(s_->y + height)),
                      HPDF_REAL(width), HPDF_REAL(height));
}

// The font size, colour and current point carry over to the new page; only the unfinished path is
// dropped.
bool PdfSurface::NewPage() {
  if (!ok()) return false;
  s_->path.clear();
  s_->AddPage();
  return ok();
}

bool PdfSurface::Finish(const std::function<bool(const void* bytes, size_t n)>& sink) {
  // Ok() is asked again after saving because an error may have reached RecordError during
  // serialisation.
  if (!ok() || Pdf().HPDF_SaveToStream(s_->doc) != HPDF_OK || !s_->Ok()) return false;
  std::vector<HPDF_BYTE> buffer(1 << 16);
  while (true) {
    // n goes in as the room in the buffer and comes back as the bytes read, so it is set anew for
    // each piece.
    HPDF_UINT32 n = HPDF_UINT32(buffer.size());
    const HPDF_STATUS status = Pdf().HPDF_ReadFromStream(s_->doc, buffer.data(), &n);
    // The bytes are passed on before the status is looked at, since the last piece can arrive
    // together with the end-of-stream status.
    if (n > 0 && !sink(buffer.data(), n)) return false;
    if (status == HPDF_STREAM_EOF) break;
    if (status != HPDF_OK) return false;
  }
  return true;
}

}  // namespace Dbb
