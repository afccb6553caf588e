#include "documents/rules/stock_posting.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/toggle_flag.h"
#include "core/work_date.h"
#include "documents/rules/exchange_format.h"
#include "documents/rules/line_arithmetic.h"
#include "documents/rules/paid_sums.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"
#include "platform/store/transaction.h"
#include "platform/store/walk_end.h"

namespace {

constexpr std::chrono::seconds kPostingWait{1};
constexpr int kLinesAhead = 512;

std::string bare(std::string s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Walks the records of `table` whose `key` leads with the value the caller
// put into the buffer; false when they could not all be read (told).
template <class R>
bool walkLinked(Table<R>& table, int key, const std::function<void()>& each) {
  TableFile& file = table.file();
  if (table.useFile() != Status::Ok) return false;
  file.setOrder(key);
  file.setRange(1);
  Status s;
  while ((s = file.next()) == Status::Ok) each();
  return walkEnded(file, s);
}

// The lines of the document in the Shet buffer, in line-number order; false
// when they could not all be read (told).
bool walkLines(const std::function<bool()>& each) {
  auto& spisok = Spisok();
  spisok.clear();
  spisok.rec.NUMBER = Shet().rec.NUMBER;
  TableFile& lines = spisok.file();
  if (spisok.useFile() != Status::Ok) return false;
  lines.setOrder(SPI::BY_NUMBER);
  lines.setRange(1);
  // A document's lines are wanted whole: read in few batches from the first.
  lines.readAhead(kLinesAhead);
  Status s;
  while ((s = lines.next()) == Status::Ok)
    if (!each()) break;
  return walkEnded(lines, s);
}

// A line as a walk read it: written from there without reading it again.
struct ReadLine {
  SpisokRecord rec;
  int64_t id = 0, version = 0;
};

// The document's lines; false when they could not all be read (told).
bool readLines(std::deque<ReadLine>& read) {
  auto& spisok = Spisok();
  return walkLines([&] {
    read.push_back({spisok.rec, spisok.file().heldId(), spisok.file().heldVersion()});
    return true;
  });
}

// The line `r` in the Spisok buffer, held as it was read.
void holdLine(const ReadLine& r) {
  auto& spisok = Spisok();
  spisok.rec = r.rec;
  spisok.file().holdAsRead(r.id, r.version);
}

// The lines renumbered 1, 2, 3 … in the order of their names.
bool renumberByName() {
  struct Entry {
    std::string name;
    const ReadLine* line;
  };
  std::deque<ReadLine> read;
  if (!readLines(read)) return false;
  std::vector<Entry> entries;
  entries.reserve(read.size());
  // The first 80 characters, not bytes: a Cyrillic name cut at 80 bytes
  // loses half its letters, or one in the middle.
  for (const ReadLine& r : read) entries.push_back({std::string(utf8Left(r.rec.NAME.str(), 80)), &r});
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return collateRu(a.name, b.name) < 0; });
  auto& spisok = Spisok();
  Long npp = 0;
  for (const Entry& e : entries) {
    ++npp;
    if (e.line->rec.NPP == npp) continue;
    holdLine(*e.line);
    spisok.rec.NPP = npp;
    if (spisok.queueUpdate() != Status::Ok) return false;
  }
  return spisok.writeQueued() == Status::Ok;
}

// A goods item as read, with its place in the file.
struct HeldGoods {
  TovarRecord rec;
  int64_t id = 0, version = 0;
};

// The goods items numbered `numbers`, in one read: of each number the first
// in file order, as a search by the number finds it; one missing is left out.
Status ReadGoodsItems(const std::vector<int64_t>& numbers, std::map<Long, HeldGoods>& items) {
  auto& tovar = Tovar();
  TableFile& file = tovar.file();
  tovar.clear();
  return file.getEach(TOV::BY_NUMBER, numbers, [&] {
    const auto [at, added] = items.try_emplace(tovar.rec.NUMBER);
    if (!added && at->second.id < file.heldId()) return;
    at->second = {tovar.rec, file.heldId(), file.heldVersion()};
  });
}

