// A banded report written as a PDF file, beside a plain libharu program (hpdf_band_report.c)
// that writes the same texts at the same places in the same face from one SELECT; and one
// preview page redrawn on an offscreen canvas.
//
//   bench_dbb_report_pdf [--db=F] [--out=D] [benchmark flags]
//
// Table orders (id INTEGER PRIMARY KEY, region of 5 values, customer, amount REAL); without --db
// a file of 10,000 rows is made in the temp folder. BM_ReportToPdf/10000: title, page header,
// region groups (repeated on every page), three field widgets, sum(amount) footers, summary,
// page footer; paginated from a fresh source and written into D as ours.pdf beside the plain
// program's plain.pdf (both kept; without --out a temp folder, removed). Its counters split the
// time: paginate_ms, and record_ms (every page drawn onto a recording, outside the timed part:
// the renderer's own work without the PDF library). BM_PreviewPageRedraw/<zoom %>: one page of
// 36 rows drawn on the preview's canvas. Afterwards, best of 3 each in wall and processor time:
// our PDF and the plain program's, their ratios, and how many customers pdftotext finds in ours.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_open.h"
#include "dbbuilder/reports/layout/report_pagination.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/pdf/pdf_surface.h"
#include "dbbuilder/reports/pdf/report_pdf.h"
#include "dbbuilder/reports/preview/report_preview.h"
#include "dbbuilder/reports/render/recording_surface.h"
#include "dbbuilder/reports/render/report_render.h"
#include "dbbuilder/reports/render/report_render_cache.h"
#include "dbbuilder/reports/ui/preview/preview_window.h"
#include "platform/ui/windows/ui_windows.h"
#include "sqlite_fixture.h"

