#include "service/recalc_stock.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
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
using StockMap = std::unordered_map<Long, Decimal>;

// The largest value a field holds, as a message writes it.
template <int D, int P>
std::string largest(const Dec<D, P>&) {
  return Picture("n40." + std::to_string(P)).shown(Decimal::fromUnits(pow10Units(D) - 1, P));
}

// A stock document as the user finds it in its list: "№ 7 от 2.03.2024 г.".
std::string numberAndDate(Long nomer, Date date) {
  return "№ " + pictured("n_10b", nomer) + " от " + pictured("d6.b", date) + " г.";
}

// The recalculation over the tables as they stand, each read once for the
// fields it needs: the documents, the lines in the order of their key, the
// payments added up by the database per document, direction and posting,
// the goods. What differs is written as the walks go, many rows a
// statement (queued updates); `careful`, each at once, so that a write the
// database refuses is named by its record.
class Recalculation {
 public:
  Recalculation(BulkRun& run, bool careful) : run_(run), careful_(careful) {}

  // False when something could not be read or written, or a value outgrew
  // its field; notice() tells what it knows of it.
  bool run() {
    bool ok = documents() && lines() && payments();
    ok = ok && paidSums();
    ok = goods() && ok;  // the goods also after a document that failed
    return ok && Tovar().file().flushPuts() == Status::Ok;
  }

  // " Не удалось выполнить операцию:" with what failed, a line each; empty
  // when nothing was named.
  std::string notice() const {
    if (failures_.empty()) return {};
    std::string s = " Не удалось выполнить операцию:";
    for (const std::string& f : failures_) s += "| " + f;
    if (unlisted_) s += "| и еще: " + pictured("n9", unlisted_);
    return s + "|| Данные оставлены без изменений !";
  }

 private:
  struct Document {
    int64_t id, version;
    Long number, nomer;
    Byte action, posted;
    Date waybill, date;
    Decimal paidBefore, paid;
  };

  // Every document in file order, and where each number's are.
  bool documents() {
    auto& shet = Shet();
    FieldsRead fields(shet.file(), {SHE::NUMBER, SHE::NOMER, SHE::ACTIONX, SHE::SPISANO, SHE::DATE_N,
                                    SHE::DATEX, SHE::SOPLATA});
    shet.clear();
    shet.file().setOrder(-1);
    Status s;
    while ((s = shet.file().next()) == Status::Ok) {
      const ShetRecord& d = shet.rec;
      byNumber_[d.NUMBER].push_back(docs_.size());
      docs_.push_back({shet.file().heldId(), shet.file().heldVersion(), d.NUMBER, d.NOMER, d.ACTIONX,
                       d.SPISANO, d.DATE_N, d.DATEX, d.SOPLATA, Decimal(0)});
      run_.step();
    }
    return s == Status::EndOfFile;
  }

  // The lines each document finds through its key: a posted document's goods
  // lines count into the stock and move on the waybill's date; an
  // unposted one's have moved nothing.
  bool lines() {
    auto& spisok = Spisok();
    FieldsRead fields(spisok.file(), {SPI::NUMBER, SPI::TOVAR, SPI::KOLVO, SPI::D_MOVE});
    spisok.clear();
    std::optional<Long> failedDocument;
    const bool walked = WalkForUpdate(spisok, SPI::BY_NUMBER, [&] {
      run_.step();
      SpisokRecord& line = spisok.rec;
      const auto found = byNumber_.find(line.NUMBER);
      if (found == byNumber_.end()) return true;
      const Date moved = line.D_MOVE;
      for (size_t i : found->second) {
        const Document& doc = docs_[i];
        if (doc.posted == 0) {
          line.D_MOVE = Date();
        } else if (line.TOVAR != 0) {
          Decimal& sum = stock_[line.TOVAR];
          sum = doc.action == 1 ? sum - Decimal(line.KOLVO) : sum + Decimal(line.KOLVO);
          line.D_MOVE = doc.waybill;
        }
      }
      if (line.D_MOVE == moved) return true;
      if (write(spisok)) return true;
      failedDocument = docs_[found->second.back()].number;
      return false;
    });
    if (failedDocument) {
      const Document& doc = docs_[byNumber_[*failedDocument].back()];
      fail("не удалось записать строки документа " + numberAndDate(doc.nomer, doc.date));
    }
    return walked;
  }

  // The posted cash orders and bank statements of each document, each as
  // posting it moved the paid sum; debts do not count.
  bool payments() {
    return paidBy(Kass(), KAS::BY_SHET, {KAS::SHET, KAS::SPISANO, KAS::ACTIONX}, KAS::SUMMA) &&
           paidBy(Bank(), BAN::BY_SHET, {BAN::SHET, BAN::PROVODKA, BAN::ACTIONX}, BAN::S1);
  }

