#pragma once
// A record found by its number, the way most windows and reports read the
// record another one points to: the buffer cleared, the number set, the
// search by the table's key of numbers.

#include "core/tables.h"

// The field and key a table's records are found by their number on, by
// the table's record.
template <class R>
struct NumberKey {
  Long R::*field;
  int key;
};
constexpr NumberKey<BankRecord> numberKey(const BankRecord*) { return {&BankRecord::NUMBER, BAN::BY_NUMBER}; }
constexpr NumberKey<BIKTownRecord> numberKey(const BIKTownRecord*) {
  return {&BIKTownRecord::NUMBER, BTO::BYNUMBER};
}
constexpr NumberKey<ChemRecord> numberKey(const ChemRecord*) { return {&ChemRecord::NUMBER, CHE::BY_NUMBER}; }
constexpr NumberKey<ClientsRecord> numberKey(const ClientsRecord*) {
  return {&ClientsRecord::NOMER, CLI::BY_NUMBER};
}
constexpr NumberKey<EdinizaRecord> numberKey(const EdinizaRecord*) {
  return {&EdinizaRecord::NUMBER, EDI::BY_NUMBER};
}
constexpr NumberKey<FallRecord> numberKey(const FallRecord*) { return {&FallRecord::NUMBER, FAL::BY_NUMBER}; }
constexpr NumberKey<KassRecord> numberKey(const KassRecord*) { return {&KassRecord::NUMBER, KAS::BY_NUMBER}; }
constexpr NumberKey<LizaRecord> numberKey(const LizaRecord*) { return {&LizaRecord::NUMBER, LIZ::BY_NUMBER}; }
constexpr NumberKey<PlatRecord> numberKey(const PlatRecord*) { return {&PlatRecord::NUMBER, PLA::KEY_1}; }
constexpr NumberKey<ShetRecord> numberKey(const ShetRecord*) { return {&ShetRecord::NUMBER, SHE::BY_NUMBER}; }
constexpr NumberKey<TovarRecord> numberKey(const TovarRecord*) {
  return {&TovarRecord::NUMBER, TOV::BY_NUMBER};
}
constexpr NumberKey<VidRecord> numberKey(const VidRecord*) { return {&VidRecord::NUMBER, VID::BY_NUMBER}; }

// `table`'s buffer cleared and holding `number`; the key to search it by.
template <class R>
int HoldNumber(Table<R>& table, Long number) {
  constexpr NumberKey<R> by = numberKey(static_cast<const R*>(nullptr));
  table.clear();
  table.rec.*by.field = number;
  return by.key;
}

// Record `number` of `table` into its buffer, cleared first: Ok, or what
// the search found instead (told to nobody, as tryFetch).
template <class R>
Status FetchByNumber(Table<R>& table, Long number) {
  return table.tryFetch(HoldNumber(table, number));
}

// The same for an operation that writes or totals what it finds: a read
// that fails is told (ReadFailed, naming the table) and returned, never
// taken for a record that is not there; NotFound is told to nobody.
template <class R>
Status LookUpByNumber(Table<R>& table, Long number) {
  return table.fetch(HoldNumber(table, number));
}
