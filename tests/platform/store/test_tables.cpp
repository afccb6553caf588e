/*
 * Describes the test tables as data: each descriptor ties a record struct's members to field names
 * and lists the keys built on them. Callers and keys refer to fields and keys by the enumerators
 * in the header, so every list here must keep the order of its enum. Doc2 and Party2 are second
 * views: they repeat the file, fields and keys of the first table and point to it through aliasOf.
 */
#include "tests/platform/store/test_tables.h"

namespace {

// autoNumber is the one-based position of the key part that is numbered automatically, and 0 means
// none: 3 in BY_YEAR picks NOMER, numbered within YEAR and ACTION. The name is passed twice
// because the last member is the key's descriptive text, for which these keys just repeat the
// name.
KeyDesc key(std::string_view name, KeyKind kind, std::vector<KeyPart> parts, int autoNumber = 0,
            bool optional = true) {
  return KeyDesc{name, kind, optional, std::move(parts), autoNumber, name};
}

// The order is that of DOC::Field: PARTY is 12 there and the thirteenth entry here. An entry
// inserted in the middle without the same change to the enum would make keys and relations use the
// wrong field.
std::vector<FieldDesc> docFields() {
  return {
      field("NUMBER", &DocRecord::NUMBER),   field("YEAR", &DocRecord::YEAR),
      field("ACTION", &DocRecord::ACTION),   field("NOMER", &DocRecord::NOMER),
      field("NAME", &DocRecord::NAME),       field("SUM", &DocRecord::SUM),
      field("CURRENT", &DocRecord::CURRENT), field("DATEX", &DocRecord::DATEX),
      field("BIG", &DocRecord::BIG),         field("R", &DocRecord::R),
      field("TIMEX", &DocRecord::TIMEX),     field("SHORT", &DocRecord::SHORT),
      field("PARTY", &DocRecord::PARTY),     field("OWN", &DocRecord::OWN),
  };
}

std::vector<KeyDesc> docKeys() {
  using namespace DOC;
  // Positions follow DOC::Key, so BY_PARTY, the seventh entry, is 6. A true after a field makes
  // that part descending: in BY_CURRENT a record with 2 comes before one with 1.
  return {
      key("BY_NUMBER", KeyKind::Primary, {{NUMBER}}, 1),
      key("BY_YEAR", KeyKind::Duplicates, {{YEAR}, {ACTION}, {NOMER}}, 3),
      key("BY_NAME", KeyKind::Unique, {{NAME}}),
      key("BY_CURRENT", KeyKind::Duplicates, {{CURRENT, true}}),
      key("BY_DATE", KeyKind::Duplicates, {{DATEX}, {NOMER}}, 0, /*optional=*/false),
      key("BY_SUM", KeyKind::Duplicates, {{SUM, true}, {NOMER}}),
      key("BY_PARTY", KeyKind::Duplicates, {{PARTY}}),
      key("BY_OWN", KeyKind::Duplicates, {{OWN}}),
  };
}

}  // namespace

const TableDesc DocTable{.label = "Doc",
                         .prefix = "DOC",
                         .file = "td01.dat",
                         .recordLength = 0,
                         .structSize = sizeof(DocRecord),
                         .fields = docFields(),
                         .keys = docKeys()};

// Built from the same functions as DocTable, so both views of the file keep the same layout.
const TableDesc Doc2Table{.label = "Doc2",
                          .prefix = "DO2",
                          .file = "td01.dat",
                          .recordLength = 0,
                          .structSize = sizeof(DocRecord),
                          .fields = docFields(),
                          .keys = docKeys(),
                          .aliasOf = &DocTable};

// NPP is numbered separately within each DOC, and the leading DOC lets a walk be limited to one
// document's lines in NPP order.
const TableDesc LineTable{.label = "Line",
                          .prefix = "LIN",
                          .file = "td02.dat",
                          .recordLength = 0,
                          .structSize = sizeof(LineRecord),
                          .fields = {field("DOC", &LineRecord::DOC), field("NPP", &LineRecord::NPP),
                                     field("NAME", &LineRecord::NAME), field("QTY", &LineRecord::QTY)},
                          .keys = {key("BY_DOC", KeyKind::Duplicates, {{LIN::DOC}, {LIN::NPP}}, 2)}};

// Without keys there is no key order to walk and nothing to fetch by.
const TableDesc ScratchTable{
    .label = "Scratch",
    .prefix = "SCR",
    .file = "",
    .recordLength = 0,
    .structSize = sizeof(ScratchRecord),
    .fields = {field("NUMBER", &ScratchRecord::NUMBER), field("NAME", &ScratchRecord::NAME),
               field("QTY", &ScratchRecord::QTY)},
    .keys = {}};

namespace {

std::vector<FieldDesc> partyFields() {
  return {field("NOMER", &PartyRecord::NOMER), field("NAME", &PartyRecord::NAME)};
}

std::vector<KeyDesc> partyKeys() { return {key("BY_NUMBER", KeyKind::Primary, {{PAR::NOMER}}, 1)}; }

}  // namespace

const TableDesc PartyTable{.label = "Party",
                           .prefix = "PAR",
                           .file = "td03.dat",
                           .recordLength = 0,
                           .structSize = sizeof(PartyRecord),
                           .fields = partyFields(),
                           .keys = partyKeys()};

// Lets a document link to two parties at once, PARTY through one view and OWN through the other,
// each with its own buffer.
const TableDesc Party2Table{.label = "Party2",
                            .prefix = "PA2",
                            .file = "td03.dat",
                            .recordLength = 0,
                            .structSize = sizeof(PartyRecord),
                            .fields = partyFields(),
                            .keys = partyKeys(),
                            .aliasOf = &PartyTable};

// BY_DOC allows duplicates so that several payments can name one document; the document's
// relations find them by this key.
const TableDesc PayTable{.label = "Pay",
                         .prefix = "PAY",
                         .file = "td04.dat",
                         .recordLength = 0,
                         .structSize = sizeof(PayRecord),
                         .fields = {field("NUMBER", &PayRecord::NUMBER), field("DOC", &PayRecord::DOC)},
                         .keys = {key("BY_NUMBER", KeyKind::Primary, {{PAY::NUMBER}}, 1),
                                  key("BY_DOC", KeyKind::Duplicates, {{PAY::DOC}})}};

// The key is written out instead of made by key() because its description differs from its name.
// The pair is primary: (1, 1) and (3, 1) can stand together, but a second (1, 1) cannot.
const TableDesc EntryTable{
    .label = "Entry",
    .prefix = "ENT",
    .file = "td05.dat",
    .recordLength = 0,
    .structSize = sizeof(EntryRecord),
    .fields = {field("SET", &EntryRecord::SET), field("PRIORITET", &EntryRecord::PRIORITET)},
    .keys = {KeyDesc{"BY_SET", KeyKind::Primary, true, {{ENT::SET}, {ENT::PRIORITET}}, 2, "По набору"}}};
