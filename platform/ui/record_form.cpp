#include "platform/ui/record_form.h"

#include <cstring>

#include "platform/runtime/error_reporter.h"
#include "platform/ui/toolbar_dispatcher.h"

namespace ui {

RecordForm::RecordForm(TableAccessBase& table, TableRelationsBase* relations, WindowOptions options)
    : WindowController({}, std::move(options)),
      table_(table),
      relations_(relations),
      request_(takeRequest()) {}

RecordForm::~RecordForm() = default;

FormButtons RecordForm::buttons(FormButtonOptions o) {
  hasButtons_ = true;
  auto& row = this->row();
  row.stretch();
  auto& yes = row.button("Да", {.name = "?OK", .tip = std::move(o.saveTip), .icon = "ok", .isDefault = true});
  auto& no = row.button(
      "Нет", {.name = "?CANCEL", .tip = std::move(o.cancelTip), .icon = "cancel", .isCancel = true});
  auto& help = helpButton(row);
  onAccepted(yes, [this] {
    if (viewing() || save()) close();
  });
  onAccepted(no, [this] {
    if (mayCancel()) close();
  });
  return {yes, no, help};
}

int RecordForm::run() {
  if (deleting()) {
    // A delete opens no form: the framework asks and deletes with the rules
    // of the table's relations.
    bool done;
    if (relations_) {
      done = relations_->deleteRecord(/*confirm=*/true) == TableRelationsBase::Outcome::Done;
    } else {
      done = AppErrorReporter().show(FrameworkMessage::ConfirmDelete) == ErrorReporter::Yes &&
             table_.deleteRecord() == Status::Ok;
    }
    return LastResponse = Byte(done ? response::Completed : response::Cancelled);
  }

  const std::string& title = inserting()                   ? titles_.insert
                             : viewing()                   ? titles_.view
                             : request_ == request::Change ? titles_.change
                                                           : std::string();
  if (!title.empty()) setTitle(title);
  if (!hasButtons_) buttons();
  if (viewing()) lockForViewing();
  // The buffer as the form opened it: compared to know whether anything
  // changed, and put back when the form is cancelled.
  const char* record = static_cast<const char*>(table_.record());
  original_.assign(record, record + table_.desc().structSize);
  onCloseRequest([this] { return mayCancel(); });
  toolbar().formNavigation(&PendingVcrRequest, [this] {
    if (!viewing() && !save()) return false;
    close();
    return true;
  });

  WindowController::run();

  if (response_ != response::Completed) std::memcpy(table_.record(), original_.data(), original_.size());
  return LastResponse = Byte(response_);
}

bool RecordForm::save() {
  for (auto& check : saveChecks_)
    if (!check()) return false;
  // A failed write is told by the access object; the form stays open.
  Status s = inserting() ? table_.insert() : table_.update();
  if (s == Status::RecordChanged) {
    // Another user wrote the record meanwhile: the form shows it as it now
    // is, to be changed again, rather than offer the same write again and
    // again; a record deleted meanwhile closes the form.
    if (table_.file().reget() != Status::Ok) {
      close();
      return false;
    }
    const char* record = static_cast<const char*>(table_.record());
    original_.assign(record, record + table_.desc().structSize);
    display();
    return false;
  }
  if (s != Status::Ok) return false;
  response_ = response::Completed;
  return true;
}

bool RecordForm::changed() const { return !sameFields(table_.desc(), table_.record(), original_.data()); }

// Giving up a changed record asks first; a viewed one has nothing to lose,
// and nothing may be asked while the program closes down.
bool RecordForm::mayCancel() {
  if (viewing() || closingDown() || response_ == response::Completed || !changed()) return true;
  return AppErrorReporter().show(FrameworkMessage::ConfirmCancel) == ErrorReporter::Yes;
}

// What the user types or chooses is locked: texts and spin boxes read-only, lists
// disabled, and whatever the procedure named besides.
void RecordForm::lockForViewing() {
  for (int id = 1;; ++id) {
    Control* c = control(id);
    if (!c) break;
    if (!use(id).bound()) continue;
    switch (c->spec().kind) {
      case ControlKind::Entry:
      case ControlKind::TextBox:
      case ControlKind::Spin: c->setReadOnly(); break;
      case ControlKind::DropList:
      case ControlKind::Combo: c->disable(); break;
      default: break;
    }
  }
  for (Control* c : locked_) c->disable();
}

}  // namespace ui
