#pragma once
// Goods picked for a stock document before they go into it: one entry per
// goods item with its quantity and price, kept in the order the items were
// first picked, and how the entries become the document's lines.

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "core/dict/goods.h"
#include "core/dict/setup.h"
#include "core/dict/stock.h"
#include "documents/rules/line_arithmetic.h"

class PickedGoods {
 public:
  struct Entry {
    Long goods = 0;
    Decimal quantity = {};  // dec(15,3)
    Decimal price = {};     // dec(15,4): per unit, as picked (VAT included)
    Long order = 0;         // of first picking
  };

  // The entry of `goods`, or null.
  const Entry* find(Long goods) const;
  // A new item goes after every other; a picked one takes the new quantity
  // and price and keeps its place; a quantity of 0 removes it, and picked
  // again it goes to the end.
  void pick(Long goods, const Decimal& quantity, const Decimal& price);
  // Empties the list; the order of later picks still follows every earlier.
  void clear() { entries_.clear(); }

  bool empty() const { return entries_.empty(); }
  int positions() const { return int(entries_.size()); }
  // The sum of quantity × price, each product rounded to the kopeck.
  Decimal total() const;
  // The entries in the order of first picking.
  std::vector<Entry> inPickOrder() const;

 private:
  std::map<Long, Entry> entries_;
  Long counter_ = 0;
};

// An entry's quantity × price to the kopeck: the picked sum of one item.
Decimal PickedSum(const PickedGoods::Entry& e);

// The line the entry becomes in document `document` for the goods item `t`
// whose unit's short name is `unit`: the item's name, country, method,
// customs number and VAT rate; the picked price, less its VAT where the
// method adds VAT on top of the price (the picked price includes it, the
// line's must not), to the price step; the sums computed.
SpisokRecord PickedLine(const PickedGoods::Entry& e, const TovarRecord& t, std::string_view unit,
                        Long document, const SetUpRecord& settings);

// What would not fit its field if the picks, as `lines`, were added to
// `document`, whose totals hold its present lines: a picked sum, the picked
// total, a line's value or a document total. Nothing when all fit.
std::optional<FieldOverflow> PickOverflow(const PickedGoods& picks, const ShetRecord& document,
                                          const std::vector<SpisokRecord>& lines);

enum class PickWrite {
  Written,   // committed
  NoAccess,  // the transaction did not begin: nothing written
  Failed,    // a write failed: rolled back
  TooLarge,  // a line or a document total would not fit: nothing written
};
struct PickWriteResult {
  PickWrite outcome = PickWrite::Written;
  std::optional<FieldOverflow> overflow = {};  // with TooLarge
};

// Writes every entry as a new line of the document `document` in the order
// of first picking, numbered after its stored lines, in one transaction over
// Spisok that waits 5 seconds to begin. Each goods item is read again (one
// no longer there is passed over) with its unit. The totals of the stored
// lines and the new ones are checked before anything is kept. `step` runs
// after each line. Uses this thread's Tovar, Ediniza and Spisok buffers.
PickWriteResult WritePickedLines(const PickedGoods& picks, Long document, const SetUpRecord& settings,
                                 const std::function<void()>& step = {});
