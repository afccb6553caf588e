#pragma once
// The framework's relation object of one table on one thread: the table's
// links to the tables that refer to it (its children, each with a delete
// rule) and to the tables it refers to (its parents), declared once on first
// use, and the delete that applies the rules.
//
// A delete with relations runs in one transaction over the table and its
// related tables: for each child relation in declared order, children that
// refuse the delete roll everything back; children to be cleared get their
// link set to 0; children to be deleted are deleted depth-first with their
// own relations first. So a refusal met late undoes a cascade done early,
// and other threads and copies of the program see all of the delete or none.

#include <chrono>
#include <utility>
#include <vector>

#include "platform/store/table_access.h"

class TableRelationsBase {
 public:
  explicit TableRelationsBase(TableAccessBase& me);
  virtual ~TableRelationsBase();
  TableRelationsBase(const TableRelationsBase&) = delete;
  TableRelationsBase& operator=(const TableRelationsBase&) = delete;

  TableAccessBase& me() const { return me_; }

  // Declarations, made by addRelations().
  // A child: its records whose leading components of `childKey` hold the
  // values of the link fields (parent field, child field) refer to this
  // table's record.
  void addChild(TableRelationsBase& child, int childKey, std::vector<std::pair<int, int>> links,
                DeleteRule onDelete);
  // A parent: opened together with this table, nothing more.
  void addParent(TableRelationsBase& parent);

  // Opens the table, and with setForceOpen(true) every related table too.
  void setForceOpen(bool on) { forceOpen_ = on; }
  Status open();
  void close();

  enum class Outcome { Done, Cancelled, Failed };
  // Deletes the held record of the table with its relations' rules, asking
  // for a confirmation first when `confirm`.
  Outcome deleteRecord(bool confirm = true);

  // The transaction of a delete (the runtime's logout) and its time-out.
  bool useLogout = true;
  std::chrono::milliseconds logoutTimeout{2000};

 protected:
  // Declares the relations; run once, on the first use of the object, so
  // that every relation object of the thread exists by then.
  virtual void addRelations() {}

 private:
  struct Child {
    TableRelationsBase* relations;
    int key;
    std::vector<std::pair<int, int>> links;
    DeleteRule onDelete;
  };
  enum class Step { Done, Refused, Failed };

  void ensureRelations();
  Step applyRules(const void* parent, std::string& refusedBy, std::string& why);
  void relatedFiles(std::vector<TableFile*>& files);

  TableAccessBase& me_;
  std::vector<Child> children_;
  std::vector<TableRelationsBase*> parents_;
  bool relationsDone_ = false;
  bool forceOpen_ = false;
  bool openedRelated_ = false;
};

// A table opened with every related table for a scope, and closed again on
// every way out of it. As with TableOpen, a file that does not open has told
// the user already, and its uses then fail with NotOpen.
class RelationsOpen {
 public:
  explicit RelationsOpen(TableRelationsBase& relations) : relations_(relations) {
    relations_.setForceOpen(true);
    opened_ = relations_.open() == Status::Ok;
  }
  ~RelationsOpen() {
    if (opened_) relations_.close();
  }
  RelationsOpen(const RelationsOpen&) = delete;
  RelationsOpen& operator=(const RelationsOpen&) = delete;

 private:
  TableRelationsBase& relations_;
  bool opened_ = false;
};