namespace {

std::string g_db, g_out, g_reference;

std::string BenchQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
sqlite3* g_conn = nullptr;
Dbb::ReportDefinition g_report;

Dbb::ReportBand Band(int64_t kind, double height) {
  Dbb::ReportBand b;
  b.kind = kind;
  b.name = Dbb::ReportBandKindName(kind);
  b.height = height;
  return b;
}

Dbb::ReportWidget Field(const char16_t* column, double x, double y) {
  Dbb::ReportWidget w;
  w.type = Dbb::kWidgetField;
  w.column_name = column;
  w.x = x;
  w.y = y;
  return w;
}

void MakeReport() {
  Dbb::NewReportDefinition(&g_report, u"orders", u"");
  g_report.has_title = 1;
  g_report.title_band = Band(Dbb::kBandTitle, 30);
  g_report.has_page_header = 1;
  g_report.page_header_band = Band(Dbb::kBandPageHeader, 20);
  Dbb::ReportBand group = Band(Dbb::kBandGroupHeader, 20);
  group.group_field = u"region";
  group.repeat_on_every_page = 1;
  g_report.group_header_bands = {group};
  Dbb::ReportBand footer = Band(Dbb::kBandGroupFooter, 16);
  footer.group_field = u"region";
  g_report.group_footer_bands = {footer};
  g_report.detail_band = Band(Dbb::kBandDetail, 14);
  g_report.detail_band.widgets = {Field(u"customer", 0, 0), Field(u"region", 150, 2), Field(u"amount", 300, 2)};
  g_report.has_summary = 1;
  g_report.summary_band = Band(Dbb::kBandSummary, 30);
  g_report.has_page_footer = 1;
  g_report.page_footer_band = Band(Dbb::kBandPageFooter, 20);
}

struct PdfRun {
  double ms = 0;
  double paginateMs = 0;  // of ms
  double recordMs = 0;    // drawing every page onto a recording instead: the renderer's own share
  double cpuMs = 0;       // processor time of ms
  int64_t pages = 0;
  bool ok = false;
};

PdfRun OursOnce() {
  PdfRun run;
  const double start = NowMs(), cpuStart = OwnCpuMs();
  Dbb::DbbTableSource* source = Dbb::DbbTableSource_New(g_conn, u"orders");
  Dbb::ReportPageSet pages;
  Dbb::ReportAggState state;
  Dbb::PaginateReportFromSource(&g_report, source, &pages, &state, u"", 0, 1);
  run.paginateMs = NowMs() - start;
  const double paginateCpu = OwnCpuMs() - cpuStart;
  {
    const double recordStart = NowMs();
    Dbb::ExprContext* context = Dbb::ExprNewContext();
    Dbb::ReportRenderCache cache;
    for (const Dbb::ReportPage& page : pages.pages) {
      Dbb::RecordingSurface recording;
      Dbb::RenderReportPage(&g_report, &page, &state, pages.page_count, pages.total_rows, source, context,
                            &recording, &cache);
    }
    Dbb::ExprFreeContext(context);
    run.recordMs = NowMs() - recordStart;
  }
  const double pdfStart = NowMs(), pdfCpuStart = OwnCpuMs();
  run.ok = Dbb::RenderReportPdf(&g_report, &pages, &state, Utf8ToUtf16(g_out + "/ours.pdf"), source) == 1;
  run.ms = NowMs() - pdfStart + run.paginateMs;
  run.cpuMs = OwnCpuMs() - pdfCpuStart + paginateCpu;
  run.pages = pages.page_count;
  Dbb::ClearReportPages(&pages);
  Dbb::DbbTableSource_Free(source);
  return run;
}

// Wall time, and the child's processor time in *cpuMs.
double ReferenceOnce(double* cpuMs) {
  const std::string command = BenchQuoted(g_reference) + " " + BenchQuoted(g_db) + " " +
                              BenchQuoted(g_out + "/plain.pdf") + " " + BenchQuoted(Dbb::ReportFontFile());
  const double start = NowMs(), cpuStart = ChildrenCpuMs();
  if (std::system(command.c_str()) != 0) return -1;
  *cpuMs = ChildrenCpuMs() - cpuStart;
  return NowMs() - start;
}

void BM_ReportToPdf(benchmark::State& state) {
  PdfRun run;
  for (auto _ : state) run = OursOnce();
  state.counters["pages"] = double(run.pages);
  state.counters["paginate_ms"] = run.paginateMs;
  state.counters["record_ms"] = run.recordMs;
  if (!run.ok) state.SkipWithError("the PDF was not written");
}

void BM_PreviewPageRedraw(benchmark::State& state) {
  Dbb::DbbTableSource* source = Dbb::DbbTableSource_New(g_conn, u"orders");
  Dbb::ReportDefinition page36 = g_report;
  page36.detail_band.height = 18;  // 36 rows fit the first page under the title and headers
  Dbb::ReportPreview* preview = Dbb::OpenPreviewWindow(-1, &page36, source, 1);
  if (!preview) {
    state.SkipWithError("no preview window");
    Dbb::DbbTableSource_Free(source);
    return;
  }
  Dbb::SetPreviewZoom(preview, double(state.range(0)) / 100.0);
  for (auto _ : state) Dbb::RedrawPreviewPage(preview);
  Dbb::ClosePreviewWindow(preview);
  Dbb::DbbTableSource_Free(source);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--db=", 5) == 0) {
      g_db = argv[i] + 5;
    } else if (std::strncmp(argv[i], "--out=", 6) == 0) {
      g_out = argv[i] + 6;
    } else {
      args.push_back(argv[i]);
    }
  }
  const std::string dir = MakeTempFolder("quorvex-dbb-report-pdf");
  if (dir.empty()) return 1;
  const bool madeDb = g_db.empty();
  if (madeDb) {
    g_db = dir + "/orders.sqlite";
    if (!RunFixtureScript(g_db,
                          "CREATE TABLE orders (id INTEGER PRIMARY KEY, region TEXT, customer TEXT, amount REAL);"
                          "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10000)"
                          " INSERT INTO orders SELECT x, 'Region ' || (x * 13 % 5), 'Customer ' || x,"
                          " (x * 37 % 100000) / 100.0 FROM c;"))
      return 1;
  }
  const bool keepFiles = !g_out.empty();  // --out: the two files stay there to be looked at
  if (g_out.empty()) g_out = dir;
  g_reference = std::string(argv[0]).substr(0, std::string(argv[0]).rfind('/') + 1) + "hpdf_band_report";
  std::u16string message;
  if (Dbb::OpenDbbDatabase(Utf8ToUtf16(g_db), false, &g_conn, 0, &message) != 0) {
    std::fprintf(stderr, "bench_dbb_report_pdf: %s\n", Utf16ToUtf8(message).c_str());
    return 1;
  }
  MakeReport();
  benchmark::RegisterBenchmark("BM_ReportToPdf/10000", BM_ReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::RegisterBenchmark("BM_PreviewPageRedraw", BM_PreviewPageRedraw)
      ->Arg(100)
      ->Arg(200)
      ->Unit(benchmark::kMillisecond);
  int benchArgc = int(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&benchArgc, args.data());
  BenchVerdict::RunSpecifiedBenchmarks();

  double ours = 1e300, plain = 1e300, oursCpu = 1e300, plainCpu = 1e300;
  int64_t pages = 0;
  for (int i = 0; i < 3; ++i) {
    const PdfRun run = OursOnce();
    ours = std::min(ours, run.ms);
    oursCpu = std::min(oursCpu, run.cpuMs);
    pages = run.pages;
    double cpu = 0;
    const double ref = ReferenceOnce(&cpu);
    if (ref >= 0) {
      plain = std::min(plain, ref);
      plainCpu = std::min(plainCpu, cpu);
    }
  }
  // Every customer of the table appears in the text of our file.
  std::set<std::string> listed;
  if (FILE* p = popen(("pdftotext " + BenchQuoted(g_out + "/ours.pdf") + " - 2>/dev/null").c_str(), "r")) {
    char line[4096];
    while (fgets(line, sizeof line, p)) {
      if (std::strncmp(line, "Customer ", 9) == 0) listed.insert(std::string(line, std::strcspn(line, "\n")));
    }
    pclose(p);
  }
  const bool ran = plain < 1e300;
  std::printf("\nbest of 3 (wall, then processor time)\n%8s %9s %11s %6s %9s %11s %6s %6s %17s\n", "rows",
              "ours ms", "libharu ms", "ratio", "ours cpu", "libharu cpu", "ratio", "pages", "customers listed");
  std::printf("%8d %9.1f %11.1f %6.2f %9.1f %11.1f %6.2f %6lld %17zu\n", 10000, ours, ran ? plain : -1.0,
              ran ? ours / plain : 0.0, oursCpu, ran ? plainCpu : -1.0, ran && plainCpu > 0 ? oursCpu / plainCpu : 0.0,
              static_cast<long long>(pages), listed.size());

  Dbb::CloseDbbDatabase(g_conn, Utf8ToUtf16(g_db));
  ShutdownWorkers();
  if (!keepFiles)
    for (const char* name : {"/ours.pdf", "/plain.pdf"}) unlink((g_out + name).c_str());
  if (madeDb)
    for (const char* side : {"", "-wal", "-shm", ".lock"}) unlink((g_db + side).c_str());
  rmdir(dir.c_str());
  return 0;
}
