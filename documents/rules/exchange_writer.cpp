#include "documents/rules/exchange_writer.h"

#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "documents/rules/exchange_format.h"
#include "platform/runtime/picture.h"
#include "platform/store/database.h"
#include "platform/store/walk_end.h"

using namespace exchange;

namespace {

// The record numbered `number` into the table's buffer (every directory
// here is numbered by its first field, in its first key); false when there
// is none.
template <class R>
bool fetchNumbered(Table<R>& table, Long number, R& into) {
  table.clear();
  setFieldDecimal(&table.rec, table.desc().fields[0], number);
  if (table.tryFetch(0) != Status::Ok) return false;
  into = table.rec;
  return true;
}

// A person of the document or of a counterparty: nobody when the number is
// the settings' "no person" or names no record.
Person personOf(Long number, Long noPerson) {
  Person p;
  p.present = number != noPerson && fetchNumbered(Liza(), number, p.rec);
  return p;
}

template <class R>
bool clientOf(Table<R>& clients, Long number, Long noPerson, ClientEntry& e) {
  if (!fetchNumbered(clients, number, e.client)) return false;
  fetchNumbered(CVid(), e.client.CVID, e.kind);
  e.persons[0] = personOf(e.client.L0, noPerson);
  e.persons[1] = personOf(e.client.L1, noPerson);
  return true;
}

// A record of the file as the user knows it, in a refusal: its table's
// title and its number or name.
std::string titled(const TableDesc& table, const std::string& which) {
  return std::string(table.title.empty() ? table.label : table.title) + ", " + which;
}

std::string quoted(std::string_view name) { return "\"" + std::string(clipBlanks(name)) + "\""; }

LineEntry lineOf(const SpisokRecord& line) {
  LineEntry e;
  e.line = line;
  e.hasGoods = fetchNumbered(Tovar(), line.TOVAR, e.goods);
  if (e.hasGoods) {
    fetchNumbered(Made(), e.goods.MADE, e.maker);
    fetchNumbered(TVid(), e.goods.TVID, e.goodsKind);
    fetchNumbered(Sclad(), e.goods.SCLAD, e.attribute);
    fetchNumbered(Ediniza(), e.goods.ED, e.unit);
    fetchNumbered(Garant(), e.goods.GARANT, e.warranty);
  }
  return e;
}

}  // namespace

bool WriteShetRecords(SaveOut& out, const std::string& password, const std::function<void(int)>& progress,
                      std::string* refused) {
  const ShetRecord doc = Shet().rec;
  TableOpen opened[] = {TableOpen(Vid()),  TableOpen(Clients()), TableOpen(Clients2()), TableOpen(CVid()),
                        TableOpen(Liza()), TableOpen(Spisok()),  TableOpen(Tovar()),    TableOpen(Made()),
                        TableOpen(TVid()), TableOpen(Sclad()),   TableOpen(Ediniza()),  TableOpen(Garant())};
  (void)opened;
  LoadSetUp();
  // One version of the document, its lines and entries, read under one lock.
  ReadSnapshot snapshot(*Shet().file().database());
  const Long noPerson = SetUp().rec.LNOPRINT;

  ActivityEntry activity;
  const bool hasActivity = fetchNumbered(Vid(), doc.VID, activity.vid);
  ClientEntry ownFirm, client;
  const bool hasOwnFirm = clientOf(Clients2(), doc.PAY, noPerson, ownFirm);
  const bool hasClient = clientOf(Clients(), doc.POTREB, noPerson, client);

  SaveRecord& rec = Save().rec;
  SaveVariableParts& parts = SaveParts();
  int added = 0;
  // A record holding a value the loader would refuse is not written: the
  // file would never load whole.
  auto add = [&](bool encoded, const std::string& which) {
    if (!encoded) {
      if (refused) *refused = which;
      return false;
    }
    if (!out.add()) return false;
    if (progress) progress(++added);
    return true;
  };
  const std::string document = titled(
      ShetTable, "№ " + std::to_string(doc.NOMER) +
                     (doc.DATEX.isNull() ? "" : " от " + std::string(clipBlanks(format(doc.DATEX, "d06.")))));

  auto& spisok = Spisok();
  TableFile& lines = spisok.file();
  lines.setOrder(SPI::BY_NUMBER);
  spisok.clear();
  spisok.rec.NUMBER = doc.NUMBER;
  lines.setRange(1);

  SummaryRecord summary;
  summary.NOMER = doc.NOMER;
  summary.DATEX = doc.DATEX;
  // The lines written, which a loading copy checks the file against: the
  // document's own count may be stale.
  summary.CALCREC = Long(lines.recordsInRange());
  summary.WDATE = GetWorkDate();
  summary.WTIME = Time::now();
  summary.S1 = doc.S1;
  summary.ACTIONX = doc.ACTIONX;
  if (hasOwnFirm) summary.OWNFIRM.setBytes(ownFirm.client.PAY.bytes());
  if (hasClient) summary.CLIENT.setBytes(client.client.PAY.bytes());
  summary.OSNOVA = doc.OSNOVA;
  if (hasActivity) summary.ACTIVITY.setBytes(activity.vid.NAME.bytes());
  summary.PASSWORD = std::string(clipBlanks(password));
  if (!add(Encode(summary, rec, parts), document)) return false;
  if (!add(Encode(DocumentEntry{doc}, rec, parts), document)) return false;

  PersonsEntry persons;
  persons.persons[0] = personOf(doc.L0, noPerson);
  persons.persons[1] = personOf(doc.L1, noPerson);
  persons.persons[2] = personOf(doc.L3, noPerson);
  if (!add(Encode(persons, rec, parts), std::string(LizaTable.title) + " (" + document + ")")) return false;

  if (hasActivity && !add(Encode(activity, rec, parts), titled(VidTable, quoted(activity.vid.NAME.str()))))
    return false;
  if (hasOwnFirm &&
      !add(Encode(kOwnFirm, ownFirm, rec, parts), titled(ClientsTable, quoted(ownFirm.client.NAME.str()))))
    return false;
  if (hasClient &&
      !add(Encode(kClient, client, rec, parts), titled(ClientsTable, quoted(client.client.NAME.str()))))
    return false;

  Status read;
  while ((read = lines.next()) == Status::Ok) {
    const std::string line = titled(SpisokTable, "№ " + std::to_string(spisok.rec.NPP) + " " +
                                                     quoted(spisok.rec.NAME.str()) + " (" + document + ")");
    if (!add(Encode(lineOf(spisok.rec), rec, parts), line)) return false;
  }
  return walkEnded(lines, read);
}

SaveFileError WriteShetFileAt(const std::string& path, const std::string& password) {
  SaveFileName = path;
  SaveOut out(SaveFailures::Kept);
  std::string refused;
  if (!out.create()) return out.error();
  if (!WriteShetRecords(out, password, {}, &refused)) {
    if (refused.empty() && out.error()) return out.error();
    out.discard();
    SaveFileError e;
    e.file = path;
    if (refused.empty()) {
      e.kind = SaveFileError::Kind::Unread;
      e.code = Spisok().file().errorCode();
      e.text = Spisok().file().errorText();
    } else {
      e.kind = SaveFileError::Kind::Refused;
      e.text = refused;
    }
    return e;
  }
  if (!out.commit()) return out.error();
  return {};
}
