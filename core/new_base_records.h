#pragma once
// The records a new database is given: the defaults and samples a user needs
// to start (price kinds with their formulas, the current settings variant,
// the own enterprise and sample counterparties, persons, goods classifiers,
// units, payment kinds, conventional-unit rates, print sets, sample goods).
// The samples refer to each other by number: the settings variant names
// persons 1 to 5, enterprise 1, activity kind 3 and payment kind 1.

#include <vector>

#include "core/dict/dictionary.h"
#include "platform/runtime/date.h"

// In the order they are written, table by table.
struct NewBaseRecords {
  std::vector<VidPriceRecord> vidPrice;
  SetUpRecord setUp;
  std::vector<CVidRecord> cvid;
  std::vector<ClientsRecord> clients;
  std::vector<VidRecord> vid;
  std::vector<LizaRecord> liza;
  std::vector<TVidRecord> tvid;
  std::vector<MadeRecord> made;
  std::vector<ScladRecord> sclad;
  std::vector<CountryRecord> country;
  std::vector<EdinizaRecord> ediniza;
  std::vector<ChemRecord> chem;
  std::vector<CuueRecord> cuue;
  std::vector<GarantRecord> garant;
  std::vector<NamePriceRecord> namePrice;
  std::vector<NaborRecord> nabor;
  std::vector<PrintNaborRecord> printNabor;
  std::vector<TovarRecord> tovar;
  std::vector<TovarPriceRecord> tovarPrice;
  std::vector<PackagingRecord> packaging;
};

// The activity kinds start on `workDate`; the rates are of `workDate` at
// about `now`, a second apart so that the date-and-time key keeps all three,
// the current one the latest.
NewBaseRecords MakeNewBaseRecords(Date workDate, Time now);
