/*
 * Checks how the tables are linked: which parent points to which child, through which key and
 * fields, and under which delete rule. The expected links are written by name and compared as text
 * with the index-based descriptors from Relations(). Further tests look at the same links from
 * each end, through ChildRelations, ParentsOf and RelationParents, and require the views to agree.
 * Order counts in the lists, except where the parents are compared as sets.
 */
#include "core/dict/dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// Finds a table by its label with a linear search. An unknown label throws, so a misspelt row in
// the expected data fails its own test with that label in the message.
const TableDesc& table(std::string_view label) {
  for (const TableDesc* t : AllTables())
    if (t->label == label) return *t;
  throw std::invalid_argument(std::string(label));
}

// Each relation by names: parent, child, the child's key, parent field =
// child field, and what deleting the parent does.
struct Link {
  const char* parent;
  const char* child;
  // Kept as names, while RelationDesc holds indexes into the key and field lists. A row therefore
  // stays right when a field is inserted before the linked one.
  const char* childKey;
  const char* parentField;
  const char* childField;
  DeleteRule onDelete;
};

// Turns the indexes of a relation into names, giving for example "Shet->Spisok BY_NUMBER
// NUMBER=NUMBER rule " followed by the number of the rule.
std::string describe(const RelationDesc& r) {
  return std::string(r.parent->label) + "->" + std::string(r.child->label) + " " +
         std::string(r.child->keys[r.childKey].name) + " " +
         std::string(r.parent->fields[r.parentField].name) + "=" +
         std::string(r.child->fields[r.childField].name) + " rule " + std::to_string(int(r.onDelete));
}

// Must build exactly the same text as the overload above. A change of format in only one of them
// makes all the rows differ.
std::string describe(const Link& l) {
  return std::string(l.parent) + "->" + l.child + " " + l.childKey + " " + l.parentField + "=" +
         l.childField + " rule " + std::to_string(int(l.onDelete));
}

TEST(Relations, InTheOrderEachParentDeclaresThem) {
  using enum DeleteRule;
  // The rule belongs to the link and not to the child: Spisok is under Cascade from Shet but under
  // Restrict from Tovar. Rows of one parent stand together, and their order is part of what is
  // checked.
  const Link expected[] = {
      {"Nabor", "PrintNabor", "BYNUMBER", "NUMBER", "NUMBER", Cascade},
      {"Vid", "SetUp", "BY_VID", "NUMBER", "VID", Restrict},
      {"Vid", "Fall", "BY_VID", "NUMBER", "VID", Restrict},
      {"Vid", "Bank", "BY_VID", "NUMBER", "VID", Restrict},
      {"Vid", "Kass", "BY_VID", "NUMBER", "VID", Restrict},
      {"Vid", "Shet", "BY_VID", "NUMBER", "VID", Restrict},
      {"Vid", "Plat", "BY_VID", "NUMBER", "VID", Restrict},
      {"CVid", "Clients", "BY_VID", "NUMBER", "CVID", Restrict},
      {"Clients", "Fall", "BY_POTREB", "NOMER", "POTREB", Restrict},
      {"Clients", "Bank", "BY_POTREB", "NOMER", "POTREB", Restrict},
      {"Clients", "Kass", "BY_POTREB", "NOMER", "POTREB", Restrict},
      {"Clients", "Shet", "BY_POTREB", "NOMER", "POTREB", Restrict},
      {"Clients", "Plat", "BY_POTREB", "NOMER", "POTREB", Restrict},
      {"Clients2", "Fall", "BY_PAY", "NOMER", "PAY", Restrict},
      {"Clients2", "Bank", "BY_PAY", "NOMER", "PAY", Restrict},
      {"Clients2", "Kass", "BY_PAY", "NOMER", "PAY", Restrict},
      {"Clients2", "Shet", "BY_PAY", "NOMER", "PAY", Restrict},
      {"Clients2", "Plat", "BY_PAY", "NOMER", "PAY", Restrict},
      {"Clients2", "SetUp", "BY_PAY", "NOMER", "PAY", Restrict},
      {"Shet", "Fall", "BY_SHET", "NUMBER", "SHET", Clear},
      {"Shet", "Bank", "BY_SHET", "NUMBER", "SHET", Clear},
      {"Shet", "Kass", "BY_SHET", "NUMBER", "SHET", Clear},
      {"Shet", "Spisok", "BY_NUMBER", "NUMBER", "NUMBER", Cascade},
      {"BIKTown", "BIKCode", "BY_TOWN", "NUMBER", "TOWN", Restrict},
      {"NamePrice", "TovarPrice", "BY_PTOVAR", "NUMBER", "PRICE", Restrict},
      {"Garant", "Tovar", "BY_GARANT", "NUMBER", "GARANT", Restrict},
      {"Sclad", "Tovar", "BY_SCLAD", "NUMBER", "SCLAD", Restrict},
      {"Made", "Tovar", "BY_MADE", "NUMBER", "MADE", Restrict},
      {"TVid", "Tovar", "BY_TVID", "NUMBER", "TVID", Restrict},
      {"Tovar", "TovarPrice", "BY_TPRICE", "NUMBER", "TOVAR", Cascade},
      {"Tovar", "Packaging", "BY_TOVAR", "NUMBER", "TOVAR", Cascade},
      {"Tovar", "Spisok", "BY_TOVAR", "NUMBER", "TOVAR", Restrict},
      {"Ediniza", "Packaging", "BY_EDINIZA", "NUMBER", "EDINIZA", Cascade},
      {"Ediniza", "Tovar", "BY_EDIN", "NUMBER", "ED", Restrict},
      {"Liza", "SetUp", "BY_LIZO", "NUMBER", "LNOPRINT", Restrict},
      {"Liza", "Clients", "BY_LIZO", "NUMBER", "L0", Restrict},
      {"Liza", "Kass", "BY_LIZA", "NUMBER", "LIZ", Restrict},
      {"Liza", "Shet", "BY_LIZO", "NUMBER", "L3", Restrict},
      {"Chem", "SetUp", "BY_CHEM", "NUMBER", "CHEM_VID", Restrict},
      {"Chem", "Plat", "BYCHEM", "NUMBER", "CHEM_VID", Restrict},
  };
  // Comparing two lists of text checks content, count and order at once, and a failure prints
  // readable links instead of raw structs.
  std::vector<std::string> want, got;
  for (const Link& l : expected) want.push_back(describe(l));
  for (const RelationDesc& r : Relations()) got.push_back(describe(r));
  EXPECT_EQ(got, want);
}