// FindShortage(); false when the lines could not all be read (told).
bool findShortage(std::vector<ShortageRow>& rows) {
  std::map<Long, Decimal> wanted;
  const SpisokRecord& line = Spisok().rec;
  if (!walkLines([&] {
        if (line.TOVAR != 0 && Decimal(line.KOLVO) > 0) wanted[line.TOVAR] += line.KOLVO;
        return true;
      }))
    return false;
  // A goods item that cannot be read is short.
  std::vector<int64_t> numbers;
  for (const auto& [goods, total] : wanted) numbers.push_back(goods);
  std::map<Long, HeldGoods> items;
  const Status read = ReadGoodsItems(numbers, items);
  for (const auto& [goods, total] : wanted) {
    const auto found = items.find(goods);
    if (read == Status::Ok && found != items.end() &&
        (found->second.rec.USLUGA != 0 ||
         Decimal(found->second.rec.KOLVO) - Decimal(found->second.rec.REZERV) >= total))
      continue;
    rows.push_back({goods, total});
  }
  return true;
}

class Posting {
 public:
  explicit Posting(const PostingOptions& options) : options_(options) {}

  PostingOutcome run(std::vector<ShortageRow>* shortage) {
    LoadSetUp();
    auto& shet = Shet();
    Transaction tx({&shet.file(), &Spisok().file(), &Tovar().file(), &Bank().file(), &Kass().file()},
                   kPostingWait);
    if (!tx.started()) return PostingOutcome::NoAccess;
    wasPosted_ = shet.rec.SPISANO != 0;
    issue_ = shet.rec.ACTIONX == 1;
    if (SetUp().rec.REQOST != 0 && issue_ && !wasPosted_) {
      std::vector<ShortageRow> rows;
      if (!findShortage(rows)) return PostingOutcome::Failed;
      if (!rows.empty()) {
        if (shortage) *shortage = std::move(rows);
        return PostingOutcome::Short;
      }
    }
    // Payments are looked at before anything moves, as the window showed them.
    const DocumentPayments payments = CurrentPayments();
    if (!payments.read) return PostingOutcome::Failed;
    paymentsExist_ = payments.exist;
    if (!lines() || !document() || !afterwards()) return PostingOutcome::Failed;
    if (tx.commit() != Status::Ok) return PostingOutcome::Failed;
    return PostingOutcome::Done;
  }

 private:
  // Each line is written once from what the walk read, and each goods item
  // read once before the first line and written once after the last: the
  // writes are queued, so that a server takes a document's lines in a few
  // round trips rather than several each.
  bool lines() {
    auto& spisok = Spisok();
    SumNDS(1);
    std::deque<ReadLine> read;
    if (!readLines(read) || !readGoods(read)) return false;
    std::vector<int64_t> erased;
    for (const ReadLine& r : read) {
      holdLine(r);
      if (!line(erased)) return false;
    }
    if (spisok.writeQueued() != Status::Ok || !writeGoods()) return false;
    for (int64_t id : erased)
      if (spisok.file().eraseId(id) != Status::Ok) return false;
    return true;
  }

  // The line in the Spisok buffer; false ends the run. A line of quantity 0
  // that a tidy posting deletes goes to `erased`.
  bool line(std::vector<int64_t>& erased) {
    auto& shet = Shet();
    auto& spisok = Spisok();
    SpisokRecord& l = spisok.rec;
    if (options_.step) options_.step();
    if (options_.tidy && !wasPosted_ && l.KOLVO.isZero()) {
      erased.push_back(spisok.file().heldId());
      return true;
    }
    CalcSpisok(1);
    if (!goods()) return false;
    if (l.D_MOVE || wasPosted_) {
      l.D_MOVE = Date();
    } else {
      l.D_MOVE = shet.rec.DATE_N;
      if (options_.payment == 2) vat_.add(l);
    }
    SumNDS(2);
    return exchange::DecimalsFit(&shet.rec, shet.desc()) && spisok.queueUpdate() == Status::Ok;
  }

  // A goods item of the document's lines as the posting moves it.
  struct Goods {
    TovarRecord read, now;
    int64_t id = 0, version = 0;
    bool moved = false;
  };

