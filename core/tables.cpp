/*
 * Gives each thread its own set of table objects, kept in a vector whose positions follow the list
 * in makers(). InitDictionary() builds the set and ties second views to their first table. The
 * accessors at the end find their object by a position looked up once per process, TableOf() by
 * the address of the declaration. Hooks build the set as a thread starts and free it as it ends,
 * but thread 1 has to call InitDictionary() itself. An accessor called without a set has it built
 * on the spot, with a warning in the log.
 */
#include "core/tables.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/runtime/dev_log.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"

namespace {

// A table's declaration with the function that builds its object. The plain function pointer hides
// the record type, so that tables of different structs fit in one list.
struct Maker {
  const TableDesc* table;
  std::unique_ptr<TableObject> (*make)(const TableDesc&);
};

// The record type is fixed in the lambda's body, and objectAt() later casts back to it unchecked:
// a table listed with R must be read by its accessor with the same R.
template <class R>
Maker made(const TableDesc& table) {
  return {&table,
          [](const TableDesc& d) -> std::unique_ptr<TableObject> { return std::make_unique<Table<R>>(d); }};
}

// Every table of the dictionary with the record struct of its objects, in
// the dictionary's order.
const std::vector<Maker>& makers() {
  // Built on first use and never changed afterwards, which is why a position found on one thread
  // holds in the set of every other. A table without an entry here makes indexOf() end the
  // process.
  static const std::vector<Maker> all{
      made<BankRecord>(BankTable),           made<BIKCodeRecord>(BIKCodeTable),
      made<BIKTownRecord>(BIKTownTable),     made<ChemRecord>(ChemTable),
      made<ClientsRecord>(ClientsTable),     made<ClientsRecord>(Clients2Table),
      made<CountryRecord>(CountryTable),     made<CuueRecord>(CuueTable),
      made<CVidRecord>(CVidTable),           made<EdinizaRecord>(EdinizaTable),
      made<FallRecord>(FallTable),           made<GarantRecord>(GarantTable),
      made<KassRecord>(KassTable),           made<LizaRecord>(LizaTable),
      made<MadeRecord>(MadeTable),           made<NaborRecord>(NaborTable),
      made<NamePriceRecord>(NamePriceTable), made<PackagingRecord>(PackagingTable),
      made<PlatRecord>(PlatTable),           made<PrintNaborRecord>(PrintNaborTable),
      made<RTestRecord>(RTestTable),         made<ScladRecord>(ScladTable),
      made<SetUpRecord>(SetUpTable),         made<ShetRecord>(ShetTable),
      made<ShetRecord>(Shet2Table),          made<SpisokRecord>(SpisokTable),
      made<TovarRecord>(TovarTable),         made<TovarPriceRecord>(TovarPriceTable),
      made<TVidRecord>(TVidTable),           made<VidRecord>(VidTable),
      made<VidPriceRecord>(VidPriceTable),   made<CodKBKRecord>(CodKBKTable),
      made<SaveRecord>(SaveTable),           made<WorkFileRecord>(WorkFileTable),
  };
  return all;
}

// Compares addresses, not labels, so a copy of a TableDesc is not found. A miss is a mistake in
// the program, not in its data, hence the abort.
size_t indexOf(const TableDesc& table) {
  const auto& all = makers();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].table == &table) return i;
  const std::string label(table.label);
  qCWarning(logProgram, "work: table %s is not in the dictionary", label.c_str());
  std::abort();
}

// Null means that the thread has no set yet, or has already freed it; DictionaryReady() tests just
// this.
thread_local std::unique_ptr<std::vector<std::unique_ptr<TableObject>>> tlsObjects;

template <class R>
Table<R>& objectAt(size_t index, const TableDesc& table) {
  if (!tlsObjects) TableOf(table);  // builds the set, telling of it
  return static_cast<Table<R>&>(*(*tlsObjects)[index]);
}

}  // namespace

// `record` points at the rec of a Table<R> whose members are not constructed yet, so only the
// address may be kept here; its contents must not be read or written.
TableObject::TableObject(const TableDesc& desc, void* record)
    : TableAccessBase(desc, record), relations_(*this) {
  // The tables named at run time read the calling thread's name: the
  // objects are built on the thread they serve.
  if (&desc == &WorkFileTable) bindFileName(&WorkFileName);
  if (&desc == &SaveTable) bindFileName(&SaveFileName);
}

// By now the rec of Table<R> is gone, since a derived class's members are destroyed before this
// body runs. After KillDictionary() this is the second kill() on the object, so kill() must bear
// being repeated.
TableObject::~TableObject() { kill(); }

