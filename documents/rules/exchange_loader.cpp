#include "documents/rules/exchange_loader.h"

#include <chrono>
#include <exception>

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/save_transfer.h"
#include "core/tables.h"
#include "documents/rules/line_arithmetic.h"
#include "platform/store/transaction.h"

using namespace exchange;

namespace {

constexpr auto kLoadWait = std::chrono::seconds(5);

// The records whose first `fixed` components of `key` equal the buffer's,
// in the key's order, each offered to `accept` until it takes one (left in
// the buffer): Ok, NotFound, or the failure of a read. A blank or zero
// value is looked for like any other, although an optional key leaves out
// the records whose components are all blank: those values are walked in
// the same order without the key.
Status findEqual(TableObject& table, int key, int fixed, const std::function<bool()>& accept) {
  TableFile& file = table.file();
  const KeyDesc& k = table.desc().keys[size_t(key)];
  bool allBlank = true;
  for (int i = 0; i < fixed; ++i)
    allBlank = allBlank && fieldIsZero(table.record(), table.desc().fields[size_t(k.parts[size_t(i)].field)]);
  if (k.optional && allBlank) file.setFieldOrder(k.parts);
  else file.setOrder(key);
  file.setRange(fixed);
  for (;;) {
    Status s = file.next();
    if (s == Status::EndOfFile) return Status::NotFound;
    if (s != Status::Ok) return s;
    if (!accept || accept()) return Status::Ok;
  }
}

// Adds `rec` through the table's access object, which numbers it; the
// number (the first field) comes back in `number`.
template <class R>
bool insertNew(Table<R>& table, const R& rec, Long& number) {
  table.rec = rec;
  if (!DecimalsFit(&table.rec, table.desc())) return false;
  if (table.addNumbered() != Status::Ok) return false;
  number = Long(fieldDecimal(&table.rec, table.desc().fields[0]).toInt());
  return true;
}

template <class R>
Long numberOf(const Table<R>& table) {
  return Long(fieldDecimal(&table.rec, table.desc().fields[0]).toInt());
}

// A small directory entry known by its name alone (maker, goods kind,
// attribute, counterparty kind): 0 for a blank name, else the first of
// that name, else a new one.
template <class R>
bool resolveByName(Table<R>& table, int key, const R& wanted, Long& number) {
  const FieldDesc& name = table.desc().fields[size_t(table.desc().keys[size_t(key)].parts[0].field)];
  if (fieldIsZero(&wanted, name)) {
    number = 0;
    return true;
  }
  table.clear();
  copyFieldValue(&wanted, name, &table.rec, name);
  Status s = findEqual(table, key, 1, {});
  if (s == Status::Ok) {
    number = numberOf(table);
    return true;
  }
  return s == Status::NotFound && insertNew(table, wanted, number);
}

class Loader {
 public:
  Loader(const ShetLoadOptions& options, const std::function<void()>& step)
      : options_(options), step_(step) {}

  ShetLoadOutcome run(Long* number) {
    LoadSetUp();
    noPerson_ = SetUp().rec.LNOPRINT;
    Transaction tx({&Spisok().file(), &Shet().file(), &Liza().file(), &Clients().file(), &Clients2().file(),
                    &Vid().file(), &CVid().file(), &Tovar().file(), &Made().file(), &TVid().file(),
                    &Sclad().file(), &Ediniza().file(), &Garant().file()},
                   kLoadWait);
    if (!tx.started()) return ShetLoadOutcome::NoAccess;
    ExchangeHeader contents;
    if (!read([&] {
          contents.take();
          return directory();
        }))
      return ShetLoadOutcome::Failed;
    if (contents.fault() != ShetFileFault::None) return ShetLoadOutcome::Failed;
    if (!read([this] { return document(); })) return ShetLoadOutcome::Failed;
    if (document_ && (!read([this] { return line(); }) || !totals())) return ShetLoadOutcome::Failed;
    if (tx.commit() != Status::Ok) return ShetLoadOutcome::Failed;
    if (number) *number = document_;
    return ShetLoadOutcome::Loaded;
  }

 private:
  // One reading of the whole file, from its first record; backup records
  // are passed over. False when `apply` failed or the file is bad.
  bool read(const std::function<bool()>& apply) {
    SaveIn in(SaveFailures::Kept);
    if (!in.open()) return false;
    while (in.next()) {
      if (step_) step_();
      if (Save().rec.FILE >= kFirstKind && !apply()) return false;
    }
    return in.ok();
  }

  // ---- directories ----------------------------------------------------------

  bool directory() {
    const SaveRecord& rec = Save().rec;
    switch (rec.FILE) {
      case kActivity: {
        ActivityEntry e;
        return Decode(rec, SaveParts(), e) && activity(e.vid);
      }
      case kOwnFirm:
      case kClient: {
        ClientEntry e;
        if (!Decode(rec, SaveParts(), e)) return false;
        return rec.FILE == kOwnFirm ? client(Clients2(), e, ownFirm_) : client(Clients(), e, client_);
      }
      case kPersons: {
        PersonsEntry e;
        if (!Decode(rec, SaveParts(), e)) return false;
        for (int i = 0; i < 3; ++i)
          if (!person(e.persons[i], persons_[i])) return false;
        return true;
      }
      default: return true;
    }
  }

