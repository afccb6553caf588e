#include "directories/counterparty_filters.h"

#include <cstdlib>

#include "core/tables.h"
#include "platform/runtime/codepage.h"

namespace {

// The capital of every byte of code page 1251, as the runtime's case table
// for Windows Cyrillic gives it.
const std::array<char, 256>& capitals() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b) {
      const std::string one(1, char(b));
      const std::string upper = toCp1251(upperRu(fromCp1251(one)));
      t[size_t(b)] = upper.size() == 1 ? upper[0] : char(b);
    }
    return t;
  }();
  return table;
}

// Whether the capitals of `hay` (blank-padded, code page 1251) hold `needle`.
template <int N>
bool holds(const Text<N>& field, std::string_view needle) {
  const auto& up = capitals();
  std::string_view hay = clipBlanks(field.bytes());
  if (needle.size() > hay.size()) return false;
  const size_t last = hay.size() - needle.size();
  for (size_t i = 0; i <= last; ++i) {
    size_t k = 0;
    while (k < needle.size() && up[uint8_t(hay[i + k])] == needle[k]) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

}  // namespace

CounterpartySearch::CounterpartySearch(std::string_view text) {
  const auto& up = capitals();
  needle_ = toCp1251(clipBlanks(text));
  for (char& c : needle_) c = up[uint8_t(c)];
}

bool CounterpartySearch::matches(const ClientsRecord& c) const {
  if (needle_.empty()) return true;
  const std::string_view n = needle_;
  return holds(c.INN, n) || holds(c.KPP, n) || holds(c.PAY, n) || holds(c.NAME, n) || holds(c.BANK, n) ||
         holds(c.COUNT1, n) || holds(c.COUNT2, n) || holds(c.BIK1, n) || holds(c.BIK2, n) ||
         holds(c.ADRESS, n) || holds(c.FADRESS, n) || holds(c.GRUZ, n) || holds(c.MESSAGEX, n) ||
         holds(c.PHONE_1, n) || holds(c.PHONE_2, n) || holds(c.OKONH, n) || holds(c.OKPO, n) ||
         holds(c.EMAIL_1, n) || holds(c.REMARK, n);
}

bool FilterSClient(std::string_view text) { return CounterpartySearch(text).matches(Clients().rec); }

bool FilterClient(const ClientsRecord& c, int tab, Long group) {
  switch (tab) {
    case 1:
    case 2: return !c.PAY.isBlank();
    case 3: return c.CVID == group;
    case 4: return c.HOME != 0;
    case 5: return c.BLACKLIS == 0;
    case 6: return c.BLACKLIS != 0;
    default: return false;
  }
}
