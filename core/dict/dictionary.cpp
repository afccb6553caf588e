/*
 * Gathers the table descriptors into one list and declares how the tables depend on each other,
 * seen from both sides. Relations() goes from parent to child and carries the delete rules;
 * RelationParents() goes from child to parents and carries none. The two are written out
 * separately but name the same pairs, so a new relation needs an entry in both. ChildRelations()
 * and ParentsOf() search these lists by the address of a descriptor, so they must be given the
 * global table object, not a copy of it.
 */
#include "core/dict/dictionary.h"

// The list holds addresses only, so building it reads nothing from the descriptors. The second
// views share a file with the table before them: code that handles each file once must skip
// entries with aliasOf set.
const std::vector<const TableDesc*>& AllTables() {
  static const std::vector<const TableDesc*> tables{
      &BankTable,        // tx01
      &BIKCodeTable,     // tx02
      &BIKTownTable,     // tx03
      &ChemTable,        // tx04
      &ClientsTable,     // tx05
      &Clients2Table,    // tx05, second view
      &CountryTable,     // tx06
      &CuueTable,        // tx07
      &CVidTable,        // tx08
      &EdinizaTable,     // tx09
      &FallTable,        // tx10
      &GarantTable,      // tx11
      &KassTable,        // tx12
      &LizaTable,        // tx13
      &MadeTable,        // tx14
      &NaborTable,       // tx15
      &NamePriceTable,   // tx16
      &PackagingTable,   // tx17
      &PlatTable,        // tx18
      &PrintNaborTable,  // tx19
      &RTestTable,       // tx20
      &ScladTable,       // tx21
      &SetUpTable,       // tx22
      &ShetTable,        // tx23
      &Shet2Table,       // tx23, second view
      &SpisokTable,      // tx24
      &TovarTable,       // tx25
      &TovarPriceTable,  // tx26
      &TVidTable,        // tx27
      &VidTable,         // tx28
      &VidPriceTable,    // tx29
      &CodKBKTable,      // tx30
      &SaveTable,       &WorkFileTable,
  };
  return tables;
}

// A row reads: parent, child, the child's key to search by, the parent's field, the child's field
// that holds its value, and the rule. The key has to begin with that child field, as CLI::BY_VID
// begins with CVID.
const std::vector<RelationDesc>& Relations() {
  using enum DeleteRule;
  // Order matters within a parent. For TovarTable the prices and packagings are removed before the
  // document lines are checked, so an item still used on a line is refused only after those
  // deletes, and the rollback must bring them back.
  static const std::vector<RelationDesc> relations{
      {&NaborTable, &PrintNaborTable, PNB::BYNUMBER, NAB::NUMBER, PNB::NUMBER, Cascade},

      {&VidTable, &SetUpTable, SET::BY_VID, VID::NUMBER, SET::VID, Restrict},
      {&VidTable, &FallTable, FAL::BY_VID, VID::NUMBER, FAL::VID, Restrict},
      {&VidTable, &BankTable, BAN::BY_VID, VID::NUMBER, BAN::VID, Restrict},
      {&VidTable, &KassTable, KAS::BY_VID, VID::NUMBER, KAS::VID, Restrict},
      {&VidTable, &ShetTable, SHE::BY_VID, VID::NUMBER, SHE::VID, Restrict},
      {&VidTable, &PlatTable, PLA::BY_VID, VID::NUMBER, PLA::VID, Restrict},

      {&CVidTable, &ClientsTable, CLI::BY_VID, CVI::NUMBER, CLI::CVID, Restrict},

      // Clients as the counterparty of a document.
      {&ClientsTable, &FallTable, FAL::BY_POTREB, CLI::NOMER, FAL::POTREB, Restrict},
      {&ClientsTable, &BankTable, BAN::BY_POTREB, CLI::NOMER, BAN::POTREB, Restrict},
      {&ClientsTable, &KassTable, KAS::BY_POTREB, CLI::NOMER, KAS::POTREB, Restrict},
      {&ClientsTable, &ShetTable, SHE::BY_POTREB, CLI::NOMER, SHE::POTREB, Restrict},
      {&ClientsTable, &PlatTable, PLA::BY_POTREB, CLI::NOMER, PLA::POTREB, Restrict},

      // The same file as the own enterprise.
      {&Clients2Table, &FallTable, FAL::BY_PAY, CL2::NOMER, FAL::PAY, Restrict},
      {&Clients2Table, &BankTable, BAN::BY_PAY, CL2::NOMER, BAN::PAY, Restrict},
      {&Clients2Table, &KassTable, KAS::BY_PAY, CL2::NOMER, KAS::PAY, Restrict},
      {&Clients2Table, &ShetTable, SHE::BY_PAY, CL2::NOMER, SHE::PAY, Restrict},
      {&Clients2Table, &PlatTable, PLA::BY_PAY, CL2::NOMER, PLA::PAY, Restrict},
      {&Clients2Table, &SetUpTable, SET::BY_PAY, CL2::NOMER, SET::PAY, Restrict},

      // Payments outlive the document they paid; its lines do not.
      {&ShetTable, &FallTable, FAL::BY_SHET, SHE::NUMBER, FAL::SHET, Clear},
      {&ShetTable, &BankTable, BAN::BY_SHET, SHE::NUMBER, BAN::SHET, Clear},
      {&ShetTable, &KassTable, KAS::BY_SHET, SHE::NUMBER, KAS::SHET, Clear},
      {&ShetTable, &SpisokTable, SPI::BY_NUMBER, SHE::NUMBER, SPI::NUMBER, Cascade},

      {&BIKTownTable, &BIKCodeTable, BIK::BY_TOWN, BTO::NUMBER, BIK::TOWN, Restrict},

      {&NamePriceTable, &TovarPriceTable, TPR::BY_PTOVAR, NPR::NUMBER, TPR::PRICE, Restrict},

      {&GarantTable, &TovarTable, TOV::BY_GARANT, GAR::NUMBER, TOV::GARANT, Restrict},
      {&ScladTable, &TovarTable, TOV::BY_SCLAD, SCL::NUMBER, TOV::SCLAD, Restrict},
      {&MadeTable, &TovarTable, TOV::BY_MADE, MAD::NUMBER, TOV::MADE, Restrict},
      {&TVidTable, &TovarTable, TOV::BY_TVID, TVI::NUMBER, TOV::TVID, Restrict},

      {&TovarTable, &TovarPriceTable, TPR::BY_TPRICE, TOV::NUMBER, TPR::TOVAR, Cascade},
      {&TovarTable, &PackagingTable, PAC::BY_TOVAR, TOV::NUMBER, PAC::TOVAR, Cascade},
      {&TovarTable, &SpisokTable, SPI::BY_TOVAR, TOV::NUMBER, SPI::TOVAR, Restrict},

      // The packagings in a unit go before the goods items are looked at: a
      // unit still used by an item is refused and the transaction rolls back.
      {&EdinizaTable, &PackagingTable, PAC::BY_EDINIZA, EDI::NUMBER, PAC::EDINIZA, Cascade},
      {&EdinizaTable, &TovarTable, TOV::BY_EDIN, EDI::NUMBER, TOV::ED, Restrict},

      {&LizaTable, &SetUpTable, SET::BY_LIZO, LIZ::NUMBER, SET::LNOPRINT, Restrict},
      {&LizaTable, &ClientsTable, CLI::BY_LIZO, LIZ::NUMBER, CLI::L0, Restrict},
      {&LizaTable, &KassTable, KAS::BY_LIZA, LIZ::NUMBER, KAS::LIZ, Restrict},
      {&LizaTable, &ShetTable, SHE::BY_LIZO, LIZ::NUMBER, SHE::L3, Restrict},

      {&ChemTable, &SetUpTable, SET::BY_CHEM, CHE::NUMBER, SET::CHEM_VID, Restrict},
      {&ChemTable, &PlatTable, PLA::BYCHEM, CHE::NUMBER, PLA::CHEM_VID, Restrict},
  };
  return relations;
}

