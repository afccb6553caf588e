#include "platform/store/table_relations.h"

#include <cstddef>
#include <memory>

#include "platform/store/transaction.h"

namespace {

// A record of any table, aligned as record structs need.
class RecordBuffer {
 public:
  explicit RecordBuffer(const TableDesc& desc)
      : memory_(new std::max_align_t[desc.structSize / sizeof(std::max_align_t) + 1]) {
    clearFields(get(), desc);
  }
  void* get() const { return memory_.get(); }

 private:
  std::unique_ptr<std::max_align_t[]> memory_;
};

}  // namespace

TableRelationsBase::TableRelationsBase(TableAccessBase& me) : me_(me) {}

TableRelationsBase::~TableRelationsBase() = default;

void TableRelationsBase::addChild(TableRelationsBase& child, int childKey,
                                  std::vector<std::pair<int, int>> links, DeleteRule onDelete) {
  children_.push_back(Child{&child, childKey, std::move(links), onDelete});
}

void TableRelationsBase::addParent(TableRelationsBase& parent) { parents_.push_back(&parent); }

void TableRelationsBase::ensureRelations() {
  if (relationsDone_) return;
  relationsDone_ = true;
  addRelations();
}

Status TableRelationsBase::open() {
  ensureRelations();
  Status s = me_.open();
  if (s != Status::Ok || !forceOpen_ || openedRelated_) return s;
  openedRelated_ = true;
  // A related table that does not open has told the user (TableFile::open);
  // a delete then fails on it and says so, and what shows it shows nothing.
  for (Child& c : children_) (void)c.relations->me().open();
  for (TableRelationsBase* p : parents_) (void)p->me().open();
  return s;
}

void TableRelationsBase::close() {
  me_.close();
  if (!openedRelated_) return;
  openedRelated_ = false;
  for (Child& c : children_) c.relations->me().close();
  for (TableRelationsBase* p : parents_) p->me().close();
}

void TableRelationsBase::relatedFiles(std::vector<TableFile*>& files) {
  files.push_back(&me_.file());
  for (Child& c : children_) files.push_back(&c.relations->me().file());
}

// Applies the rules of this table's child relations to the children of the
// record `parent` of this table. The children are read into buffers of
// their own, so the procedure's buffers and positions stay as they were.
TableRelationsBase::Step TableRelationsBase::applyRules(const void* parent, std::string& refusedBy,
                                                        std::string& why) {
  ensureRelations();
  for (Child& c : children_) {
    if (c.onDelete == DeleteRule::None) continue;
    TableRelationsBase& childRelations = *c.relations;
    const TableDesc& childDesc = childRelations.me().desc();
    RecordBuffer child(childDesc);
    TableFile children(childDesc, child.get());
    children.setNameHook(childRelations.me().file().nameHook());
    if (children.open() != Status::Ok) {
      why = children.errorText();
      return Step::Failed;
    }
    for (auto [parentField, childField] : c.links)
      copyFieldValue(parent, me_.desc().fields[parentField], child.get(), childDesc.fields[childField]);
    children.setOrder(c.key);
    children.setRange(int(c.links.size()));

    Status s;
    while ((s = children.next()) == Status::Ok) {
      switch (c.onDelete) {
        case DeleteRule::Restrict: refusedBy = children.displayName(); return Step::Refused;
        case DeleteRule::Clear:
          for (auto link : c.links) setFieldDecimal(child.get(), childDesc.fields[link.second], 0);
          if (children.put() != Status::Ok) {
            why = children.errorText();
            return Step::Failed;
          }
          break;
        case DeleteRule::Cascade: {
          Step step = childRelations.applyRules(child.get(), refusedBy, why);
          if (step != Step::Done) return step;
          if (children.erase() != Status::Ok) {
            why = children.errorText();
            return Step::Failed;
          }
          break;
        }
        case DeleteRule::None: break;
      }
    }
    if (s != Status::EndOfFile) {
      why = children.errorText();
      return Step::Failed;
    }
  }
  return Step::Done;
}

TableRelationsBase::Outcome TableRelationsBase::deleteRecord(bool confirm) {
  ensureRelations();
  if (confirm && !storeMessage(FrameworkMessage::ConfirmDelete, me_.name())) return Outcome::Cancelled;
  TableFile& file = me_.file();
  if (!file.isOpen()) return Outcome::Failed;  // told by the open
  if (file.heldId() == 0) {
    storeMessage(FrameworkMessage::DeleteFailed, me_.name(), statusText(Status::NoRecord));
    return Outcome::Failed;
  }
  const int64_t id = file.heldId(), version = file.heldVersion();

  for (;;) {
    std::string why, refusedBy;
    {
      std::vector<TableFile*> files;
      relatedFiles(files);
      std::unique_ptr<Transaction> tx;
      if (useLogout) tx = std::make_unique<Transaction>(files, logoutTimeout);
      if (tx && !tx->started()) {
        why = tx->errorText();
        storeMessage(FrameworkMessage::AbortTransaction, me_.name(), why);
      } else {
        file.hold(id, version);
        Status s = file.reget();
        Step step = s == Status::Ok ? applyRules(file.record(), refusedBy, why) : Step::Failed;
        if (s != Status::Ok) why = file.errorText();
        if (step == Step::Refused) {
          if (tx) tx->rollback();
          storeMessage(FrameworkMessage::RestrictDelete, refusedBy);
          return Outcome::Failed;
        }
        if (step == Step::Done) {
          s = file.erase();
          if (s == Status::Ok && tx) s = tx->commit();
          if (s == Status::Ok) return Outcome::Done;
          why = tx && !tx->errorText().empty() ? tx->errorText() : file.errorText();
        }
        // Leaving the scope rolls back whatever was done.
      }
    }
    if (!storeMessage(FrameworkMessage::DeleteFailed, me_.name(), why)) return Outcome::Failed;
  }
}