// The rules that let a link be followed through keys: the child's key starts with the linking
// field, and the parent field is the whole primary key.
TEST(Relations, ChildKeyIsLedByTheLinkAndTheParentFieldIsItsIdentity) {
  for (const RelationDesc& r : Relations()) {
    SCOPED_TRACE(describe(r));
    // The checked at() throws on a key index outside the child's list instead of reading past it.
    const KeyDesc& key = r.child->keys.at(r.childKey);
    // The link has to be the first part, so that the children of one parent lie together in key
    // order. Spisok's BY_NUMBER starts with NUMBER, and its numbered part NPP comes after it.
    EXPECT_EQ(key.parts.front().field, r.childField);
    const auto primary = std::find_if(r.parent->keys.begin(), r.parent->keys.end(),
                                      [](const KeyDesc& k) { return k.kind == KeyKind::Primary; });
    // Stops here for a parent without a primary key, since the next checks read through this
    // iterator.
    ASSERT_NE(primary, r.parent->keys.end());
    // A single part means that the one value stored in the child is enough to identify the parent
    // record.
    EXPECT_EQ(primary->parts.size(), 1u);
    EXPECT_EQ(primary->parts.front().field, r.parentField);
    // Both ends have the same type, so a link value is the same number on either side.
    EXPECT_EQ(r.parent->fields[r.parentField].type, FieldType::Long);
    EXPECT_EQ(r.child->fields[r.childField].type, FieldType::Long);
  }
}

// The number of links in which a table is the parent, then the number in which it is the child.
struct RelationCount {
  const char* label;
  int children;
  int parents;
};
// Found by the test framework when it prints a parameter, which shows the label instead of the
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const RelationCount& c) { return os << c.label; }

class RelationCounts : public testing::TestWithParam<RelationCount> {};

TEST_P(RelationCounts, PerTable) {
  const RelationCount& c = GetParam();
  const TableDesc& t = table(c.label);
  // Tables without links are looked up as well, so both functions must give an empty list for
  // them, as for Country with 0 and 0.
  EXPECT_EQ(int(ChildRelations(t).size()), c.children);
  EXPECT_EQ(int(ParentsOf(t).size()), c.parents);
}