  bool paidBy(TableAccessBase& table, int key, const std::vector<int>& by, int amount) {
    std::vector<TableFile::FieldSums> sums;
    table.file().setOrder(key);
    table.file().clearRange();
    if (table.file().sumsInRange(amount, by, sums) != Status::Ok) return false;
    for (const TableFile::FieldSums& g : sums) {
      const auto found = byNumber_.find(Long(g.values[0]));
      if (g.values[1] == 0 || found == byNumber_.end()) continue;
      for (size_t i : found->second)
        docs_[i].paid += PaymentEffect(Byte(g.values[2]), docs_[i].action, g.total);
    }
    return true;
  }

  // Each document whose paid sum differs; the first that cannot be written
  // ends the pass.
  bool paidSums() {
    auto& shet = Shet();
    for (const Document& doc : docs_) {
      if (doc.paid == doc.paidBefore) continue;
      shet.clear();
      shet.rec.NUMBER = doc.number;
      shet.rec.NOMER = doc.nomer;
      shet.rec.ACTIONX = doc.action;
      shet.rec.SPISANO = doc.posted;
      shet.rec.DATE_N = doc.waybill;
      shet.rec.DATEX = doc.date;
      shet.rec.SOPLATA = doc.paidBefore;
      shet.file().holdAsRead(doc.id, doc.version);
      shet.rec.SOPLATA = doc.paid;
      if (!exchange::DecimalsFit(&shet.rec, shet.desc())) {
        fail("оплаченная сумма документа " + numberAndDate(doc.nomer, doc.date) + " не может превышать " +
             largest(shet.rec.SOPLATA) + " руб.");
        return false;
      }
      if (!write(shet)) {
        fail("не удалось записать документ " + numberAndDate(doc.nomer, doc.date));
        return false;
      }
    }
    return true;
  }

  bool goods() {
    auto& tovar = Tovar();
    FieldsRead fields(tovar.file(), {TOV::NUMBER, TOV::NAME, TOV::KOLVO});
    tovar.clear();
    bool ok = true;
    const bool walked = WalkForUpdate(tovar, -1, [&] {
      run_.step();
      auto found = stock_.find(tovar.rec.NUMBER);
      const Decimal summed = found == stock_.end() ? Decimal(0) : found->second;
      if (summed == Decimal(tovar.rec.KOLVO)) return true;
      tovar.rec.KOLVO = summed;
      if (!exchange::DecimalsFit(&tovar.rec, tovar.desc()))
        fail("остаток товара «" + tovar.rec.NAME.str() + "» не может превышать " + largest(tovar.rec.KOLVO));
      else if (!write(tovar)) fail("не удалось записать товар «" + tovar.rec.NAME.str() + "»");
      else return true;
      ok = false;
      return false;
    });
    return walked && ok;
  }

  bool write(TableAccessBase& table) {
    return (careful_ ? table.file().put() : table.file().queuePut()) == Status::Ok;
  }

  void fail(std::string what) {
    constexpr size_t kListed = 10;  // the rest counted: a box must fit the screen
    if (failures_.size() < kListed) failures_.push_back(std::move(what));
    else ++unlisted_;
  }

  BulkRun& run_;
  const bool careful_;
  std::vector<Document> docs_;
  std::unordered_map<Long, std::vector<size_t>> byNumber_;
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
    ui::WaitCursor busy;
    const std::vector<TableFile*> written = {&shet.file(), &spisok.file(), &tovar.file()};
    [&] {
      run.start(shet.file().records() + spisok.file().records() + tovar.file().records());
      Transaction tx(written, kBulkWait, "пересчет остатков");
      if (!tx.started()) return ServiceNotice(NoAccessText());
      Recalculation recalculation(run, /*careful=*/false);
      if (recalculation.run()) {
        if (tx.commit() != Status::Ok) ServiceNotice(kFailed);
        return;
      }
      tx.rollback();
      std::string notice = recalculation.notice();
      if (notice.empty()) {
        // A write of many rows failed: the run again, each row written at
        // once, finds the record to name, and is undone.
        run.start(shet.file().records() + spisok.file().records() + tovar.file().records());
        Transaction again(written, kBulkWait, "пересчет остатков");
        Recalculation careful(run, /*careful=*/true);
        if (again.started()) careful.run();
        notice = careful.notice();
      }
      ServiceNotice(notice.empty() ? kFailed : notice);
    }();
    w.close();
  });
  w.run();
}