  // The activity kind of the same name and dates, or a new one.
  bool activity(const VidRecord& wanted) {
    auto& vid = Vid();
    vid.clear();
    vid.rec.NAME = wanted.NAME;
    Status s = findEqual(vid, VID::BY_NAME, 1,
                         [&] { return vid.rec.DATE_S == wanted.DATE_S && vid.rec.DATE_E == wanted.DATE_E; });
    if (s == Status::Ok) {
      activity_ = vid.rec.NUMBER;
      return true;
    }
    return s == Status::NotFound && insertNew(vid, wanted, activity_);
  }

  // The settings' "no person" for an absent one; else the first person of
  // that name, or a new one.
  bool person(const Person& wanted, Long& number) {
    if (!wanted.present) {
      number = noPerson_;
      return true;
    }
    auto& liza = Liza();
    liza.clear();
    liza.rec.NAME = wanted.rec.NAME;
    Status s = findEqual(liza, LIZ::BY_NAME, 1, {});
    if (s == Status::Ok) {
      number = liza.rec.NUMBER;
      return true;
    }
    return s == Status::NotFound && insertNew(liza, wanted.rec, number);
  }

  // The counterparty (or own enterprise) of the same full name and INN, or
  // a new one with its kind and persons. A record without full texts
  // carries only the start of the full name: there the first 20
  // characters decide.
  bool client(Table<ClientsRecord>& clients, const ClientEntry& wanted, Long& number) {
    clients.clear();
    clients.rec.PAY = wanted.client.PAY;
    auto sameInn = [&] { return clients.rec.INN == wanted.client.INN; };
    Status s;
    if (wanted.fullText) {
      s = findEqual(clients, CLI::BY_NAME, 1, sameInn);
    } else {
      auto start = [](const ClientsRecord& r) { return r.PAY.bytes().substr(0, 20); };
      TableFile& file = clients.file();
      file.setOrder(CLI::BY_NAME);
      file.positionAtBuffer();
      for (;;) {
        s = file.next();
        if (s == Status::EndOfFile || (s == Status::Ok && start(clients.rec) != start(wanted.client)))
          s = Status::NotFound;
        if (s != Status::Ok || sameInn()) break;
      }
    }
    if (s == Status::Ok) {
      number = clients.rec.NOMER;
      return true;
    }
    if (s != Status::NotFound) return false;

    ClientsRecord created = wanted.client;
    // A counterparty without a kind gets none, not a kind without a name.
    return resolveByName(CVid(), CVI::BY_NAME, wanted.kind, created.CVID) &&
           person(wanted.persons[0], created.L0) && person(wanted.persons[1], created.L1) &&
           insertNew(clients, created, number);
  }

  // ---- the document ---------------------------------------------------------

  bool document() {
    if (Save().rec.FILE != kDocument) return true;
    DocumentEntry e;
    if (!Decode(Save().rec, SaveParts(), e)) return false;
    ShetRecord doc = e.doc;
    const Long senderNumber = doc.NOMER;
    if (options_.changeSign) doc.ACTIONX = Byte(3 - doc.ACTIONX);
    doc.SPISANO = 0;
    doc.YEAR = doc.DATEX.year();
    doc.VID = activity_;
    doc.PAY = ownFirm_;
    doc.POTREB = client_;
    doc.L0 = persons_[0];
    doc.L1 = persons_[1];
    doc.L3 = persons_[2];
    // Totals come from the lines, never from the file: those of a document
    // that gets no lines (an earlier one of a file holding two) are 0.
    SumNDS(doc, {}, 1);
    auto& shet = Shet();
    Long number = 0;
    if (!insertNew(shet, doc, number)) return false;
    if (options_.keepNumber) {
      shet.rec.NOMER = senderNumber;
      if (shet.tryUpdate() != Status::Ok) return false;
    }
    // The lines go to the last document of the file.
    document_ = number;
    return true;
  }

  // ---- lines ----------------------------------------------------------------

  bool line() {
    if (Save().rec.FILE != kLine) return true;
    LineEntry e;
    if (!Decode(Save().rec, SaveParts(), e)) return false;
    SpisokRecord line = e.line;
    line.NUMBER = document_;
    line.TOVAR = 0;
    if (e.hasGoods && !goods(e, line.TOVAR)) return false;
    const Long npp = line.NPP;
    auto& spisok = Spisok();
    Long ignored;
    if (!insertNew(spisok, line, ignored)) return false;
    // The line keeps its number, and its sums are worked out here.
    spisok.rec.NPP = npp;
    CalcSpisok(spisok.rec, SetUp().rec, 1, 1);
    if (!DecimalsFit(&spisok.rec, SpisokTable) || spisok.tryUpdate() != Status::Ok) return false;
    SumNDS(totals_, spisok.rec, 2);
    return true;
  }