// Each relation has one parent and one child, so both columns add up to 40, the number of rows in
// the list of links above. Adding a relation changes one number in each column. A second view has
// counts of its own: Clients is a child twice, Clients2 never.
INSTANTIATE_TEST_SUITE_P(Dictionary, RelationCounts,
                         testing::Values(RelationCount{"SetUp", 0, 4}, RelationCount{"Country", 0, 0},
                                         RelationCount{"PrintNabor", 0, 1}, RelationCount{"Nabor", 1, 0},
                                         RelationCount{"Vid", 6, 0}, RelationCount{"CVid", 1, 0},
                                         RelationCount{"Clients", 5, 2}, RelationCount{"RTest", 0, 0},
                                         RelationCount{"Spisok", 0, 2}, RelationCount{"Shet", 4, 4},
                                         RelationCount{"Kass", 0, 5}, RelationCount{"TovarPrice", 0, 2},
                                         RelationCount{"Fall", 0, 4}, RelationCount{"BIKCode", 0, 1},
                                         RelationCount{"BIKTown", 1, 0}, RelationCount{"NamePrice", 1, 0},
                                         RelationCount{"VidPrice", 0, 0}, RelationCount{"Save", 0, 0},
                                         RelationCount{"CodKBK", 0, 0}, RelationCount{"Plat", 0, 4},
                                         RelationCount{"Clients2", 6, 0}, RelationCount{"Shet2", 0, 0},
                                         RelationCount{"Garant", 1, 0}, RelationCount{"Cuue", 0, 0},
                                         RelationCount{"Sclad", 1, 0}, RelationCount{"Packaging", 0, 2},
                                         RelationCount{"WorkFile", 0, 0}, RelationCount{"Tovar", 3, 5},
                                         RelationCount{"Made", 1, 0}, RelationCount{"Ediniza", 2, 0},
                                         RelationCount{"Liza", 4, 0}, RelationCount{"Chem", 2, 0},
                                         RelationCount{"TVid", 1, 0}, RelationCount{"Bank", 0, 4}));

TEST(Relations, ParentsListedByEachChildInDeclaredOrder) {
  // This order is separate from that of the relations. Plat names Chem first, although the link
  // from Chem to Plat is the last one in Relations(). Tables that are nobody's child must have no
  // entry at all.
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
      {"SetUp", {"Vid", "Chem", "Liza", "Clients2"}},
      {"PrintNabor", {"Nabor"}},
      {"Clients", {"Liza", "CVid"}},
      {"Spisok", {"Tovar", "Shet"}},
      {"Shet", {"Liza", "Clients", "Clients2", "Vid"}},
      {"Kass", {"Shet", "Liza", "Vid", "Clients", "Clients2"}},
      {"TovarPrice", {"NamePrice", "Tovar"}},
      {"Fall", {"Shet", "Clients", "Clients2", "Vid"}},
      {"BIKCode", {"BIKTown"}},
      {"Plat", {"Chem", "Clients2", "Vid", "Clients"}},
      {"Packaging", {"Tovar", "Ediniza"}},
      {"Tovar", {"Garant", "Made", "Sclad", "TVid", "Ediniza"}},
      {"Bank", {"Vid", "Clients", "Clients2", "Shet"}},
  };
  std::vector<std::pair<std::string, std::vector<std::string>>> got;
  for (const ParentList& list : RelationParents()) {
    std::vector<std::string> parents;
    for (const TableDesc* p : list.parents) parents.emplace_back(p->label);
    got.emplace_back(std::string(list.child->label), parents);
  }
  EXPECT_EQ(got, expected);
}

// A child opens exactly the tables whose deletes look at it.
TEST(Relations, ListedParentsAreTheParentsOfTheRelations) {
  for (const TableDesc* child : AllTables()) {
    SCOPED_TRACE(child->label);
    // Sets are used because the two sources order the parents differently; only membership is
    // compared here.
    std::set<const TableDesc*> fromRelations;
    for (const RelationDesc& r : Relations())
      if (r.child == child) fromRelations.insert(r.parent);
    const auto& listed = ParentsOf(*child);
    EXPECT_EQ(std::set<const TableDesc*>(listed.begin(), listed.end()), fromRelations);
  }
}

TEST(Relations, ChildRelationsKeepTheDeclaredOrder) {
  // Ediniza has a Cascade link and a Restrict link, so the order of its children decides which is
  // handled first.
  std::vector<std::string> children;
  for (const RelationDesc* r : ChildRelations(EdinizaTable)) children.emplace_back(r->child->label);
  // The packagings are deleted before the goods items are looked at; a refusal
  // there rolls the whole delete back.
  EXPECT_EQ(children, (std::vector<std::string>{"Packaging", "Tovar"}));
  // A second view does not inherit links: Shet is the parent in four relations, Shet2 in none.
  EXPECT_TRUE(ChildRelations(Shet2Table).empty());
}

}  // namespace
