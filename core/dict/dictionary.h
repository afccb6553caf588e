#pragma once
// The data dictionary: every table of the program and the relations between
// them, declared once as data.

#include <vector>

#include "core/dict/bank_directory.h"
#include "core/dict/clients.h"
#include "core/dict/column_layout.h"
#include "core/dict/currency.h"
#include "core/dict/goods.h"
#include "core/dict/goods_classes.h"
#include "core/dict/payments.h"
#include "core/dict/print_sets.h"
#include "core/dict/references.h"
#include "core/dict/save.h"
#include "core/dict/scratch.h"
#include "core/dict/setup.h"
#include "core/dict/stock.h"
#include "platform/store/schema.h"

// The 34 tables in the order of their files, tx01.dat … tx30.dat, with each
// second view (Clients2, Shet2) right after its first view, then Save and
// WorkFile, whose files are named at run time.
const std::vector<const TableDesc*>& AllTables();

// Every relation, parent by parent, each parent's in the order it declares
// them; a delete applies a parent's rules in this order.
const std::vector<RelationDesc>& Relations();

// The parents a child table names, in its declared order. They carry no rule:
// they only open along with the child.
struct ParentList {
  const TableDesc* child;
  std::vector<const TableDesc*> parents;
};
const std::vector<ParentList>& RelationParents();

// A parent's relations to its children, in declared order.
std::vector<const RelationDesc*> ChildRelations(const TableDesc& parent);
// The parents a child lists; none for a table that lists none.
const std::vector<const TableDesc*>& ParentsOf(const TableDesc& child);
