#include "shell/banknotes.h"

#include "platform/runtime/picture.h"

const std::array<Denomination, kDenominations>& Denominations() {
  static const std::array<Denomination, kDenominations> table = {{
      {false, "1000 рублей", Decimal(1000)},
      {false, "500 рублей", Decimal(500)},
      {false, "100 рублей", Decimal(100)},
      {false, "50 рублей", Decimal(50)},
      {false, "10 рублей", Decimal(10)},
      {false, "5 рублей", Decimal(5)},
      {true, "10 рублей", Decimal(10)},
      {true, "5 рублей", Decimal(5)},
      {true, "2 рубля", Decimal(2)},
      {true, "1 рубль", Decimal(1)},
      {true, "50 копеек", Decimal::fromUnits(50, 2)},
      {true, "10 копеек", Decimal::fromUnits(10, 2)},
      {true, "5 копеек", Decimal::fromUnits(5, 2)},
      {true, "1 копейка", Decimal::fromUnits(1, 2)},
  }};
  return table;
}

Decimal BanknoteCount::sum(int row) const {
  return (Decimal(counts[size_t(row)]) * Denominations()[size_t(row)].value).withScale(2);
}

Long BanknoteCount::notes() const {
  Long n = 0;
  for (int i = 0; i < kNotes; ++i) n += counts[size_t(i)];
  return n;
}

Long BanknoteCount::coins() const {
  Long n = 0;
  for (int i = kNotes; i < kDenominations; ++i) n += counts[size_t(i)];
  return n;
}

Decimal BanknoteCount::notesTotal() const {
  Decimal t = Decimal::fromUnits(0, 2);
  for (int i = 0; i < kNotes; ++i) t += sum(i);
  return t;
}

Decimal BanknoteCount::coinsTotal() const {
  Decimal t = Decimal::fromUnits(0, 2);
  for (int i = kNotes; i < kDenominations; ++i) t += sum(i);
  return t;
}

Decimal BanknoteCount::total() const { return notesTotal() + coinsTotal(); }

std::string BanknoteTotalLine(const Decimal& total) {
  std::string amount = format(total, "n24.2~ руб.~b");
  size_t b = amount.find_first_not_of(' ');
  std::string line = "Всего  " + (b == std::string::npos ? std::string() : amount.substr(b));
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}
