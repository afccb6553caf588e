#pragma once
// Where a row stands in a view, between the view's first and last rows, as a
// fraction of the way, and the place at a given fraction: what a paged
// list's scroll bar shows and where dragging its thumb goes.
//
// Counting the rows of a view over a million records before every row would
// take long, so the fraction is read off the order's values instead: the
// first component in which the first and last rows differ is interpolated
// between them (numbers and dates as numbers, texts by their leading
// characters, each counted among the letters or digits the ends have at its
// place), and where every component is equal, the file position. An
// estimate, exact at the ends.

#include <string>
#include <string_view>
#include <vector>

#include "platform/store/table_file.h"

namespace ui {

class ViewScale {
 public:
  // The order's components: a key's parts, or the fields of a field order.
  ViewScale(const TableDesc& desc, std::vector<KeyPart> parts);

  void setEnds(const TablePosition& first, const TablePosition& last);
  void clear() { known_ = false; }
  bool known() const { return known_; }
  const TablePosition& first() const { return first_; }
  const TablePosition& last() const { return last_; }

  // 0 at the first row, 1 at the last.
  double fractionOf(const TablePosition& p) const;
  // A position just before the rows that stand at `fraction` of the way.
  TablePosition positionAt(double fraction) const;

 private:
  double valueOf(const TablePosition& p) const;
  double textValue(std::string_view s) const;

  const TableDesc& desc_;
  std::vector<KeyPart> parts_;
  TablePosition first_, last_;
  bool known_ = false;
  int component_ = -1;                  // the component interpolated; -1 the file position
  int prefix_ = 0;                      // texts: leading bytes the ends share
  std::vector<std::string> alphabets_;  // texts: the characters counted at each place after it
  double low_ = 0, high_ = 0;
};

}  // namespace ui