  // The goods item of the same articul and name, or a new one with its
  // maker, kind, attribute, unit and warranty found or made.
  bool goods(const LineEntry& e, Long& number) {
    auto& tovar = Tovar();
    tovar.clear();
    tovar.rec.ARTICUL = e.goods.ARTICUL;
    tovar.rec.NAME = e.goods.NAME;
    Status s = findEqual(tovar, TOV::BY_ARTICUL, 2, {});
    if (s == Status::Ok) {
      number = tovar.rec.NUMBER;
      return true;
    }
    if (s != Status::NotFound) return false;

    TovarRecord created = e.goods;
    if (!resolveByName(Made(), MAD::BY_NAME, e.maker, created.MADE) ||
        !resolveByName(TVid(), TVI::BY_NAME, e.goodsKind, created.TVID) ||
        !resolveByName(Sclad(), SCL::BY_NAME, e.attribute, created.SCLAD))
      return false;

    // A unit is known by both its names, a warranty by its name and days,
    // blank names included.
    auto& unit = Ediniza();
    unit.clear();
    unit.rec.FULLNAME = e.unit.FULLNAME;
    s = findEqual(unit, EDI::BY_NAME, 1, [&] { return unit.rec.NAME == e.unit.NAME; });
    if (s == Status::Ok) created.ED = unit.rec.NUMBER;
    else if (s != Status::NotFound || !insertNew(unit, e.unit, created.ED)) return false;

    auto& warranty = Garant();
    warranty.clear();
    warranty.rec.NAME = e.warranty.NAME;
    s = findEqual(warranty, GAR::BY_NAME, 1, [&] { return warranty.rec.DAYS == e.warranty.DAYS; });
    if (s == Status::Ok) created.GARANT = warranty.rec.NUMBER;
    else if (s != Status::NotFound || !insertNew(warranty, e.warranty, created.GARANT)) return false;

    return insertNew(tovar, created, number);
  }

  // The document's totals and line count come from its lines, not from the
  // file.
  bool totals() {
    auto& shet = Shet();
    if (FetchByNumber(shet, document_) != Status::Ok) return false;
    shet.rec.S1 = totals_.S1;
    shet.rec.S2 = totals_.S2;
    shet.rec.S3 = totals_.S3;
    shet.rec.S4 = totals_.S4;
    shet.rec.S5 = totals_.S5;
    shet.rec.S6 = totals_.S6;
    shet.rec.CALCREC = totals_.CALCREC;
    return DecimalsFit(&shet.rec, ShetTable) && shet.tryUpdate() == Status::Ok;
  }

  ShetLoadOptions options_;
  std::function<void()> step_;
  Long noPerson_ = 0;
  Long activity_ = 0, ownFirm_ = 0, client_ = 0, persons_[3] = {0, 0, 0};
  Long document_ = 0;
  ShetRecord totals_;  // S1 … S6 and CALCREC of the lines so far
};

}  // namespace

void ExchangeHeader::take() {
  const SaveRecord& rec = Save().rec;
  ++records;
  switch (rec.FILE) {
    case kSummary:
      ++summaries;
      if (Decode(rec, SaveParts(), summary)) found = true;
      break;
    case kDocument: {
      ++documents;
      // A record that does not decode fails the load itself; its number
      // and date are read all the same.
      DocumentEntry e;
      Decode(rec, SaveParts(), e);
      documentNumber = e.doc.NOMER;
      documentDate = e.doc.DATEX;
      break;
    }
    case kLine: ++lines; break;
    default: break;
  }
}

ShetFileFault ExchangeHeader::fault() const {
  if (!found) return ShetFileFault::NoSummary;
  if (summaries > 1) return ShetFileFault::Summaries;
  if (documents == 0) return ShetFileFault::NoDocument;
  if (documents > 1) return ShetFileFault::Documents;
  if (summary.NOMER < 0 || documentNumber < 0) return ShetFileFault::NegativeNumber;
  if (documentNumber != summary.NOMER || documentDate != summary.DATEX) return ShetFileFault::OtherDocument;
  if (lines != summary.CALCREC) return ShetFileFault::LineCount;
  return ShetFileFault::None;
}

ExchangeHeader ScanShetFile() {
  ExchangeHeader header;
  SaveIn in(SaveFailures::Kept);
  if (!in.open()) return header;
  while (in.next()) header.take();
  header.found = header.found && in.ok();
  return header;
}

bool ShetPasswordAccepted(const ExchangeHeader& header, std::string_view typed) {
  if (header.summary.PASSWORD.isBlank()) return true;
  Text<40> given;
  given = std::string(clipBlanks(typed));
  return header.summary.PASSWORD == given;
}

ShetLoadOutcome LoadShetFile(const ShetLoadOptions& options, const std::function<void()>& step,
                             Long* number) {
  try {
    return Loader(options, step).run(number);
  } catch (const std::exception&) {
    // Whatever a file holds never ends the program: the transaction is
    // rolled back on the way out.
    return ShetLoadOutcome::Failed;
  }
}