void DictionaryRelations::addRelations() {
  const TableDesc& base = baseTable(me().desc());
  for (const RelationDesc& r : Relations()) {
    // Both sides are reduced to their base table, so that Clients2 takes up the relations declared
    // for Clients, and the other way round.
    if (&baseTable(*r.parent) != &base) continue;
    // TableOf() needs the finished set: called while InitDictionary() is still building, it would
    // find none and start a second build.
    addChild(TableOf(*r.child).relations(), r.childKey, {{r.parentField, r.childField}}, r.onDelete);
  }
  for (const TableDesc* parent : ParentsOf(me().desc())) addParent(TableOf(*parent).relations());
}

void KnowHalfMadeRelations() {
  static std::once_flag relationsSet;
  // A thread that comes while another is inside waits here until the relations are set, so it
  // cannot go on to open the file without them.
  std::call_once(relationsSet, [] { setHalfMadeRelations(Relations()); });
}

void InitDictionary() {
  // A rebuild would leave dangling the references that the accessors have already handed out.
  if (tlsObjects) return;
  KnowHalfMadeRelations();
  // Every object exists before any is set up, since relation objects and
  // second views name one another.
  auto objects = std::make_unique<std::vector<std::unique_ptr<TableObject>>>();
  for (const Maker& m : makers()) objects->push_back(m.make(*m.table));
  // A second view gets a pointer to its first view's object: Clients2 stands at position 5 and its
  // first table, Clients, at 4. The pointer stays good when the vector is moved below, because the
  // objects themselves are on the heap.
  for (size_t i = 0; i < objects->size(); ++i)
    if (const TableDesc* first = makers()[i].table->aliasOf)
      (*objects)[i]->setAliasOf((*objects)[indexOf(*first)].get());
  // Handed over only when complete: an exception earlier leaves the thread without a set, not with
  // half of one.
  tlsObjects = std::move(objects);
}

void KillDictionary() {
  if (!tlsObjects) return;
  // All objects are killed before any is destroyed, since they point at one another through
  // aliases and relations.
  for (auto& object : *tlsObjects) object->kill();
  tlsObjects.reset();
}

bool DictionaryReady() { return tlsObjects != nullptr; }

void InstallThreadDictionary() {
  static std::once_flag once;
  std::call_once(once, [] {
    addThreadStartHook([] {
      // The thread's variables come before its tables, because the WorkFile and Save objects bind
      // to two of them.
      ResetThreadState();
      if (currentThread() != 1) InitDictionary();
    });
    addThreadEndHook([] {
      // The tables go first, while the databases they work on are still open.
      KillDictionary();
      closeThreadDatabases();
    });
  });
}

TableObject& TableOf(const TableDesc& table) {
  if (!tlsObjects) {
    qCWarning(logProgram, "work: thread %d used its tables before it had them; made now", currentThread());
    InitDictionary();
  }
  return *(*tlsObjects)[indexOf(table)];
}

