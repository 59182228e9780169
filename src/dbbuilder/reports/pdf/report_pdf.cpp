// PDF export: see report_pdf.h.
#include "dbbuilder/reports/pdf/report_pdf.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/reports/layout/report_pages.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/pdf/pdf_surface.h"
#include "dbbuilder/reports/preview/report_preview.h"
#include "dbbuilder/reports/render/report_render.h"
#include "dbbuilder/reports/render/report_render_cache.h"
#include "platform/os/files/file_replace.h"

namespace Dbb {

namespace {

// Draws the pages of a paginated report on a PdfSurface and streams the result into a pending
// replacement of the target file. ExportReportPdf is the interactive way in: it asks for a path,
// checks folder and target, calls WriteReportPdf and turns its result code into a message.
// RenderReportPdf reduces the same result to 1 or 0. The temp file is opened before any drawing
// and is committed only after Finish has delivered the whole document.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A target that exists but cannot be written (no write bit, even for a user who may override
// it), or a folder that takes no new file.
bool Unwritable(const std::string& path, const std::string& folder) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0)
    return !S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
  // The target does not exist yet, so the folder decides; creating a file needs both write and
  // search permission there. An empty folder stands for the current directory.
  return access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0;
}

// The message is stored in any case; the box appears only with a window and an installed message
// hook, so an export without a window fails silently but leaves its reason.
void Fail(ReportPreview* preview, std::u16string message) {
  preview->pdf_message = std::move(message);
  if (preview->window >= 0 && G_DbbMessageBox) G_DbbMessageBox(u"PDF Export Error", preview->pdf_message, DbbIcon_Error);
}

}  // namespace

int WriteReportPdf(const ReportDefinition* definition, const ReportPageSet* pages, ReportAggState* state,
                   const std::u16string& path, DbbTableSource* source) {
  if (!definition || !pages || pages->page_count == 0 || pages->pages.empty()) return ReportPdf_RenderFailed;
  Platform_Files::PendingReplacement pending;
  if (!Platform_Files::BeginReplacement(Utf16ToUtf8(path), pending).ok) return ReportPdf_NoTemp;
  PdfSurface pdf(definition->page_setup.width, definition->page_setup.height);
  ExprContext* context = ExprNewContext();
  {
    // The inner block ends the cache's life before ExprFreeContext frees the context the pages
    // were rendered with.
    ReportRenderCache cache;
    bool first = true;
    for (const ReportPage& page : pages->pages) {
      // The surface's constructor has already made the first page; a call here for it would put a
      // blank sheet in front.
      if (!first) pdf.NewPage();
      first = false;
      RenderReportPage(definition, &page, state, pages->page_count, pages->total_rows, source, context, &pdf,
                       &cache);
      // Stops early once the document has failed; Finish then returns false and the temp file is
      // removed below.
      if (!pdf.ok()) break;
    }
  }
  ExprFreeContext(context);
  const bool written = pdf.Finish([&](const void* bytes, size_t n) {
    return Platform_Files::WriteReplacement(pending, bytes, int64_t(n)).ok;
  });
  if (!written) {
    Platform_Files::AbortReplacement(pending);
    return ReportPdf_RenderFailed;
  }
  return Platform_Files::CommitReplacement(pending).ok ? ReportPdf_Written : ReportPdf_RenderFailed;
}

int64_t RenderReportPdf(const ReportDefinition* definition, const ReportPageSet* pages, ReportAggState* state,
                        const std::u16string& path, DbbTableSource* source) {
  return WriteReportPdf(definition, pages, state, path, source) == ReportPdf_Written ? 1 : 0;
}

int64_t ExportReportPdf(ReportPreview* preview) {
  if (!preview) return 0;
  std::u16string path;
  if (preview->window >= 0 && G_ReportSaveRequester) {
    const std::u16string& name = preview->definition.name;
    path = G_ReportSaveRequester(preview->window, u"Export PDF Report", (name.empty() ? u"report" : name) + u".pdf",
                                 u"PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*");
  }
  // Without a window or a requester no question was asked, so the path is empty and this counts as
  // a cancel: a message but no error box.
  if (path.empty()) {
    preview->pdf_message = u"PDF export canceled: no output path specified.";
    return 0;
  }
  const size_t slash = path.rfind(u'/');
  // The slash stays with the folder, so "/r.pdf" gives "/" and not an empty string, which would
  // mean the current directory.
  const std::u16string folder = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
  if (!folder.empty() && !IsFolder(Utf16ToUtf8(folder))) {
    Fail(preview, u"Cannot export PDF: directory does not exist or is unwritable ('" + folder + u"')");
    return 0;
  }
  const std::u16string locked = u"Cannot export PDF: target file is locked or unwritable ('" + path + u"')";
  // Asked up front because a rename needs only the folder's permission and would replace a
  // write-protected file.
  if (Unwritable(Utf16ToUtf8(path), Utf16ToUtf8(folder))) {
    Fail(preview, locked);
    return 0;
  }
  switch (WriteReportPdf(&preview->definition, &preview->pages, &preview->state, path, preview->source)) {
    case ReportPdf_Written:
      break;
    case ReportPdf_NoTemp:
      Fail(preview, locked);
      return 0;
    default:
      Fail(preview, u"PDF export failed during vector generation for path: " + path);
      return 0;
  }
  // An empty message is the sign of success, so text left by an earlier failed export must go.
  preview->pdf_message.clear();
  if (preview->window >= 0 && G_DbbMessageBox)
    G_DbbMessageBox(u"PDF Export Complete", u"Report successfully exported to " + path, DbbIcon_Information);
  return 1;
}

}  // namespace Dbb
