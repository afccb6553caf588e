#include "service/recalc_stock.h"

#include <map>
#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/tables.h"
#include "directories/bulk_run.h"
#include "service/notices.h"
#include "documents/rules/exchange_format.h"
#include "documents/rules/paid_sums.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/picture_text.h"
#include "platform/store/transaction.h"
#include "platform/ui/messages.h"
#include "platform/ui/procedure.h"

namespace {

// Stock summed per goods number, exactly: quantities have three places and
// money two, and no sum of them needs rounding.
using StockMap = std::map<Long, Decimal>;

// The records of `table` linked by `key`'s first component (set in the
// buffer), as places to come back to: a walk re-reads its order after each
// write, so the writes come after the walk.
template <class R>
std::vector<int64_t> linked(Table<R>& table, int key) {
  std::vector<int64_t> ids;
  TableFile& file = table.file();
  file.setOrder(key);
  file.setRange(1);
  while (file.next() == Status::Ok) ids.push_back(file.heldId());
  return ids;
}

// The largest value a field holds, as a message writes it.
template <int D, int P>
std::string largest(const Dec<D, P>&) {
  return Picture("n40." + std::to_string(P)).shown(Decimal::fromUnits(pow10Units(D) - 1, P));
}

// A stock document as the user finds it in its list: "№ 7 от 2.03.2024 г.".
std::string numberAndDate(const ShetRecord& d) {
  return "№ " + pictured("n_10b", d.NOMER) + " от " + pictured("d6.b", d.DATEX) + " г.";
}

class Recalculation {
 public:
  explicit Recalculation(BulkRun& run) : run_(run) {}

  // False when a write failed (or a value outgrew its field); notice()
  // tells what failed.
  bool documents() {
    auto& shet = Shet();
    shet.clear();
    bool ok = true;
    WalkForUpdate(shet, -1, [&] {
      const bool lines = shet.rec.SPISANO != 0 ? postedLines() : unpostedLines();
      if (!lines) fail("не удалось записать строки документа " + numberAndDate(shet.rec));
      ok = ok && lines;
      const Decimal paid = paidSum();
      if (paid != Decimal(shet.rec.SOPLATA)) {
        shet.rec.SOPLATA = paid;
        if (!exchange::DecimalsFit(&shet.rec, shet.desc()))
          fail("оплаченная сумма документа " + numberAndDate(shet.rec) + " не может превышать " +
               largest(shet.rec.SOPLATA) + " руб.");
        else if (shet.tryUpdate() != Status::Ok)
          fail("не удалось записать документ " + numberAndDate(shet.rec));
        else return advance();
        ok = false;
        return false;  // the goods are still worked out
      }
      return advance();
    });
    return ok;
  }

  bool goods() {
    auto& tovar = Tovar();
    tovar.clear();
    bool ok = true;
    WalkForUpdate(tovar, -1, [&] {
      auto found = stock_.find(tovar.rec.NUMBER);
      const Decimal summed = found == stock_.end() ? Decimal(0) : found->second;
      if (summed != Decimal(tovar.rec.KOLVO)) {
        tovar.rec.KOLVO = summed;
        if (!exchange::DecimalsFit(&tovar.rec, tovar.desc()))
          fail("остаток товара «" + tovar.rec.NAME.str() + "» не может превышать " +
               largest(tovar.rec.KOLVO));
        else if (tovar.tryUpdate() != Status::Ok)
          fail("не удалось записать товар «" + tovar.rec.NAME.str() + "»");
        else return advance();
        ok = false;
        return false;
      }
      return advance();
    });
    return ok;
  }

  // " Не удалось выполнить операцию:" with what failed, a line each.
  std::string notice() const {
    std::string s = " Не удалось выполнить операцию:";
    for (const std::string& f : failures_) s += "| " + f;
    if (unlisted_) s += "| и еще: " + pictured("n9", unlisted_);
    return s + "|| Данные оставлены без изменений !";
  }

 private:
  bool advance() {
    run_.step();
    return true;
  }

  void fail(std::string what) {
    constexpr size_t kListed = 10;  // the rest counted: a box must fit the screen
    if (failures_.size() < kListed) failures_.push_back(std::move(what));
    else ++unlisted_;
  }