  // The goods items the lines name, in one read; one missing is left out,
  // and its lines are posted without a movement.
  bool readGoods(const std::deque<ReadLine>& lines) {
    std::set<Long> numbers;
    for (const ReadLine& r : lines)
      if (r.rec.TOVAR != 0) numbers.insert(r.rec.TOVAR);
    std::map<Long, HeldGoods> items;
    if (ReadGoodsItems({numbers.begin(), numbers.end()}, items) != Status::Ok) return false;
    for (const auto& [number, item] : items) goods_[number] = {item.rec, item.rec, item.id, item.version};
    return true;
  }

  // The stock movement of the line in the buffer.
  bool goods() {
    SpisokRecord& line = Spisok().rec;
    if (line.TOVAR == 0 || line.KOLVO.isZero()) return true;
    const auto found = goods_.find(line.TOVAR);
    if (found == goods_.end()) return true;  // posted without a movement
    Goods& item = found->second;
    if (item.now.USLUGA != 0) {
      if (!wasPosted_) {
        line.NAME = item.now.NAME;
        line.TOVAR = 0;
      }
      return true;
    }
    // Undoing reverses only what was moved: a line without a move date was
    // never taken into stock.
    if (wasPosted_ && !line.D_MOVE) return true;
    const Decimal quantity = line.KOLVO;
    const bool out = issue_ == !line.D_MOVE;
    item.now.KOLVO = Decimal(item.now.KOLVO) + (out ? -quantity : quantity);
    item.moved = true;
    // Every step must fit, as when each was written at once.
    return exchange::DecimalsFit(&item.now, Tovar().desc());
  }

  bool writeGoods() {
    auto& tovar = Tovar();
    for (const auto& [number, item] : goods_) {
      if (!item.moved) continue;
      tovar.rec = item.read;
      tovar.file().holdAsRead(item.id, item.version);
      tovar.rec = item.now;
      if (tovar.queueUpdate() != Status::Ok) return false;
    }
    return tovar.writeQueued() == Status::Ok;
  }

  bool document() {
    auto& shet = Shet();
    ToggleFlag(shet.rec.SPISANO);
    if (shet.rec.SPISANO != 0 && Decimal(shet.rec.S1) > 0 && (options_.payment == 2 || options_.payment == 3))
      shet.rec.SFOPLATA = GetWorkDate();
    return shet.update() == Status::Ok;
  }

  bool afterwards() {
    const ShetRecord doc = Shet().rec;
    if (doc.SPISANO != 0) {
      if (options_.tidy && !renumberByName()) return false;
      if (Decimal(doc.S1) > 0 && options_.payment == 2) return cashOrder(doc);
      if (Decimal(doc.S1) > 0 && options_.payment == 3) return bankStatement(doc);
      return true;
    }
    if (!paymentsExist_ || !options_.tidy) return true;
    return removePayments(Kass(), KAS::BY_SHET, Kass().rec.SHET, Kass().rec.SPISANO, OplataKass, doc) &&
           removePayments(Bank(), BAN::BY_SHET, Bank().rec.SHET, Bank().rec.PROVODKA, OplataBank, doc);
  }

  bool cashOrder(const ShetRecord& doc) {
    auto& kass = Kass();
    kass.clear();
    PrimeCashOrderFor(kass.rec, doc, GetWorkDate(), std::max(Decimal(doc.S1), Decimal(0)), vat_, "N_5b");
    if (kass.addNumbered() != Status::Ok) return false;
    return post(OplataKass);
  }

  bool bankStatement(const ShetRecord& doc) {
    auto& bank = Bank();
    bank.clear();
    PrimeStatementFor(bank.rec, doc, GetWorkDate(), std::max(Decimal(doc.S1), Decimal(0)), "N_5b");
    if (bank.addNumbered() != Status::Ok) return false;
    return post(OplataBank);
  }

  bool post(void (*oplata)(Byte&, Byte&)) {
    Byte scratch = 0, error = 0;
    oplata(scratch, error);
    return error == 0;
  }

