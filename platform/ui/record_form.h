#pragma once
// The framework's update form of one record: a window procedure that a list
// calls on its own thread with a request (1 insert, 2 change, 3 delete,
// 6 view, or a code of the procedure's own) and that answers 1 completed or
// 2 cancelled.
//
//   void Form_Liza() {
//     auto& liza = Liza();
//     ui::RecordForm form(liza, &liza.relations(), {.procedure = "Form_Liza",
//                                                  .help = "FormLiza.htm"});
//     form.setTitles({.insert = "Добавить лицо ?", .change = "Изменить лицо ?",
//                     .view = "Просмотр лица"});
//     auto& g = form.grid();
//     g.field("&Ф.И.О.", &liza.rec.NAME, "s40");
//     form.run();
//   }
//
// What every form does alike is done here: the request is taken from the
// thread; a delete opens no window but asks and deletes through the
// relation object; the buttons "Да", "Нет" and "Справка" close the form;
// the record buffer as the form opened it is kept, put back when the form
// is cancelled, and compared field by field so that only a changed record
// asks before it is given up; "Да" inserts or updates it, the access object
// telling any failure while the form stays open; viewing makes the form's
// texts and spin boxes read-only (and look it) and its lists disabled and
// saves nothing; the frame's standard moves save the record and leave the
// move to the list.

#include <functional>
#include <string>
#include <vector>

#include "platform/store/table_access.h"
#include "platform/store/table_relations.h"
#include "platform/ui/procedure.h"
#include "platform/ui/window_controller.h"

namespace ui {

struct FormTitles {
  std::string insert = {};
  std::string change = {};
  std::string view = {};
};

struct FormButtons {
  Control& save;
  Control& cancel;
  Control& help;
};

struct FormButtonOptions {
  std::string saveTip = "Сохранить запись";
  std::string cancelTip = "Отменить изменения";
};

class RecordForm : public WindowController {
 public:
  RecordForm(TableAccessBase& table, TableRelationsBase* relations, WindowOptions options);
  ~RecordForm() override;

  int request() const { return request_; }
  // A form that refuses what it was asked (a delete it must not do) goes on
  // with another request.
  void setRequest(int request) { request_ = request; }
  bool viewing() const { return request_ == request::View; }
  bool inserting() const { return request_ == request::Insert; }
  bool deleting() const { return request_ == request::Delete; }

  // The title for the request; a request with none keeps the one set.
  void setTitles(FormTitles titles) { titles_ = std::move(titles); }

  // The row of "Да", "Нет" and "Справка"; run() adds it at the foot of the
  // form when the procedure did not place it elsewhere.
  FormButtons buttons(FormButtonOptions o = {});
  // Disabled while viewing, besides the texts and lists bound to anything.
  void lockWhenViewing(Control& c) { locked_.push_back(&c); }
  // Asked before the record is written; false keeps the form open (the
  // check tells the user why).
  void onSave(std::function<bool()> check) { saveChecks_.push_back(std::move(check)); }

  // Deletes (asking first) or opens the form and runs it until it closes;
  // leaves the response in LastResponse and returns it.
  int run();

  // Writes the record as "Да" does; false when a check or the write
  // refused it.
  bool save();

 private:
  bool changed() const;
  bool mayCancel();
  void lockForViewing();

  TableAccessBase& table_;
  TableRelationsBase* relations_;
  int request_;
  FormTitles titles_;
  std::vector<Control*> locked_;
  std::vector<std::function<bool()>> saveChecks_;
  std::vector<char> original_;
  bool hasButtons_ = false;
  int response_ = response::Cancelled;
};

}  // namespace ui
