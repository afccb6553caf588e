#pragma once
// The journal of registration of cash documents: the posted receipt or
// expense orders of a period, a line each in date and number order, and
// their total.

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/report/layout.h"
#include "platform/report/engine.h"
#include "platform/report/view_source.h"
#include "reports/register_grid.h"

class CashJournal {
 public:
  // Over this thread's Kass with Clients and SetUp open and loaded.
  CashJournal(Date start, Date end);

  // The progress window's choices, read when the run starts.
  Byte action = 2;  // 1 expense orders, 2 receipt orders
  Byte oneKind = 0;
  Long kind = 0;

  report::ReportLayout layout;
  report::RecordSource& source() { return source_; }
  // The titles of the chosen direction.
  void prepare();
  bool record(report::ReportEngine& engine);
  // The note of the order in the buffer: its counterparty's line.
  void row();
  const std::string& note() const { return client_; }

 private:
  Date start_, end_;
  std::unique_ptr<ViewReader> view_;
  report::ViewSource source_;
  RegisterGrid grid_;  // the row's rules, as high as its note
  std::string title_, period_, enterprise_, client_;
  // The counterparties' lines, read once a run.
  std::unordered_map<Long, std::string> clients_;
  int detail_ = 0;
};

void Report_KJR();