// In this and the accessors below the position is shared by all threads, but the object comes from
// the calling thread's set. The reference must not be passed to another thread or kept past
// KillDictionary().
Table<BankRecord>& Bank() {
  static const size_t i = indexOf(BankTable);
  return objectAt<BankRecord>(i, BankTable);
}
Table<BIKCodeRecord>& BIKCode() {
  static const size_t i = indexOf(BIKCodeTable);
  return objectAt<BIKCodeRecord>(i, BIKCodeTable);
}
Table<BIKTownRecord>& BIKTown() {
  static const size_t i = indexOf(BIKTownTable);
  return objectAt<BIKTownRecord>(i, BIKTownTable);
}
Table<ChemRecord>& Chem() {
  static const size_t i = indexOf(ChemTable);
  return objectAt<ChemRecord>(i, ChemTable);
}
Table<ClientsRecord>& Clients() {
  static const size_t i = indexOf(ClientsTable);
  return objectAt<ClientsRecord>(i, ClientsTable);
}
// An object apart from Clients(), with its own rec: filling one buffer leaves the other as it was.
Table<ClientsRecord>& Clients2() {
  static const size_t i = indexOf(Clients2Table);
  return objectAt<ClientsRecord>(i, Clients2Table);
}
Table<CountryRecord>& Country() {
  static const size_t i = indexOf(CountryTable);
  return objectAt<CountryRecord>(i, CountryTable);
}
Table<CuueRecord>& Cuue() {
  static const size_t i = indexOf(CuueTable);
  return objectAt<CuueRecord>(i, CuueTable);
}
Table<CVidRecord>& CVid() {
  static const size_t i = indexOf(CVidTable);
  return objectAt<CVidRecord>(i, CVidTable);
}
Table<EdinizaRecord>& Ediniza() {
  static const size_t i = indexOf(EdinizaTable);
  return objectAt<EdinizaRecord>(i, EdinizaTable);
}
Table<FallRecord>& Fall() {
  static const size_t i = indexOf(FallTable);
  return objectAt<FallRecord>(i, FallTable);
}
Table<GarantRecord>& Garant() {
  static const size_t i = indexOf(GarantTable);
  return objectAt<GarantRecord>(i, GarantTable);
}
Table<KassRecord>& Kass() {
  static const size_t i = indexOf(KassTable);
  return objectAt<KassRecord>(i, KassTable);
}
Table<LizaRecord>& Liza() {
  static const size_t i = indexOf(LizaTable);
  return objectAt<LizaRecord>(i, LizaTable);
}
Table<MadeRecord>& Made() {
  static const size_t i = indexOf(MadeTable);
  return objectAt<MadeRecord>(i, MadeTable);
}
Table<NaborRecord>& Nabor() {
  static const size_t i = indexOf(NaborTable);
  return objectAt<NaborRecord>(i, NaborTable);
}
Table<NamePriceRecord>& NamePrice() {
  static const size_t i = indexOf(NamePriceTable);
  return objectAt<NamePriceRecord>(i, NamePriceTable);
}
Table<PackagingRecord>& Packaging() {
  static const size_t i = indexOf(PackagingTable);
  return objectAt<PackagingRecord>(i, PackagingTable);
}
Table<PlatRecord>& Plat() {
  static const size_t i = indexOf(PlatTable);
  return objectAt<PlatRecord>(i, PlatTable);
}
Table<PrintNaborRecord>& PrintNabor() {
  static const size_t i = indexOf(PrintNaborTable);
  return objectAt<PrintNaborRecord>(i, PrintNaborTable);
}
Table<RTestRecord>& RTest() {
  static const size_t i = indexOf(RTestTable);
  return objectAt<RTestRecord>(i, RTestTable);
}
Table<ScladRecord>& Sclad() {
  static const size_t i = indexOf(ScladTable);
  return objectAt<ScladRecord>(i, ScladTable);
}
Table<SetUpRecord>& SetUp() {
  static const size_t i = indexOf(SetUpTable);
  return objectAt<SetUpRecord>(i, SetUpTable);
}
Table<ShetRecord>& Shet() {
  static const size_t i = indexOf(ShetTable);
  return objectAt<ShetRecord>(i, ShetTable);
}
Table<ShetRecord>& Shet2() {
  static const size_t i = indexOf(Shet2Table);
  return objectAt<ShetRecord>(i, Shet2Table);
}
Table<SpisokRecord>& Spisok() {
  static const size_t i = indexOf(SpisokTable);
  return objectAt<SpisokRecord>(i, SpisokTable);
}
Table<TovarRecord>& Tovar() {
  static const size_t i = indexOf(TovarTable);
  return objectAt<TovarRecord>(i, TovarTable);
}
Table<TovarPriceRecord>& TovarPrice() {
  static const size_t i = indexOf(TovarPriceTable);
  return objectAt<TovarPriceRecord>(i, TovarPriceTable);
}
Table<TVidRecord>& TVid() {
  static const size_t i = indexOf(TVidTable);
  return objectAt<TVidRecord>(i, TVidTable);
}
Table<VidRecord>& Vid() {
  static const size_t i = indexOf(VidTable);
  return objectAt<VidRecord>(i, VidTable);
}
Table<VidPriceRecord>& VidPrice() {
  static const size_t i = indexOf(VidPriceTable);
  return objectAt<VidPriceRecord>(i, VidPriceTable);
}
Table<CodKBKRecord>& CodKBK() {
  static const size_t i = indexOf(CodKBKTable);
  return objectAt<CodKBKRecord>(i, CodKBKTable);
}
Table<SaveRecord>& Save() {
  static const size_t i = indexOf(SaveTable);
  return objectAt<SaveRecord>(i, SaveTable);
}
// Its file is the one this thread's WorkFileName names, through the binding made in TableObject's
// constructor, so the name has to be set before the table is opened.
Table<WorkFileRecord>& WorkFile() {
  static const size_t i = indexOf(WorkFileTable);
  return objectAt<WorkFileRecord>(i, WorkFileTable);
}
