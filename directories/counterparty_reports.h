#pragma once
// What the counterparty list prints: the card of one counterparty, the
// register of the counterparties of a tab, and the register of those whose
// requisites are wrong. Each report is a layout with its records, which the
// procedure runs through ReportRun; they read this thread's tables.

#include <memory>
#include <string>

#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/view_source.h"
#include "platform/runtime/thread.h"
#include "platform/store/view_reader.h"

// "Карточка контрагента" (or "Карточка предприятия" for an own
// enterprise): every requisite of counterparty `number`, with the names of
// its director and chief accountant. No such counterparty: an empty card.
class ClientCard {
 public:
  explicit ClientCard(Long number);
  report::ReportLayout layout;
  report::RecordSource& source() { return source_; }
  bool record(report::ReportEngine& engine);

 private:
  std::unique_ptr<ViewReader> view_;
  report::ViewSource source_;
  std::string title_, director_, accountant_;
  std::vector<int> bands_;
};

// "Реестр контрагентов": one block per counterparty of tab `tab` of the
// list (group `group` on tab 3), in full-name order.
class ClientRegister {
 public:
  ClientRegister(int tab, Long group);
  report::ReportLayout layout;
  report::RecordSource& source() { return source_; }
  bool record(report::ReportEngine& engine);

 private:
  std::unique_ptr<ViewReader> view_;
  report::ViewSource source_;
  int block_ = 0;
};

// "Реестр контрагентов с ошибками в реквизитах": the counterparties of the
// tab whose requisites fail the check before payment orders, each with its
// fault.
class ClientErrorRegister {
 public:
  ClientErrorRegister(int tab, Long group);
  report::ReportLayout layout;
  report::RecordSource& source() { return source_; }
  bool record(report::ReportEngine& engine);
  long printed() const { return printed_; }

 private:
  std::unique_ptr<ViewReader> view_;
  report::ViewSource source_;
  std::string line_, fault_;
  long printed_ = 0;
  int block_ = 0;
};

// The procedures, each on a thread of its own: the card of a counterparty;
// the registers of the list's selection.
struct CounterpartySelection {
  long Par1 = 1;  // the counterparty list's tab
  Long Par2 = 0;  // the group (counterparty kind) of tab 3
};
void Report_Client(Long counterparty);
void Report_AllClient(const CounterpartySelection& selection);
void Report_ClientTest(const CounterpartySelection& selection);
