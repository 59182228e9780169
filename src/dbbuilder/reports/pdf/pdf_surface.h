// A drawing surface that writes a PDF document: one PDF page per report page of the sheet's
// size, y turned upwards (y' = H - y), text with its baseline at top + the face's ascent, in an
// embedded TrueType face (the report's "Arial" as fontconfig resolves it when that is a TrueType
// file, else Liberation Sans, else DejaVu Sans) with UTF-8 text. PNG and JPEG bytes go into the
// file as they are; other formats through the image module's decoder as RGB with an alpha mask.
//
// The PDF library's errors are recorded, never fatal: a failed call marks the document failed and
// Finish then refuses to write it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dbbuilder/reports/render/report_surface.h"

namespace Dbb {

// Empty when the PDF library (the libharu file the build found, in the system's library
// folders) is there with every entry point the surface calls; else a sentence that says what is
// missing. The export road asks at its start, so a missing library shows before any work.
std::string PdfLibraryProblem();
// The same for a library file of that name (tests).
std::string PdfLibraryProblemFor(const char* fileName);

// The TrueType file the report face resolves to; empty when none is installed.
std::string ReportFontFile();

class PdfSurface : public ReportSurface {
 public:
  // A document whose first page has the given size in points.
  PdfSurface(double pageWidth, double pageHeight);
  ~PdfSurface() override;
  PdfSurface(const PdfSurface&) = delete;
  PdfSurface& operator=(const PdfSurface&) = delete;

  // False once any call of the PDF library failed (a page size it refuses, no face, ...).
  bool ok() const;
  // The failure in words, for logs; empty while ok.
  std::string error() const;

  void SelectFont(double points) override;
  void SetColor(uint32_t rgba) override;
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void AddRect(double x, double y, double width, double height) override;
  void Stroke(double width) override;
  void DrawText(std::u16string_view text) override;
  int64_t LoadImage(std::string_view bytes, int64_t* width, int64_t* height) override;
  void DrawImage(int64_t image, double width, double height) override;
  void FreeImage(int64_t) override {}
  bool NewPage() override;

  // Serialises the document and hands its bytes to `sink` in pieces; false when the document
  // failed or the sink refused a piece.
  bool Finish(const std::function<bool(const void* bytes, size_t n)>& sink);

  struct State;  // the document and the drawing state; public for the library's error callback

 private:
  std::unique_ptr<State> s_;
};

}  // namespace Dbb
