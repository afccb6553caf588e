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

// Either total: the walk under the wait cursor, then, for one activity kind,
// the notice of what was added.
template <class Walk>
void sumWithNotice(Byte mode, Decimal& total, Walk walk) {
  const bool byKind = mode == 2;
  BankSum sum;
  {
    ui::WaitCursor wait;
    total = Decimal::fromUnits(0, 2);
    sum = walk(byKind ? BankSumMode::ByActivityKind : BankSumMode::ByDate);
    total = sum.total;
  }
  if (!byKind) return;
  ui::message(" Обработано документов: " + trimmed(Picture("n_3").format(sum.counted)) + "||" +
                  " Сумма документов: " + trimmed(Picture("n-25.2~ руб.~").format(sum.total)),
              "Итого", ui::MessageIcon::Information);
}

}  // namespace

void SumBank(Date from, Date& to, Byte skipDirection, Byte skipPosting, Long activityKind,
             Byte mode, Decimal& total) {
  sumWithNotice(mode, total, [&](BankSumMode m) {
    return SumBankStatements(Bank().file(), from, to, skipDirection, skipPosting, activityKind, m);
  });
}

void SumFall(Date from, Date to, Byte skipDirection, Byte skipPosting, Long activityKind,
             Byte mode, Decimal& total) {
  sumWithNotice(mode, total, [&](BankSumMode m) {
    return SumDebts(Fall().file(), from, to, skipDirection, skipPosting, activityKind, m);
  });
}
