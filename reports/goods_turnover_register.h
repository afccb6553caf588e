#pragma once
// The turnover registers' walk: the posted stock-document lines of a period
// in move-date order (or one goods item's, by its key), each with its goods
// card, document and counterparties in the thread's buffers, kept or left
// out by the progress window's choices, with its price and operation worked
// out before its row is laid out. Report_Move and Report_TMove print it.

#include <memory>
#include <string>
#include <vector>

#include "core/tables.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/view_source.h"
#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"
#include "platform/store/view_reader.h"
#include "reports/register_grid.h"

// A goods filter of the progress window: the switch, its choice and the
// number it compares with.
struct GoodsSwitch {
  Byte on = 0;
  Long chosen = 0;
};

// One register: the whole turnover, or one goods item's. Over this thread's
// Spisok, Shet, Clients (Clients2 for one item), Tovar, Vid, TVid, Sclad,
// Made, NamePrice, TovarPrice and SetUp, open, with the settings loaded.
class TurnoverRegister {
 public:
  TurnoverRegister(bool oneItem, Byte act, Byte returns, Date start, Date end, Long goods);

  // The title, the settings' pictures, the activity-kind line, the totals
  // of one direction.
  void prepare();
  // For the line the source has just read: whether the goods filters keep
  // it, and if so its price and operation.
  bool compute();
  // compute(), then the line's row grown to its texts and printed.
  bool record(report::ReportEngine& engine);

  report::RecordSource& source() { return source_; }

  report::ReportLayout layout;
  // The progress window's choices.
  Byte act, returns;
  Byte byActivity = 0;
  Long activity = 0;
  GoodsSwitch kinds, attributes, makers, sets;
  Text<30> nameText{};
  Decimal price = 0;

 private:
  // A column of the register: its head and where it stands.
  struct Column {
    const char* head;
    report::Mil x, width;
  };

  bool oneItem_;
  Date start_, end_;
  Long goods_;
  std::unique_ptr<ViewReader> view_;
  report::ViewSource source_;
  SpisokRecord low_{}, high_{};
  std::vector<Column> columns_;
  std::string title_, activity_, operation_, time_, search_;
  Date workDate_;
  RegisterGrid grid_{{}};
  int quantity_ = 0, totalQuantity_ = 0, price_ = 0, row_ = 0;
  std::vector<int> totals_;
};