// A child has one entry here, with all its parents in it, because ParentsOf() stops at the first
// match. Both views of Clients are listed where a document names a counterparty and an own
// enterprise.
const std::vector<ParentList>& RelationParents() {
  static const std::vector<ParentList> lists{
      {&SetUpTable, {&VidTable, &ChemTable, &LizaTable, &Clients2Table}},
      {&PrintNaborTable, {&NaborTable}},
      {&ClientsTable, {&LizaTable, &CVidTable}},
      {&SpisokTable, {&TovarTable, &ShetTable}},
      {&ShetTable, {&LizaTable, &ClientsTable, &Clients2Table, &VidTable}},
      {&KassTable, {&ShetTable, &LizaTable, &VidTable, &ClientsTable, &Clients2Table}},
      {&TovarPriceTable, {&NamePriceTable, &TovarTable}},
      {&FallTable, {&ShetTable, &ClientsTable, &Clients2Table, &VidTable}},
      {&BIKCodeTable, {&BIKTownTable}},
      {&PlatTable, {&ChemTable, &Clients2Table, &VidTable, &ClientsTable}},
      {&PackagingTable, {&TovarTable, &EdinizaTable}},
      {&TovarTable, {&GarantTable, &MadeTable, &ScladTable, &TVidTable, &EdinizaTable}},
      {&BankTable, {&VidTable, &ClientsTable, &Clients2Table, &ShetTable}},
  };
  return lists;
}

// The views count as different parents: ClientsTable gives the five relations through POTREB,
// Clients2Table the six through PAY. A caller that needs every use of a client must ask for both.
// Shet2Table has no relations of its own and gives an empty result.
std::vector<const RelationDesc*> ChildRelations(const TableDesc& parent) {
  std::vector<const RelationDesc*> found;
  // The loop variable must stay a reference: the pointers collected point into the static list and
  // so outlive this call, while pointers to a copy would dangle.
  for (const RelationDesc& r : Relations())
    if (r.parent == &parent) found.push_back(&r);
  return found;
}

const std::vector<const TableDesc*>& ParentsOf(const TableDesc& child) {
  // Static because the function returns a reference: a table without parents, such as
  // BIKTownTable, gets this empty list, which must still exist after the return.
  static const std::vector<const TableDesc*> none;
  for (const ParentList& list : RelationParents())
    if (list.child == &child) return list.parents;
  return none;
}