  // The lines of the posted document in the Shet buffer: goods lines count
  // into the stock and move on the waybill's date.
  bool postedLines() {
    const ShetRecord& doc = Shet().rec;
    auto& spisok = Spisok();
    spisok.clear();
    spisok.rec.NUMBER = doc.NUMBER;
    for (int64_t id : linked(spisok, SPI::BY_NUMBER)) {
      if (spisok.file().getById(id) != Status::Ok) return false;
      SpisokRecord& line = spisok.rec;
      if (line.TOVAR == 0) continue;
      const Decimal quantity = line.KOLVO;
      Decimal& sum = stock_[line.TOVAR];
      sum = doc.ACTIONX == 1 ? sum - quantity : sum + quantity;
      if (line.D_MOVE == doc.DATE_N) continue;
      line.D_MOVE = doc.DATE_N;
      if (spisok.update() != Status::Ok) return false;
    }
    return true;
  }

  // The lines of an unposted document have moved nothing.
  bool unpostedLines() {
    auto& spisok = Spisok();
    spisok.clear();
    spisok.rec.NUMBER = Shet().rec.NUMBER;
    for (int64_t id : linked(spisok, SPI::BY_NUMBER)) {
      if (spisok.file().getById(id) != Status::Ok) return false;
      if (!spisok.rec.D_MOVE) continue;
      spisok.rec.D_MOVE = Date();
      if (spisok.update() != Status::Ok) return false;
    }
    return true;
  }

  // The posted cash orders and bank statements of the document in the Shet
  // buffer, each as posting it moved the paid sum; debts do not count.
  static Decimal paidSum() {
    const ShetRecord& doc = Shet().rec;
    return paidBy(Kass(), KAS::BY_SHET, &KassRecord::SHET, &KassRecord::SPISANO, &KassRecord::SUMMA, doc) +
           paidBy(Bank(), BAN::BY_SHET, &BankRecord::SHET, &BankRecord::PROVODKA, &BankRecord::S1, doc);
  }

  template <class R, class Amount>
  static Decimal paidBy(Table<R>& table, int key, Long R::*link, Byte R::*posted, Amount R::*amount,
                        const ShetRecord& doc) {
    Decimal paid = 0;
    table.clear();
    table.rec.*link = doc.NUMBER;
    TableFile& file = table.file();
    file.setOrder(key);
    file.setRange(1);
    while (file.next() == Status::Ok)
      if (table.rec.*posted != 0) paid += PaymentEffect(table.rec.ACTIONX, doc.ACTIONX, table.rec.*amount);
    return paid;
  }

  BulkRun& run_;
  StockMap stock_;
  std::vector<std::string> failures_;
  long unlisted_ = 0;
};

}  // namespace

void ReCalcSclad() {
  ui::takeRequest();
  auto& shet = Shet();
  auto& spisok = Spisok();
  auto& tovar = Tovar();
  RelationsOpen bankOpen(Bank().relations());
  TableOpen spisokOpen(spisok), shetOpen(shet), tovarOpen(tovar), setUpOpen(SetUp()), kassOpen(Kass());
  LoadSetUp();

  ui::WindowController w("Выполнить перерасчет остатков ?", {.procedure = "ReCalcSclad",
                                                             .icon = "view-refresh",
                                                             .help = "ReCalcSclad.htm",
                                                             .dialog = true,
                                                             .resizable = false});
  BulkRun run(w, {.yes = "Изменить отметку", .no = "Отказаться от изменений", .help = "Справка"});
  w.onAccepted(run.yes(), [&] {
    run.start(shet.file().records() + tovar.file().records());
    [&] {
      Transaction tx({&shet.file(), &spisok.file(), &tovar.file()}, kBulkWait);
      if (!tx.started()) return ServiceNotice(kNoAccess);
      ui::WaitCursor busy;
      Recalculation recalculation(run);
      const bool documents = recalculation.documents();
      const bool goods = recalculation.goods();  // also after a failed document
      if (!documents || !goods) {
        tx.rollback();
        ServiceNotice(recalculation.notice());
      } else if (tx.commit() != Status::Ok) {
        ServiceNotice(kFailed);
      }
    }();
    w.close();
  });
  w.run();
}
