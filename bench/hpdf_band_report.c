/* The reference of bench_dbb_report_pdf: what a plain libharu program does to write the same
 * banded report from one SELECT. Title, page header with its rule, region groups (the header
 * repeated with " (Continued)" on a new page), three texts a row, a subtotal line per region, the
 * grand total and "Page n of m", in the same embedded TrueType face, compressed like ours.
 *
 *   hpdf_band_report DB OUT.pdf FONT.ttf
 */
#include <hpdf.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Printing and returning lets the failing call hand its status back, so the run goes on after an
   error. */
static void on_error(HPDF_STATUS e, HPDF_STATUS d, void* u) {
  (void)u;
  fprintf(stderr, "libharu error %04X %u\n", (unsigned)e, (unsigned)d);
}

/* Sizes are in PDF points, W by H being A4 portrait; the band heights are the amounts y advances. */
enum { W = 595, H = 842, M = 36, TITLE = 30, HEADER = 20, GROUP = 20, DETAIL = 14, FOOTER = 16, PAGE_FOOTER = 20,
       SUMMARY = 30, MAX_PAGES = 100000 };

static HPDF_Doc doc;
static HPDF_Font font;
static HPDF_Page pages[MAX_PAGES];
static int page_count = 0;
static HPDF_Page page;
/* Distance from the top edge of the current page down to the next free band, so it grows as bands
   are drawn. */
static double y;

/* PDF puts the origin at the bottom left and places text by its baseline, so top is flipped and
   the ascent, in thousandths of the font size, taken off. With ascent 900, size 10 and top 36 the
   baseline lands at 842 - 36 - 9 = 797. */
static void text(double x, double top, double size, int r, int g, int b, const char* s) {
  HPDF_Page_SetRGBFill(page, r / 255.0f, g / 255.0f, b / 255.0f);
  HPDF_Page_BeginText(page);
  HPDF_Page_SetFontAndSize(page, font, (HPDF_REAL)size);
  HPDF_Page_TextOut(page, (HPDF_REAL)x, (HPDF_REAL)(H - top - HPDF_Font_GetAscent(font) * size / 1000.0), s);
  HPDF_Page_EndText(page);
}

/* Leaves y below whatever it drew: 86 on the first page (36 + 30 + 20), 56 on later ones, 76 when
   a non-null region repeats its group heading. */
static void new_page(const char* region) {
  page = HPDF_AddPage(doc);
  HPDF_Page_SetWidth(page, W);
  HPDF_Page_SetHeight(page, H);
  pages[page_count++] = page;
  y = M;
  if (page_count == 1) {
    text(M, y + 4, 16, 20, 40, 80, "Report");
    y += TITLE;
  }
  text(M, y + 2, 11, 80, 90, 110, "PAGE HEADER - Table: orders");
  HPDF_Page_SetRGBStroke(page, 200 / 255.0f, 205 / 255.0f, 215 / 255.0f);
  HPDF_Page_SetLineWidth(page, 0.75f);
  HPDF_Page_MoveTo(page, M, (HPDF_REAL)(H - (y + HEADER - 1)));
  HPDF_Page_LineTo(page, W - M, (HPDF_REAL)(H - (y + HEADER - 1)));
  HPDF_Page_Stroke(page);
  y += HEADER;
  if (region) {
    char line[256];
    snprintf(line, sizeof line, "GROUP [group_header 0]: %s (Continued)", region);
    text(M, y + 2, 11, 30, 70, 140, line);
    y += GROUP;
  }
}

/* Call before drawing a band, since it may replace page and reset y. Bands must end by 842 - 36 -
   20 = 786: a 14-point row at y 772 still fits, one at 773 moves to a new page. */
static void room(double h, const char* region) {
  if (y + h > H - M - PAGE_FOOTER) new_page(region);
}

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  sqlite3* db = NULL;
  sqlite3_stmt* st = NULL;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) return 1;
  /* The loop sees a group only as a change of region, so equal regions must arrive next to each
     other. */
  if (sqlite3_prepare_v2(db, "SELECT region, customer, amount FROM orders ORDER BY region, rowid", -1, &st, NULL))
    return 1;
  doc = HPDF_New(on_error, NULL);
  HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
  HPDF_UseUTFEncodings(doc);
  HPDF_SetCurrentEncoder(doc, "UTF-8");
  font = HPDF_GetFont(doc, HPDF_LoadTTFontFromFile(doc, argv[3], HPDF_TRUE), "UTF-8");
  new_page(NULL);
  char region[128] = "", line[512];
  int have = 0;
  long rows = 0;
  double sum = 0, total = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const char* r = (const char*)sqlite3_column_text(st, 0);
    if (!r) r = "";
    /* have tells "no group yet" from a first region that is empty or NULL, which would compare
       equal to the initial "". */
    if (!have || strcmp(r, region) != 0) {
      if (have) {
        /* The old group is closed while region and sum still hold its values. */
        room(FOOTER, region);
        snprintf(line, sizeof line, "Subtotal for [%s]: %.2f", region, sum);
        text(M, y + 2, 10, 70, 80, 95, line);
        y += FOOTER;
      }
      snprintf(region, sizeof region, "%s", r);
      have = 1;
      sum = 0;
      /* NULL, because the group's own heading follows and a continued one would double it. */
      room(GROUP, NULL);
      snprintf(line, sizeof line, "GROUP [group_header 0]: %s", region);
      text(M, y + 2, 11, 30, 70, 140, line);
      y += GROUP;
    }
    room(DETAIL, region);
    const double amount = sqlite3_column_double(st, 2);
    sum += amount;
    total += amount;
    ++rows;
    const char* customer = (const char*)sqlite3_column_text(st, 1);
    text(M, y, 10, 40, 45, 55, customer ? customer : "");
    text(M + 150, y + 2, 10, 40, 45, 55, region);
    snprintf(line, sizeof line, "%g", amount);
    text(M + 300, y + 2, 10, 40, 45, 55, line);
    y += DETAIL;
  }
  /* No later row closes the last group; an empty table skips this and prints a zero total. */
  if (have) {
    room(FOOTER, region);
    snprintf(line, sizeof line, "Subtotal for [%s]: %.2f", region, sum);
    text(M, y + 2, 10, 70, 80, 95, line);
    y += FOOTER;
  }
  room(SUMMARY, NULL);
  snprintf(line, sizeof line, "GRAND TOTAL (Rows: %ld): %.2f", rows, total);
  text(M, y + 4, 11, 140, 30, 30, line);
  /* The page total is known only now, so each page is made current again for its footer, drawn at
     788, below the limit room keeps. */
  for (int i = 0; i < page_count; ++i) {
    page = pages[i];
    snprintf(line, sizeof line, "Page %d of %d", i + 1, page_count);
    text(M, H - M - PAGE_FOOTER + 2, 9, 120, 125, 135, line);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  const HPDF_STATUS saved = HPDF_SaveToFile(doc, argv[2]);
  HPDF_Free(doc);
  return saved == HPDF_OK ? 0 : 1;
}
