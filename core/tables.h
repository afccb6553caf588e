#pragma once
// This thread's tables: for each table of the dictionary one object that is
// its record buffer, its access object and (through relations()) its
// relation object. A procedure reaches them by the table's label:
//
//   auto& shet = Shet();
//   shet.rec.YEAR = GetWorkDate().year();
//   shet.rec.ACTIONX = 2;
//   if (shet.addNumbered() != Status::Ok) return;   // numbered and added
//   …
//   if (shet.deleteWithRelations() == TableRelationsBase::Outcome::Done) …
//
// Every thread has its own set (Clients2 and Shet2 are objects of their own
// over the files of Clients and Shet, so that two records of one file can be
// held at once). Threads started by the runtime get theirs when they start,
// once InstallThreadDictionary has been called; thread 1 gets its own
// through InitDictionary as the frame starts (app/frame/main_frame.cpp),
// after the error reporter is ready.
// Each set is freed when its thread ends.
//
// Save's records travel in the Save container (platform/store/save_file.h);
// its object here carries the buffer and the thread's SaveFileName only.

#include <memory>

#include "core/dict/dictionary.h"
#include "platform/store/table_access.h"
#include "platform/store/table_relations.h"

// The relation object of a table of the dictionary: its relations as the
// dictionary declares them. A second view of a file obeys the rules of both
// views: a record of Clients is the same whether it is deleted through
// Clients or through Clients2, and whatever protects it in one role
// protects it in the other.
class DictionaryRelations : public TableRelationsBase {
 public:
  using TableRelationsBase::TableRelationsBase;

 protected:
  void addRelations() override;
};

class TableObject : public TableAccessBase {
 public:
  TableObject(const TableDesc& desc, void* record);
  ~TableObject() override;

  DictionaryRelations& relations() { return relations_; }
  // Deletes the held record with the rules of the table's relations.
  TableRelationsBase::Outcome deleteWithRelations(bool confirm = true) {
    return relations_.deleteRecord(confirm);
  }

 private:
  DictionaryRelations relations_;
};

template <class R>
class Table : public TableObject {
 public:
  explicit Table(const TableDesc& desc) : TableObject(desc, &rec) {}
  R rec{};
};

// What a half-made record takes with it when a start removes it
// (setHalfMadeRelations), given to the store once: before any thread opens
// the file, whose first open in the process sweeps.
void KnowHalfMadeRelations();
// Builds the calling thread's table objects (nothing when they exist), the
// relations above known first.
void InitDictionary();
// Frees them (nothing when there are none).
void KillDictionary();
// Registers the thread start and end hooks that build every thread's table
// objects but thread 1's and free them at its end, and set up the thread's
// variables (core/program_state.h). Call once at process start, before the
// first thread; later calls do nothing.
void InstallThreadDictionary();
// Whether the calling thread has its table objects.
bool DictionaryReady();

// The calling thread's object of a table, by its declaration. A thread that
// has none yet gets its set first (and a note in the developer's log: a
// procedure should find them ready).
TableObject& TableOf(const TableDesc& table);

Table<BankRecord>& Bank();
Table<BIKCodeRecord>& BIKCode();
Table<BIKTownRecord>& BIKTown();
Table<ChemRecord>& Chem();
Table<ClientsRecord>& Clients();
Table<ClientsRecord>& Clients2();
Table<CountryRecord>& Country();
Table<CuueRecord>& Cuue();
Table<CVidRecord>& CVid();
Table<EdinizaRecord>& Ediniza();
Table<FallRecord>& Fall();
Table<GarantRecord>& Garant();
Table<KassRecord>& Kass();
Table<LizaRecord>& Liza();
Table<MadeRecord>& Made();
Table<NaborRecord>& Nabor();
Table<NamePriceRecord>& NamePrice();
Table<PackagingRecord>& Packaging();
Table<PlatRecord>& Plat();
Table<PrintNaborRecord>& PrintNabor();
Table<RTestRecord>& RTest();
Table<ScladRecord>& Sclad();
Table<SetUpRecord>& SetUp();
Table<ShetRecord>& Shet();
Table<ShetRecord>& Shet2();
Table<SpisokRecord>& Spisok();
Table<TovarRecord>& Tovar();
Table<TovarPriceRecord>& TovarPrice();
Table<TVidRecord>& TVid();
Table<VidRecord>& Vid();
Table<VidPriceRecord>& VidPrice();
Table<CodKBKRecord>& CodKBK();
Table<SaveRecord>& Save();
Table<WorkFileRecord>& WorkFile();
