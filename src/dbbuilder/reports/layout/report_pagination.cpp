// Paginating a report; see report_pagination.h.
#include "dbbuilder/reports/layout/report_pagination.h"

#include <algorithm>
#include <memory>

#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/rows/report_column_set.h"

namespace Dbb {

namespace {

// Places bands down the page for a banded report and breaks pages when the next band does not fit.
// PaginateReport drives it row by row: AccumulateReportRow updates the shared aggregate state,
// then footers are placed from its previous slots, headers from its current ones, and the detail
// last. The Paginator keeps only the page limits and the running y; FirstPage has to come first
// because the other steps append to the last page, and Close finishes that page and sets the
// totals.
class Paginator {
 public:
  Paginator(const ReportDefinition& d, ReportPageSet* pages, ReportAggState* state, int64_t groupCount)
      : d_(d), pages_(pages), s_(*state), groups_(groupCount) {
    const ReportPageSetup& p = d.page_setup;
    left_ = p.margin_left;
    top_ = p.margin_top;
    width_ = p.width - p.margin_left - p.margin_right;
    footer_ = d.has_page_footer ? d.page_footer_band.height : 0;
    // The lower limit for everything but the page footer. On a page 800 high with a bottom margin
    // of 40 and a footer of 30, bands may reach 730 and the footer fills 730 to 760.
    bottom_ = p.height - p.margin_bottom - footer_;
  }

  bool Usable() const {
    const ReportPageSetup& p = d_.page_setup;
    return p.width > 0 && p.height > 0 && width_ > 0 && bottom_ > top_;
  }

  void FirstPage() {
    pages_->pages.emplace_back().page_number = 1;
    y_ = top_;
    if (d_.has_title && d_.title_band.height > 0) Place(kBandTitle, d_.title_band, -1, u"", -1, 0);
    PageHeader();
  }

  // Footers of levels group count - 1 down to `from`, each closing the group in its previous
  // slot; a page they need repeats only the outer levels that run on.
  void Footers(int64_t from) {
    // Innermost groups close first: with three levels and a break at level 1, footers come for 2
    // and then 1, after which Headers places 1 and then 2.
    for (int64_t level = groups_ - 1; level >= from; --level) {
      const ReportBand* band = FooterAt(level);
      if (!band) continue;
      Fit(band->height, from);
      const ReportGroupSlot& closed = s_.previous[size_t(level)];
      ReportPageItem* item = Place(kBandGroupFooter, *band, level, closed.value, -1, 0);
      item->closed = std::make_unique<ReportGroupTotals>();
      CopyAggregateMap(&item->closed->aggregates, closed.aggregates);
      item->closed->rows = closed.rows;
    }
  }

  // Headers of levels `from` up to group count - 1, each showing the group that starts.
  void Headers(int64_t from) {
    for (int64_t level = from; level < groups_; ++level) {
      const ReportBand& band = d_.group_header_bands[size_t(level)];
      // With keep_with_next the header also needs room for one detail row: a header of 20 and a
      // detail of 15 move to the next page when only 30 is left.
      const double need = band.height + (band.keep_with_next ? d_.detail_band.height : 0);
      // Only the outer levels are repeated on a new page; this level's header is placed right
      // below and would otherwise appear twice.
      Fit(need, level);
      Place(kBandGroupHeader, band, level, s_.current[size_t(level)].value, -1, 0);
    }
  }

  void Detail(int64_t row) {
    // A detail row lies inside all the groups, so a page it opens may repeat the header of every
    // level.
    Fit(d_.detail_band.height, groups_);
    Place(kBandDetail, d_.detail_band, -1, u"", row, 0);
  }

  void Summary() {
    if (!d_.has_summary || !(d_.summary_band.height > 0)) return;
    Fit(d_.summary_band.height, 0);
    Place(kBandSummary, d_.summary_band, -1, u"", -1, 0);
  }

  void Close(int64_t rowCount) {
    PageFooter();
    // The page footer is placed at bottom_ without moving y_, so it does not count in the used
    // height.
    pages_->pages.back().used_height = y_ - top_;
    pages_->page_count = pages_->pages.back().page_number;
    pages_->total_rows = rowCount;
  }

 private:
  const ReportBand* FooterAt(int64_t level) const {
    // There may be fewer footer bands than group levels; a level without one is skipped.
    return size_t(level) < d_.group_footer_bands.size() ? &d_.group_footer_bands[size_t(level)] : nullptr;
  }

  ReportPageItem* Place(int64_t kind, const ReportBand& band, int64_t level, std::u16string_view value, int64_t row,
                        int64_t continued) {
    ReportPageItem* item = AddReportPageItem(&pages_->pages.back(), kind, ReportBandKindName(kind), level, value,
                                             row, left_, y_, width_, band.height, continued, &band);
    y_ += band.height;
    return item;
  }

  void PageHeader() {
    if (d_.has_page_header && d_.page_header_band.height > 0) Place(kBandPageHeader, d_.page_header_band, -1, u"", -1, 0);
  }

