#pragma once
// Counting the takings by denomination: the fourteen Russian notes and
// coins, each line's sum and the totals, in exact kopecks.

#include <array>
#include <string>

#include "platform/runtime/decimal.h"
#include "platform/store/schema.h"

struct Denomination {
  bool coin;
  const char* caption;  // "1000 рублей" … "1 копейка"
  Decimal value;
};

inline constexpr int kDenominations = 14;
// Notes first (1000 … 5 roubles), then coins (10 roubles … 1 kopeck): the
// order of the window, the report and the report's parameter.
const std::array<Denomination, kDenominations>& Denominations();
inline constexpr int kNotes = 6;

struct BanknoteCount {
  std::array<Long, kDenominations> counts{};

  Decimal sum(int row) const;  // 0-based row
  Long notes() const;          // the number of notes
  Long coins() const;
  Decimal notesTotal() const;
  Decimal coinsTotal() const;
  Decimal total() const;
};

// The report's total line: "Всего  " and the amount in "n24.2~ руб.~b",
// left-aligned ("Всего  3 000.07 руб.").
std::string BanknoteTotalLine(const Decimal& total);
