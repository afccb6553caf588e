#include "shell/sum_bank.h"

#include <string>

#include "core/bank_totals.h"
#include "core/tables.h"
#include "platform/runtime/picture.h"
#include "platform/ui/messages.h"

namespace {

std::string trimmed(std::string s) {
  size_t first = s.find_first_not_of(' ');
  size_t last = s.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Any total: the walk under the wait cursor, then, for one group (an
// activity kind, a person), the notice of what was added.
template <class Walk>
void sumWithNotice(bool tell, Decimal& total, Walk walk) {
  BankSum sum;
  {
    ui::WaitCursor wait;
    total = Decimal::fromUnits(0, 2);
    sum = walk();
    // The total of part of the documents would pass for theirs: the failed
    // read is told, and no total shown.
    if (sum.read) total = sum.total;
  }
  if (!tell || !sum.read) return;
  ui::message(" Обработано документов: " + trimmed(Picture("n_3").format(sum.counted)) + "||" +
                  " Сумма документов: " + trimmed(Picture("n-25.2~ руб.~").format(sum.total)),
              "Итого", ui::MessageIcon::Information);
}

}  // namespace

void SumBank(Date from, Date& to, Byte skipDirection, Byte skipPosting, Long activityKind, Byte mode,
             Decimal& total) {
  const BankSumMode m = mode == 2 ? BankSumMode::ByActivityKind : BankSumMode::ByDate;
  sumWithNotice(mode == 2, total, [&] {
    return SumBankStatements(Bank().file(), from, to, skipDirection, skipPosting, activityKind, m);
  });
}

void SumFall(Date from, Date to, Byte skipDirection, Byte skipPosting, Long activityKind, Byte mode,
             Decimal& total) {
  const BankSumMode m = mode == 2 ? BankSumMode::ByActivityKind : BankSumMode::ByDate;
  sumWithNotice(mode == 2, total, [&] {
    return SumDebts(Fall().file(), from, to, skipDirection, skipPosting, activityKind, m);
  });
}

void SumKass(Date from, Date& to, Byte skipDirection, Byte skipPosting, Long group, Byte mode,
             Decimal& total) {
  const KassSumMode m = mode == 2   ? KassSumMode::ByPerson
                        : mode == 3 ? KassSumMode::ByActivityKind
                                    : KassSumMode::ByDate;
  sumWithNotice(m != KassSumMode::ByDate, total,
                [&] { return SumCashOrders(Kass().file(), from, to, skipDirection, skipPosting, group, m); });
}
