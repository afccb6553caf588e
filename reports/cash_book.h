#pragma once
// The cash book of a period: the cash desk's opening balance, the posted
// receipt and expense orders of the period, their totals, the closing
// balance and the counts of the orders in words for the checking signature.
// The orders are computed into this thread's work table first and printed
// from there: by date, receipts before expenses, by number.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/view_source.h"
#include "printing/preview/report_run_window.h"
#include "platform/runtime/decimal.h"
#include "platform/store/schema.h"

// A line of the book in the work file: what the book prints of an order,
// each value in a field of its kind. Nothing else: a row of the shared work
// table cost binding and reading forty columns an order.
struct CashBookLineRecord {
  Date DATEX{};        // the order's date
  Long NOMER{};        // its number
  Byte ACTIONX{};      // 1 expense, 2 receipt
  Dec<13, 2> SUMMA{};  // its amount
  Long POTREB{};       // its counterparty: CLI:NOMER
  Long LIZ{};          // who paid or received the money: LIZ:NUMBER
  Long ACCOUNT{};      // its correspondent account by its place in the book's list, from 1; 0 none
};

namespace CBL {
enum Field : int { DATEX, NOMER, ACTIONX, SUMMA, POTREB, LIZ, ACCOUNT };
}  // namespace CBL

// Declared without a file: it lives in the thread's work file (WorkFileName).
extern const TableDesc CashBookLineTable;

class CashBook {
 public:
  // Over this thread's Kass, Clients, Clients2 and Liza, with the settings
  // loaded; its lines go to the thread's work file (WorkFileName), which it
  // opens itself and lets go of when it ends.
  CashBook(Date start, Date end);

  // The progress window's choices, read when the run starts.
  Byte oneEnterprise = 0;
  Long enterprise = 0;  // the settings' own enterprise until one is chosen
  Byte oneKind = 0;
  Long kind = 0;

  report::ReportLayout layout;
  report::RecordSource& source() { return source_; }
  // Computes the book into the work table an order a step; failed, said to
  // the user, when it could not be written whole.
  report::Computation computation();
  // The book's lines and signatures once it is computed.
  bool prepare();
  bool record(report::ReportEngine& engine);
  // What the work table's row in the buffer shows: its number and date, its
  // person and party, its account and its amount as receipt or expense.
  void row();
  const std::string& number() const { return number_; }
  Date date() const { return date_; }
  const std::string& party() const { return party_; }
  const std::string& account() const { return account_; }
  const Decimal& receipt() const { return plus_; }
  const Decimal& expense() const { return minus_; }

  const Decimal& opening() const { return opening_; }
  const Decimal& closing() const { return closing_; }

 private:
  bool beginCompute();
  report::Computed computeStep();
  bool endCompute();
  bool writeDay();
  bool openingBalance();
  void readParties();

  std::unique_ptr<ViewReader> orders_;  // while computing
  long long read_ = 0, total_ = 0;

  Date start_, end_;
  CashBookLineRecord line_{};
  std::unique_ptr<TableFile> lines_;  // the work table of the lines
  std::unique_ptr<ViewReader> view_;
  report::ViewSource source_;
  std::vector<std::string> accounts_;  // the correspondent accounts, numbered from 1 as met
  std::unordered_map<std::string, Long>
      accountNumbers_;  // their places in accounts_, from 1, by stored bytes
  // The period's orders of the day the walk is in, written when it is done.
  struct Line {
    Date date;
    Long number = 0;
    Byte direction = 0;
    Decimal amount;
    Long party = 0, person = 0;
    Long account = 0;
  };
  std::vector<Line> day_;
  // The names read for the rows, by number; the parties the lines name.
  std::unordered_map<Long, std::string> parties_, persons_;
  std::unordered_set<Long> partiesNamed_;
  Decimal opening_, closing_;
  Long receipts_ = 0, expenses_ = 0;
  std::string title_, enterprise_, openingLabel_, closingLabel_;
  std::string receiptsInWords_, expensesInWords_, cashier_, accountant_;
  std::string number_, party_, account_;
  Date date_;
  Decimal plus_, minus_;
  int detail_ = 0;
};

void Report_KBook();