  void PageFooter() {
    if (!d_.has_page_footer || !(footer_ > 0)) return;
    const ReportBand& band = d_.page_footer_band;
    AddReportPageItem(&pages_->pages.back(), kBandPageFooter, ReportBandKindName(kBandPageFooter), -1, u"", -1,
                      left_, bottom_, width_, footer_, 0, &band);
  }

  void Fit(double height, int64_t repeatLevels) {
    // Tested once, not in a loop, so a band taller than the page is placed on a fresh page and
    // runs over instead of opening pages forever.
    if (y_ + height <= bottom_) return;
    NewPage(repeatLevels);
  }

  // Ends the page and starts the next, repeating the headers of levels 0..repeatLevels-1 that ask
  // for it and whose group has a value.
  void NewPage(int64_t repeatLevels) {
    PageFooter();
    pages_->pages.back().used_height = y_ - top_;
    const int64_t number = pages_->pages.back().page_number + 1;
    // Taken before the next page is appended, since back() then refers to the new, empty page.
    const size_t itemsBefore = pages_->pages.back().items.size();
    ReportPage& next = pages_->pages.emplace_back();
    next.page_number = number;
    next.items.reserve(itemsBefore + 2);  // pages of one report hold about as many items
    y_ = top_;
    PageHeader();
    for (int64_t level = 0; level < std::min(repeatLevels, groups_); ++level) {
      const ReportBand& band = d_.group_header_bands[size_t(level)];
      const std::u16string& value = s_.current[size_t(level)].value;
      if (band.repeat_on_every_page && !value.empty()) Place(kBandGroupHeader, band, level, value, -1, 1);
    }
  }

  const ReportDefinition& d_;
  ReportPageSet* pages_;
  ReportAggState& s_;
  int64_t groups_;
  double left_ = 0, top_ = 0, width_ = 0, footer_ = 0, bottom_ = 0;
  double y_ = 0;
};

struct StateDeleter {
  void operator()(ReportAggState* s) const { FreeReportAggState(s); }
};

}  // namespace

int64_t PaginateReport(const ReportDefinition* definition, int64_t rowCount, ReportRowValueFn value, void* context,
                       ReportPageSet* pages, ReportAggState* state) {
  if (!definition || !pages) return 0;
  const ReportDefinition& d = *definition;
  // Label sheets have no groups or totals, so they leave before the aggregate state is touched; -1
  // selects the grid's own start cell.
  if (d.label_grid.enabled) return PaginateLabelSheet(definition, rowCount, value, context, pages, -1);
  ClearReportPages(pages);

  const int64_t groupCount = std::min<int64_t>(int64_t(d.group_header_bands.size()), kReportMaxGroupLevels);
  std::vector<std::u16string> fields;
  for (int64_t i = 0; i < groupCount; ++i) fields.push_back(d.group_header_bands[size_t(i)].group_field);
  std::unique_ptr<ReportAggState, StateDeleter> own;
  // A caller's state is reset in place so that it can be used again and still holds the totals
  // afterwards; without one, a temporary state is created and freed on return.
  if (state) {
    ClearReportAggState(state);
    state->group_count = groupCount;
    for (size_t i = 0; i < size_t(kReportAggSlots); ++i) {
      for (ReportGroupSlot* slot : {&state->current[i], &state->previous[i]}) {
        slot->group_field = i < fields.size() ? fields[i] : std::u16string();
        slot->value.clear();
        slot->null = 0;
      }
    }
    state->grand.value.clear();
    state->rows_accumulated = 0;
    state->started = 0;
    state->break_flag = 0;
    state->break_level = -1;
    state->footer_totals = nullptr;  // it would point into the pages being rebuilt
    state->footer_level = -1;
  } else {
    own.reset(NewReportAggState(groupCount, fields));
    if (!own) return 0;
    state = own.get();
  }

  Paginator p(d, pages, state, groupCount);
  if (!p.Usable()) return 0;
  const ReportColumnSet columns = BuildReportColumnSet(d);
  p.FirstPage();
  for (int64_t r = 0; r < rowCount; ++r) {
    // The row is accumulated before anything is placed, because this call decides whether a group
    // ends here and at which level.
    AccumulateReportRow(state, r, value, context, columns);
    if (state->break_flag) {
      p.Footers(state->break_level);
      // The first row has no earlier group to close, so when it reports no break the headers of
      // all levels are opened without footers.
      p.Headers(state->break_level);
    } else if (r == 0 && groupCount > 0) {
      p.Headers(0);
    }
    p.Detail(r);
  }
  // Must run before the last footers, which read the previous slots. With no rows no group was
  // opened, so no footers are placed, but the summary still is.
  CloseReportGroups(state);
  if (groupCount > 0 && rowCount > 0) p.Footers(0);
  p.Summary();
  p.Close(rowCount);
  return 1;
}

}  // namespace Dbb
