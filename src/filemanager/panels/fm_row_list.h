// FmRowList: the rows a panel shows, shared by the panel and its view without a copy (a folder
// may hold 200,000 of them). Copying a list shares its rows; a holder that changes them gets
// its own copy first (Mutable). Reads look like a std::vector<FmEntry>'s, and the list converts
// to one for the helpers that take a vector.
//
// Shared rows are never changed, so holders on other threads (a worker freeing them) may drop
// their share at any time.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "filemanager/panels/fm_entry.h"

class FmRowList {
 public:
  FmRowList() = default;
  FmRowList(std::vector<FmEntry> rows)  // NOLINT: a vector of rows is a row list
      : rows_(rows.empty() ? nullptr : std::make_shared<std::vector<FmEntry>>(std::move(rows))) {}
  FmRowList& operator=(std::vector<FmEntry> rows) {
    *this = FmRowList(std::move(rows));
    return *this;
  }

  size_t size() const { return rows_ ? rows_->size() : 0; }
  bool empty() const { return size() == 0; }
  const FmEntry& operator[](size_t i) const { return (*rows_)[i]; }
  const FmEntry& front() const { return rows_->front(); }
  const FmEntry& back() const { return rows_->back(); }
  std::vector<FmEntry>::const_iterator begin() const { return Rows().begin(); }
  std::vector<FmEntry>::const_iterator end() const { return Rows().end(); }
  operator const std::vector<FmEntry>&() const { return Rows(); }  // NOLINT: reads as a vector
  const std::vector<FmEntry>& Rows() const {
    static const std::vector<FmEntry> none;
    return rows_ ? *rows_ : none;
  }

  void clear() { rows_.reset(); }
  void resize(size_t n) { Mutable().resize(n); }
  // The rows to change, copied first when another holder shares them.
  std::vector<FmEntry>& Mutable() {
    if (!rows_) rows_ = std::make_shared<std::vector<FmEntry>>();
    else if (rows_.use_count() > 1) rows_ = std::make_shared<std::vector<FmEntry>>(*rows_);
    return *rows_;
  }
  // The share itself, for a holder that frees it elsewhere.
  std::shared_ptr<std::vector<FmEntry>> TakeShare() { return std::exchange(rows_, nullptr); }

 private:
  std::shared_ptr<std::vector<FmEntry>> rows_;
};