  // Unposts every posted payment of the document, then deletes them all.
  template <class R>
  bool removePayments(Table<R>& table, int key, Long& link, Byte& posted, void (*oplata)(Byte&, Byte&),
                      const ShetRecord& doc) {
    std::vector<int64_t> ids;
    table.clear();
    link = doc.NUMBER;
    if (!walkLinked(table, key, [&] { ids.push_back(table.file().heldId()); })) return false;
    for (int64_t id : ids) {
      if (table.file().getById(id) != Status::Ok) return false;
      if (posted != 0 && !post(oplata)) return false;
      if (table.file().erase() != Status::Ok) return false;
    }
    // The document as its paid sum now stands.
    auto& shet = Shet();
    return FetchByNumber(shet, doc.NUMBER) == Status::Ok;
  }

  const PostingOptions& options_;
  bool wasPosted_ = false, issue_ = false, paymentsExist_ = false;
  DocumentVat vat_;
  std::map<Long, Goods> goods_;
};

}  // namespace

DocumentPayments CurrentPayments() {
  DocumentPayments p;
  const Long number = Shet().rec.NUMBER;
  auto& kass = Kass();
  kass.clear();
  kass.rec.SHET = number;
  p.read = walkLinked(kass, KAS::BY_SHET, [&] {
    p.exist = true;
    if (kass.rec.SPISANO != 0)
      p.cash += kass.rec.ACTIONX == 1 ? -Decimal(kass.rec.SUMMA) : Decimal(kass.rec.SUMMA);
  });
  auto& bank = Bank();
  bank.clear();
  bank.rec.SHET = number;
  // Not read on once one table failed: the failure is told once.
  p.read = p.read && walkLinked(bank, BAN::BY_SHET, [&] {
    p.exist = true;
    if (bank.rec.PROVODKA != 0)
      p.bank += bank.rec.ACTIONX == 1 ? -Decimal(bank.rec.S1) : Decimal(bank.rec.S1);
  });
  return p;
}

std::vector<ShortageRow> FindShortage() {
  std::vector<ShortageRow> rows;
  findShortage(rows);
  return rows;
}

PostingOutcome MoveDocument(const PostingOptions& options, std::vector<ShortageRow>* shortage) {
  return Posting(options).run(shortage);
}

std::string PaymentBasis(const char* numberPicture) {
  const ShetRecord& doc = Shet().rec;
  return "Документ № " + bare(format(Decimal(doc.NOMER_N), numberPicture)) + " от " +
         bare(format(doc.DATE_N, "D6.b")) + " г.";
}

namespace {

// What a payment of either table takes from the document it pays.
template <class R>
void primePayment(R& p, const ShetRecord& doc, Date day) {
  p.ACTIONX = Byte(3 - doc.ACTIONX);
  p.YEAR = day.year();
  p.DATEX = day;
  p.SHET = doc.NUMBER;
  p.PAY = doc.PAY;
  p.POTREB = doc.POTREB;
  p.VID = doc.VID;
  p.FLAGBACK = doc.FLAGBACK;
}

}  // namespace

void PrimeCashOrderFor(KassRecord& k, const ShetRecord& doc, Date day, const Decimal& amount,
                       const DocumentVat& linesVat, const char* numberPicture) {
  primePayment(k, doc, day);
  k.SUMMA = amount;
  k.OSNOVA_1 = PaymentBasis(numberPicture);
  k.PRIL_1 = doc.OSNOVA;
  k.CHIF = doc.L0;
  k.L_GB = doc.L1;
  k.L_KA = SetUp().rec.L_KA;
  k.LIZ = SetUp().rec.LNOPRINT;
  // The VAT is worked out from the document's, and follows the amount.
  k.CALCNDS = linesVat.whole().isZero() ? 0 : 1;
  k.SUMMANDS = VatOfPayment(linesVat, doc.S1, amount).vat;
}

void PrimeStatementFor(BankRecord& b, const ShetRecord& doc, Date day, const Decimal& amount,
                       const char* numberPicture) {
  primePayment(b, doc, day);
  b.S1 = amount;
  b.REMARK = PaymentBasis(numberPicture);
}
